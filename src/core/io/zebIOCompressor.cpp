/*
 * Compresses what is written to it into another QIODevice, or decompresses what that device holds,
 * using zlib. open() picks one direction and sets up the z_stream; reads run from the device
 * through buffer and inflate to the caller, writes from the caller through deflate and buffer to
 * the device. Line reads inflate ahead into staged, which readData drains first so that both kinds
 * of read stay in order. The state decides what a call may do, and Failed lasts until the next
 * open(). Written data is complete only after close(), which ends the stream.
 */
#include "zebIOCompressor.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <climits>
#include <cstring>

#include <zlib.h>

namespace {

// zlib counts bytes in 32 bits: longer calls are handed over in pieces.
constexpr qint64 maxZlibChunk = qint64(UINT_MAX);

// zlib reads 31 as 15 + 16, a 32 KiB window with a gzip header and trailer; a negative value means
// raw deflate with neither header nor checksum. ZlibStream does not come here, since open() uses
// the plain init calls for it.
int windowBits(zebIOCompressor::StreamFormat format)
{
    return format == zebIOCompressor::GzipStream ? 31 : -15;
}

} // namespace

class zebIOCompressorPrivate
{
public:
    // Reading goes from ReadAwaitingData to ReadInsideStream with the first bytes from the device,
    // then to ReadStreamEnded. Writing goes from WriteNothingPending to WriteDataPending with the
    // first writeOut(). Either direction can end in Failed.
    enum State {
        ReadAwaitingData = 0,
        ReadInsideStream = 1,
        ReadStreamEnded = 2,
        WriteNothingPending = 3,
        WriteDataPending = 4,
        NeverOpened = 5,
        Failed = 6
    };

    zebIOCompressorPrivate(zebIOCompressor *q, QIODevice *device, int level, int bufferSize)
        : q(q), device(device), level(level), bufferSize(bufferSize),
          buffer(bufferSize, Qt::Uninitialized)
    {
        // Null allocator fields make zlib use its default allocator.
        std::memset(&zs, 0, sizeof(zs));
    }

    void setZlibError(const QString &prefix, int status);
    bool writeOut(qint64 count);
    void flushZlib(int mode);
    void fail(const QString &message);
    qint64 inflateInto(char *data, qint64 maxSize);
    qint64 takeStaged(char *data, qint64 maxSize);

    zebIOCompressor *q;
    // Guarded: the compressor is a child of its device, so the device's
    // destructor runs first and the compressor must not touch it afterwards.
    QPointer<QIODevice> device;
    // True when open() opened the device itself, so that close() must close it too.
    bool manage = false;
    z_stream zs;
    int level;
    int bufferSize;
    // Holds compressed bytes in both directions. While reading, zs.next_in points into it between
    // calls, so it must not be refilled before zs.avail_in is 0.
    QByteArray buffer;
    State state = NeverOpened;
    zebIOCompressor::StreamFormat format = zebIOCompressor::ZlibStream;
    // True from a successful init until close() releases zlib's memory.
    bool zlibActive = false;
    // Decompressed bytes that readLine inflated ahead of the line it wanted;
    // allocated on the first readLine, served before anything else.
    QByteArray staged;
    qint64 stagedPos = 0;
    qint64 stagedEnd = 0;
};

qint64 zebIOCompressorPrivate::takeStaged(char *data, qint64 maxSize)
{
    // May return less than asked: with 100 bytes staged, a request for 300 gets 100, and the next
    // one goes on to inflate.
    const qint64 count = qMin(maxSize, stagedEnd - stagedPos);
    std::memcpy(data, staged.constData() + stagedPos, size_t(count));
    stagedPos += count;
    return count;
}

void zebIOCompressorPrivate::fail(const QString &message)
{
    state = Failed;
    q->setErrorString(message);
}

void zebIOCompressorPrivate::setZlibError(const QString &prefix, int status)
{
    const char *message = zError(status);
    if (message && *message)
        q->setErrorString(prefix + QString::fromLatin1(message));
    else
        q->setErrorString(prefix + QLatin1String(" Unknown error, code ") + QString::number(status));
}

bool zebIOCompressorPrivate::writeOut(qint64 count)
{
    if (!device) {
        fail(QStringLiteral("Error writing to underlying device: the device no longer exists"));
        return false;
    }
    const char *p = buffer.constData();
    // The device may take only part: of 65500 bytes it accepts 40000, and the next round offers
    // the remaining 25500.
    while (count > 0) {
        const qint64 written = device->write(p, count);
        // A device that accepts nothing would make this loop spin forever.
        if (written <= 0) {
            fail(QStringLiteral("Error writing to underlying device: ") + device->errorString());
            return false;
        }
        p += written;
        count -= written;
    }
    // Set even for a count of 0: deflate may still hold the input inside, and close() must then
    // finish the stream.
    state = WriteDataPending;
    return true;
}

void zebIOCompressorPrivate::flushZlib(int mode)
{
    zs.next_in = nullptr;
    zs.avail_in = 0;
    int status;
    // No new input is given, only held-back output is drained. Z_FINISH repeats until zlib reports
    // the end of the stream; a sync flush is done once deflate leaves room in the buffer, because
    // a full buffer may mean that more is waiting.
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
        zs.avail_out = uInt(bufferSize);
        status = deflate(&zs, mode);
        // Z_BUF_ERROR only says there was nothing left to flush.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            state = Failed;
            setZlibError(QStringLiteral("Internal zlib error when compressing: "), status);
            return;
        }
        if (!writeOut(bufferSize - qint64(zs.avail_out)))
            return;
    } while (mode == Z_FINISH ? status != Z_STREAM_END : zs.avail_out == 0);
}

zebIOCompressor::zebIOCompressor(QIODevice *device, int compressionLevel, int bufferSize)
    : QIODevice(device),
      d(new zebIOCompressorPrivate(this, device, compressionLevel, bufferSize > 0 ? bufferSize : 65500))
{
    if (bufferSize <= 0)
        qWarning("zebIOCompressor::zebIOCompressor: buffer size %d is not positive, using 65500", bufferSize);
    // Only the text after the last dot counts, and case matters: "a.csv.gz" selects gzip, "a.GZ"
    // does not. setStreamFormat() can still override the choice.
    if (QFile *file = qobject_cast<QFile *>(device)) {
        if (QFileInfo(file->fileName()).suffix() == QLatin1String("gz"))
            d->format = GzipStream;
    }
}

zebIOCompressor::~zebIOCompressor()
{
    // Finishes a stream being written and needs d, so it comes before the delete. Once the device
    // is gone the end of the stream can no longer be written, so close or destroy the compressor
    // first.
    close();
    delete d;
}

void zebIOCompressor::setStreamFormat(StreamFormat format)
{
    // To be set before open(), which sets zlib up from it; close() consults it again for an empty
    // stream.
    d->format = format;
}

zebIOCompressor::StreamFormat zebIOCompressor::streamFormat() const
{
    return d->format;
}

bool zebIOCompressor::isGzipSupported()
{
    return checkGzipSupport(zlibVersion());
}

bool zebIOCompressor::checkGzipSupport(const char *versionString)
{
    // The third character is read below, so shorter strings are refused. "1.1.4" fails on its
    // minor digit, "1.2.11" passes.
    if (!versionString || std::strlen(versionString) < 3)
        return false;
    if (versionString[0] == '0')
        return false;
    if (versionString[0] == '1' && (versionString[2] == '0' || versionString[2] == '1'))
        return false;
    return true;
}

bool zebIOCompressor::isSequential() const
{
    return true;
}

bool zebIOCompressor::open(QIODevice::OpenMode mode)
{
    if (isOpen()) {
        qWarning("zebIOCompressor::open: device already open");
        return false;
    }
    const bool read = mode & QIODevice::ReadOnly;
    const bool write = mode & QIODevice::WriteOnly;
    // Equal flags mean both directions or neither; one z_stream serves just one.
    if (read == write) {
        qWarning("zebIOCompressor::open: zebIOCompressor can only be opened in the ReadOnly or WriteOnly modes");
        return false;
    }
    QIODevice *device = d->device;
    if (!device) {
        setErrorString(QStringLiteral("Error opening underlying device: the device no longer exists"));
        return false;
    }
    // A device that is already open is borrowed: it must allow the wanted direction, and close()
    // leaves it open.
    if (device->isOpen()) {
        d->manage = false;
        const QIODevice::OpenMode deviceMode = device->openMode();
        if ((read && !(deviceMode & QIODevice::ReadOnly)) || (write && !(deviceMode & QIODevice::WriteOnly))) {
            qWarning("zebIOCompressor::open: underlying device must be open in one of the ReadOnly or WriteOnly modes");
            return false;
        }
    } else {
        d->manage = true;
        if (!device->open(mode)) {
            setErrorString(QStringLiteral("Error opening underlying device: ") + device->errorString());
            return false;
        }
    }

    std::memset(&d->zs, 0, sizeof(d->zs));
    d->stagedPos = d->stagedEnd = 0;
    int status;
    if (read) {
        d->state = zebIOCompressorPrivate::ReadAwaitingData;
        d->zs.next_in = nullptr;
        d->zs.avail_in = 0;
        if (d->format == ZlibStream) {
            status = inflateInit(&d->zs);
        } else {
            if (!isGzipSupported()) {
                setErrorString(QStringLiteral("The gzip format not supported in this version of zlib."));
                return false;
            }
            status = inflateInit2(&d->zs, windowBits(d->format));
        }
    } else {
        d->state = zebIOCompressorPrivate::WriteNothingPending;
        // The 8 and the default strategy are what deflateInit uses too, so the formats differ only
        // in their wrapping.
        if (d->format == ZlibStream)
            status = deflateInit(&d->zs, d->level);
        else
            status = deflateInit2(&d->zs, d->level, Z_DEFLATED, windowBits(d->format), 8, Z_DEFAULT_STRATEGY);
    }
    if (status != Z_OK) {
        d->setZlibError(QStringLiteral("Internal zlib error: "), status);
        return false;
    }
    d->zlibActive = true;
    return QIODevice::open(mode);
}

void zebIOCompressor::close()
{
    if (!isOpen())
        return;
    if (openMode() & QIODevice::ReadOnly) {
        d->state = zebIOCompressorPrivate::ReadAwaitingData;
        if (d->zlibActive)
            inflateEnd(&d->zs);
    } else {
        // A gzip file must stay a valid (empty) .gz file even when nothing
        // was written; the other formats write nothing at all then.
        const bool emptyGzip = d->state == zebIOCompressorPrivate::WriteNothingPending && d->format == GzipStream;
        // After a failure the stream is not finished, since the output already has a gap or an
        // error in it.
        if ((d->state == zebIOCompressorPrivate::WriteDataPending || emptyGzip) && d->device) {
            d->state = zebIOCompressorPrivate::WriteNothingPending;
            d->flushZlib(Z_FINISH);
        }
        if (d->zlibActive)
            deflateEnd(&d->zs);
    }
    d->zlibActive = false;
    d->stagedPos = d->stagedEnd = 0;
    if (d->manage && d->device)
        d->device->close();
    QIODevice::close();
}

void zebIOCompressor::flush()
{
    // A sync flush lets a reader decode everything written so far while the stream stays open;
    // frequent use costs compression.
    if (isOpen() && (openMode() & QIODevice::WriteOnly) && d->state != zebIOCompressorPrivate::Failed)
        d->flushZlib(Z_SYNC_FLUSH);
}

qint64 zebIOCompressor::bytesAvailable() const
{
    if (!(openMode() & QIODevice::ReadOnly))
        return 0;
    qint64 count = 0;
    switch (d->state) {
    case zebIOCompressorPrivate::ReadAwaitingData:
        count = d->device ? d->device->bytesAvailable() : 0;
        break;
    case zebIOCompressorPrivate::ReadInsideStream:
        count = 1;
        break;
    default:
        break;
    }
    count += QIODevice::bytesAvailable() + (d->stagedEnd - d->stagedPos);
    // The decompressed size is unknown before inflating, so the answer is only 1 for "perhaps
    // more" or 0. Inside a stream it is 1 even if just the trailer is left, and a read may then
    // still return 0.
    return count > 0 ? 1 : 0;
}

qint64 zebIOCompressorPrivate::inflateInto(char *data, qint64 maxSize)
{
    if (state == ReadStreamEnded)
        return 0;
    if (state == Failed)
        return -1;
    QIODevice *device = this->device.data();
    if (!device) {
        fail(QStringLiteral("Error reading data from underlying device: the device no longer exists"));
        return -1;
    }
    if (maxSize <= 0)
        return 0;

    // A larger request simply gets a short read.
    const uInt room = uInt(qMin(maxSize, maxZlibChunk));
    zs.next_out = reinterpret_cast<Bytef *>(data);
    zs.avail_out = room;
    int status = Z_OK;
    do {
        if (zs.avail_in == 0) {
            const qint64 got = device->read(buffer.data(), bufferSize);
            if (got < 0) {
                fail(QStringLiteral("Error reading data from underlying device: ") + device->errorString());
                return -1;
            }
            // An empty read before the first byte keeps the waiting state, so a later call tries
            // again and an empty source reads as empty, not as truncated.
            if (state != ReadInsideStream) {
                if (got == 0)
                    return 0;
                state = ReadInsideStream;
            }
            zs.next_in = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_in = uInt(got);
            if (got == 0) {
                const qint64 produced = qint64(room - zs.avail_out);
                // Output already made is delivered first; the next call meets the empty device
                // again and judges it then.
                if (produced > 0)
                    return produced;
                // A file or buffer that has nothing more to give ends the
                // stream before its trailer: that is damage, not an end.
                // Sequential devices may still deliver more later.
                if (!device->isSequential() && device->atEnd()) {
                    fail(QStringLiteral("Error reading data from underlying device: the compressed stream is truncated"));
                    return -1;
                }
                return 0;
            }
        }
        status = inflate(&zs, Z_SYNC_FLUSH);
        // Z_NEED_DICT counts as a failure because no dictionary is ever supplied.
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
            state = Failed;
            setZlibError(QStringLiteral("Internal zlib error when decompressing: "),
                         status);
            return -1;
        }
        if (status == Z_BUF_ERROR)
            return qint64(room - zs.avail_out);
    } while (zs.avail_out != 0 && status != Z_STREAM_END);

    if (status == Z_STREAM_END) {
        state = ReadStreamEnded;
        // Hand the bytes that follow the stream back to the device, so its
        // next reader gets them in order.
        const char *rest = reinterpret_cast<const char *>(zs.next_in);
        // ungetChar puts a byte in front of the others, so the loop runs backwards: for "AB" it
        // returns B, then A, and the device next reads A, B.
        for (uInt i = zs.avail_in; i > 0; --i)
            device->ungetChar(rest[i - 1]);
        zs.avail_in = 0;
    }
    return qint64(room - zs.avail_out);
}

qint64 zebIOCompressor::readData(char *data, qint64 maxSize)
{
    if (d->stagedPos < d->stagedEnd)
        return d->takeStaged(data, maxSize);
    return d->inflateInto(data, maxSize);
}

// Lines are cut out of a large block of decompressed data: inflating in the
// small chunks of QIODevice's own buffer would cost zlib a window copy each.
qint64 zebIOCompressor::readLineData(char *data, qint64 maxSize)
{
    constexpr qint64 stageSize = 128 * 1024;
    qint64 copied = 0;
    while (copied < maxSize) {
        if (d->stagedPos == d->stagedEnd) {
            if (d->staged.isEmpty())
                d->staged = QByteArray(int(stageSize), Qt::Uninitialized);
            d->stagedPos = d->stagedEnd = 0;
            const qint64 got = d->inflateInto(d->staged.data(), stageSize);
            // An unfinished line is returned first; the end or the error shows on the next call.
            if (got <= 0)
                return copied > 0 ? copied : got;
            d->stagedEnd = got;
        }
        const char *from = d->staged.constData() + d->stagedPos;
        qint64 take = qMin(maxSize - copied, d->stagedEnd - d->stagedPos);
        // Only the part that fits is searched. In "abc\nde" the newline at offset 3 makes take 4,
        // and "de" stays staged for the next read; without a newline the loop goes on with a fresh
        // block.
        const void *newline = std::memchr(from, '\n', size_t(take));
        if (newline)
            take = static_cast<const char *>(newline) - from + 1;
        std::memcpy(data + copied, from, size_t(take));
        d->stagedPos += take;
        copied += take;
        if (newline)
            break;
    }
    return copied;
}

qint64 zebIOCompressor::writeData(const char *data, qint64 maxSize)
{
    if (maxSize < 1)
        return 0;
    if (d->state == zebIOCompressorPrivate::Failed)
        return -1;
    z_stream &zs = d->zs;
    qint64 left = maxSize;
    const char *p = data;
    while (left > 0) {
        const uInt chunk = uInt(qMin(left, maxZlibChunk));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
        zs.avail_in = chunk;
        // Room left in the buffer shows that deflate has taken the whole chunk. If the output
        // fills all 65500 bytes exactly, one more round runs and may find nothing to do.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(d->buffer.data());
            zs.avail_out = uInt(d->bufferSize);
            const int status = deflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR: the previous round filled the buffer exactly and
            // nothing was pending any more.
            if (status != Z_OK && status != Z_BUF_ERROR) {
                d->state = zebIOCompressorPrivate::Failed;
                d->setZlibError(QStringLiteral("Internal zlib error when compressing: "), status);
                return -1;
            }
            // On failure -1 is returned although earlier pieces may already have reached the
            // device.
            if (!d->writeOut(d->bufferSize - qint64(zs.avail_out)))
                return -1;
        } while (zs.avail_out == 0);
        p += chunk;
        left -= chunk;
    }
    return maxSize;
}
