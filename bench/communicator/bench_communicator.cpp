// The thread-based communicator's messages, collectives and buffer manager
// against a floor of plain std::thread code (std::barrier, atomics, memcpy)
// doing the same work. Every figure is the time of one operation, measured
// on rank 0 between two barriers around a batch of operations; the Open MPI
// peer is bench_communicator_mpi.
#include <qthDistributedCommunicator.h>
#include <zebDistributedBufferManager.h>

#include <benchmark/benchmark.h>

#include <QRunnable>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rank threads are bound to cores 0, 1, 2, ... as mpirun --bind-to core
// --map-by core binds the peer's processes, unless ZEB_BENCH_BIND=0: unbound
// threads move between cores, and two ranks on distant cores exchange a
// cache line several times slower than on neighbouring ones.
bool bindRanks()
{
    // The variable is read once, at the first call; later changes have no effect. Static
    // initialization is thread-safe, which matters because the rank threads call this
    // concurrently. An unset variable differs from "0", so binding is the default.
    static const bool bind = qEnvironmentVariable("ZEB_BENCH_BIND") != QLatin1String("0");
    return bind;
}

void bindToCore(int wid)
{
    if (!bindRanks())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    // The modulo only keeps the index inside the fixed-size set; it does not wrap at the machine's
    // core count. If the system rejects the core, the thread keeps its previous affinity.
    CPU_SET(wid % CPU_SETSIZE, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

class FunctionRunnable : public QRunnable
{
public:
    // The instances are locals of the measuring functions and one instance serves all ranks, so
    // whoever runs it must not delete it. QRunnable's default is auto-deletion.
    explicit FunctionRunnable(std::function<void()> f) : m_f(std::move(f)) { setAutoDelete(false); }
    void run() override { m_f(); }

private:
    std::function<void()> m_f;
};

// One spawned communicator per rank count, kept for the whole program.
qthDistributedCommunicator &communicator(int ranks)
{
    static std::map<int, std::unique_ptr<qthDistributedCommunicator>> communicators;
    // The map has no lock, so this must be called before exec hands work to the ranks, as runQth
    // and qthOneSided do. A new entry starts out null, which triggers the spawn below.
    auto &c = communicators[ranks];
    if (!c) {
        c.reset(new qthDistributedCommunicator);
        QStringList hosts;
        // The list has one entry per rank, so four ranks repeat the same host four times.
        for (int i = 0; i < ranks; ++i)
            hosts << QStringLiteral("localhost");
        c->spawn(hosts, QString(), {});
    }
    return *c;
}

using QthBody = std::function<void(zebDistributedCommunicator &, int wid, int size, int reps)>;

// Seconds per operation of reps operations on every rank.
double runQth(int ranks, int reps, const QthBody &body)
{
    qthDistributedCommunicator &c = communicator(ranks);
    double seconds = 0;
    // Each rank runs this same function and finds its role through wid. Only rank 0 writes the
    // shared result, so it needs no lock, but it may be read only once exec has returned.
    FunctionRunnable runnable([&] {
        const int wid = c.wid();
        const int size = c.size();
        bindToCore(wid);
        // Lining up the ranks first keeps thread start and binding out of the measurement.
        c.barrier();
        const auto start = Clock::now();
        body(c, wid, size, reps);
        // Rank 0 waits here for the slowest rank, so the time covers everybody's work. The cost of
        // this one barrier is spread over reps operations.
        c.barrier();
        if (wid == 0)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    c.exec(&runnable);
    return seconds / reps;
}

using Barrier = std::barrier<>;
using FloorBody = std::function<void(Barrier &, int wid, int size, int reps)>;

// The counterpart of runQth with plain threads. They are created anew for each measurement, but
// before the first barrier and therefore untimed.
double runFloor(int ranks, int reps, const FloorBody &body)
{
    Barrier sync(ranks);
    double seconds = 0;
    std::vector<std::thread> threads;
    for (int wid = 0; wid < ranks; ++wid) {
        // The loop variable is captured by value because it changes while the threads start; the
        // other captures outlive the threads, which are joined before the function returns.
        threads.emplace_back([&, wid] {
            bindToCore(wid);
            sync.arrive_and_wait();
            const auto start = Clock::now();
            body(sync, wid, ranks, reps);
            sync.arrive_and_wait();
            if (wid == 0)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        });
    }
    for (auto &thread : threads)
        thread.join();
    return seconds / reps;
}

int repsFor(qlonglong bytes)
{
    // One element of 8 bytes gives 2000 repetitions and a million elements, 8000000 bytes, give
    // 20. The 125000 elements of gatherSizes are 1000000 bytes, just under the limit of 1048576,
    // so they also run 2000 times.
    return bytes >= (1 << 20) ? 20 : 2000;
}

void report(benchmark::State &state, double (*measure)(int, qlonglong, int))
{
    const int ranks = int(state.range(0));
    const qlonglong count = state.range(1);
    // Both element types in use, qlonglong and double, are 8 bytes wide.
    const int reps = repsFor(count * 8);
    for (auto _ : state)
        state.SetIterationTime(measure(ranks, count, reps));
    state.counters["ranks"] = ranks;
}

// ---- ping-pong of qlonglong between ranks 0 and 1 (one round trip) ----

double qthPingPong(int ranks, qlonglong count, int reps)
{
    // Ranks above 1 only take part in the barriers, so with 4 or 8 ranks this is still one pair
    // exchanging messages.
    return runQth(ranks, reps, [count](zebDistributedCommunicator &c, int wid, int, int reps) {
        std::vector<qlonglong> data(static_cast<size_t>(count), wid);
        for (int r = 0; r < reps; ++r) {
            if (wid == 0) {
                // Rank 0 sends first while rank 1 receives first. If both began by receiving, each
                // would wait for the other.
                c.send(data.data(), count, 1, 0);
                c.receive(data.data(), count, 1, 0);
            } else if (wid == 1) {
                c.receive(data.data(), count, 0, 0);
                c.send(data.data(), count, 0, 0);
            }
        }
    });
}

// A one-slot mailbox per direction: copy in, publish, copy out, acknowledge.
struct Mailbox
{
    std::vector<qlonglong> data;
    // The alignment puts the flag on another 64-byte line than the vector header, so polling it
    // does not disturb reads of that header.
    alignas(64) std::atomic<int> full{0};
};

double floorPingPong(int ranks, qlonglong count, int reps)
{
    Mailbox boxes[2];
    boxes[0].data.resize(static_cast<size_t>(count));
    boxes[1].data.resize(static_cast<size_t>(count));
    // The acquire load pairs with the release store in take, so the slot is not overwritten before
    // the reader has finished copying; the release store then publishes the new contents. In the
    // strict alternation below the slot is already empty on arrival, because the partner clears it
    // before posting its answer.
    auto post = [count](Mailbox &box, const qlonglong *from) {
        while (box.full.load(std::memory_order_acquire))
            std::this_thread::yield();
        std::memcpy(box.data.data(), from, static_cast<size_t>(count) * 8);
        box.full.store(1, std::memory_order_release);
    };
    auto take = [count](Mailbox &box, qlonglong *to) {
        // Seeing the flag set with acquire order makes the data copied by post visible before it
        // is read here.
        while (!box.full.load(std::memory_order_acquire))
            ;
        std::memcpy(to, box.data.data(), static_cast<size_t>(count) * 8);
        box.full.store(0, std::memory_order_release);
    };
    return runFloor(ranks, reps, [&](Barrier &, int wid, int, int reps) {
        std::vector<qlonglong> data(static_cast<size_t>(count), wid);
        for (int r = 0; r < reps; ++r) {
            if (wid == 0) {
                // A box is indexed by its receiver: boxes[1] carries messages to rank 1, boxes[0]
                // those to rank 0.
                post(boxes[1], data.data());
                take(boxes[0], data.data());
            } else if (wid == 1) {
                take(boxes[1], data.data());
                post(boxes[0], data.data());
            }
        }
    });
}

// ---- broadcast of qlonglong from rank 0 ----

double qthBroadcast(int ranks, qlonglong count, int reps)
{
    return runQth(ranks, reps, [count](zebDistributedCommunicator &c, int wid, int, int reps) {
        std::vector<qlonglong> data(static_cast<size_t>(count), wid);
        for (int r = 0; r < reps; ++r)
            c.broadcast(data.data(), count, 0);
    });
}

double floorBroadcast(int ranks, qlonglong count, int reps)
{
    std::atomic<const qlonglong *> published{nullptr};
    return runFloor(ranks, reps, [&](Barrier &sync, int wid, int, int reps) {
        std::vector<qlonglong> data(static_cast<size_t>(count), wid);
        for (int r = 0; r < reps; ++r) {
            if (wid == 0)
                published.store(data.data(), std::memory_order_relaxed);
            sync.arrive_and_wait();
            if (wid != 0)
                std::memcpy(data.data(), published.load(std::memory_order_relaxed), static_cast<size_t>(count) * 8);
            // Rank 0 must not go on, or destroy its vector after the last round, while others
            // still copy from it.
            sync.arrive_and_wait();
        }
    });
}

// ---- reduce Sum of doubles, all ranks receive the result ----

double qthAllreduce(int ranks, qlonglong count, int reps)
{
    return runQth(ranks, reps, [count](zebDistributedCommunicator &c, int wid, int, int reps) {
        // The inputs are 1, 2, 3 and so on by rank, so with four ranks each element of the result
        // is 10.
        std::vector<double> send(static_cast<size_t>(count), wid + 1.0), recv(static_cast<size_t>(count));
        for (int r = 0; r < reps; ++r)
            c.reduce(send.data(), recv.data(), count, zebDistributedCommunicator::Sum, 0, true);
    });
}

double floorAllreduce(int ranks, qlonglong count, int reps)
{
    std::vector<const double *> sends(static_cast<size_t>(ranks));
    std::vector<double *> recvs(static_cast<size_t>(ranks));
    return runFloor(ranks, reps, [&](Barrier &sync, int wid, int size, int reps) {
        std::vector<double> send(static_cast<size_t>(count), wid + 1.0), recv(static_cast<size_t>(count));
        // Each rank fills only its own slot, and the first barrier of the loop makes the pointers
        // visible to the others.
        sends[static_cast<size_t>(wid)] = send.data();
        recvs[static_cast<size_t>(wid)] = recv.data();
        // Rounding up covers a count that does not divide evenly. A million elements on 8 ranks
        // make chunks of 125000; one element on 4 ranks makes a chunk of 1, where rank 0 gets the
        // range 0 to 1 and the clamping leaves the others an empty one.
        const qlonglong chunk = (count + size - 1) / size;
        const qlonglong begin = std::min(count, chunk * wid), end = std::min(count, begin + chunk);
        for (int r = 0; r < reps; ++r) {
            sync.arrive_and_wait();
            // The ranks write disjoint ranges of rank 0's result buffer, so the summation is
            // shared without locking.
            double *out = recvs[0];
            for (qlonglong i = begin; i < end; ++i) {
                double acc = sends[0][i];
                for (int k = 1; k < size; ++k)
                    acc += sends[static_cast<size_t>(k)][i];
                out[i] = acc;
            }
            // The whole sum must be in place before it is copied out. Rank 0 already owns the
            // buffer and skips the copy.
            sync.arrive_and_wait();
            if (wid != 0)
                std::memcpy(recv.data(), out, static_cast<size_t>(count) * 8);
        }
        // After the last round the others may still be copying from rank 0's vector. The closing
        // barrier in runFloor would be too late, since the vector is destroyed when this body
        // returns.
        sync.arrive_and_wait();
    });
}

// ---- gather of count qlonglong per rank to rank 0 ----

double qthGather(int ranks, qlonglong count, int reps)
{
    return runQth(ranks, reps, [count](zebDistributedCommunicator &c, int wid, int size, int reps) {
        std::vector<qlonglong> send(static_cast<size_t>(count), wid), recv(static_cast<size_t>(count * size));
        for (int r = 0; r < reps; ++r)
            c.gather(send.data(), recv.data(), count, 0, false);
    });
}

double floorGather(int ranks, qlonglong count, int reps)
{
    std::vector<const qlonglong *> sends(static_cast<size_t>(ranks));
    return runFloor(ranks, reps, [&](Barrier &sync, int wid, int size, int reps) {
        std::vector<qlonglong> send(static_cast<size_t>(count), wid), recv(static_cast<size_t>(count * size));
        sends[static_cast<size_t>(wid)] = send.data();
        for (int r = 0; r < reps; ++r) {
            sync.arrive_and_wait();
            if (wid == 0)
                for (int k = 0; k < size; ++k)
                    std::memcpy(recv.data() + k * count, sends[static_cast<size_t>(k)], static_cast<size_t>(count) * 8);
            // Holds the senders until rank 0 has read their vectors.
            sync.arrive_and_wait();
        }
    });
}

// ---- barrier ----

double qthBarrier(int ranks, qlonglong, int reps)
{
    // The multiplied count goes in both as the loop length and as runQth's divisor, so 2000
    // becomes 10000 barriers and the figure is still the time of one.
    return runQth(ranks, reps * 5, [](zebDistributedCommunicator &c, int, int, int reps) {
        for (int r = 0; r < reps; ++r)
            c.barrier();
    });
}

double floorBarrier(int ranks, qlonglong, int reps)
{
    return runFloor(ranks, reps * 5, [](Barrier &sync, int, int, int reps) {
        for (int r = 0; r < reps; ++r)
            sync.arrive_and_wait();
    });
}

// ---- buffer manager: one element at random remote positions ----

constexpr qlonglong ElementsPerRank = 4096;

// The sequence depends only on the arguments, so the library and the floor access the same
// positions. At least two ranks are required, because size - 1 is a divisor.
std::vector<std::pair<int, qlonglong>> remotePositions(int wid, int size, int reps)
{
    std::vector<std::pair<int, qlonglong>> positions(static_cast<size_t>(reps));
    // Adding 1 gives rank 0 a nonzero state as well; the shifts and xors below would keep a zero
    // state at zero forever.
    quint64 x = 0x9E3779B97F4A7C15ULL * quint64(wid + 1);
    for (auto &p : positions) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        int dest = int(x % quint64(size - 1));
        // Skips the rank itself: for rank 1 of 4, the draws 0, 1 and 2 become 0, 2 and 3.
        p.first = dest >= wid ? dest + 1 : dest;
        // The offset comes from higher bits than the low ones, which loosens its tie to the chosen
        // rank.
        p.second = qlonglong((x >> 20) % ElementsPerRank);
    }
    return positions;
}

// Kind selects the access at compile time: 0 reads, 1 writes, any other value adds. The test in
// the loop is on a constant, so it need not cost anything per access.
template <int Kind>
void oneSidedPass(zebDistributedBufferManager *bm, const std::vector<std::pair<int, qlonglong>> &positions)
{
    qlonglong value = 1;
    for (const auto &p : positions) {
        if (Kind == 0)
            bm->get(p.first, p.second, &value, 1);
        else if (Kind == 1)
            bm->put(p.first, p.second, &value, 1);
        else
            bm->addAssign(p.first, p.second, &value, 1);
    }
    // Keeps the value read by the last get in use, so the result is not discarded.
    benchmark::DoNotOptimize(value);
}

// Only the accesses are timed, after one untimed pass: the buffers, their
// allocation and the positions are made first, as the peer makes its window
// and positions once and times later batches on warm caches.
template <int Kind>
double qthOneSided(int ranks, qlonglong, int reps)
{
    // Also the divisor at the end, so 2000 becomes 20000 accesses per pass and the result is still
    // per access.
    reps *= 10;
    qthDistributedCommunicator &c = communicator(ranks);
    double seconds = 0;
    FunctionRunnable runnable([&] {
        const int wid = c.wid();
        const int size = c.size();
        bindToCore(wid);
        // Each rank creates the manager and allocates its own block, in the same order; the
        // accesses then name a block by its rank and an element by its offset.
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(ElementsPerRank);
        std::fill(own, own + ElementsPerRank, 1);
        const auto positions = remotePositions(wid, size, reps);
        c.barrier();
        oneSidedPass<Kind>(bm, positions);
        c.barrier();
        const auto start = Clock::now();
        oneSidedPass<Kind>(bm, positions);
        // Besides closing the measurement, this barrier makes sure that no rank is still accessing
        // a block when its owner frees it below.
        c.barrier();
        if (wid == 0)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
    });
    c.exec(&runnable);
    return seconds / reps;
}

template <int Kind>
void floorOneSidedPass(std::vector<std::unique_ptr<std::atomic<qlonglong>[]>> &buffers,
                       const std::vector<std::pair<int, qlonglong>> &positions)
{
    qlonglong value = 1;
    for (const auto &p : positions) {
        // The positions hold a rank and an offset, which here pick that rank's array and the
        // element in it directly.
        std::atomic<qlonglong> &e = buffers[static_cast<size_t>(p.first)][p.second];
        if (Kind == 0)
            value = e.load(std::memory_order_acquire);
        else if (Kind == 1)
            e.store(value, std::memory_order_release);
        else
            e.fetch_add(value, std::memory_order_acq_rel);
    }
    benchmark::DoNotOptimize(value);
}

template <int Kind>
double floorOneSided(int ranks, qlonglong, int reps)
{
    reps *= 10;
    std::vector<std::unique_ptr<std::atomic<qlonglong>[]>> buffers(static_cast<size_t>(ranks));
    Barrier sync(ranks);
    double seconds = 0;
    std::vector<std::thread> threads;
    for (int wid = 0; wid < ranks; ++wid) {
        threads.emplace_back([&, wid] {
            bindToCore(wid);
            // The owner allocates and first writes its array after being bound, so on Linux fresh
            // pages tend to be placed near its core.
            auto &own = buffers[static_cast<size_t>(wid)];
            own.reset(new std::atomic<qlonglong>[ElementsPerRank]);
            for (qlonglong i = 0; i < ElementsPerRank; ++i)
                own[i].store(1, std::memory_order_relaxed);
            const auto positions = remotePositions(wid, ranks, reps);
            // No rank may follow another's pointer before this barrier, since the arrays are
            // created by the threads themselves.
            sync.arrive_and_wait();
            floorOneSidedPass<Kind>(buffers, positions);
            sync.arrive_and_wait();
            const auto start = Clock::now();
            floorOneSidedPass<Kind>(buffers, positions);
            sync.arrive_and_wait();
            if (wid == 0)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        });
    }
    for (auto &thread : threads)
        thread.join();
    return seconds / reps;
}

// ---- compare-and-swap increments of one counter under contention ----

double qthCompareAndSwap(int ranks, qlonglong, int reps)
{
    return runQth(ranks, reps, [](zebDistributedCommunicator &c, int, int, int reps) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        // Each rank allocates one element, but only the one on rank 0 serves as the counter.
        qlonglong *own = bm->allocate<qlonglong>(1);
        *own = 0;
        // Rank 0's zero must be written before anyone increments it.
        c.barrier();
        for (int r = 0; r < reps; ++r) {
            qlonglong current = 0;
            // A failed swap means another rank got in between, so the value is read again. If two
            // ranks both read 5, one stores 6; the other fails, reads 6 and stores 7. With 4 ranks
            // and 2000 repetitions the counter ends at 8000.
            for (;;) {
                bm->get(0, 0, &current, 1);
                qlonglong next = current + 1;
                if (bm->compareAndSwap(0, 0, &next, &current))
                    break;
            }
        }
        // Rank 0 must not free the counter while others are still incrementing it.
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
    });
}

double floorCompareAndSwap(int ranks, qlonglong, int reps)
{
    std::atomic<qlonglong> counter{0};
    return runFloor(ranks, reps, [&](Barrier &, int, int, int reps) {
        for (int r = 0; r < reps; ++r) {
            qlonglong current = counter.load(std::memory_order_relaxed);
            // A failed exchange puts the value it saw into current, so no separate reload is
            // needed. The weak form may also fail without a conflict, which the loop absorbs.
            while (!counter.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel))
                ;
        }
    });
}

// Makes a benchmark function for each side from two measuring functions of the same signature, so
// both go through report with identical repetitions.
#define ZEB_PAIR(name, qth, floor)                                                      \
    void BM_Qth_##name(benchmark::State &state) { report(state, qth); }                 \
    void BM_Floor_##name(benchmark::State &state) { report(state, floor); }

ZEB_PAIR(PingPong, qthPingPong, floorPingPong)
ZEB_PAIR(Broadcast, qthBroadcast, floorBroadcast)
ZEB_PAIR(AllreduceSum, qthAllreduce, floorAllreduce)
ZEB_PAIR(Gather, qthGather, floorGather)
ZEB_PAIR(Barrier, qthBarrier, floorBarrier)
ZEB_PAIR(Get, qthOneSided<0>, floorOneSided<0>)
ZEB_PAIR(Put, qthOneSided<1>, floorOneSided<1>)
ZEB_PAIR(AddAssign, qthOneSided<2>, floorOneSided<2>)
ZEB_PAIR(CompareAndSwap, qthCompareAndSwap, floorCompareAndSwap)

void sizes(benchmark::internal::Benchmark *b)
{
    for (int ranks : {2, 4, 8})
        for (int count : {1, 1000000})
            b->Args({ranks, count});
    // One iteration is enough because each measurement already averages a batch of operations. The
    // seven repetitions supply the statistics, and only those aggregates are printed.
    b->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

void ranksOnly(benchmark::internal::Benchmark *b)
{
    // The count of 1 is ignored by these measurements, but report still uses it to choose 2000
    // repetitions.
    for (int ranks : {2, 4, 8})
        b->Args({ranks, 1});
    b->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

void gatherSizes(benchmark::internal::Benchmark *b)
{
    for (int ranks : {2, 4, 8})
        for (int count : {1, 125000})
            b->Args({ranks, count});
    b->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Qth_PingPong)->Apply(sizes);
BENCHMARK(BM_Floor_PingPong)->Apply(sizes);
BENCHMARK(BM_Qth_Broadcast)->Apply(sizes);
BENCHMARK(BM_Floor_Broadcast)->Apply(sizes);
BENCHMARK(BM_Qth_AllreduceSum)->Apply(sizes);
BENCHMARK(BM_Floor_AllreduceSum)->Apply(sizes);
BENCHMARK(BM_Qth_Gather)->Apply(gatherSizes);
BENCHMARK(BM_Floor_Gather)->Apply(gatherSizes);
BENCHMARK(BM_Qth_Barrier)->Apply(ranksOnly);
BENCHMARK(BM_Floor_Barrier)->Apply(ranksOnly);
BENCHMARK(BM_Qth_Get)->Apply(ranksOnly);
BENCHMARK(BM_Floor_Get)->Apply(ranksOnly);
BENCHMARK(BM_Qth_Put)->Apply(ranksOnly);
BENCHMARK(BM_Floor_Put)->Apply(ranksOnly);
BENCHMARK(BM_Qth_AddAssign)->Apply(ranksOnly);
BENCHMARK(BM_Floor_AddAssign)->Apply(ranksOnly);
// Contention is measured with 4 ranks only, so the settings stand here instead of in a shared
// function.
BENCHMARK(BM_Qth_CompareAndSwap)->Args({4, 1})->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_CompareAndSwap)->Args({4, 1})->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
