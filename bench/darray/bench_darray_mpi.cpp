// The Open MPI peer of the distributed array, run with one process per rank
// on one node: a shared window (MPI_Win_allocate_shared) read and written
// one-sided with MPI_Get, MPI_Put and MPI_Accumulate under a passive lock.
//   mpirun -np 4 ./build/bin/bench_darray_mpi
#include <benchmark/benchmark.h>
#include <mpi.h>

#include <random>
#include <vector>

namespace {

// Measures random reads, a range write, an addition and a sum on a shared window divided into
// equal blocks, one per process. Each case builds a Window, then passes its work to timed, which
// brackets it with barriers. Creating and freeing the window are collective too, so all processes
// must run the same cases in the same order. The cases rely on rank and size, which main sets
// before any of them starts.
constexpr long long Big = 10000000;
constexpr long long Reads = 1000000;

int rank = 0, size = 1;

// A window of n elements in total, split evenly; every rank's block start.
struct Window
{
    // The constructor leaves a lock_all epoch open for the whole life of the object, so the cases
    // need only flushes and never lock anything themselves.
    MPI_Win win;
    long long *local = nullptr;
    long long per = 0;

    explicit Window(long long n)
    {
        // Rounded up so that all blocks are equally long and element id is found at rank id / per,
        // offset id % per. For n = 10 and four ranks per is 3, and element 7 is at offset 1 of
        // rank 2.
        per = (n + size - 1) / size;
        MPI_Win_allocate_shared(MPI_Aint(per * sizeof(long long)), sizeof(long long), MPI_INFO_NULL, MPI_COMM_WORLD,
                                &local, &win);
        for (long long i = 0; i < per; ++i)
            local[i] = 1;
        MPI_Win_lock_all(0, win);
        // Waits until every block is filled, since other ranks may read it as soon as the
        // constructor returns.
        MPI_Barrier(MPI_COMM_WORLD);
    }
    ~Window()
    {
        // The epoch has to be closed before the window can be freed.
        MPI_Win_unlock_all(win);
        MPI_Win_free(&win);
    }
};

template <typename F>
void timed(benchmark::State &state, F f)
{
    for (auto _ : state) {
        MPI_Barrier(MPI_COMM_WORLD);
        const double t0 = MPI_Wtime();
        f();
        MPI_Barrier(MPI_COMM_WORLD);
        double t = MPI_Wtime() - t0;
        // Every process records the time of rank 0. The broadcast comes after the clock is read,
        // so it is not measured.
        MPI_Bcast(&t, 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
        state.SetIterationTime(t);
    }
}

void BM_MpiRandomGet(benchmark::State &state)
{
    Window w(Reads * size);
    std::mt19937_64 rng(rank + 1);
    std::uniform_int_distribution<long long> pick(0, Reads * size - 1);
    std::vector<long long> ids(Reads);
    for (auto &id : ids)
        id = pick(rng);
    timed(state, [&] {
        long long s = 0, v = 0;
        for (long long id : ids) {
            MPI_Get(&v, 1, MPI_LONG_LONG, int(id / w.per), MPI_Aint(id % w.per), 1, MPI_LONG_LONG, w.win);
            // Local completion is enough for a get: it means v has been filled and can be added.
            MPI_Win_flush_local(int(id / w.per), w.win);
            s += v;
        }
        benchmark::DoNotOptimize(s);
    });
    state.SetItemsProcessed(state.iterations() * Reads);
}

// The fair peer of reads inside a read epoch: plain loads from every rank's
// block of the shared window, its address found once by MPI_Win_shared_query.
void BM_MpiRandomLoad(benchmark::State &state)
{
    Window w(Reads * size);
    // A size_t does not convert to a pointer, so the braces select the count and value
    // constructor: size entries, all null.
    std::vector<const long long *> bases{size_t(size), nullptr};
    for (int r = 0; r < size; ++r) {
        MPI_Aint bytes = 0;
        int unit = 0;
        long long *base = nullptr;
        // The same block may be mapped at a different address in each process, so every process
        // has to ask for itself.
        MPI_Win_shared_query(w.win, r, &bytes, &unit, &base);
        bases[size_t(r)] = base;
    }
    std::mt19937_64 rng(rank + 1);
    std::uniform_int_distribution<long long> pick(0, Reads * size - 1);
    std::vector<long long> ids(Reads);
    for (auto &id : ids)
        id = pick(rng);
    timed(state, [&] {
        long long s = 0;
        // With per = 1000000, id 2500000 is read from bases[2] at index 500000.
        for (long long id : ids)
            s += bases[size_t(id / w.per)][id % w.per];
        benchmark::DoNotOptimize(s);
    });
    state.SetItemsProcessed(state.iterations() * Reads);
}

void BM_MpiRangePut(benchmark::State &state)
{
    Window w(Big);
    std::vector<long long> values(Big, 7);
    timed(state, [&] {
        // One writer serves all blocks while the others wait at the closing barrier. The flush is
        // part of the timed work, so the puts are complete at their targets before the clock
        // stops.
        if (rank == 0) {
            for (int r = 0; r < size; ++r)
                MPI_Put(values.data() + r * w.per, int(w.per), MPI_LONG_LONG, r, 0, int(w.per), MPI_LONG_LONG, w.win);
            MPI_Win_flush_all(w.win);
        }
    });
    state.SetBytesProcessed(state.iterations() * Big * 8);
}

void BM_MpiAccumulate(benchmark::State &state)
{
    Window a(Big);
    std::vector<long long> b(size_t(a.per), 2);
    timed(state, [&] {
        // Each rank adds to its own block, so no two ranks update the same element. Every pass
        // adds 2 to what the last one left: 1, 3, 5 and so on.
        MPI_Accumulate(b.data(), int(a.per), MPI_LONG_LONG, rank, 0, int(a.per), MPI_LONG_LONG, MPI_SUM, a.win);
        MPI_Win_flush(rank, a.win);
    });
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_MpiReduction(benchmark::State &state)
{
    Window a(Big);
    timed(state, [&] {
        long long s = 0, total = 0;
        for (long long i = 0; i < a.per; ++i)
            s += a.local[i];
        // The block is summed with plain loads; only one partial sum per rank passes through MPI.
        MPI_Allreduce(&s, &total, 1, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
        benchmark::DoNotOptimize(total);
    });
    state.SetItemsProcessed(state.iterations() * Big);
}

class Quiet : public benchmark::BenchmarkReporter
{
public:
    // Returning false here would make the library skip the benchmarks, and this rank would be
    // missing from the collectives.
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &) override {}
};

} // namespace

// Fixed iteration counts keep every rank in step through the collectives.
BENCHMARK(BM_MpiRandomLoad)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpiRandomGet)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpiRangePut)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpiAccumulate)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpiReduction)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // MPI has to be up first, because the cases divide by size and the choice of reporter depends
    // on rank.
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    benchmark::Initialize(&argc, argv);
    if (rank == 0) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        Quiet quiet;
        // These ranks do the same work as rank 0 and only drop the output; without them its
        // barriers would never return.
        benchmark::RunSpecifiedBenchmarks(&quiet);
    }
    // Each Window is local to its benchmark function, so all of them are freed by now, as MPI
    // requires.
    MPI_Finalize();
    return 0;
}
