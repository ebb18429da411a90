/*
 * Threads count down on arrival, and the last one resets the count and advances the generation,
 * which releases the rest. Those poll the generation for a bounded number of rounds, then sleep on
 * the condition until it changes.
 */
#include "qthDistributedBarrier.h"

#include "zebSpinLock.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>

class BarrierPrivate
{
public:
    explicit BarrierPrivate(int n) : count(n), initial(n) {}

    std::atomic<int> count;
    const int initial;
    std::atomic<unsigned> generation{0};
    QMutex mutex;
    QWaitCondition condition;
};

// A count below 1 becomes 1, so that a lone caller is always the last arrival and never blocks.
qthDistributedBarrier::qthDistributedBarrier(int count)
    : d(new BarrierPrivate(count < 1 ? 1 : count))
{
}

qthDistributedBarrier::~qthDistributedBarrier() = default;

int qthDistributedBarrier::count() const
{
    return d->initial;
}

void qthDistributedBarrier::wait()
{
    BarrierPrivate *p = d.data();
    // Read before arriving: the generation cannot move on until this thread
    // has arrived too.
    const unsigned generation = p->generation.load(std::memory_order_acquire);
    // With three threads the subtraction returns 3, 2 and 1; whoever gets 1 arrived last.
    if (p->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Restored before the generation moves, since a released thread may enter the next cycle
        // at once and must find the full count.
        p->count.store(p->initial, std::memory_order_relaxed);
        {
            // Publishing under the mutex closes the gap between a sleeper's
            // last check and its wait.
            QMutexLocker locker(&p->mutex);
            p->generation.store(generation + 1, std::memory_order_release);
        }
        p->condition.wakeAll();
        return;
    }

    int round = 0;
    for (int i = 0; i < 2 * zebSpinLock::SpinRounds; ++i) {
        if (p->generation.load(std::memory_order_acquire) != generation)
            return;
        zebSpinLock::relax(round);
    }

    QMutexLocker locker(&p->mutex);
    while (p->generation.load(std::memory_order_acquire) == generation)
        p->condition.wait(&p->mutex);
}
