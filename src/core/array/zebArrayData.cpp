#include "zebArrayData.h"

#include <cstddef>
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

// The block size for capacity elements behind a header of headerSize bytes,
// with the capacity the block really offers; false when it does not fit.
static bool zebBlockSize(size_t objectSize, size_t headerSize, size_t &capacity, size_t &bytes,
                         bool grow) noexcept
{
    // The capacity must fit the 63-bit field and the byte count size_t;
    // anything larger is treated as exhausted memory.
    const size_t maxBytes = size_t(1) << 62;
#if defined(__GNUC__)
    // Checked without a division: this runs for every small array's header.
    if (__builtin_mul_overflow(objectSize, capacity, &bytes) || __builtin_add_overflow(bytes, headerSize, &bytes)
        || bytes > maxBytes)
        return false;
#else
    if (capacity > (maxBytes - headerSize) / objectSize)
        return false;
    bytes = headerSize + objectSize * capacity;
#endif

    if (grow) {
        quint64 rounded = bytes;
        zebRoundUpNextPowerOfTwo(rounded);
        // bytes < 2^62, so the rounded value cannot wrap; checked anyway so
        // that a change of the limit above cannot turn into a tiny block.
        if (rounded <= bytes || rounded > (quint64(1) << 63))
            return false;
        capacity = size_t((rounded - headerSize) / objectSize);
        bytes = headerSize + objectSize * capacity;
    }
    return true;
}

static size_t zebHeaderSize(size_t &alignment, bool rawData) noexcept
{
    if (alignment < alignof(zebArrayData))
        alignment = alignof(zebArrayData);
    size_t headerSize = sizeof(zebArrayData);
    if (!rawData)
        headerSize += alignment - alignof(zebArrayData);
    return headerSize;
}

zebArrayData *zebArrayData::allocate(size_t objectSize, size_t alignment, size_t capacity,
                                     AllocationOptions options) noexcept
{
    if (!capacity && !(options & RawData))
        return (options & Unsharable) ? &zebUnsharableEmpty : &zebSharedEmpty;

    const size_t headerSize = zebHeaderSize(alignment, options & RawData);
    if (!objectSize)
        objectSize = 1;
    size_t bytes;
    if (!zebBlockSize(objectSize, headerSize, capacity, bytes, options & Grow))
        return nullptr;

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

bool zebArrayData::canReallocate(const zebArrayData *data, size_t alignment) noexcept
{
    // Only blocks of our own whose elements follow the header directly: any
    // address malloc hands out keeps that distance.
    return alignment <= alignof(std::max_align_t) && data->ref.loadRelaxed() >= 0 && data->alloc > 0
        && data->offset == qptrdiff(sizeof(zebArrayData));
}

zebArrayData *zebArrayData::reallocate(zebArrayData *data, size_t objectSize, size_t alignment,
                                       size_t capacity, AllocationOptions options) noexcept
{
    const size_t headerSize = zebHeaderSize(alignment, false);
    if (!objectSize)
        objectSize = 1;
    size_t bytes;
    if (!capacity || !zebBlockSize(objectSize, headerSize, capacity, bytes, options & Grow))
        return nullptr;
    // realloc can move a large block by remapping its pages instead of copying them.
    void *block = std::realloc(data, bytes);
    if (!block)
        return nullptr;
    zebArrayData *header = static_cast<zebArrayData *>(block);
    header->alloc = quint64(capacity);
    return header;
}

void zebArrayData::deallocate(zebArrayData *data, size_t, size_t) noexcept
{
    // The static headers are never freed, whatever a caller passes.
    if (data == &zebUnsharableEmpty || data == &zebSharedEmpty || data == &shared_null)
        return;
    std::free(data);
}
