#pragma once

#include "zebDistributedExport.h"

#include <QSharedPointer>

class BarrierPrivate;

// A reusable counting barrier for a fixed number of threads. A generation
// count tells one cycle from the next, so a spurious wake-up never lets a
// thread out early and the barrier is usable again as soon as the last
// thread arrives. Waiters spin briefly before they sleep, because the ranks
// of a run usually arrive within microseconds of each other.
class ZEBDISTRIBUTED_EXPORT qthDistributedBarrier
{
public:
    explicit qthDistributedBarrier(int count);
    ~qthDistributedBarrier();

    int count() const;
    void wait();

private:
    Q_DISABLE_COPY(qthDistributedBarrier)
    QSharedPointer<BarrierPrivate> d;
};
