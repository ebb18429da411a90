// zebArray<double> side by side with std::vector, QVector and
// QVarLengthArray<double, 8> on the same data, in one binary.
#include <zebArray.h>

#include <QVarLengthArray>
#include <QVector>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using ZebArray = zebArray<double>;
using StdVector = std::vector<double>;
using QtVector = QVector<double>;
using QtVarLengthArray = QVarLengthArray<double, 8>;

namespace {

// The item counts passed to SetItemsProcessed assume that a loop visits exactly this many
// elements, so a changed loop bound needs the same change there.
constexpr int Million = 1000000;
constexpr int HundredThousand = 100000;

// The few operations the containers spell differently.
template <typename C>
C filled(int n, double v)
{
    // Parentheses matter here: with braces std::vector would prefer its initializer-list
    // constructor and take n and v as elements.
    return C(n, v);
}
template <>
QtVarLengthArray filled<QtVarLengthArray>(int n, double v)
{
    // This constructor takes no value, so a second pass writes it. CreateDestroy asks for at most
    // 8 elements, which fit the inline capacity of 8, so there this container does not touch the
    // heap.
    QtVarLengthArray a(n);
    std::fill(a.begin(), a.end(), v);
    return a;
}

void removeFront(ZebArray &c, int k) { c.remove(0, k); }
// k must not exceed the size, as the end iterator would otherwise lie past the last element.
void removeFront(StdVector &c, int k) { c.erase(c.begin(), c.begin() + k); }
void removeFront(QtVector &c, int k) { c.remove(0, k); }
void removeFront(QtVarLengthArray &c, int k) { c.remove(0, k); }

void removeLast(ZebArray &c) { c.removeLast(); }
void removeLast(StdVector &c) { c.pop_back(); }
void removeLast(QtVector &c) { c.removeLast(); }
void removeLast(QtVarLengthArray &c) { c.removeLast(); }

qlonglong indexOf(const ZebArray &c, double v) { return c.indexOf(v); }
qlonglong indexOf(const StdVector &c, double v)
{
    const auto it = std::find(c.begin(), c.end(), v);
    // A missing value gives -1, the same answer as the Qt containers' own indexOf.
    return it == c.end() ? -1 : qlonglong(it - c.begin());
}
qlonglong indexOf(const QtVector &c, double v) { return c.indexOf(v); }
qlonglong indexOf(const QtVarLengthArray &c, double v) { return c.indexOf(v); }

// Element i holds the value i, which IndexOf relies on to know where its value sits.
template <typename C>
C iota(int n)
{
    C c;
    c.reserve(n);
    for (int i = 0; i < n; ++i)
        c.push_back(double(i));
    return c;
}

// Arrays of 0 to 8 elements made and dropped.
template <typename C>
void CreateDestroy(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        C c = filled<C>(n, 1.5);
        // Letting the pointer escape and clobbering memory keeps the compiler from dropping the
        // allocation and the fill as dead work. The destructor runs at the end of each pass, so it
        // is timed too.
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
}

template <typename C>
void Append(benchmark::State &state)
{
    // Argument 0 starts without capacity, so growth and its element moves are part of the time;
    // argument 1 leaves mostly the cost of push_back itself.
    const bool reserve = state.range(0) != 0;
    for (auto _ : state) {
        C c;
        if (reserve)
            c.reserve(Million);
        for (int i = 0; i < Million; ++i)
            c.push_back(double(i));
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * Million);
}

template <typename C>
void IndexedSumConst(benchmark::State &state)
{
    // The const object selects the const index operator, which for QVector needs no sharing check.
    const C c = iota<C>(Million);
    for (auto _ : state) {
        double s = 0;
        const auto n = c.size();
        for (decltype(c.size()) i = 0; i < n; ++i)
            s += c[i];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * Million);
}

template <typename C>
void IndexedSum(benchmark::State &state)
{
    // Same sum as IndexedSumConst, but a non-const object picks the non-const operator. QVector
    // then checks for sharing at every access, so the difference between the two rows is the price
    // of that check.
    C c = iota<C>(Million);
    for (auto _ : state) {
        double s = 0;
        const auto n = c.size();
        for (decltype(c.size()) i = 0; i < n; ++i)
            s += c[i];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * Million);
}

// The element writes of a loop that goes through the (detaching) index operator.
template <typename C>
void IndexedScale(benchmark::State &state)
{
    // The factor accumulates over the iterations, but so slowly that ten million passes multiply
    // an element by only about 2.7, far from overflow.
    C c = iota<C>(Million);
    for (auto _ : state) {
        const auto n = c.size();
        for (decltype(c.size()) i = 0; i < n; ++i)
            c[i] *= 1.0000001;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Million);
}

template <typename C>
void CopyThenWrite(benchmark::State &state)
{
    const C c = iota<C>(Million);
    for (auto _ : state) {
        // An implicitly shared container such as QVector only takes a reference here and copies
        // the 8 MB at the write below, while std::vector copies them at once. Timing both lines
        // together makes the rows comparable.
        C copy(c);
        copy[0] = 42.0;
        benchmark::DoNotOptimize(copy.data());
    }
}

template <typename C>
void InsertFront(benchmark::State &state)
{
    C c = iota<C>(HundredThousand);
    for (auto _ : state) {
        c.insert(c.begin(), 3.0);
        // Dropping one element per insertion holds the size at 100000, so each pass does the same
        // work.
        removeLast(c);
        benchmark::ClobberMemory();
    }
}

template <typename C>
void RemoveFront(benchmark::State &state)
{
    const int k = int(state.range(0));
    C c = iota<C>(HundredThousand);
    for (auto _ : state) {
        removeFront(c, k);
        // The refill restores the size for the next pass; its k appends are part of the measured
        // time.
        for (int i = 0; i < k; ++i)
            c.push_back(double(i));
        benchmark::ClobberMemory();
    }
}

template <typename C>
void IndexOf(benchmark::State &state)
{
    const C c = iota<C>(Million);
    // The value 999990 sits at index 999990, so a scan from the front compares 999991 elements,
    // counted below as a full million. It is exact as a double, so equality finds it.
    const double wanted = Million - 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(indexOf(c, wanted));
    state.SetItemsProcessed(state.iterations() * Million);
}

// One reserved fill of 10^6 appends, on its own so that each container's
// loop is compiled alone, as in Append.
template <typename C>
Q_NEVER_INLINE void fillReserved()
{
    C c;
    c.reserve(Million);
    for (int i = 0; i < Million; ++i)
        c.push_back(double(i));
    benchmark::DoNotOptimize(c.data());
}

// Reserved appends of zebArray and std::vector in strict alternation, one
// fill of each per iteration. The counter is the median of their time
// ratios: on a shared machine the speed swings by up to 2x from second to
// second, which moves two rows measured apart far more than two fills
// measured back to back.
void AppendReservedPaired(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        fillReserved<ZebArray>();
        // One time stamp ends the first fill and starts the second, leaving no gap between them. A
        // ratio below 1 means zebArray was faster in that pair.
        const Clock::time_point t1 = Clock::now();
        fillReserved<StdVector>();
        const Clock::time_point t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count()
                         / std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(ratios.begin(), ratios.end());
    // An even number of ratios yields the upper of the two middle ones: 0.9 and 1.1 give 1.1.
    state.counters["zeb/std"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

} // namespace

// The variadic part is the chain of settings, repeated for each container so that all four run
// with the same arguments. The last line has no semicolon because the use supplies it.
#define ZEB_BENCH_ALL(name, ...)                                            \
    BENCHMARK_TEMPLATE(name, ZebArray) __VA_ARGS__;                         \
    BENCHMARK_TEMPLATE(name, StdVector) __VA_ARGS__;                        \
    BENCHMARK_TEMPLATE(name, QtVector) __VA_ARGS__;                         \
    BENCHMARK_TEMPLATE(name, QtVarLengthArray) __VA_ARGS__

ZEB_BENCH_ALL(CreateDestroy, ->DenseRange(0, 8));
ZEB_BENCH_ALL(Append, ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond));
ZEB_BENCH_ALL(IndexedSumConst, ->Unit(benchmark::kMicrosecond));
ZEB_BENCH_ALL(IndexedSum, ->Unit(benchmark::kMicrosecond));
ZEB_BENCH_ALL(IndexedScale, ->Unit(benchmark::kMicrosecond));
ZEB_BENCH_ALL(CopyThenWrite, ->Unit(benchmark::kMicrosecond));
ZEB_BENCH_ALL(InsertFront, ->Unit(benchmark::kMicrosecond));
// The argument is k, the number of elements removed and appended again per pass.
ZEB_BENCH_ALL(RemoveFront, ->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond));
ZEB_BENCH_ALL(IndexOf, ->Unit(benchmark::kMicrosecond));
BENCHMARK(AppendReservedPaired)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
