// The lookup every distributed container makes at construction, from every
// rank: zebDistributed::communicator::instance(), against reading a plain
// pointer (the floor) and against the uncached lookup it replaces (the Qt
// application cast on each call).
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Compares three ways to reach the communicator: reading a global pointer, casting the application
// object, and calling instance(). main creates and initializes the application before the
// benchmarks run, and the loops only read, so their threads share this state without locking.
zebDistributedCommunicator *plainPointer = nullptr;

void BM_plainPointer(benchmark::State &state)
{
    for (auto _ : state) {
        zebDistributedCommunicator *communicator = plainPointer;
        benchmark::DoNotOptimize(communicator);
        // Makes the compiler assume memory has changed, so the pointer is loaded again in each
        // iteration instead of once before the loop.
        benchmark::ClobberMemory();
    }
}

void BM_uncachedLookup(benchmark::State &state)
{
    for (auto _ : state) {
        // The cast gives null when there is no application or it is of another type, so the test
        // belongs to the lookup being timed.
        auto *app = dynamic_cast<zebDistributedApplication *>(QCoreApplication::instance());
        zebDistributedCommunicator *communicator = app ? app->communicator() : nullptr;
        benchmark::DoNotOptimize(communicator);
        benchmark::ClobberMemory();
    }
}

void BM_instance(benchmark::State &state)
{
    for (auto _ : state) {
        zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
        benchmark::DoNotOptimize(communicator);
        benchmark::ClobberMemory();
    }
}

} // namespace

// The range doubles: 1, 2, 4 and 8 threads.
BENCHMARK(BM_plainPointer)->ThreadRange(1, 8);
BENCHMARK(BM_uncachedLookup)->ThreadRange(1, 8);
BENCHMARK(BM_instance)->ThreadRange(1, 8);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Must come before the application is created, so that user settings opened from then on
    // resolve to the temporary folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QByteArray logFile = home.filePath("bench.log").toLocal8Bit();
    char name[] = "bench_distributed";
    char logOption[] = "-logfile";
    // The application gets its own arguments, which leaves argv untouched for the benchmark
    // library. The closing null is not part of count.
    char *args[] = {name, logOption, logFile.data(), nullptr};
    int count = 3;
    zebDistributedApplication *app = zebDistributed::create(count, args);
    app->setOrganizationName("velko");
    app->setApplicationName("bench_distributed");
    app->initialize();
    plainPointer = app->communicator();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Deleted before home goes out of scope, while the folder of the log file still exists.
    delete app;
    return 0;
}
