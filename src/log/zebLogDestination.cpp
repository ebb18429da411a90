#include "zebLogDestination.h"
#include "zebLogDestinationConsole.h"
#include "zebLogDestinationFile.h"
#include "zebLogLineBytes_p.h"
#include "zebLogPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

zebLogDestination::~zebLogDestination() = default;

void zebLogDestinationConsole::write(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

class zebLogDestinationFilePrivate
{
public:
    QFile file;
    qint64 maxFileSize = 0;
    // Bytes in the open file: kept here so that a line costs one write, not
    // a stat and a write. Only this destination appends to its file.
    qint64 size = 0;
    // Whether the standard error already says that lines are lost; said
    // again only after the file took lines once more.
    bool failureReported = false;

    bool open()
    {
        // Unbuffered: every line is flushed anyway, so the device's own
        // buffer would only add a copy.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
            size = file.size();
            return true;
        }
        qDebug() << "Unable to open" << file.fileName() << "for writing";
        reportFailure();
        return false;
    }

    // A log that cannot be written must not lose its lines unseen: the
    // standard error, which needs no file, says so once.
    void reportFailure()
    {
        if (failureReported)
            return;
        failureReported = true;
        const QByteArray text = "zebLog: cannot write the log file " + QFile::encodeName(file.fileName()) + ": "
            + file.errorString().toLocal8Bit() + "; its lines are lost\n";
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }

    qint64 currentSize() const
    {
        return file.isOpen() ? size : QFileInfo(file.fileName()).size();
    }
};

zebLogDestinationFile::zebLogDestinationFile(const QString &path, qint64 maxFileSize)
    : d(new zebLogDestinationFilePrivate)
{
    d->file.setFileName(path);
    d->maxFileSize = maxFileSize;
    const QDir dir = QFileInfo(path).absoluteDir();
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    d->open();
}

zebLogDestinationFile::~zebLogDestinationFile()
{
    d->file.close();
    delete d;
}

void zebLogDestinationFile::setMaxFileSize(qint64 maxFileSize)
{
    d->maxFileSize = maxFileSize;
}

void zebLogDestinationFile::write(const QString &line)
{
    if (d->currentSize() + line.size() > d->maxFileSize) {
        qDebug() << "Max log file size reached" << d->maxFileSize << ", rotate log file";
        d->file.close();
        const QString old = d->file.fileName() + QLatin1String(".old");
        // Only a file is rotated: a directory in the log's place stays put.
        if (!QFileInfo(d->file.fileName()).isDir()) {
            if (QFile::exists(old))
                QFile::remove(old);
            QFile::rename(d->file.fileName(), old);
        }
        d->open();
    }
    if (!d->file.isOpen()) {
        d->reportFailure();
        return;
    }
    // The text stream's default encoding is the locale's; lines end in '\n'.
    // A line made by the log engine comes already encoded.
    QByteArray own;
    const QByteArray *bytes = zebLogLineBytes::bytesFor(line);
    if (!bytes) {
        own = line.toLocal8Bit();
        own.append('\n');
        bytes = &own;
    }
    const qint64 written = d->file.write(*bytes);
    if (written > 0)
        d->size += written;
    if (written == bytes->size())
        d->failureReported = false;
    else
        d->reportFailure();
}

QString zebLogPath(QCoreApplication *)
{
    QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DataLocation);
    QString dir = locations.isEmpty() ? QString() : locations.first();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("%1.log").arg(QCoreApplication::applicationName()));
}
