// The demonstration of the toolkit's first road: a program that starts like
// every toolkit program (the standard options, settings and log destination
// of zebCoreApplication), then logs at every level to the console and to a
// size-limited, rotating log file in a folder of its own, which goes with it.
#include <zebCoreApplication.h>
#include <zebLog.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

static void show(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("%s: none\n", qPrintable(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray text = file.readAll();
    std::printf("%s (%d lines):\n%s", qPrintable(QFileInfo(path).fileName()), int(text.count('\n')),
                text.constData());
}

int main(int argc, char **argv)
{
    zebCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("velko"));
    app.setApplicationName(QStringLiteral("zebDemo"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));
    const QCommandLineOption sizeOption(QStringLiteral("rotate-at"),
                                        QStringLiteral("size in bytes at which the demo's own log file rotates"),
                                        QStringLiteral("bytes"), QStringLiteral("512"));
    app.parser()->addOption(sizeOption);
    // Help, version and unknown options end the program here, as in every
    // toolkit program.
    app.initialize();

    bool ok = false;
    const qint64 rotateAt = app.parser()->value(sizeOption).toLongLong(&ok);
    if (!ok || rotateAt <= 0) {
        std::fprintf(stderr, "zebDemo: --rotate-at takes a positive number of bytes\n");
        return 2;
    }

    // The demo's own file lives in a temporary folder, removed at exit.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "zebDemo: no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    const QString logFile = dir.filePath(QStringLiteral("zebDemo.log"));

    zebLogger &logger = zebLogger::instance();
    logger.setLevel(zebLog::Trace);
    // The console once: the standard start-up may have attached it already.
    if (app.parser()->value(QStringLiteral("logfile")) != QLatin1String("console"))
        logger.attachConsole();
    logger.attachFile(logFile, rotateAt);

    zebLogTrace() << "trace line" << 1;
    zebLogDebug() << "debug line" << 2;
    zebLogInfo() << "info line" << QStringLiteral("with a quoted string");
    zebLogWarn() << "warn line" << 3.5;
    zebLogError() << "error line";
    for (int i = 0; i < 8; ++i)
        zebLogInfo() << "filling the log file, line" << i;

    logger.detachFile(logFile);
    std::printf("\nThe rotating log file kept two generations of at most %lld bytes:\n", rotateAt);
    show(logFile + QStringLiteral(".old"));
    show(logFile);
    return 0;
}
