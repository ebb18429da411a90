// The object graph's topological sort against plain Kahn sorts of the same
// graph and its deletion of every node of a chain against hash adjacency, the
// view factory's create() as the number of views grows, and the plug-in
// manager's dependency check on a ladder of plug-ins against bare loads.
#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebGraph.h>
#include <zebPluginManager.h>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPluginLoader>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <unordered_map>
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

// Deleting every node of a chain of n nodes, first to last; building the
// chain is not timed.
void BM_GraphDeleteEveryNode(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<QObject>> objects;
    for (int i = 0; i < n; ++i)
        objects.emplace_back(new QObject);
    for (auto _ : state) {
        zebGraph graph;
        for (const auto &object : objects)
            graph.addNode(object.get());
        for (int i = 0; i + 1 < n; ++i)
            graph.addEdge(zebGraphEdge(objects[i].get(), objects[i + 1].get()));
        const auto start = std::chrono::steady_clock::now();
        for (const auto &object : objects)
            graph.deleteNode(object.get());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["per node"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GraphDeleteEveryNode)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: the same chain as hash adjacency (successors and predecessors
// per node, an unordered node set), each deletion unlinking the node from
// its neighbours' lists.
void BM_HashDeleteEveryNode(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<QObject>> objects;
    for (int i = 0; i < n; ++i)
        objects.emplace_back(new QObject);
    for (auto _ : state) {
        std::unordered_map<QObject *, std::vector<QObject *>> out, in;
        out.reserve(n);
        in.reserve(n);
        for (const auto &object : objects) {
            out[object.get()];
            in[object.get()];
        }
        for (int i = 0; i + 1 < n; ++i) {
            out[objects[i].get()].push_back(objects[i + 1].get());
            in[objects[i + 1].get()].push_back(objects[i].get());
        }
        const auto start = std::chrono::steady_clock::now();
        for (const auto &object : objects) {
            QObject *node = object.get();
            const auto unlink = [node](std::vector<QObject *> &list) {
                list.erase(std::remove(list.begin(), list.end(), node), list.end());
            };
            for (QObject *next : out[node])
                unlink(in[next]);
            for (QObject *previous : in[node])
                unlink(out[previous]);
            out.erase(node);
            in.erase(node);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["per node"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HashDeleteEveryNode)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);

QString ladderDir(const char *group)
{
    return QStringLiteral(ZEB_MODEL_LADDER_DIR "/") + QLatin1String(group);
}

// The ladder plug-in that has count plug-ins of the ladder at and below its
// layer (two per layer).
QString ladderTop(int count)
{
    const int layer = ZEB_MODEL_LADDER_LAYERS - count / 2;
    return ladderDir("ladder") + QStringLiteral("/libladder%1a.so").arg(layer);
}

void scanLadder(zebPluginManager *manager)
{
    static bool scanned = false;
    if (scanned)
        return;
    for (const char *group : {"floor", "ladder"}) {
        for (const QFileInfo &entry : QDir(ladderDir(group)).entryInfoList(QDir::Files))
            manager->scan(entry.absoluteFilePath());
    }
    scanned = true;
}

// loadPlugin() of the top of a ladder of count plug-ins (every one needing
// both of the layer below; the floor known), then unloadPlugin(): the
// dependency check walks the whole ladder under the top, one library is
// loaded.
void BM_PluginLadderLoad(benchmark::State &state)
{
    zebPluginManager *manager = zebPluginManager::instance();
    scanLadder(manager);
    const QString top = ladderTop(int(state.range(0)));
    for (auto _ : state) {
        manager->loadPlugin(top);
        if (manager->plugins().size() != 1) {
            state.SkipWithError("the top of the ladder did not load");
            break;
        }
        manager->unloadPlugin(top);
    }
}
BENCHMARK(BM_PluginLadderLoad)->Arg(16)->Arg(32)->Arg(40)->Arg(48)->Unit(benchmark::kMicrosecond);

// The peer: the same library loaded and unloaded by a bare QPluginLoader.
void BM_PluginBareLoad(benchmark::State &state)
{
    const QString top = ladderTop(int(state.range(0)));
    for (auto _ : state) {
        QPluginLoader loader(top);
        loader.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        if (!loader.load() || !loader.instance()) {
            state.SkipWithError("the top of the ladder did not load");
            break;
        }
        loader.unload();
    }
}
BENCHMARK(BM_PluginBareLoad)->Arg(48)->Unit(benchmark::kMicrosecond);

// initialize() of the floor and the whole ladder (49 plug-ins scanned,
// checked and loaded), then uninitialize().
void BM_PluginLadderInitialize(benchmark::State &state)
{
    zebPluginManager *manager = zebPluginManager::instance();
    manager->setPath(ladderDir("floor") + QLatin1Char(':') + ladderDir("ladder"));
    for (auto _ : state) {
        manager->initialize();
        if (manager->plugins().size() != 1 + 2 * ZEB_MODEL_LADDER_LAYERS) {
            state.SkipWithError("the ladder did not load");
            break;
        }
        manager->uninitialize();
    }
}
BENCHMARK(BM_PluginLadderInitialize)->Unit(benchmark::kMillisecond);

// The peer: the same 49 libraries loaded and unloaded by bare QPluginLoaders.
void BM_PluginBareInitialize(benchmark::State &state)
{
    QStringList files;
    for (const char *group : {"floor", "ladder"}) {
        for (const QFileInfo &entry : QDir(ladderDir(group)).entryInfoList(QDir::Files))
            files << entry.absoluteFilePath();
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<QPluginLoader>> loaders;
        for (const QString &file : qAsConst(files)) {
            loaders.emplace_back(new QPluginLoader(file));
            loaders.back()->setLoadHints(QLibrary::ExportExternalSymbolsHint);
            if (!loaders.back()->load() || !loaders.back()->instance()) {
                state.SkipWithError("a plug-in of the ladder did not load");
                return;
            }
        }
        for (auto &loader : loaders)
            loader->unload();
    }
}
BENCHMARK(BM_PluginBareInitialize)->Unit(benchmark::kMillisecond);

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
