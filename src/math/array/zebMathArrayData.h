#pragma once

#include "zebMathExport.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QtGlobal>

// The heap block of a zebMathArray: a reference count shared by every array
// that uses the block, the number of element slots, then the elements.
struct zebMathArrayData
{
    QAtomicInt ref;
    qint64 capacity;
};

// The capacity, in elements, for count + extra elements of elementSize
// bytes: byte sizes of 64 * 2^k below 4096 bytes and 4096 * 2^k above. A
// request whose byte size does not fit in 64 bits (or a negative one) can
// never be met and fails through qBadAlloc().
ZEBMATH_EXPORT qint64 zebMathArrayAllocMore(qint64 count, qint64 extra, qint64 elementSize);
