// The object graph's topological sort against plain Kahn sorts of the same
// graph, and the view factory's create() as the number of views grows.
#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebGraph.h>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QVector>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// A random DAG: edges go from a lower to a higher rank of a shuffled order.
struct randomDag
{
    randomDag(int nodeCount, int edgeCount)
    {
        std::mt19937_64 random(nodeCount);
        objects.reserve(nodeCount);
        for (int i = 0; i < nodeCount; ++i)
            objects.emplace_back(new QObject);
        std::vector<int> rank(nodeCount);
        for (int i = 0; i < nodeCount; ++i)
            rank[i] = i;
        std::shuffle(rank.begin(), rank.end(), random);
        for (int i = 0; i < nodeCount; ++i)
            graph.addNode(objects[rank[i]].get());
        std::uniform_int_distribution<int> any(0, nodeCount - 1);
        QSet<QPair<int, int>> seen;
        while (int(pairs.size()) < edgeCount) {
            int a = any(random), b = any(random);
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            if (seen.contains({a, b}))
                continue;
            seen.insert({a, b});
            pairs.push_back({rank[a], rank[b]});
            graph.addEdge(zebGraphEdge(objects[rank[a]].get(), objects[rank[b]].get()));
        }
        for (int i = 0; i < nodeCount; ++i)
            listed.push_back(rank[i]);
    }

    std::vector<std::unique_ptr<QObject>> objects;
    std::vector<std::pair<int, int>> pairs; // in insertion order, object indices
    std::vector<int> listed;                 // node-list order, object indices
    zebGraph graph;
};

randomDag &dag(int size)
{
    static randomDag small(10000, 100000);
    static randomDag large(100000, 1000000);
    return size == 0 ? small : large;
}

// Kahn over pointer-keyed hashes, in the graph's own order: roots in node-list
// order, a FIFO queue, successors most recent edge first.
QList<QObject *> kahnHash(const randomDag &g)
{
    QHash<QObject *, QVector<QObject *>> successors;
    QHash<QObject *, int> inDegree;
    successors.reserve(int(g.objects.size()));
    inDegree.reserve(int(g.objects.size()));
    for (const auto &pair : g.pairs) {
        successors[g.objects[pair.first].get()].append(g.objects[pair.second].get());
        ++inDegree[g.objects[pair.second].get()];
    }
    QList<QObject *> order;
    order.reserve(int(g.objects.size()));
    for (int index : g.listed) {
        if (!inDegree.value(g.objects[index].get()))
            order.append(g.objects[index].get());
    }
    for (int head = 0; head < order.size(); ++head) {
        const auto it = successors.constFind(order.at(head));
        if (it == successors.constEnd())
            continue;
        for (int i = it->size() - 1; i >= 0; --i) {
            QObject *next = it->at(i);
            if (--inDegree[next] == 0)
                order.append(next);
        }
    }
    return order;
}

// The floor: the same sort over dense indices and flat arrays.
std::vector<int> kahnArray(const randomDag &g)
{
    const int n = int(g.objects.size());
    std::vector<int> start(n + 1, 0), degree(n, 0);
    for (const auto &pair : g.pairs) {
        ++start[pair.first + 1];
        ++degree[pair.second];
    }
    for (int i = 0; i < n; ++i)
        start[i + 1] += start[i];
    std::vector<int> next(start.begin(), start.end() - 1), targets(g.pairs.size());
    for (const auto &pair : g.pairs)
        targets[next[pair.first]++] = pair.second;
    std::vector<int> order;
    order.reserve(n);
    for (int index : g.listed) {
        if (!degree[index])
            order.push_back(index);
    }
    for (size_t head = 0; head < order.size(); ++head) {
        const int node = order[head];
        for (int i = start[node + 1] - 1; i >= start[node]; --i) {
            if (--degree[targets[i]] == 0)
                order.push_back(targets[i]);
        }
    }
    return order;
}

void sortArguments(benchmark::internal::Benchmark *b)
{
    b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

void setCounters(benchmark::State &state, const randomDag &g)
{
    state.counters["per edge"] = benchmark::Counter(double(g.pairs.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

void BM_GraphSort(benchmark::State &state)
{
    randomDag &g = dag(int(state.range(0)));
    static bool checked[2] = {false, false};
    if (!checked[state.range(0)]) {
        const QList<QObject *> ours = g.graph.topologicalSort();
        if (ours != kahnHash(g) || ours.size() != int(g.objects.size()))
            state.SkipWithError("the graph's order differs from Kahn's");
        checked[state.range(0)] = true;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g.graph.topologicalSort());
    setCounters(state, g);
}
BENCHMARK(BM_GraphSort)->Apply(sortArguments);

void BM_KahnQHash(benchmark::State &state)
{
    randomDag &g = dag(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kahnHash(g));
    setCounters(state, g);
}
BENCHMARK(BM_KahnQHash)->Apply(sortArguments);

void BM_KahnArray(benchmark::State &state)
{
    randomDag &g = dag(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kahnArray(g));
    setCounters(state, g);
}
BENCHMARK(BM_KahnArray)->Apply(sortArguments);

class benchView : public zebAbstractView
{
public:
    QString identifier() const override { return QStringLiteral("benchView"); }
};

zebAbstractView *createBenchView()
{
    return new benchView;
}

// The cost of one create() once `filled` views of the type are recorded:
// each iteration times the last 100 creates up to that level.
void BM_ViewCreate(benchmark::State &state)
{
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    factory->registerViewType(QStringLiteral("bench"), &createBenchView);
    const int filled = int(state.range(0));
    const int timed = 100;
    for (auto _ : state) {
        for (int i = 0; i < filled - timed; ++i)
            factory->create(QStringLiteral("bench"));
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < timed; ++i)
            benchmark::DoNotOptimize(factory->create(QStringLiteral("bench")));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Deleting a recorded view makes the factory forget it.
        const QList<zebAbstractView *> views = factory->views();
        qDeleteAll(views);
    }
    state.counters["per create"] = benchmark::Counter(timed, benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
}
// Few iterations: filling the factory up to 10^4 views is untimed but not free.
BENCHMARK(BM_ViewCreate)->Arg(100)->Arg(10000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

} // namespace

ZEB_BENCHMARK_CORE_MAIN()
