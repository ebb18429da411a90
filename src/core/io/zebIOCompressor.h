#pragma once

#include <zebCoreExport.h>

#include <QtCore/QIODevice>

class zebIOCompressorPrivate;

// A sequential QIODevice that deflates what is written to it into another
// device, or inflates what it reads from one, in the zlib, gzip or raw
// deflate format. Wrapping a QFile named "*.gz" selects gzip by itself.
class ZEBCORE_EXPORT zebIOCompressor : public QIODevice
{
    Q_OBJECT

public:
    enum StreamFormat {
        ZlibStream = 0,
        GzipStream = 1,
        RawDeflateStream = 2
    };
    Q_ENUM(StreamFormat)

    // The compressor becomes a child of `device` and never deletes it; it
    // stays safe to use (reads and writes fail) once the device is gone.
    explicit zebIOCompressor(QIODevice *device, int compressionLevel = 6, int bufferSize = 65500);
    ~zebIOCompressor() override;

    void setStreamFormat(StreamFormat format);
    StreamFormat streamFormat() const;

    static bool isGzipSupported();
    static bool checkGzipSupport(const char *versionString);

    bool isSequential() const override;
    bool open(QIODevice::OpenMode mode) override;
    void close() override;
    void flush();
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 readLineData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    Q_DISABLE_COPY(zebIOCompressor)
    zebIOCompressorPrivate *d;
    friend class zebIOCompressorPrivate;
};
