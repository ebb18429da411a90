#pragma once

#include <qthDistributedCommunicator.h>
#include <zebDistributed.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRunnable>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <pthread.h>
#include <sched.h>

// Runs timed work on the ranks of one thread-based communicator per rank
// count, spawned once: each benchmark iteration is one exec in which every
// rank prepares untimed, then all ranks run the measured part between two
// barriers, timed on rank 0 (manual time).
//
// ZEB_BENCH_BIND=1 binds rank w's thread to CPU w for the run, as
// `mpirun --bind-to core --map-by core` binds the peer's processes; unset,
// the scheduler places and moves the rank threads freely.
class RankBench : public QRunnable
{
public:
    static bool bound()
    {
        static const bool on = [] {
            const char *v = std::getenv("ZEB_BENCH_BIND");
            return v && *v && *v != '0';
        }();
        return on;
    }

    static void bind(int wid)
    {
        if (!bound())
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(wid % CPU_SETSIZE, &set);
        pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
    }

    using Part = std::function<void(zebDistributedCommunicator &, int wid)>;

    static zebDistributedCommunicator &communicator(int ranks)
    {
        static std::map<int, std::unique_ptr<qthDistributedCommunicator>> all;
        auto &c = all[ranks];
        if (!c) {
            c.reset(new qthDistributedCommunicator);
            c->initialize();
            QStringList hosts;
            for (int i = 0; i < ranks; ++i)
                hosts << QStringLiteral("localhost");
            c->spawn(hosts, QString(), {});
        }
        return *c;
    }

    // Runs prepare, the timed part and finish once on every rank; the
    // seconds rank 0 measured for the timed part.
    static double once(int ranks, Part prepare, Part timed, Part finish = {})
    {
        zebDistributedCommunicator &c = communicator(ranks);
        zebDistributed::communicator::setInstance(&c);
        RankBench run(std::move(prepare), std::move(timed), std::move(finish));
        c.exec(&run);
        return run.m_seconds;
    }

    static void loop(benchmark::State &state, int ranks, Part prepare, Part timed, Part finish = {})
    {
        for (auto _ : state)
            state.SetIterationTime(once(ranks, prepare, timed, finish));
        state.SetLabel(bound() ? "bound" : "unbound");
    }

    void run() override
    {
        zebDistributedCommunicator &c = *zebDistributed::communicator::instance();
        const int wid = c.wid();
        bind(wid);
        if (m_prepare)
            m_prepare(c, wid);
        c.barrier();
        QElapsedTimer timer;
        timer.start();
        m_timed(c, wid);
        c.barrier();
        if (wid == 0)
            m_seconds = timer.nsecsElapsed() / 1e9;
        if (m_finish)
            m_finish(c, wid);
    }

private:
    RankBench(Part prepare, Part timed, Part finish)
        : m_prepare(std::move(prepare)), m_timed(std::move(timed)), m_finish(std::move(finish))
    {
        setAutoDelete(false);
    }

    Part m_prepare, m_timed, m_finish;
    double m_seconds = 0;
};
