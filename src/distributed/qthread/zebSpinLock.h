#pragma once

#include "zebDistributedExport.h"

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// A lock for very short critical sections (a queue append or scan). It spins
// briefly, then yields the processor on every further attempt, so that ranks
// outnumbering the cores still let the holder run.
class ZEBDISTRIBUTED_EXPORT zebSpinLock
{
public:
    zebSpinLock() = default;

    void lock()
    {
        int expected = 1;
        if (m_value.compare_exchange_strong(expected, 0, std::memory_order_acquire))
            return;
        lockSlow();
    }

    bool tryLock()
    {
        int expected = 1;
        return m_value.load(std::memory_order_relaxed) == 1
               && m_value.compare_exchange_strong(expected, 0, std::memory_order_acquire);
    }

    void unlock() { m_value.store(1, std::memory_order_release); }

    // 1 when free, 0 when held.
    int value() const { return m_value.load(std::memory_order_relaxed); }

    // One step of a bounded busy wait: a pause for the first rounds, then a yield.
    static inline void relax(int &round)
    {
        if (round < SpinRounds) {
            ++round;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        } else {
            std::this_thread::yield();
        }
    }

    static constexpr int SpinRounds = 512;

private:
    void lockSlow()
    {
        int round = 0;
        for (;;) {
            // Wait on a plain load so that the cache line is not bounced by
            // failing compare-and-swaps.
            while (m_value.load(std::memory_order_relaxed) == 0)
                relax(round);
            int expected = 1;
            if (m_value.compare_exchange_weak(expected, 0, std::memory_order_acquire))
                return;
        }
    }

    zebSpinLock(const zebSpinLock &) = delete;
    zebSpinLock &operator=(const zebSpinLock &) = delete;

    std::atomic<int> m_value{1};
};
