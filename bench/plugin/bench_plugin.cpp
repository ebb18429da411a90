// Creating objects by key through a plug-in factory, against plain new, and
// the version rule the plug-in manager applies to every dependency.
#include <zebCorePluginFactory.h>
#include <zebCorePluginManagerBase.h>
#include <zebObjectManager.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

class benchConcept : public QObject
{
    Q_OBJECT
public:
    virtual int value() const { return 1; }
};

benchConcept *createConcept() { return new benchConcept; }

class benchFactory : public zebCorePluginFactory<benchConcept>
{
};

benchFactory &factory()
{
    static benchFactory f;
    static bool filled = false;
    if (!filled) {
        // A factory with a realistic number of keys.
        for (int i = 0; i < 32; ++i)
            f.record(QStringLiteral("key%1").arg(i), &createConcept);
        filled = true;
    }
    return f;
}

} // namespace

// The peer: the object made directly.
static void BM_newDirect(benchmark::State &state)
{
    for (auto _ : state) {
        benchConcept *object = createConcept();
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BM_newDirect);

static void BM_factoryCreate(benchmark::State &state)
{
    benchFactory &f = factory();
    const QString key = QStringLiteral("key17");
    for (auto _ : state) {
        benchConcept *object = f.create(key);
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BM_factoryCreate);

// Announced to an object manager, which files and then drops the entry.
static void BM_factoryCreateAnnounced(benchmark::State &state)
{
    benchFactory &f = factory();
    zebObjectManager manager;
    f.connect(&manager);
    const QString key = QStringLiteral("key17");
    for (auto _ : state) {
        benchConcept *object = f.create(key);
        manager.remove(QVariant::fromValue(object));
        delete object;
    }
    f.disconnect(&manager);
}
BENCHMARK(BM_factoryCreateAnnounced);

static void BM_checkVersion(benchmark::State &state)
{
    const QString ref = QStringLiteral("3.2.1");
    const QString target = QStringLiteral("3.1.7");
    for (auto _ : state)
        benchmark::DoNotOptimize(checkVersion(ref, target));
}
BENCHMARK(BM_checkVersion);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_plugin.moc"
