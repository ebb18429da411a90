// The distributed array against its peers on one machine: std::vector for
// local access, OpenMP for the parallel loops and reductions.
#include "rankBench.h"

#include <zebDistributedArray.h>
#include <zebDistributedMapper.h>
#include <zebDistributedReductionItem.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#ifdef ZEB_BENCH_OPENMP
#include <omp.h>
#endif

using Array = zebDistributedArray<qlonglong>;

namespace {

constexpr qlonglong Big = 10000000;   // elements of the whole-array cases
constexpr qlonglong Reads = 1000000;  // reads per rank of the access cases

// One array per rank of a run, made and destroyed collectively.
thread_local Array *t_array = nullptr;
thread_local Array *t_other = nullptr;
thread_local std::vector<qlonglong> t_ids;

void makeArrays(zebDistributedCommunicator &, int, qlonglong size, bool two)
{
    t_array = new Array(size, qlonglong(1));
    t_other = two ? new Array(size, qlonglong(2)) : nullptr;
}

void dropArrays(zebDistributedCommunicator &, int)
{
    delete t_array;
    delete t_other;
    t_array = t_other = nullptr;
}

// Second argument 1: inside a read-lock epoch; 2: the same epoch, the block
// read through the local iterators instead of at().
void BM_LocalAt(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    const bool locked = state.range(1);
    const bool iterators = state.range(1) == 2;
    qlonglong sink = 0;
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Reads * ranks, false); if (locked) t_array->rlock(); },
        [&](zebDistributedCommunicator &, int wid) {
            // The array by reference, as a caller's loop holds it: reading the
            // thread_local pointer afresh each time would be timed too.
            const Array &a = *t_array;
            const qlonglong first = a.mapper()->firstIndex(wid);
            qlonglong s = 0;
            if (iterators) {
                // The same block through the local iterators: the floor of
                // this setup (placement, pages and caches of the block).
                for (const qlonglong *p = a.cbegin(); p != a.cend(); ++p)
                    s += *p;
            } else {
                for (qlonglong i = first; i < first + Reads; ++i)
                    s += a.at(i);
            }
            benchmark::DoNotOptimize(s);
            if (wid == 0)
                sink = s;
        },
        [&](zebDistributedCommunicator &c, int w) { if (locked) t_array->unlock(); dropArrays(c, w); });
    state.SetItemsProcessed(state.iterations() * Reads);
    state.counters["sum"] = double(sink);
}

void BM_VectorAt(benchmark::State &state)
{
    std::vector<qlonglong> v(size_t(Reads), 1);
    for (auto _ : state) {
        qlonglong s = 0;
        for (qlonglong i = 0; i < Reads; ++i)
            s += v[size_t(i)];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * Reads);
}

// The floor of any indexed read that keeps a range test and an out-of-line
// path for the ids it does not serve inline: the std::vector loop through
// such a read. The out-of-line call may change the reader, so the compiler
// reloads its fields and tests on every element, as it must for at().
struct CheckedReader
{
    const qlonglong *base;
    qlonglong first;
    qlonglong count;

    Q_NEVER_INLINE qlonglong other(qlonglong id) const
    {
        benchmark::DoNotOptimize(id);
        return 0;
    }

    qlonglong at(qlonglong id) const
    {
        const qlonglong local = id - first;
        if (Q_LIKELY(quint64(local) < quint64(count)))
            return base[local];
        return other(id);
    }
};

void BM_VectorCheckedAt(benchmark::State &state)
{
    std::vector<qlonglong> v(size_t(Reads), 1);
    CheckedReader *reader = new CheckedReader{v.data(), 0, Reads};
    benchmark::DoNotOptimize(reader);
    const CheckedReader &r = *reader;
    for (auto _ : state) {
        qlonglong s = 0;
        for (qlonglong i = 0; i < Reads; ++i)
            s += r.at(i);
        benchmark::DoNotOptimize(s);
    }
    delete reader;
    state.SetItemsProcessed(state.iterations() * Reads);
}

// Second argument 1: inside a read-lock epoch (as the MPI peer reads inside
// its passive lock_all epoch).
void BM_RandomAt(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    const bool locked = state.range(1);
    // The array and the ids are made once, as the peer makes its window
    // once: every timed pass reads warm pages.
    RankBench::once(ranks,
        [&](zebDistributedCommunicator &c, int w) {
            makeArrays(c, w, Reads * ranks, false);
            std::mt19937_64 rng(quint64(w) + 1);
            std::uniform_int_distribution<qlonglong> pick(0, Reads * ranks - 1);
            t_ids.resize(size_t(Reads));
            for (auto &id : t_ids)
                id = pick(rng);
        },
        [](zebDistributedCommunicator &, int) {});
    RankBench::loop(state, ranks,
        [&](zebDistributedCommunicator &, int) {
            if (locked)
                t_array->rlock();
        },
        [&](zebDistributedCommunicator &, int) {
            const Array &a = *t_array;
            qlonglong s = 0;
            for (qlonglong id : t_ids)
                s += a.at(id);
            benchmark::DoNotOptimize(s);
        },
        [&](zebDistributedCommunicator &, int) {
            if (locked)
                t_array->unlock();
        });
    RankBench::once(ranks, dropArrays, [](zebDistributedCommunicator &, int) {});
    state.SetItemsProcessed(state.iterations() * Reads);
}

void BM_RangeSetAt(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    std::vector<qlonglong> values(size_t(Big), 7);
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Big, false); },
        [&](zebDistributedCommunicator &, int wid) {
            if (wid == 0)
                t_array->setAt(0, values.data(), Big);
        },
        dropArrays);
    state.SetBytesProcessed(state.iterations() * Big * qlonglong(sizeof(qlonglong)));
}

void BM_VectorCopy(benchmark::State &state)
{
    std::vector<qlonglong> values(static_cast<size_t>(Big), 7), target(static_cast<size_t>(Big));
    for (auto _ : state) {
        std::copy(values.begin(), values.end(), target.begin());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Big * qlonglong(sizeof(qlonglong)));
}

void BM_Fill(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Big, false); },
        [&](zebDistributedCommunicator &, int) { t_array->fill(3); }, dropArrays);
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_AddAssign(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Big, true); },
        [&](zebDistributedCommunicator &, int) { *t_array += *t_other; }, dropArrays);
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_Remap(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Big, false); },
        [&](zebDistributedCommunicator &c, int) {
            // Every block moves by half a block towards the end.
            auto *m = new zebDistributedMapper;
            const int p = c.size();
            m->initMap(Big, p);
            for (int r = 0; r < p; ++r)
                m->setMap(r == 0 ? 0 : Big / p * r + Big / p / 2, r);
            t_array->remap(m);
        },
        dropArrays);
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_Reduction(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    RankBench::loop(state, ranks, [&](zebDistributedCommunicator &c, int w) { makeArrays(c, w, Big, false); },
        [&](zebDistributedCommunicator &c, int) {
            zebDistributedReductionItem<qlonglong> item(&c);
            item += std::accumulate(t_array->cbegin(), t_array->cend(), qlonglong(0));
            benchmark::DoNotOptimize(*item);
        },
        dropArrays);
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_VectorAccumulate(benchmark::State &state)
{
    std::vector<qlonglong> v(size_t(Big), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::accumulate(v.begin(), v.end(), qlonglong(0)));
    state.SetItemsProcessed(state.iterations() * Big);
}

#ifdef ZEB_BENCH_OPENMP
void BM_OpenMPReduction(benchmark::State &state)
{
    const int threads = int(state.range(0));
    std::vector<qlonglong> v(size_t(Big), 1);
    for (auto _ : state) {
        qlonglong s = 0;
#pragma omp parallel for reduction(+ : s) num_threads(threads) schedule(static)
        for (qlonglong i = 0; i < Big; ++i)
            s += v[size_t(i)];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_OpenMPAdd(benchmark::State &state)
{
    const int threads = int(state.range(0));
    std::vector<qlonglong> a(size_t(Big), 1), b(size_t(Big), 2);
    for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (qlonglong i = 0; i < Big; ++i)
            a[size_t(i)] += b[size_t(i)];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Big);
}

void BM_OpenMPFill(benchmark::State &state)
{
    const int threads = int(state.range(0));
    std::vector<qlonglong> a(size_t(Big), 1);
    for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (qlonglong i = 0; i < Big; ++i)
            a[size_t(i)] = 3;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Big);
}
#endif

void ranks(benchmark::internal::Benchmark *b)
{
    for (int r : {1, 2, 4, 8})
        b->Arg(r);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void ranksLocked(benchmark::internal::Benchmark *b)
{
    for (int r : {1, 2, 4, 8})
        for (int locked : {0, 1})
            b->Args({r, locked});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void threads(benchmark::internal::Benchmark *b)
{
    for (int r : {1, 2, 4, 8})
        b->Arg(r);
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_LocalAt)->Apply(ranksLocked)->Args({1, 2})->Args({8, 2});
BENCHMARK(BM_VectorAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorCheckedAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomAt)->Apply(ranksLocked);
BENCHMARK(BM_RangeSetAt)->Apply(ranks);
BENCHMARK(BM_VectorCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Apply(ranks);
BENCHMARK(BM_AddAssign)->Apply(ranks);
BENCHMARK(BM_Remap)->Apply(ranks);
BENCHMARK(BM_Reduction)->Apply(ranks);
BENCHMARK(BM_VectorAccumulate)->Unit(benchmark::kMillisecond);
#ifdef ZEB_BENCH_OPENMP
BENCHMARK(BM_OpenMPReduction)->Apply(threads);
BENCHMARK(BM_OpenMPAdd)->Apply(threads);
BENCHMARK(BM_OpenMPFill)->Apply(threads);
#endif

BENCHMARK_MAIN();
