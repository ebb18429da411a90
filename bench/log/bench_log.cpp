// Cost of a suppressed log statement against a bare branch, and of one line
// written to a file (flushed every line) against spdlog's file sink.
#include <zebLog.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#ifdef ZEB_BENCH_SPDLOG
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

// volatile forces a fresh read on each iteration; otherwise the compiler could settle the branch
// once and drop it.
static volatile int g_level = zebLog::Info;

static void BM_BareBranch(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        if (g_level <= zebLog::Debug)
            benchmark::DoNotOptimize(++i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareBranch);

static void BM_SuppressedDebug(benchmark::State &state)
{
    zebLogger::instance().setLevel(zebLog::Info);
    int i = 0;
    for (auto _ : state) {
        zebLogDebug() << "suppressed" << ++i;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SuppressedDebug);

// Points at the folder local to main(), which is set before the benchmarks run and outlives them.
static QTemporaryDir *g_dir = nullptr;

static void BM_FileLine(benchmark::State &state)
{
    const QString path = QDir(g_dir->path()).filePath(QStringLiteral("zeb.log"));
    // Only thread 0 attaches and detaches the file. The library holds all threads at the start and
    // end of the timed loop, so the others log only while it is attached.
    if (state.thread_index() == 0) {
        QFile::remove(path);
        zebLogger::instance().setLevel(zebLog::Info);
        // The cast comes before the shift because 1 << 40 would overflow an int.
        zebLogger::instance().attachFile(path, qint64(1) << 40);
    }
    int i = 0;
    for (auto _ : state)
        zebLogInfo() << "a line of text with a number" << ++i;
    if (state.thread_index() == 0)
        zebLogger::instance().detachFile(path);
}
BENCHMARK(BM_FileLine)->Threads(1)->Threads(8)->UseRealTime();

#ifdef ZEB_BENCH_SPDLOG
static void BM_SpdlogFileLine(benchmark::State &state)
{
    // Static so that all threads share the logger that thread 0 creates before the loop and drops
    // after it.
    static std::shared_ptr<spdlog::logger> logger;
    const std::string path = QDir(g_dir->path()).filePath(QStringLiteral("spd.log")).toStdString();
    if (state.thread_index() == 0) {
        std::remove(path.c_str());
        // The _mt sink locks for use from several threads, and `true` truncates the file. Flushing
        // from trace level up means a flush after every line.
        logger = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
        logger->flush_on(spdlog::level::trace);
    }
    int i = 0;
    for (auto _ : state)
        logger->info("a line of text with a number {}", ++i);
    if (state.thread_index() == 0)
        logger.reset();
}
#else
// The peer's rows stay in the table, marked as missing.
static void BM_SpdlogFileLine(benchmark::State &state)
{
    state.SkipWithError("spdlog was not found when this benchmark was built: install libspdlog-dev "
                        "(scripts/packages/bench.list) and rebuild");
    for (auto _ : state) {
    }
}
#endif
// Registered for whichever definition was compiled, so the table has the same rows with or without
// spdlog.
BENCHMARK(BM_SpdlogFileLine)->Threads(1)->Threads(8)->UseRealTime();

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
#ifndef ZEB_BENCH_SPDLOG
    std::fprintf(stderr, "bench_log: WARNING: no spdlog peer in this build; its rows are errors\n");
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
