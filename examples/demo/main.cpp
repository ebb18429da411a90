// The demonstration of the toolkit's main road. For now: logging at every
// level to the console and to a size-limited, rotating log file.
#include <zebLog.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zebDemo"));

    QTemporaryDir dir;
    dir.setAutoRemove(false);
    const QString logFile = QDir(dir.path()).filePath(QStringLiteral("zebDemo.log"));

    zebLogger &logger = zebLogger::instance();
    logger.setLevel(zebLog::Trace);
    logger.attachConsole();
    logger.attachFile(logFile, 512);

    zebLogTrace() << "trace line" << 1;
    zebLogDebug() << "debug line" << 2;
    zebLogInfo() << "info line" << QStringLiteral("with a quoted string");
    zebLogWarn() << "warn line" << 3.5;
    zebLogError() << "error line";
    for (int i = 0; i < 8; ++i)
        zebLogInfo() << "filling the log file, line" << i;

    logger.detachFile(logFile);
    std::printf("log file: %s (rotated copy: %s.old)\n", qPrintable(logFile), qPrintable(logFile));
    return 0;
}
