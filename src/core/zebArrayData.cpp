#include "zebArrayData.h"

#include <cstdint>
#include <cstdlib>

static_assert(sizeof(zebArrayData) == 32, "the header layout is part of the array's contract");

// Constant-initialised, so they exist before any dynamic initialiser runs.
zebArrayData zebArrayData::shared_null = { Q_BASIC_ATOMIC_INITIALIZER(-1), 0, 0, 0, qptrdiff(sizeof(zebArrayData)) };
static zebArrayData zebSharedEmpty = { Q_BASIC_ATOMIC_INITIALIZER(-1), 0, 0, 0, qptrdiff(sizeof(zebArrayData)) };
static zebArrayData zebUnsharableEmpty = { Q_BASIC_ATOMIC_INITIALIZER(0), 0, 0, 0, qptrdiff(sizeof(zebArrayData)) };

void zebRoundUpNextPowerOfTwo(quint32 &v) noexcept
{
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    ++v;
}

void zebRoundUpNextPowerOfTwo(quint64 &v) noexcept
{
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v |= v >> 32;
    ++v;
}

qint64 zebAllocMore(qint64 size, qint64 extra) noexcept
{
    quint64 v = quint64(size) + quint64(extra);
    zebRoundUpNextPowerOfTwo(v);
    return qint64(v - quint64(extra));
}

zebArrayData *zebArrayData::allocate(size_t objectSize, size_t alignment, size_t capacity,
                                     AllocationOptions options) noexcept
{
    if (!capacity && !(options & RawData))
        return (options & Unsharable) ? &zebUnsharableEmpty : &zebSharedEmpty;

    if (alignment < alignof(zebArrayData))
        alignment = alignof(zebArrayData);
    size_t headerSize = sizeof(zebArrayData);
    if (!(options & RawData))
        headerSize += alignment - alignof(zebArrayData);
    if (!objectSize)
        objectSize = 1;

    // The capacity must fit the 63-bit field and the byte count size_t;
    // anything larger is treated as exhausted memory.
    const size_t maxBytes = size_t(1) << 62;
    size_t bytes;
#if defined(__GNUC__)
    // Checked without a division: this runs for every small array's header.
    if (__builtin_mul_overflow(objectSize, capacity, &bytes) || __builtin_add_overflow(bytes, headerSize, &bytes)
        || bytes > maxBytes)
        return nullptr;
#else
    if (capacity > (maxBytes - headerSize) / objectSize)
        return nullptr;
    bytes = headerSize + objectSize * capacity;
#endif

    if (options & Grow) {
        quint64 rounded = bytes;
        zebRoundUpNextPowerOfTwo(rounded);
        // bytes < 2^62, so the rounded value cannot wrap; checked anyway so
        // that a change of the limit above cannot turn into a tiny block.
        if (rounded <= bytes || rounded > (quint64(1) << 63))
            return nullptr;
        capacity = size_t((rounded - headerSize) / objectSize);
        bytes = headerSize + objectSize * capacity;
    }

    void *block = std::malloc(bytes);
    if (!block)
        return nullptr;

    zebArrayData *header = static_cast<zebArrayData *>(block);
    header->ref.storeRelaxed((options & Unsharable) ? 0 : 1);
    header->size = 0;
    header->alloc = quint64(capacity);
    header->capacityReserved = (options & CapacityReserved) ? 1 : 0;
    const quintptr base = reinterpret_cast<quintptr>(header);
    const quintptr first = (base + sizeof(zebArrayData) + alignment - 1) & ~quintptr(alignment - 1);
    header->offset = qptrdiff(first - base);
    return header;
}

void zebArrayData::deallocate(zebArrayData *data, size_t, size_t) noexcept
{
    // The static headers are never freed, whatever a caller passes.
    if (data == &zebUnsharableEmpty || data == &zebSharedEmpty || data == &shared_null)
        return;
    std::free(data);
}
