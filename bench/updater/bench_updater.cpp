// The updater's entry check of an update archive (inflating it and walking
// every tar header), against `tar -tzf` listing the same archive file.
#include <zebUpdater_p.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr int entryCount = 10000;
// Not a multiple of 512, so every file needs padding: 18000 % 512 is 80, hence 432 zero bytes and
// 18432 bytes of data blocks in the archive.
constexpr int entrySize = 18000;

// data points into a mapping owned by file, so file must outlive every use of data.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QFile> file;
    const uchar *data = nullptr;
    qint64 size = 0;
};

Fixture *fixture = nullptr;

// Appends one 512-byte tar header to out. The name must fit the 100 bytes in front of the mode
// field; the longest one built here has 40.
void header(QByteArray &out, const QByteArray &name, char type, int size)
{
    QByteArray h(512, '\0');
    std::memcpy(h.data(), name.constData(), size_t(name.size()));
    std::memcpy(h.data() + 100, type == '5' ? "0000755" : "0000644", 7);
    std::memcpy(h.data() + 108, "0001750", 7);
    std::memcpy(h.data() + 116, "0001750", 7);
    // Numbers are octal text: 18000 becomes 00000043120, 11 digits followed by the zero byte
    // already in place.
    const QByteArray sizeText = QByteArray::number(size, 8).rightJustified(11, '0');
    std::memcpy(h.data() + 124, sizeText.constData(), 11);
    std::memcpy(h.data() + 136, "14712345670", 11);
    h[156] = type;
    std::memcpy(h.data() + 257, "ustar  ", 8);
    // The checksum is summed with its own eight bytes taken as blanks, so this comes after every
    // other field is filled.
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : h)
        sum += uchar(c);
    const QByteArray sumText = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(h.data() + 148, sumText.constData(), 6);
    // Leaves six digits, a zero byte and, at offset 155, a blank from the fill above.
    h[154] = '\0';
    out += h;
}

// 10^4 files of 18 kB over 100 folders, of text drawn from 16 letters (half
// of it compresses away): about 100 MB once gzip-compressed.
bool makeArchive(const QString &path)
{
    std::mt19937 random(42);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    z_stream zs = {};
    // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own.
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(1 << 20, '\0');
    auto feed = [&](const QByteArray &in, int flush) {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        zs.avail_in = uInt(in.size());
        // A full output buffer may mean that deflate() has more to give; only a call that leaves
        // room has used up the input.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            file.write(out.constData(), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    for (int i = 0; i < entryCount; ++i) {
        QByteArray block;
        // The folder entry goes ahead of its first file: i = 200 opens d2, which holds f200 to
        // f299.
        if (i % 100 == 0)
            header(block, "App.app/Contents/Resources/d" + QByteArray::number(i / 100) + "/", '5', 0);
        header(block, "App.app/Contents/Resources/d" + QByteArray::number(i / 100) + "/f" + QByteArray::number(i) + ".dat",
               '0', entrySize);
        QByteArray data(entrySize + (512 - entrySize % 512) % 512, '\0');
        for (int j = 0; j < entrySize; ++j)
            data[j] = char('a' + random() % 16);
        feed(block + data, Z_NO_FLUSH);
    }
    // Two zero blocks end a tar archive; Z_FINISH makes deflate() write out what it still holds
    // and the gzip trailer.
    feed(QByteArray(1024, '\0'), Z_FINISH);
    deflateEnd(&zs);
    return true;
}

Fixture *get()
{
    if (!fixture) {
        fixture = new Fixture;
        fixture->path = fixture->dir.filePath("update.tar.gz");
        if (!makeArchive(fixture->path))
            return nullptr;
        fixture->file.reset(new QFile(fixture->path));
        fixture->file->open(QIODevice::ReadOnly);
        fixture->size = fixture->file->size();
        fixture->data = fixture->file->map(0, fixture->size);
    }
    return fixture;
}

void BM_EntryCheck(benchmark::State &state)
{
    Fixture *f = get();
    for (auto _ : state) {
        const QString fault = zebUpdaterPrivate::checkArchive(f->data, f->size);
        if (!fault.isEmpty()) {
            state.SkipWithError(qPrintable(fault));
            break;
        }
    }
    // Counts compressed bytes, as BM_TarList does, so the two rates can be compared.
    state.SetBytesProcessed(state.iterations() * f->size);
}

void BM_TarList(benchmark::State &state)
{
    Fixture *f = get();
    for (auto _ : state) {
        QProcess tar;
        tar.setStandardOutputFile(QProcess::nullDevice());
        tar.start("tar", {"-tzf", f->path});
        if (!tar.waitForFinished(120000) || tar.exitCode() != 0) {
            state.SkipWithError("tar -tzf failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f->size);
}

} // namespace

// Real time, because tar works in a child process whose CPU time is not charged to this one.
BENCHMARK(BM_EntryCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarList)->Unit(benchmark::kMillisecond)->UseRealTime();

ZEB_BENCHMARK_CORE_MAIN()
