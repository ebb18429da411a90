#pragma once

#include "zebTypedArrayData.h"

#include <zebLog.h>

#include <QtCore/QDebug>
#include <QtCore/QTypeInfo>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__has_feature)
#  if __has_feature(thread_sanitizer)
#    define ZEB_ARRAY_HAS_TSAN 1
#  endif
#endif
#ifndef ZEB_ARRAY_HAS_TSAN
#  define ZEB_ARRAY_HAS_TSAN 0
#endif

// Room for N elements inside the array object itself; nothing at all for
// N == 0, so that such an array is as small as its header pointer allows.
template <typename T, qint64 N>
struct zebArrayInlineBuffer
{
    T *inlineData() noexcept { return reinterpret_cast<T *>(m_inline); }
    const T *inlineData() const noexcept { return reinterpret_cast<const T *>(m_inline); }

    alignas(T) unsigned char m_inline[sizeof(T) * size_t(N)];
};

template <typename T>
struct zebArrayInlineBuffer<T, 0>
{
    T *inlineData() noexcept { return nullptr; }
    const T *inlineData() const noexcept { return nullptr; }
};

// The toolkit's implicitly shared array with 64-bit sizes. Copies share one
// block of elements until one of them writes; up to PreallocSize elements
// live inside the array object, so small arrays allocate only their header.
// An array can also work on a buffer owned by the caller (fromRawData).
template <typename T, qint64 PreallocSize = 8>
class zebArray : private zebArrayInlineBuffer<T, PreallocSize>
{
    static_assert(PreallocSize >= 0, "the inline capacity cannot be negative");

    using Data = zebTypedArrayData<T>;
    template <typename, qint64> friend class zebArray;

public:
    using value_type = T;
    using pointer = T *;
    using const_pointer = const T *;
    using reference = T &;
    using const_reference = const T &;
    using difference_type = qptrdiff;
    using size_type = qlonglong;
    using iterator = typename Data::iterator;
    using const_iterator = typename Data::const_iterator;
    using Iterator = iterator;
    using ConstIterator = const_iterator;

    zebArray();
    explicit zebArray(qlonglong size);
    zebArray(qlonglong size, const T &value);
    zebArray(const T *values, qlonglong size);
    zebArray(const zebArray &other);
    template <qint64 OtherSize>
    zebArray(const zebArray<T, OtherSize> &other);
    zebArray(zebArray &&other);
    ~zebArray() { release(d, isRawData, m_rawReadOnly); }

    zebArray &operator=(const zebArray &other) { return assign(other); }
    template <qint64 OtherSize>
    zebArray &operator=(const zebArray<T, OtherSize> &other) { return assign(other); }
    zebArray &operator=(zebArray &&other);

    // Arrays over a caller's buffer. The caller keeps the buffer alive and
    // unmoved while any array uses it; no array destroys or frees it.
    static zebArray fromRawData(const T *data, qlonglong size);
    static zebArray fromWritableRawData(T *data, qlonglong size);
    void setRawData(const T *data, qlonglong size) { installRawData(const_cast<T *>(data), size, true); }
    void setWritableRawData(T *data, qlonglong size) { installRawData(data, size, false); }

    // Storage queries.
    qlonglong size() const noexcept { return d->size; }
    qlonglong count() const noexcept { return d->size; }
    qlonglong length() const noexcept { return d->size; }
    bool isEmpty() const noexcept { return d->size == 0; }
    bool empty() const noexcept { return d->size == 0; }
    qlonglong capacity() const noexcept { return d->capacity(); }
    static constexpr qlonglong preallocatedCapacity() noexcept { return PreallocSize; }
    bool usePreallocation() const noexcept
    {
        return PreallocSize > 0 && d->data() == this->inlineData();
    }
    bool isDetached() const noexcept { return isDetachedHeader(d); }
    template <qint64 OtherSize>
    bool isSharedWith(const zebArray<T, OtherSize> &other) const noexcept { return d == other.d; }

    const T *constData() const noexcept { return d->data(); }
    const T *data() const noexcept { return d->data(); }
    T *data() { detach(); return d->data(); }

    iterator begin() { detach(); return iterator(d->begin()); }
    iterator end() { detach(); return iterator(d->end()); }
    const_iterator begin() const noexcept { return const_iterator(d->begin()); }
    const_iterator end() const noexcept { return const_iterator(d->end()); }
    const_iterator cbegin() const noexcept { return const_iterator(d->begin()); }
    const_iterator cend() const noexcept { return const_iterator(d->end()); }
    const_iterator constBegin() const noexcept { return const_iterator(d->begin()); }
    const_iterator constEnd() const noexcept { return const_iterator(d->end()); }

    void detach()
    {
        // The log line of a detach names this function, not the slow path.
        if (Q_UNLIKELY(!isDetached())) {
#ifndef QT_NO_EXCEPTIONS
            // The copy runs in a function that cannot throw; a failure comes
            // back as a value and leaves through a call that never returns.
            // Without an exception edge on the call that does return, GCC
            // keeps a loop's floating-point values in their registers across
            // it instead of moving them through general registers in every
            // iteration.
            std::exception_ptr failure = detachShared(Q_FUNC_INFO);
            if (Q_UNLIKELY(bool(failure)))
                std::rethrow_exception(std::move(failure));
#else
            detachSharedThrowing(Q_FUNC_INFO);
#endif
        }
    }
    void reserve(qlonglong size);
    void squeeze();
    void resize(qlonglong size);
    void clear();
    void swap(zebArray &other);

    // The one routine through which every change of storage goes: afterwards
    // the array is detached, holds asize elements and has room for aalloc.
    void reallocData(qlonglong asize, qlonglong aalloc,
                     zebArrayData::AllocationOptions options = zebArrayData::AllocationOptions());

    // Appending, inserting, replacing and removing.
    void append(const T &value)
    {
        // Room is measured with the cached bounds: they are pointers, so the
        // stores of the element and of the size cannot change them. Both are
        // null while this array may not write in place, which leaves no room.
        const qlonglong s = d->size;
        // In integers: with both bounds null the test fails for every size.
        if (Q_LIKELY(quintptr(m_writable) + quintptr(s) * sizeof(T) < quintptr(m_writableEnd))) {
            new (m_writable + s) T(value);
        } else {
            appendSlow<typename Kind::SlowParameter>(value);
#if defined(__GNUC__)
            // Read the new bounds on this way too (the statement emits no
            // code): GCC then brings them into the next append in registers
            // from both ways, instead of loading them in every append.
            asm("" : : "r"(m_writable), "r"(m_writableEnd));
#endif
        }
        // Both ways meet before the size is raised, through the header read
        // anew (a growth replaces it; the size it holds stays s). The next
        // append's read of the size then finds this store on every way into
        // it, so compilers carry the size in a register from one append to
        // the next instead of waiting for the store to reach memory.
        d->size = s + 1;
    }
    void push_back(const T &value) { append(value); }
    void append(const T &value1, const T &value2);
    void append(const T &value1, const T &value2, const T &value3);
    void append(const T &value1, const T &value2, const T &value3, const T &value4);
    template <qint64 OtherSize>
    void append(const zebArray<T, OtherSize> &other);
    void append(const T *values, qlonglong count);
    iterator insert(iterator before, qlonglong count, const T &value);
    iterator insert(iterator before, const T &value) { return insert(before, 1, value); }
    void setAt(qlonglong index, const T &value)
    {
        detach();
        d->data()[index] = value;
    }
    void setAt(qlonglong index, const T *values, qlonglong count);
    iterator erase(iterator first, iterator last);
    iterator erase(iterator position) { return erase(position, position + 1); }
    void remove(qlonglong index, qlonglong count);
    void removeFirst() { remove(0, 1); }
    void removeLast();
    void fill(const T &value, qlonglong size = -1);

    // Element access.
    const T &at(qlonglong i) const noexcept { return d->data()[i]; }
    const T &operator[](qlonglong i) const noexcept { return d->data()[i]; }
    T &operator[](qlonglong i)
    {
        // The element pointer lives in the array object, where no store to
        // an element can change it: a loop over the elements keeps it in a
        // register and, once the first pass has made it, tests it no more.
        if (Q_UNLIKELY(!m_writable)) {
#ifndef QT_NO_EXCEPTIONS
            // As in detach(): the call that returns cannot throw.
            std::exception_ptr failure = makeWritable();
            if (Q_UNLIKELY(bool(failure)))
                std::rethrow_exception(std::move(failure));
#else
            makeWritableThrowing();
#endif
            // An array without elements has no element pointer; indexing it
            // is out of range anyway. Knowing the pointer set, the compiler
            // tests it once before a loop instead of in every iteration.
#if defined(__clang__)
            __builtin_assume(m_writable != nullptr);
#elif defined(__GNUC__)
            if (!m_writable)
                __builtin_unreachable();
#endif
        }
        return m_writable[i];
    }
    T value(qlonglong i) const
    {
        return quint64(i) < quint64(d->size) ? d->data()[i] : T();
    }
    T value(qlonglong i, const T &defaultValue) const
    {
        return quint64(i) < quint64(d->size) ? d->data()[i] : defaultValue;
    }
    T &first() { detach(); return d->data()[0]; }
    T &last() { detach(); return d->data()[d->size - 1]; }
    const T &first() const noexcept { return d->data()[0]; }
    const T &last() const noexcept { return d->data()[d->size - 1]; }
    T &front() { return first(); }
    T &back() { return last(); }
    const T &front() const noexcept { return first(); }
    const T &back() const noexcept { return last(); }

    // Comparison and search.
    template <qint64 OtherSize>
    bool operator==(const zebArray<T, OtherSize> &other) const;
    template <qint64 OtherSize>
    bool operator!=(const zebArray<T, OtherSize> &other) const { return !(*this == other); }
    qlonglong indexOf(const T &value, qlonglong from = 0) const;
    qlonglong lastIndexOf(const T &value, qlonglong from = -1) const;
    bool contains(const T &value) const;
    qlonglong count(const T &value) const;
    bool startsWith(const T &value) const { return d->size && d->data()[0] == value; }
    bool endsWith(const T &value) const { return d->size && d->data()[d->size - 1] == value; }

    // Sub-arrays and order.
    zebArray mid(qlonglong index, qlonglong length = -1) const;
    zebArray left(qlonglong length) const { return mid(0, length); }
    zebArray right(qlonglong length) const;
    void reverse();
    zebArray reversed() const;

private:
    // A member class, so that an array of a still incomplete type can be
    // declared (with PreallocSize 0) as a member of that type.
    struct Kind
    {
        enum { IsComplex = QTypeInfo<T>::isComplex, IsRelocatable = QTypeInfoQuery<T>::isRelocatable };
        using SlowParameter = typename std::conditional<!IsComplex && sizeof(T) <= 2 * sizeof(void *),
                                                        T, const T &>::type;
    };
    struct RawDataTag {};

    zebArray(RawDataTag, Data *header, bool readOnly) noexcept
        : d(header), isRawData(true), m_rawReadOnly(readOnly) {}

    template <qint64 OtherSize>
    zebArray &assign(const zebArray<T, OtherSize> &other);
    void copyData(Data *other, bool otherIsRawData, bool otherReadOnly);
#ifndef QT_NO_EXCEPTIONS
    // What the copy threw, or null; the array is unchanged after a failure.
    Q_NEVER_INLINE Q_DECL_COLD_FUNCTION std::exception_ptr detachShared(const char *signature) noexcept;
#endif
    Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void detachSharedThrowing(const char *signature);
    // Small plain values travel in registers (Kind::SlowParameter), so that
    // the caller's value need not live in memory; a copy is also immune to
    // the growth. A template, so that the class can be declared over an
    // incomplete type. Builds the value behind the last element after
    // making room and leaves the size for the caller to raise.
    template <typename Value>
    Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void appendSlow(Value value);
    void prepareAppend(qlonglong extra);
    // Detaches, then caches where the own elements and capacity are.
    // Neither inline nor cold: either would let compilers move a whole loop
    // that calls it on its first pass into the cold section.
#ifndef QT_NO_EXCEPTIONS
    // What the detach threw, or null.
    Q_NEVER_INLINE std::exception_ptr makeWritable() noexcept;
#endif
    Q_NEVER_INLINE void makeWritableThrowing();
    // Only for a detached array.
    void cacheWritable() noexcept
    {
        T *const b = d->data();
        m_writable = b;
        m_writableEnd = b ? b + d->capacity() : nullptr;
    }
    void forgetWritable() noexcept
    {
        m_writable = nullptr;
        m_writableEnd = nullptr;
    }
    // A copy that may share source's header ends the source's right to write
    // in place. The source is const and may be copied in several threads at
    // once: hence atomic stores, the end first so that a bound read between
    // the two stores never lets an append through.
    template <qint64 OtherSize>
    static void forgetWritableOf(const zebArray<T, OtherSize> &source) noexcept
    {
        T **const w = const_cast<T **>(&source.m_writable);
        T **const e = const_cast<T **>(&source.m_writableEnd);
        if (__atomic_load_n(w, __ATOMIC_RELAXED) || __atomic_load_n(e, __ATOMIC_RELAXED)) {
            __atomic_store_n(e, nullptr, __ATOMIC_RELAXED);
            __atomic_store_n(w, nullptr, __ATOMIC_RELAXED);
        }
    }
    void installRawData(T *data, qlonglong size, bool readOnly);
    // Element types with destructors never change length inside a caller's
    // buffer: the buffer keeps only live, caller-owned objects.
    void leaveRawBufferForLengthChange()
    {
        if (Kind::IsComplex && isRawData)
            reallocData(d->size, d->capacity());
    }
    bool ownsElement(const T *p) const noexcept
    {
        const T *b = d->data();
        return std::less_equal<const T *>()(b, p) && std::less<const T *>()(p, b + d->size);
    }

    // Whether the array that holds x may write it in place. The count is read
    // with acquire order, so that the reads other sharers made before letting
    // go of the header happen before this array's writes. On x86-64 every
    // aligned load already has acquire order in hardware; there the load is
    // written so that the compiler may keep the array's fields in registers
    // across it (an atomic load would force them to be reloaded in every loop
    // iteration). Under ThreadSanitizer the atomic load stays, so that the
    // tool sees the synchronisation.
    static bool isDetachedHeader(const Data *x) noexcept
    {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && !ZEB_ARRAY_HAS_TSAN
#  if defined(__GCC_ASM_FLAG_OUTPUTS__)
        // Compared in memory, the flags being the result: one fused
        // compare-and-branch per access instead of a load and a compare.
        bool detached;
        asm("cmpl $1, %1" : "=@ccbe"(detached) : "m"(x->ref));
        return detached;
#  else
        int r;
        asm("movl %1, %0" : "=r"(r) : "m"(x->ref));
        return uint(r) < 2u;
#  endif
#else
        return uint(x->ref.loadAcquire()) < 2u;
#endif
    }

    Data *newInlineHeader();
    Data *newDefaultHeader();
    bool isOwnInlineHeader(const Data *x) const noexcept
    {
        return PreallocSize > 0 && x->ref.loadRelaxed() == 0 && x->data() == this->inlineData();
    }

    static void release(Data *x, bool rawData, bool readOnly) noexcept;
    static void destruct(T *from, T *to) noexcept;
    static void valueInit(T *from, T *to);
    static void copyConstruct(const T *from, const T *to, T *dst);

    Data *d;
    bool isRawData;
    // A read-only buffer's header carries one reference that no array holds.
    bool m_rawReadOnly;
    // While this array alone holds its header and may write its elements in
    // place: the first element and the end of the capacity; both null
    // otherwise. Every change of the header clears them; the next write
    // through the index operator or append fills them again.
    T *m_writable = nullptr;
    T *m_writableEnd = nullptr;
};

template <typename T, qint64 PreallocSize>
QDebug operator<<(QDebug debug, const zebArray<T, PreallocSize> &array)
{
    const bool spaces = debug.autoInsertSpaces();
    debug.setAutoInsertSpaces(false);
    debug << "zebArray" << "(";
    for (qlonglong i = 0; i < array.size(); ++i) {
        if (i)
            debug << ", ";
        debug << array.at(i);
    }
    debug << ")";
    debug.setAutoInsertSpaces(spaces);
    return debug.maybeSpace();
}

#include "zebArray.tpp"
