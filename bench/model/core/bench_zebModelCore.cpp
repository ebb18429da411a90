// The model's core against its peers, on the same objects in one run:
// - smart pointer copy and destruction against std::shared_ptr and
//   QSharedPointer, on 1 and 8 threads sharing one object;
// - setProperty/property of a declared key against QObject dynamic properties;
// - read(file) with ten enabled readers of which the last succeeds, against
//   creating and calling that reader directly ten times.
#include <zebAbstractData.h>
#include <zebAbstractDataFactory.h>
#include <zebAbstractDataReader.h>
#include <zebAbstractObject.h>
#include <zebSmartPointer.h>

#include <QCoreApplication>
#include <QFile>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <memory>

namespace {

// One object, held by one long-lived pointer of each kind; every thread
// copies from it, so the count is contended as in real sharing.
zebAbstractObject *sharedObject()
{
    static zebAbstractObject *object = [] {
        auto *o = new zebAbstractObject;
        o->retain(); // never deleted
        return o;
    }();
    return object;
}

zebSmartPointer<zebAbstractObject> &zebHolder()
{
    static zebSmartPointer<zebAbstractObject> holder(sharedObject());
    return holder;
}

std::shared_ptr<zebAbstractObject> &stdHolder()
{
    // No deleter: the object is the same one the other holders share.
    static std::shared_ptr<zebAbstractObject> holder(sharedObject(), [](zebAbstractObject *) {});
    return holder;
}

QSharedPointer<zebAbstractObject> &qtHolder()
{
    static QSharedPointer<zebAbstractObject> holder(sharedObject(), [](zebAbstractObject *) {});
    return holder;
}

void SmartPointerCopy_zeb(benchmark::State &state)
{
    const zebSmartPointer<zebAbstractObject> &holder = zebHolder();
    for (auto _ : state) {
        zebSmartPointer<zebAbstractObject> copy(holder);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(SmartPointerCopy_zeb)->Threads(1)->Threads(8)->UseRealTime();

void SmartPointerCopy_std(benchmark::State &state)
{
    const std::shared_ptr<zebAbstractObject> &holder = stdHolder();
    for (auto _ : state) {
        std::shared_ptr<zebAbstractObject> copy(holder);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(SmartPointerCopy_std)->Threads(1)->Threads(8)->UseRealTime();

void SmartPointerCopy_QSharedPointer(benchmark::State &state)
{
    const QSharedPointer<zebAbstractObject> &holder = qtHolder();
    for (auto _ : state) {
        QSharedPointer<zebAbstractObject> copy(holder);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(SmartPointerCopy_QSharedPointer)->Threads(1)->Threads(8)->UseRealTime();

void Property_zeb(benchmark::State &state)
{
    zebAbstractObject object;
    object.addProperty(QStringLiteral("interpolation"), QStringList{QStringLiteral("linear"), QStringLiteral("cubic")});
    const QString key = QStringLiteral("interpolation");
    const QString values[2] = {QStringLiteral("linear"), QStringLiteral("cubic")};
    int i = 0;
    for (auto _ : state) {
        object.setProperty(key, values[i]);
        QString value = object.property(key);
        benchmark::DoNotOptimize(value);
        i ^= 1;
    }
}
BENCHMARK(Property_zeb);

void Property_QObjectDynamic(benchmark::State &state)
{
    QObject object;
    const QVariant values[2] = {QStringLiteral("linear"), QStringLiteral("cubic")};
    object.setProperty("interpolation", values[0]);
    int i = 0;
    for (auto _ : state) {
        object.setProperty("interpolation", values[i]);
        QString value = object.property("interpolation").toString();
        benchmark::DoNotOptimize(value);
        i ^= 1;
    }
}
BENCHMARK(Property_QObjectDynamic);

// Whether the readers open and read the file (argument 1) or only look at
// its name (argument 0, which leaves the factory path's own cost bare).
bool g_readsFile = true;

// Only the reader registered last accepts what it read.
class BenchReader : public zebAbstractDataReader
{
public:
    explicit BenchReader(bool accepts) : m_accepts(accepts) {}
    bool read(const QString &path) override
    {
        if (!g_readsFile) {
            benchmark::DoNotOptimize(path.constData());
            return m_accepts;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray contents = file.readAll();
        benchmark::DoNotOptimize(contents.constData());
        if (m_accepts && data())
            data()->setNumberOfChannels(contents.size());
        return m_accepts;
    }

private:
    bool m_accepts;
};

zebAbstractDataReader *refusingReader() { return new BenchReader(false); }
zebAbstractDataReader *acceptingReader() { return new BenchReader(true); }
zebAbstractData *benchData() { return new zebAbstractData; }

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString benchFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("data.txt"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write("a small data file of a few dozen bytes\n");
        return p;
    }();
    return path;
}

void ReadTenReaders_factory(benchmark::State &state)
{
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    static const bool registered = [factory] {
        factory->registerDataType(QStringLiteral("bench-data"), &benchData);
        for (int i = 0; i < 10; ++i)
            factory->registerDataReaderType(QStringLiteral("r%1").arg(i), {QStringLiteral("bench-data")},
                                            i == 9 ? &acceptingReader : &refusingReader);
        return true;
    }();
    Q_UNUSED(registered);
    std::unique_ptr<zebAbstractData> data(factory->create(QStringLiteral("bench-data")));
    for (int i = 0; i < 10; ++i)
        data->enableReader(QStringLiteral("r%1").arg(i));
    const QString path = benchFile();
    g_readsFile = state.range(0) != 0;
    for (auto _ : state) {
        bool ok = data->read(path);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(ReadTenReaders_factory)->Arg(1)->Arg(0);

void ReadTenReaders_direct(benchmark::State &state)
{
    zebAbstractData data;
    const QString path = benchFile();
    g_readsFile = state.range(0) != 0;
    for (auto _ : state) {
        bool ok = false;
        for (int i = 0; i < 10; ++i) {
            zebAbstractDataReader *reader = acceptingReader();
            reader->setData(&data);
            ok = reader->read(path);
            delete reader;
        }
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(ReadTenReaders_direct)->Arg(1)->Arg(0);

}

ZEB_BENCHMARK_CORE_MAIN()
