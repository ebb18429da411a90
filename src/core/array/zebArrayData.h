#pragma once

#include "zebCoreExport.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QFlags>
#include <QtCore/QtGlobal>

#include <cstddef>

// The shared header of every zebArray: reference count, element count,
// capacity and the distance to the elements, allocated in one block together
// with the elements. Static headers let empty arrays exist without memory.
struct ZEBCORE_EXPORT zebArrayData
{
    // -1 static, 0 unsharable (one owner), otherwise the number of sharers.
    QBasicAtomicInt ref;
    qint64 size;
    // Capacity in the low 63 bits; the top bit says the capacity was reserved
    // and must not shrink on its own.
    quint64 alloc : 63;
    quint64 capacityReserved : 1;
    // Byte distance from this header to the first element; it may point into
    // the same block, into an array's inline buffer or into a caller's buffer.
    qptrdiff offset;

    enum AllocationOption {
        CapacityReserved = 0x1,
        Unsharable = 0x2,
        RawData = 0x4,
        Grow = 0x8
    };
    Q_DECLARE_FLAGS(AllocationOptions, AllocationOption)

    // The element pointer is formed by integer arithmetic: a header whose
    // elements are to be null stores the negated header address.
    void *data() noexcept
    {
        return reinterpret_cast<void *>(reinterpret_cast<quintptr>(this) + quintptr(offset));
    }
    const void *data() const noexcept
    {
        return reinterpret_cast<const void *>(reinterpret_cast<quintptr>(this) + quintptr(offset));
    }
    qint64 capacity() const noexcept { return qint64(alloc); }
    bool isCapacityReserved() const noexcept { return capacityReserved; }
    // Points the element pointer at p (null allowed).
    void setData(const void *p) noexcept
    {
        offset = qptrdiff(reinterpret_cast<quintptr>(p) - reinterpret_cast<quintptr>(this));
    }

    // A header with room for at least capacity elements of objectSize bytes,
    // a static empty header, or null when the memory is exhausted or the
    // request does not fit in the address space.
    static zebArrayData *allocate(size_t objectSize, size_t alignment, size_t capacity,
                                  AllocationOptions options = AllocationOptions()) noexcept;
    static void deallocate(zebArrayData *data, size_t objectSize, size_t alignment) noexcept;
    // Whether data is a block of allocate() that reallocate() may resize.
    static bool canReallocate(const zebArrayData *data, size_t alignment) noexcept;
    // Resizes such a block to at least capacity elements (the elements are
    // moved as bytes, the count, size and flags kept); null with data
    // untouched when the memory is exhausted.
    static zebArrayData *reallocate(zebArrayData *data, size_t objectSize, size_t alignment, size_t capacity,
                                    AllocationOptions options = AllocationOptions()) noexcept;

    static zebArrayData shared_null;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(zebArrayData::AllocationOptions)

// The smallest power of two strictly greater than size + extra, minus extra.
ZEBCORE_EXPORT qint64 zebAllocMore(qint64 size, qint64 extra) noexcept;
// Replace value by the smallest power of two strictly greater than it (0 when
// that does not fit).
ZEBCORE_EXPORT void zebRoundUpNextPowerOfTwo(quint32 &value) noexcept;
ZEBCORE_EXPORT void zebRoundUpNextPowerOfTwo(quint64 &value) noexcept;
