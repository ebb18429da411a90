#include "zebMathArrayData.h"

#include <limits>

qint64 zebMathArrayAllocMore(qint64 count, qint64 extra, qint64 elementSize)
{
    if (count == 0 && extra == 0)
        return 0;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // The product is tested before it is formed: a wrapped byte size would
    // come back as a small capacity that the caller then writes past.
    if (count < 0 || extra < 0 || elementSize <= 0 || count > largest - extra
        || count + extra > largest / elementSize) {
        qBadAlloc();
        return 0;
    }
    const qint64 bytes = (count + extra) * elementSize;
    qint64 byteCapacity = largest;
    if (bytes <= 0x3FFFFFFFFFFFFFFEll) {
        byteCapacity = bytes < 4096 ? 64 : 4096;
        while (byteCapacity < bytes)
            byteCapacity *= 2;
    }
    return byteCapacity / elementSize;
}
