#pragma once

#include "zebMathArrayData.h"

#include <QtCore/QTypeInfo>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// A growable array with room for PreallocSize elements inside the object, so
// small arrays never touch the heap, and a heap block shared between copies
// by reference count (copy on write). An array whose storage it must not
// write in place is pinned (limit == start): every write access first takes
// the storage back or copies it, and every append grows first.
template <typename T, qint64 PreallocSize = 8>
class zebMathArray
{
    static_assert(PreallocSize >= 0, "the inline room cannot be negative");
    static_assert(alignof(T) <= alignof(std::max_align_t), "malloc does not align the elements");

public:
    zebMathArray() noexcept { resetInline(); }

    zebMathArray(qint64 count, const T &value)
    {
        resetInline();
        if (count <= 0)
            return;
        if (count > PreallocSize) {
            zebMathArrayData *block = allocateBlock(zebMathArrayAllocMore(count, 0, sizeof(T)));
            T *elements = elementsOf(block);
            qint64 built = 0;
            try {
                for (; built < count; ++built)
                    new (elements + built) T(value);
            } catch (...) {
                destroy(elements, elements + built);
                std::free(block);
                throw;
            }
            takeBlock(block, count);
            return;
        }
        try {
            for (; m_end != m_start + count; ++m_end)
                new (m_end) T(value);
        } catch (...) {
            destroy(m_start, m_end);
            throw;
        }
    }

    // A copy shares the other array's block (both arrays pinned until one
    // writes) or its outside data; inline elements are copied.
    zebMathArray(const zebMathArray &other)
    {
        resetInline();
        shareOrCopy(other);
    }

    zebMathArray &operator=(const zebMathArray &other)
    {
        if (this == &other || (m_block && m_block == other.m_block))
            return *this;
        // Take the other's elements before ours go: our storage may be what
        // keeps them alive (an array over our own elements, or a block whose
        // last other holder we are). Elements of ours are copied, since
        // releasing our storage ends them.
        zebMathArray taken(other);
        if (!taken.m_block && taken.m_start != taken.inlineData() && holds(taken.m_start))
            taken.takeBlock(copyData(taken.m_start, taken.size(), zebMathArrayAllocMore(taken.size(), 0, sizeof(T))),
                            taken.size());
        release();
        resetInline();
        moveFrom(taken);
        return *this;
    }

    ~zebMathArray() { release(); }

    // An array over count elements owned elsewhere; it never writes, destroys
    // or frees them, and copies them before the first write.
    static zebMathArray fromRawData(const T *data, qint64 count)
    {
        zebMathArray array;
        if (!data || count <= 0)
            return array;
        array.m_start = const_cast<T *>(data);
        array.m_end = array.m_start + count;
        array.m_limit = array.m_start;
        return array;
    }

    qint64 count() const noexcept { return m_end - m_start; }
    qint64 size() const noexcept { return m_end - m_start; }
    bool isEmpty() const noexcept { return m_start == m_end; }
    qint64 capacity() const noexcept
    {
        if (m_block)
            return m_block->capacity;
        if (m_start == inlineData())
            return PreallocSize;
        return size();
    }

    const T *constRawData() const noexcept { return m_start; }
    const T *rawData() const noexcept { return m_start; }
    T *rawData()
    {
        makeWritable();
        return m_start;
    }

    // Unchecked indices, as for arrays.
    const T &at(qint64 index) const noexcept { return m_start[index]; }
    const T &operator[](qint64 index) const noexcept { return m_start[index]; }
    T &operator[](qint64 index)
    {
        makeWritable();
        return m_start[index];
    }

    void append(const T &value)
    {
        if (Q_LIKELY(m_end < m_limit)) {
            new (m_end) T(value);
            ++m_end;
            return;
        }
        appendGrowing(value);
    }

    // Room for at least extra more elements that may be written in place.
    void grow(qint64 extra)
    {
        if (extra < 0)
            extra = 0;
        const qint64 oldSize = size();
        const qint64 newCapacity = zebMathArrayAllocMore(oldSize, extra, sizeof(T));
        if (m_block && m_block->ref.loadAcquire() == 1) {
            if (oldSize + extra > m_block->capacity) {
                zebMathArrayData *block = resizeOwned(newCapacity);
                takeBlock(block, oldSize);
            } else {
                m_limit = m_start + m_block->capacity;
            }
            return;
        }
        zebMathArrayData *block = copyData(m_start, oldSize, newCapacity);
        if (m_block)
            dropBlock();
        else if (m_start == inlineData())
            destroy(m_start, m_end);
        takeBlock(block, oldSize);
    }

    // A new block with reference count 1 and room for capacity elements,
    // holding copies of count source elements. A throwing copy leaves
    // nothing behind.
    static zebMathArrayData *copyData(const T *source, qint64 count, qint64 capacity)
    {
        zebMathArrayData *block = allocateBlock(qMax(count, capacity));
        T *elements = elementsOf(block);
        if (std::is_trivially_copyable<T>::value) {
            if (count > 0)
                std::memcpy(static_cast<void *>(elements), source, size_t(count) * sizeof(T));
            return block;
        }
        qint64 built = 0;
        try {
            for (; built < count; ++built)
                new (elements + built) T(source[built]);
        } catch (...) {
            destroy(elements, elements + built);
            std::free(block);
            throw;
        }
        return block;
    }

private:
    static constexpr qint64 inlineSlots = PreallocSize > 0 ? PreallocSize : 1;
    static constexpr size_t headerSize = (sizeof(zebMathArrayData) + alignof(T) - 1) / alignof(T) * alignof(T);

    T *inlineData() noexcept { return reinterpret_cast<T *>(m_inline); }
    const T *inlineData() const noexcept { return reinterpret_cast<const T *>(m_inline); }
    static T *elementsOf(zebMathArrayData *block) noexcept
    {
        return reinterpret_cast<T *>(reinterpret_cast<char *>(block) + headerSize);
    }

    static void destroy(T *from, T *to) noexcept
    {
        if (!std::is_trivially_destructible<T>::value) {
            while (to != from)
                (--to)->~T();
        }
    }

    static size_t bytesFor(qint64 capacity)
    {
        if (capacity < 0 || quint64(capacity) > (std::numeric_limits<size_t>::max() - headerSize) / sizeof(T))
            qBadAlloc();
        return headerSize + size_t(capacity) * sizeof(T);
    }

    static zebMathArrayData *allocateBlock(qint64 capacity)
    {
        void *memory = std::malloc(bytesFor(capacity));
        if (!memory)
            qBadAlloc();
        zebMathArrayData *block = new (memory) zebMathArrayData;
        block->ref.storeRelaxed(1);
        block->capacity = capacity;
        return block;
    }

    void resetInline() noexcept
    {
        m_start = m_end = inlineData();
        m_limit = m_start + PreallocSize;
        m_block = nullptr;
    }

    void takeBlock(zebMathArrayData *block, qint64 count) noexcept
    {
        m_block = block;
        m_start = elementsOf(block);
        m_end = m_start + count;
        m_limit = m_start + block->capacity;
    }

    // Moves an owned block to a larger one: in place by realloc where the
    // type allows moving its bytes, else by construction and destruction
    // into a new block. On failure the array is unchanged.
    zebMathArrayData *resizeOwned(qint64 newCapacity)
    {
        if constexpr (QTypeInfo<T>::isRelocatable) {
            // realloc moves the elements as bytes, which their type allows;
            // the header is not moved as an object but made again, with the
            // one reference of the array that owns the block.
            void *memory = std::realloc(static_cast<void *>(m_block), bytesFor(newCapacity));
            if (!memory)
                qBadAlloc();
            zebMathArrayData *block = new (memory) zebMathArrayData;
            block->ref.storeRelaxed(1);
            block->capacity = newCapacity;
            return block;
        }
        zebMathArrayData *block = allocateBlock(newCapacity);
        T *elements = elementsOf(block);
        qint64 built = 0;
        try {
            for (T *source = m_start; source != m_end; ++source, ++built)
                new (elements + built) T(std::move_if_noexcept(*source));
        } catch (...) {
            destroy(elements, elements + built);
            std::free(block);
            throw;
        }
        destroy(m_start, m_end);
        std::free(m_block);
        return block;
    }

    // One atomic decrement-and-test: whoever drops the last reference
    // destroys the elements and frees the block, also when another array
    // was meant to keep it.
    void dropBlock() noexcept
    {
        if (!m_block->ref.deref()) {
            destroy(m_start, m_end);
            std::free(m_block);
        }
        m_block = nullptr;
    }

    void release() noexcept
    {
        if (m_block)
            dropBlock();
        else if (m_start == inlineData())
            destroy(m_start, m_end);
    }

    void shareOrCopy(const zebMathArray &other)
    {
        if (other.m_block) {
            other.m_block->ref.ref();
            m_block = other.m_block;
            m_start = other.m_start;
            m_end = other.m_end;
            m_limit = m_start;
            other.m_limit = other.m_start;
        } else if (other.m_start != other.inlineData()) {
            m_start = other.m_start;
            m_end = other.m_end;
            m_limit = m_start;
        } else {
            try {
                for (const T *source = other.m_start; source != other.m_end; ++source, ++m_end)
                    new (m_end) T(*source);
            } catch (...) {
                destroy(m_start, m_end);
                m_end = m_start;
                throw;
            }
        }
    }

    // Whether element lies in the storage this array releases: its inline
    // room or its block.
    bool holds(const T *element) const noexcept
    {
        const T *first = m_block ? elementsOf(m_block) : inlineData();
        const T *last = first + (m_block ? m_block->capacity : PreallocSize);
        if (!m_block && m_start != inlineData())
            return false;
        return !std::less<const T *>()(element, first) && std::less<const T *>()(element, last);
    }

    // Takes other's storage; other is left empty and inline. Inline elements
    // are moved one by one.
    void moveFrom(zebMathArray &other)
    {
        if (other.m_block || other.m_start != other.inlineData()) {
            m_block = other.m_block;
            m_start = other.m_start;
            m_end = other.m_end;
            m_limit = other.m_limit;
            other.resetInline();
            return;
        }
        try {
            for (T *source = other.m_start; source != other.m_end; ++source, ++m_end)
                new (m_end) T(std::move_if_noexcept(*source));
        } catch (...) {
            destroy(m_start, m_end);
            m_end = m_start;
            throw;
        }
    }

    void makeWritable()
    {
        if (m_limit != m_start || (!m_block && m_start == inlineData()))
            return;
        if (m_block && m_block->ref.loadAcquire() == 1) {
            m_limit = m_start + m_block->capacity;
            return;
        }
        const qint64 oldSize = size();
        if (oldSize == 0) {
            if (m_block)
                dropBlock();
            resetInline();
            return;
        }
        zebMathArrayData *block = copyData(m_start, oldSize, zebMathArrayAllocMore(oldSize, 0, sizeof(T)));
        if (m_block)
            dropBlock();
        takeBlock(block, oldSize);
    }

    Q_NEVER_INLINE void appendGrowing(const T &value)
    {
        // The value may be one of our own elements, which growing moves or
        // (for a shared block we drop last) frees: copy it first.
        if (!std::less<const T *>()(&value, m_start) && std::less<const T *>()(&value, m_end)) {
            T copy(value);
            grow(1);
            new (m_end) T(std::move(copy));
        } else {
            grow(1);
            new (m_end) T(value);
        }
        ++m_end;
    }

    alignas(T) unsigned char m_inline[sizeof(T) * size_t(inlineSlots)];
    T *m_start;
    T *m_end;
    mutable T *m_limit;
    zebMathArrayData *m_block;
};
