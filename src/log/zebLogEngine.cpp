#include "zebLogEngine.h"

#include <QDateTime>

class zebLogEnginePrivate
{
public:
    explicit zebLogEnginePrivate(zebLog::Level l, bool r) : level(l), stream(&buffer), redirected(r) {}

    zebLog::Level level;
    QString buffer;
    QDebug stream;
    bool redirected;
};

QString zebLogLevel2String(zebLog::Level level)
{
    switch (level) {
    case zebLog::Trace: return QStringLiteral("TRACE");
    case zebLog::Debug: return QStringLiteral("DEBUG");
    case zebLog::Info: return QStringLiteral("INFO ");
    case zebLog::Warn: return QStringLiteral("WARN ");
    case zebLog::Error: return QStringLiteral("ERROR");
    case zebLog::Fatal: return QStringLiteral("FATAL");
    }
    return QStringLiteral("UNKNOWN");
}

namespace {

// The date text only changes once a second; formatting it is the dearest
// part of a record, so each thread keeps the last one it made.
QString currentDateText()
{
    thread_local qint64 cachedSecond = -1;
    thread_local QString cachedText;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedText = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(Qt::TextDate);
    }
    return cachedText;
}

}

zebLogEngine::zebLogEngine(zebLog::Level level, bool redirected)
    : d(new zebLogEnginePrivate(level, redirected))
{
}

zebLogEngine::~zebLogEngine()
{
    const QString levelText = QString::fromLocal8Bit(zebLogLevel2String(d->level).toLocal8Bit());
    QString line;
    line.reserve(levelText.size() + 32 + d->buffer.size());
    line += levelText;
    line += QLatin1String(" - ");
    line += currentDateText();
    line += QLatin1String(" - ");
    line += d->buffer;

    zebLogger &logger = zebLogger::instance();
    if (d->redirected)
        logger.write(line, d->level);
    else
        logger.write(line);

    const bool fatal = d->level == zebLog::Fatal;
    delete d;
    // The logger's lock is released by now, so a message handler that logs
    // while the process ends cannot hang on it.
    if (fatal)
        qFatal("Fatal error occured, please check log");
}

QDebug zebLogEngine::stream()
{
    return d->stream;
}
