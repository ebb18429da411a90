#include "zebLogDestination.h"
#include "zebLogDestinationConsole.h"
#include "zebLogDestinationFile.h"
#include "zebLogPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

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
    QTextStream stream;

    bool open()
    {
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return true;
        qDebug() << "Unable to open" << file.fileName() << "for writing";
        return false;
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
    d->stream.setDevice(&d->file);
}

zebLogDestinationFile::~zebLogDestinationFile()
{
    d->stream.flush();
    d->file.close();
    delete d;
}

void zebLogDestinationFile::setMaxFileSize(qint64 maxFileSize)
{
    d->maxFileSize = maxFileSize;
}

void zebLogDestinationFile::write(const QString &line)
{
    if (d->file.size() + line.size() > d->maxFileSize) {
        qDebug() << "Max log file size reached" << d->maxFileSize << ", rotate log file";
        d->stream.flush();
        d->file.close();
        const QString old = d->file.fileName() + QLatin1String(".old");
        // Only a file is rotated: a directory in the log's place stays put.
        if (!QFileInfo(d->file.fileName()).isDir()) {
            if (QFile::exists(old))
                QFile::remove(old);
            QFile::rename(d->file.fileName(), old);
        }
        d->open();
        // The device is the same object; the stream only needs its state reset.
        d->stream.setDevice(&d->file);
    }
    d->stream << line << Qt::endl;
    d->stream.flush();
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
