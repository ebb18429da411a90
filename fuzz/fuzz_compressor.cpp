// zeb-fuzz-libs: Core
// Feeds arbitrary bytes to the inflating side of zebIOCompressor in each of
// its formats, read in blocks and by lines; the first byte picks the format.
#include <zebIOCompressor.h>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto format = zebIOCompressor::StreamFormat(data[0] % 3);
    const bool lines = data[0] & 0x4;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    zebIOCompressor compressor(&buffer, 6, 1 + (data[0] >> 3) * 97);
    compressor.setStreamFormat(format);
    if (!compressor.open(QIODevice::ReadOnly))
        return 0;
    // Bounded output: deflate expands at most about 1000 times.
    qint64 total = 0;
    char chunk[4096];
    while (total < (qint64(64) << 20)) {
        const qint64 n = lines ? compressor.readLine(chunk, sizeof chunk) : compressor.read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        total += n;
    }
    compressor.close();
    return 0;
}
