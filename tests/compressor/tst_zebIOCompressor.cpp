/*
 * Checks a QIODevice that compresses what is written through it and decompresses what is read, as
 * zlib, gzip or raw deflate, over buffers, files, a child process and a counting sink. The helpers
 * make repeatable payloads and run one whole compress or decompress pass; the tests feed the
 * results to a fresh compressor or to the gzip tools and compare. The device is declared before
 * its compressor throughout, because the compressor is the device's child: destroyed first, the
 * device would delete an object that lives on the stack.
 */
#include <zebIOCompressor.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <zlib.h>

// QtTest passes the format through QVariant in addColumn() and QFETCH, which needs the enum
// registered as a metatype.
Q_DECLARE_METATYPE(zebIOCompressor::StreamFormat)

namespace {

// The fixed seed makes each call return the same bytes, and a shorter request is a prefix of a
// longer one. Random bytes hardly compress, so the compressed stream stays about as long as the
// input.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Line numbers make every line different while the rest repeats, so the text compresses well. Each
// line is 51 characters plus the digits of its number, which adds up to 273890 bytes.
QByteArray textBytes()
{
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + QByteArray::number(i) + ": the quick brown fox jumps over the lazy dog\n";
    return text;
}

// The format is set by hand because a buffer has no file name whose suffix could choose it. An
// empty result can also mean that open() failed.
QByteArray compress(const QByteArray &data, zebIOCompressor::StreamFormat format)
{
    QBuffer buffer;
    zebIOCompressor compressor(&buffer);
    compressor.setStreamFormat(format);
    if (!compressor.open(QIODevice::WriteOnly))
        return QByteArray();
    compressor.write(data);
    // The end of the stream is written on closing, so the buffer is complete only after this; its
    // data stays readable though it is closed.
    compressor.close();
    return buffer.data();
}

// Reads everything and reports whether the compressor signalled an error.
QByteArray decompress(const QByteArray &data, zebIOCompressor::StreamFormat format, bool *failed = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    zebIOCompressor compressor(&buffer);
    compressor.setStreamFormat(format);
    // On this path *failed keeps the caller's value, so callers preset it to the outcome that
    // makes their check fail.
    if (!compressor.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray out;
    char chunk[4096];
    bool error = false;
    // read() is used rather than readAll() because only its result tells an error (-1) from the
    // end of the data (0). Bytes that came before an error are kept and returned.
    for (;;) {
        const qint64 n = compressor.read(chunk, sizeof chunk);
        if (n < 0) {
            error = true;
            break;
        }
        if (n == 0)
            break;
        out.append(chunk, int(n));
    }
    if (failed)
        *failed = error;
    return out;
}

// True only if the program starts, ends within a minute and exits normally with code 0. The output
// is stored before the exit code is judged, so it may be filled although the result is false.
bool runTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
             QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    // Sends end of file to a program that reads standard input; without it such a program would
    // wait for more until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Inflates what is written to it and counts the bytes that come out, so a
// multi-gigabyte stream can be checked without storing it.
class InflatingSink : public QIODevice
{
public:
    InflatingSink() : scratch(1 << 20, Qt::Uninitialized)
    {
        // Null allocator fields make zlib use its own allocation functions, and inflateInit()
        // needs them set beforehand.
        std::memset(&zs, 0, sizeof zs);
        inflateInit(&zs);
    }
    ~InflatingSink() override { inflateEnd(&zs); }

    qint64 inflated = 0;
    bool ended = false;
    bool failed = false;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Each block is inflated into the same scratch space, whose contents are dropped once counted.
    // After the stream's end further bytes are accepted but ignored.
    qint64 writeData(const char *data, qint64 size) override
    {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        zs.avail_in = uInt(size);
        // A small block can expand far beyond the scratch space, so inflate() runs again with an
        // emptied scratch until the block is used up.
        while (zs.avail_in > 0 && !ended) {
            zs.next_out = reinterpret_cast<Bytef *>(scratch.data());
            zs.avail_out = uInt(scratch.size());
            const int status = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible in this call; it is no damage to
            // the stream.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                failed = true;
                return -1;
            }
            inflated += scratch.size() - qint64(zs.avail_out);
            ended = status == Z_STREAM_END;
        }
        return size;
    }

private:
    z_stream zs;
    QByteArray scratch;
};

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. There are no fields, so the tests share no state and each can run alone.
class tst_zebIOCompressor : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void gzipChosenBySuffix();
    void upperCaseSuffixKeepsZlib();
    void badOpenModes_data();
    void badOpenModes();
    void readOverWriteOnlyDevice();
    void emptyDevice();
    void bytesAfterStream();
    void truncatedStream_data();
    void truncatedStream();
    void truncatedSequentialStreamWaits();
    void corruptStream_data();
    void corruptStream();
    void failingWrite();
    void closeWithoutWrite_data();
    void closeWithoutWrite();
    void flushMakesDataReadable();
    void bytesAvailableInsideStream();
    void mixedLineAndBlockReads();
    void reopenInOtherDirection();
    void deviceDestroyedFirst();
    void detachedDeviceDestroyed();
    void writeOfMoreThan4GiB();
    void gzipReadsOurFile();
    void weReadGzipFile();
    void supportCheck_data();
    void supportCheck();
};

void tst_zebIOCompressor::roundTrip_data()
{
    QTest::addColumn<zebIOCompressor::StreamFormat>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("byteWise");

    const struct {
        const char *name;
        zebIOCompressor::StreamFormat format;
    } formats[] = {{"zlib", zebIOCompressor::ZlibStream},
                   {"gzip", zebIOCompressor::GzipStream},
                   {"raw", zebIOCompressor::RawDeflateStream}};
    const QByteArray random = randomBytes(300000);
    const QByteArray text = textBytes();
    for (const auto &f : formats) {
        for (bool byteWise : {false, true}) {
            const char *mode = byteWise ? "bytes" : "block";
            QTest::addRow("%s/empty/%s", f.name, mode) << f.format << QByteArray() << byteWise;
            // Bytewise means one call per byte, so the random payload is cut to 20000 bytes there.
            QTest::addRow("%s/random/%s", f.name, mode) << f.format << (byteWise ? random.left(20000) : random) << byteWise;
            QTest::addRow("%s/text/%s", f.name, mode) << f.format << text << byteWise;
        }
    }
}

// Writes and reads back with two separate compressors, so nothing but the bytes in the buffer and
// the format passes from one to the other.
void tst_zebIOCompressor::roundTrip()
{
    QFETCH(zebIOCompressor::StreamFormat, format);
    QFETCH(QByteArray, data);
    QFETCH(bool, byteWise);

    QBuffer target;
    {
        zebIOCompressor compressor(&target, 6, 1000);
        compressor.setStreamFormat(format);
        QVERIFY(compressor.open(QIODevice::WriteOnly));
        if (byteWise) {
            for (char c : data)
                QCOMPARE(compressor.write(&c, 1), qint64(1));
        } else {
            QCOMPARE(compressor.write(data), qint64(data.size()));
        }
        compressor.close();
    }
    // The compressor opened the buffer itself, so closing it has to close the buffer too.
    QVERIFY(!target.isOpen());

    QBuffer source;
    source.setData(target.data());
    zebIOCompressor reader(&source, 6, 1000);
    reader.setStreamFormat(format);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QByteArray back;
    if (byteWise) {
        char c;
        while (reader.getChar(&c))
            back.append(c);
    } else {
        back = reader.readAll();
    }
    QCOMPARE(back.size(), data.size());
    QVERIFY(back == data);
    QCOMPARE(reader.read(16), QByteArray());
}

// setStreamFormat() is not called here: both compressors must take gzip from the .gz ending of the
// file name.
void tst_zebIOCompressor::gzipChosenBySuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("foo.gz"));
    {
        zebIOCompressor compressor(&file, 6, 65500);
        QCOMPARE(compressor.streamFormat(), zebIOCompressor::GzipStream);
        QVERIFY(compressor.open(QIODevice::WriteOnly));
        QVERIFY(file.isOpen());
        compressor.write("The quick brown fox\nhello world\n");
        compressor.close();
        QVERIFY(!file.isOpen());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // Left open, the file would stand at its end and the reader would find nothing to decompress.
    file.close();
    QVERIFY(raw.startsWith("\x1f\x8b"));

    zebIOCompressor reader(&file, 6, 65500);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QCOMPARE(reader.readLine(), QByteArray("The quick brown fox\n"));
    QCOMPARE(reader.readLine(), QByteArray("hello world\n"));
    QVERIFY(reader.atEnd());
}

// The suffix is compared with case. The file need not exist, since it is never opened.
void tst_zebIOCompressor::upperCaseSuffixKeepsZlib()
{
    QFile file(QStringLiteral("foo.GZ"));
    zebIOCompressor compressor(&file);
    QCOMPARE(compressor.streamFormat(), zebIOCompressor::ZlibStream);
}

void tst_zebIOCompressor::badOpenModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read-write") << int(QIODevice::ReadWrite);
    // Append alone contains neither the read nor the write bit.
    QTest::newRow("neither") << int(QIODevice::Append);
}

void tst_zebIOCompressor::badOpenModes()
{
    QFETCH(int, mode);
    QBuffer buffer;
    zebIOCompressor compressor(&buffer);
    QTest::ignoreMessage(QtWarningMsg,
                         "zebIOCompressor::open: zebIOCompressor can only be opened in the ReadOnly or WriteOnly modes");
    QVERIFY(!compressor.open(QIODevice::OpenMode(mode)));
    QVERIFY(!compressor.isOpen());
    QVERIFY(!buffer.isOpen());

    // A refused open leaves the compressor usable: the same object opens with a proper mode.
    QVERIFY(compressor.open(QIODevice::WriteOnly));
    QTest::ignoreMessage(QtWarningMsg, "zebIOCompressor::open: device already open");
    QVERIFY(!compressor.open(QIODevice::WriteOnly));
}

// A device that the caller opened must already allow the wanted direction. The refusal leaves it
// open, as it belongs to the caller.
void tst_zebIOCompressor::readOverWriteOnlyDevice()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    zebIOCompressor compressor(&buffer);
    QTest::ignoreMessage(QtWarningMsg,
                         "zebIOCompressor::open: underlying device must be open in one of the ReadOnly or WriteOnly modes");
    QVERIFY(!compressor.open(QIODevice::ReadOnly));
    QVERIFY(!compressor.isOpen());
    QVERIFY(buffer.isOpen());
}

// No input at all counts as a plain end: both reads give 0 and not -1.
void tst_zebIOCompressor::emptyDevice()
{
    QBuffer buffer;
    zebIOCompressor compressor(&buffer);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    char c[8];
    QCOMPARE(compressor.read(c, sizeof c), qint64(0));
    QCOMPARE(compressor.read(c, sizeof c), qint64(0));
    QCOMPARE(compressor.bytesAvailable(), qint64(0));
    // QIODevice answers "Unknown error" while no error text is set, so both forms mean that none
    // occurred.
    QVERIFY(compressor.errorString().isEmpty() || compressor.errorString() == QLatin1String("Unknown error"));
}

// A compressor that fetches its input in blocks can read beyond the stream. Such surplus bytes
// must be handed back, leaving the buffer's position at the first letter of TRAILER-BYTES.
void tst_zebIOCompressor::bytesAfterStream()
{
    const QByteArray payload = textBytes();
    QByteArray data = compress(payload, zebIOCompressor::ZlibStream) + "TRAILER-BYTES";
    QBuffer buffer;
    buffer.setData(data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    zebIOCompressor compressor(&buffer, 6, 512);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QCOMPARE(compressor.readAll(), payload);
    char c;
    QVERIFY(!compressor.getChar(&c));
    compressor.close();
    QVERIFY(buffer.isOpen());
    QCOMPARE(buffer.readAll(), QByteArray("TRAILER-BYTES"));
    QCOMPARE(buffer.readAll(), QByteArray());
}

void tst_zebIOCompressor::truncatedStream_data()
{
    QTest::addColumn<zebIOCompressor::StreamFormat>("format");
    QTest::newRow("zlib") << zebIOCompressor::ZlibStream;
    QTest::newRow("gzip") << zebIOCompressor::GzipStream;
    QTest::newRow("raw") << zebIOCompressor::RawDeflateStream;
}

void tst_zebIOCompressor::truncatedStream()
{
    QFETCH(zebIOCompressor::StreamFormat, format);
    const QByteArray payload = textBytes();
    const QByteArray whole = compress(payload, format);
    bool failed = false;
    const QByteArray back = decompress(whole.left(whole.size() / 2), format, &failed);
    // What was decompressed comes out, but the missing end is reported.
    QVERIFY(failed);
    QVERIFY(!back.isEmpty());
    QVERIFY(payload.startsWith(back));

    // Losing only the trailer is damage as well.
    failed = false;
    // Two bytes are half of zlib's 4-byte checksum and half of gzip's 4-byte length field. Raw
    // deflate has no trailer, so there the cut falls into the compressed data itself.
    decompress(whole.left(whole.size() - 2), format, &failed);
    QVERIFY(failed);
}

void tst_zebIOCompressor::truncatedSequentialStreamWaits()
{
    // Over a socket-like device more input may still come: a pause is no error.
    const QByteArray payload = textBytes();
    const QByteArray whole = compress(payload, zebIOCompressor::ZlibStream);
    QProcess cat;
    // cat returns its input unchanged, so the process acts as a sequential device and the test
    // decides when the second half arrives.
    cat.start(QStringLiteral("cat"), QStringList());
    QVERIFY(cat.waitForStarted());
    zebIOCompressor compressor(&cat);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    cat.write(whole.left(whole.size() / 2));
    QByteArray back;
    // Stops at the first decompressed bytes, which must come out while half of the stream is still
    // unsent.
    while (back.isEmpty() && cat.waitForReadyRead(10000))
        back += compressor.readAll();
    QVERIFY(!back.isEmpty());
    cat.write(whole.mid(whole.size() / 2));
    cat.closeWriteChannel();
    while (back.size() < payload.size() && cat.waitForReadyRead(10000))
        back += compressor.readAll();
    QCOMPARE(back, payload);
    cat.waitForFinished();
}

// A negative offset counts from the end. gzip's last 8 bytes are checksum and length, 4 each, so
// -6 hits the third byte of the checksum.
void tst_zebIOCompressor::corruptStream_data()
{
    QTest::addColumn<zebIOCompressor::StreamFormat>("format");
    QTest::addColumn<int>("offset");
    QTest::newRow("zlib header") << zebIOCompressor::ZlibStream << 0;
    QTest::newRow("zlib body") << zebIOCompressor::ZlibStream << 40;
    QTest::newRow("gzip magic") << zebIOCompressor::GzipStream << 1;
    QTest::newRow("gzip crc") << zebIOCompressor::GzipStream << -6;
    QTest::newRow("raw body") << zebIOCompressor::RawDeflateStream << 0;
}

void tst_zebIOCompressor::corruptStream()
{
    QFETCH(zebIOCompressor::StreamFormat, format);
    QFETCH(int, offset);
    const QByteArray payload = textBytes();
    QByteArray data = compress(payload, format);
    const int at = offset >= 0 ? offset : data.size() + offset;
    data[at] = char(data.at(at) ^ 0xff);

    QBuffer buffer;
    buffer.setData(data);
    zebIOCompressor compressor(&buffer);
    compressor.setStreamFormat(format);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    const QByteArray back = compressor.readAll();
    // This holds for the checksum row as well: although the compressed data itself is intact
    // there, the complete payload must not be returned.
    QVERIFY(back != payload);
    QVERIFY2(compressor.errorString().startsWith(QLatin1String("Internal zlib error when decompressing: ")),
             qPrintable(compressor.errorString()));
    char c;
    QVERIFY(!compressor.getChar(&c));
}

void tst_zebIOCompressor::failingWrite()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered, because QFile could otherwise accept the bytes into its own buffer and report
    // the failure only later.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    zebIOCompressor compressor(&full, 6, 4096);
    QVERIFY(compressor.open(QIODevice::WriteOnly));
    // 100000 random bytes hardly shrink, so output has to reach the device during write() and not
    // just on closing.
    const QByteArray data = randomBytes(100000);
    QCOMPARE(compressor.write(data), qint64(-1));
    QVERIFY2(compressor.errorString().startsWith(QLatin1String("Error writing to underlying device: ")),
             qPrintable(compressor.errorString()));
    // The compressor stays failed until it is opened again.
    QCOMPARE(compressor.write("more"), qint64(-1));
    compressor.close();
}

// Without a write, zlib and raw leave the device empty, while gzip leaves a complete member with
// no content.
void tst_zebIOCompressor::closeWithoutWrite_data()
{
    QTest::addColumn<zebIOCompressor::StreamFormat>("format");
    QTest::addColumn<bool>("expectEmpty");
    QTest::newRow("zlib") << zebIOCompressor::ZlibStream << true;
    QTest::newRow("raw") << zebIOCompressor::RawDeflateStream << true;
    QTest::newRow("gzip") << zebIOCompressor::GzipStream << false;
}

void tst_zebIOCompressor::closeWithoutWrite()
{
    QFETCH(zebIOCompressor::StreamFormat, format);
    QFETCH(bool, expectEmpty);
    QBuffer buffer;
    {
        zebIOCompressor compressor(&buffer);
        compressor.setStreamFormat(format);
        QVERIFY(compressor.open(QIODevice::WriteOnly));
        compressor.close();
    }
    QCOMPARE(buffer.data().isEmpty(), expectEmpty);
    if (!expectEmpty) {
        // A valid, empty gzip member: it reads back as nothing, without error.
        bool failed = true;
        QCOMPARE(decompress(buffer.data(), format, &failed), QByteArray());
        QVERIFY(!failed);
        if (!QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
            QVERIFY(runTool(QStringLiteral("gzip"), {QStringLiteral("-t")}, buffer.data()));
    }
}

void tst_zebIOCompressor::flushMakesDataReadable()
{
    QBuffer target;
    zebIOCompressor compressor(&target);
    QVERIFY(compressor.open(QIODevice::WriteOnly));
    compressor.write("first part\n");
    compressor.flush();
    // Everything written so far is readable before the stream is finished.
    QBuffer source;
    // setData() takes the bytes present now, so the reader sees a flushed stream that has no end
    // yet, and later writes do not reach it.
    source.setData(target.data());
    zebIOCompressor reader(&source);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QCOMPARE(reader.readLine(), QByteArray("first part\n"));
    compressor.write("second part\n");
    compressor.close();
    QCOMPARE(decompress(target.data(), zebIOCompressor::ZlibStream), QByteArray("first part\nsecond part\n"));
}

// The decompressed size is unknown until the stream has been decoded, so bytesAvailable() only
// says that more is to come: 1 before and after reading 10 bytes. It is no size for a buffer.
void tst_zebIOCompressor::bytesAvailableInsideStream()
{
    QBuffer buffer;
    buffer.setData(compress(randomBytes(100000), zebIOCompressor::ZlibStream));
    zebIOCompressor compressor(&buffer);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QCOMPARE(compressor.bytesAvailable(), qint64(1));
    char chunk[10];
    QCOMPARE(compressor.read(chunk, sizeof chunk), qint64(10));
    QCOMPARE(compressor.bytesAvailable(), qint64(1));
}

void tst_zebIOCompressor::mixedLineAndBlockReads()
{
    const QByteArray payload = textBytes();
    QBuffer buffer;
    buffer.setData(compress(payload, zebIOCompressor::GzipStream));
    zebIOCompressor compressor(&buffer);
    compressor.setStreamFormat(zebIOCompressor::GzipStream);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QByteArray back;
    char c;
    // Each kind of read must go on where the last one stopped. The first line takes 52 bytes, the
    // block 777 and getChar() one, so the fourth round starts at byte 830, in the middle of a
    // line.
    for (int round = 0; !compressor.atEnd(); ++round) {
        switch (round % 3) {
        case 0: back += compressor.readLine(); break;
        case 1: back += compressor.read(777); break;
        default:
            if (compressor.getChar(&c))
                back += c;
            break;
        }
    }
    QCOMPARE(back.size(), payload.size());
    QVERIFY(back == payload);
}

void tst_zebIOCompressor::reopenInOtherDirection()
{
    QBuffer buffer;
    zebIOCompressor compressor(&buffer);
    compressor.setStreamFormat(zebIOCompressor::RawDeflateStream);
    QVERIFY(compressor.open(QIODevice::WriteOnly));
    compressor.write("again and again and again");
    compressor.close();
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QCOMPARE(compressor.readAll(), QByteArray("again and again and again"));
    compressor.close();
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QCOMPARE(compressor.readAll(), QByteArray("again and again and again"));
}

void tst_zebIOCompressor::deviceDestroyedFirst()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("child.gz");
    {
        auto *file = new QFile(path);
        auto *compressor = new zebIOCompressor(file);
        QVERIFY(compressor->open(QIODevice::WriteOnly));
        compressor->write(textBytes());
        // QPointer turns null when its object is destroyed, which shows that the file deleted the
        // compressor.
        QPointer<zebIOCompressor> guard(compressor);
        delete file; // takes its child compressor with it
        QVERIFY(guard.isNull());
    }
    {
        auto *file = new QFile(path);
        auto *compressor = new zebIOCompressor(file);
        QVERIFY(compressor->open(QIODevice::ReadOnly));
        char chunk[100];
        compressor->read(chunk, sizeof chunk);
        delete file;
    }
}

void tst_zebIOCompressor::detachedDeviceDestroyed()
{
    auto *buffer = new QBuffer;
    zebIOCompressor compressor(buffer);
    // Without a parent the compressor outlives the buffer; as its child, this stack object would
    // be deleted with it.
    compressor.setParent(nullptr);
    QVERIFY(compressor.open(QIODevice::WriteOnly));
    QCOMPARE(compressor.write("abc"), qint64(3));
    delete buffer;
    // The device is gone, so writing and reopening must fail and close() must cope without it.
    QCOMPARE(compressor.write(randomBytes(200000)), qint64(-1));
    compressor.close();
    QVERIFY(!compressor.open(QIODevice::ReadOnly));
}

void tst_zebIOCompressor::writeOfMoreThan4GiB()
{
    // Untouched anonymous pages all map the zero page: no memory is used.
    const qint64 size = (qint64(1) << 32) + 4097;
    // The size is 4294971393, which does not fit in 32 bits: cut to 32 bits it would be 4097, so a
    // lost upper part shows in the count. MAP_NORESERVE asks the system not to set swap space
    // aside for it.
    void *zeros = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (zeros == MAP_FAILED)
        QSKIP("cannot map 4 GiB of address space");
    InflatingSink sink;
    QVERIFY(sink.open(QIODevice::WriteOnly));
    {
        zebIOCompressor compressor(&sink, 0, 1 << 20);
        QVERIFY(compressor.open(QIODevice::WriteOnly));
        QCOMPARE(compressor.write(static_cast<const char *>(zeros), size), size);
        compressor.close();
    }
    munmap(zeros, size_t(size));
    QVERIFY(!sink.failed);
    QVERIFY(sink.ended);
    QCOMPARE(sink.inflated, size);
}

void tst_zebIOCompressor::gzipReadsOurFile()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
        QSKIP("gzip is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("ours.gz");
    const QByteArray payload = textBytes() + randomBytes(70000);
    {
        // close() is not called: the compressor's destructor must finish the stream. It runs
        // before the file's destructor, as the compressor is declared later.
        QFile file(path);
        zebIOCompressor compressor(&file);
        QVERIFY(compressor.open(QIODevice::WriteOnly));
        QCOMPARE(compressor.write(payload), qint64(payload.size()));
    }
    QVERIFY(runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), path}));
    QByteArray unpacked;
    QVERIFY(runTool(QStringLiteral("zcat"), {path}, QByteArray(), &unpacked));
    QCOMPARE(unpacked, payload);
}

void tst_zebIOCompressor::weReadGzipFile()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
        QSKIP("gzip is not installed");
    const QByteArray payload = textBytes() + randomBytes(70000);
    QByteArray packed;
    // With no file named, gzip packs its standard input, and -c sends the result to standard
    // output.
    QVERIFY(runTool(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-9")}, payload, &packed));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile out(dir.filePath("theirs.gz"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(packed);
    out.close();

    QFile file(out.fileName());
    zebIOCompressor compressor(&file);
    QVERIFY(compressor.open(QIODevice::ReadOnly));
    QCOMPARE(compressor.readAll(), payload);
}

// The border lies between 1.1.4 and 1.2.13. The 2.0.0 row shows that a higher major number is
// enough whatever the minor one, and the "short" row that a missing minor number is refused.
void tst_zebIOCompressor::supportCheck_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("supported");
    QTest::newRow("1.2.13") << QByteArray("1.2.13") << true;
    QTest::newRow("1.3") << QByteArray("1.3") << true;
    QTest::newRow("2.0.0") << QByteArray("2.0.0") << true;
    QTest::newRow("1.1.4") << QByteArray("1.1.4") << false;
    QTest::newRow("1.0") << QByteArray("1.0") << false;
    QTest::newRow("0.9") << QByteArray("0.9") << false;
    QTest::newRow("short") << QByteArray("1.") << false;
}

void tst_zebIOCompressor::supportCheck()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, supported);
    QCOMPARE(zebIOCompressor::checkGzipSupport(version.constData()), supported);
    QVERIFY(zebIOCompressor::isGzipSupported());
}

QTEST_GUILESS_MAIN(tst_zebIOCompressor)
#include "tst_zebIOCompressor.moc"
