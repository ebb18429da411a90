#include "qthDistributedBarrier.h"

#include "zebSpinLock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {
// Yields before a waiter goes to sleep: a few tens of microseconds.
constexpr int WaitYields = 1024;
}

class BarrierPrivate
{
public:
    explicit BarrierPrivate(int n) : count(n), initial(n) {}

    std::atomic<int> count;
    const int initial;
    std::atomic<unsigned> generation{0};
    std::mutex mutex;
    std::condition_variable condition;
};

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
    if (p->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        p->count.store(p->initial, std::memory_order_relaxed);
        {
            // Publishing under the mutex closes the gap between a sleeper's
            // last check and its wait.
            std::lock_guard<std::mutex> locker(p->mutex);
            p->generation.store(generation + 1, std::memory_order_release);
        }
        p->condition.notify_all();
        return;
    }

    // Spin first, then yield (which lets ranks outnumbering the cores run),
    // and sleep only when the others are far behind.
    int round = 0;
    for (int i = 0; i < zebSpinLock::SpinRounds + WaitYields; ++i) {
        if (p->generation.load(std::memory_order_acquire) != generation)
            return;
        zebSpinLock::relax(round);
    }

    std::unique_lock<std::mutex> locker(p->mutex);
    while (p->generation.load(std::memory_order_acquire) == generation)
        p->condition.wait(locker);
}
