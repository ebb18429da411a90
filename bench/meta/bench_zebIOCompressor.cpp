// zebIOCompressor against zlib's own gz* file functions, same level, same
// data, same file system: writing and reading 100 MB in 64 KiB blocks and
// reading a text .gz file line by line.
#include <zebIOCompressor.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>

namespace {

constexpr int totalSize = 100 * 1000 * 1000;
// 65536 bytes, so one pass over the payload takes 1525 full blocks and a last one of 57,600 bytes.
constexpr int blockSize = 64 * 1024;

// Text-like data (words, numbers, line ends): compresses about 3 to 1.
const QByteArray &payload()
{
    static const QByteArray data = [] {
        static const char *const words[] = {"mesh", "node", "edge", "rank", "value", "graph", "cell", "face",
                                            "vertex", "weight", "partition", "domain", "the", "of", "and", "to"};
        QByteArray d;
        // The loop may overshoot by at most 14 bytes, as the longest group is "partition", a
        // separator, four digits and a separator (15 bytes); the 64 spare bytes absorb that
        // without a reallocation.
        d.reserve(totalSize + 64);
        // The fixed seed makes the payload identical in every run; the unsigned multiplication
        // below wraps modulo 2^32 by design.
        uint32_t state = 12345;
        while (d.size() < totalSize) {
            state = state * 1664525u + 1013904223u;
            // The top four bits give an index from 0 to 15, so the table must keep exactly 16
            // words unless the shift changes too. The first state is 87628868, which yields
            // "mesh", a tab, 2332 and a space.
            d.append(words[state >> 28]);
            d.append(state & 0x100 ? ' ' : '\t');
            // Bits 8 to 19 give 0 to 4095. Bit 8 also chose the separator above, so odd numbers
            // follow a space and even ones a tab.
            d.append(QByteArray::number(int(state >> 8 & 0xfff)));
            // A line ends only when bits 12 and 13 are both clear, about one group in four.
            d.append(state & 0x3000 ? ' ' : '\n');
        }
        // Cuts the overshoot, since the byte rates below assume exactly totalSize bytes per pass.
        d.truncate(totalSize);
        return d;
    }();
    return data;
}

QTemporaryDir &tempDir()
{
    // Lives until the program exits, when its destructor removes the directory and both files.
    static QTemporaryDir dir;
    return dir;
}

QString ourFile() { return tempDir().filePath(QStringLiteral("ours.gz")); }
QString zlibFile() { return tempDir().filePath(QStringLiteral("zlib.gz")); }

void writeOurs()
{
    const QByteArray &data = payload();
    QFile file(ourFile());
    zebIOCompressor compressor(&file, 6, 65500);
    compressor.open(QIODevice::WriteOnly);
    for (int at = 0; at < data.size(); at += blockSize)
        compressor.write(data.constData() + at, qMin(blockSize, data.size() - at));
    compressor.close();
}

void writeZlib()
{
    const QByteArray &data = payload();
    gzFile f = gzopen(zlibFile().toLocal8Bit().constData(), "wb6");
    // zlib accepts a buffer size only before the first read or write on the handle.
    gzbuffer(f, 65536);
    for (int at = 0; at < data.size(); at += blockSize)
        gzwrite(f, data.constData() + at, unsigned(qMin(blockSize, data.size() - at)));
    // Closing flushes pending output and writes the gzip trailer, so it belongs to the measured
    // work.
    gzclose(f);
}

void BM_WriteCompressor(benchmark::State &state)
{
    for (auto _ : state)
        writeOurs();
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

void BM_WriteZlib(benchmark::State &state)
{
    for (auto _ : state)
        writeZlib();
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

void BM_ReadCompressor(benchmark::State &state)
{
    // Written before the timed loop, so this benchmark also works when a filter leaves out the
    // write benchmarks.
    writeOurs();
    QByteArray block(blockSize, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(ourFile());
        zebIOCompressor compressor(&file, 6, 65500);
        compressor.open(QIODevice::ReadOnly);
        qint64 total = 0;
        qint64 n;
        // Zero at the end of the data and a negative value on error both stop the loop.
        while ((n = compressor.read(block.data(), blockSize)) > 0)
            total += n;
        benchmark::DoNotOptimize(total);
    }
    // Counts uncompressed bytes, which keeps the rate comparable even if the two .gz files differ
    // in size.
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

void BM_ReadZlib(benchmark::State &state)
{
    writeZlib();
    QByteArray block(blockSize, Qt::Uninitialized);
    for (auto _ : state) {
        gzFile f = gzopen(zlibFile().toLocal8Bit().constData(), "rb");
        gzbuffer(f, 65536);
        qint64 total = 0;
        int n;
        while ((n = gzread(f, block.data(), blockSize)) > 0)
            total += n;
        gzclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

void BM_ReadLineCompressor(benchmark::State &state)
{
    writeOurs();
    char line[4096];
    for (auto _ : state) {
        QFile file(ourFile());
        zebIOCompressor compressor(&file, 6, 65500);
        compressor.open(QIODevice::ReadOnly);
        qint64 lines = 0;
        // The size includes the terminating null, so a call returns at most 4095 characters and a
        // longer line would count as several; gzgets below splits the same way.
        while (compressor.readLine(line, sizeof line) > 0)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

void BM_ReadLineZlib(benchmark::State &state)
{
    writeZlib();
    char line[4096];
    for (auto _ : state) {
        gzFile f = gzopen(zlibFile().toLocal8Bit().constData(), "rb");
        gzbuffer(f, 65536);
        qint64 lines = 0;
        while (gzgets(f, line, sizeof line))
            ++lines;
        gzclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * totalSize);
}

} // namespace

// Fixed counts replace the library's own search for an iteration count, which bounds the run:
// three writes or five reads of 100 MB per benchmark.
BENCHMARK(BM_WriteCompressor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteZlib)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCompressor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadZlib)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadLineCompressor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadLineZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
