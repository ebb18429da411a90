// Copying a bundle tree with the deployment tool's recursiveCopy against
// `cp -a` of the same tree, in the same run, on the same file system.
#include <zebDeployFiles.h>
#include <zebDeployFrameworkInfo.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Builds a tree of small files and a few large ones, then times copying it in-process with
// recursiveCopy and through a cp child process. Both cases share the tree returned by tree(),
// which is created before the timing loop starts. Every pass copies to a new destination and
// deletes it again with the timer paused, so only the copying is measured.
constexpr int topFolders = 10, subFolders = 10, filesPerFolder = 100; // 10^4 files
constexpr qint64 smallSize = 4096, largeSize = 10 * 1024 * 1024, largeFiles = 6; // about 100 MB

// One tree for the whole run, below the working directory's file system
// (ZEB_BENCH_DIR chooses another folder).
struct benchTree
{
    benchTree()
        : dir(qEnvironmentVariableIsSet("ZEB_BENCH_DIR") ? qEnvironmentVariable("ZEB_BENCH_DIR") + "/bench_deploy-XXXXXX"
                                                           : QDir::currentPath() + "/bench_deploy-XXXXXX")
    {
        source = dir.filePath("Foo.app");
        const QByteArray small(smallSize, 'z');
        const QByteArray large(largeSize, 'L');
        int written = 0;
        for (int t = 0; t < topFolders; ++t)
            for (int s = 0; s < subFolders; ++s) {
                const QString folder = QStringLiteral("%1/Contents/Frameworks/Lib%2.framework/Versions/%3")
                                           .arg(source).arg(t).arg(s);
                QDir().mkpath(folder);
                for (int f = 0; f < filesPerFolder; ++f, ++written) {
                    QFile file(QStringLiteral("%1/file%2").arg(folder).arg(f));
                    file.open(QIODevice::WriteOnly);
                    // written runs on across folders, so the large files are the first six of the
                    // very first folder.
                    file.write(written < largeFiles ? large : small);
                }
            }
    }
    // Removes the folder and everything in it when the static tree is destroyed at program exit.
    QTemporaryDir dir;
    QString source;
    int round = 0;
    // The counter is shared by both cases, so a name is never reused. This matters to cp, which
    // would copy into an existing folder instead of creating it.
    QString nextDestination() { return dir.filePath(QStringLiteral("copy%1").arg(round++)); }
};

benchTree &tree()
{
    static benchTree t;
    return t;
}

void BM_recursiveCopy(benchmark::State &state)
{
    logLevel = 0;
    benchTree &t = tree();
    for (auto _ : state) {
        const QString destination = t.nextDestination();
        recursiveCopy(t.source, destination);
        state.PauseTiming();
        // Deleting each copy at once also keeps no more than one copy on disk beside the source.
        QDir(destination).removeRecursively();
        state.ResumeTiming();
    }
    // One pass is 6 * 10485760 + 9994 * 4096 = 103849984 bytes.
    state.SetBytesProcessed(state.iterations() * (largeFiles * largeSize + (topFolders * subFolders * filesPerFolder - largeFiles) * smallSize));
}

void BM_cpArchive(benchmark::State &state)
{
    benchTree &t = tree();
    for (auto _ : state) {
        const QString destination = t.nextDestination();
        // Blocks until cp exits, so the figure includes starting the process.
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), t.source, destination});
        state.PauseTiming();
        QDir(destination).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (largeFiles * largeSize + (topFolders * subFolders * filesPerFolder - largeFiles) * smallSize));
}

} // namespace

BENCHMARK(BM_recursiveCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The copying happens in a child, whose work does not show in this process's own CPU time, so
// wall-clock time is needed.
BENCHMARK(BM_cpArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
