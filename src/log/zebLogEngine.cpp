#include "zebLogEngine.h"
#include "zebLogLineBytes_p.h"

#include <QDateTime>


// One record's state. Building a QDebug creates a text stream and a QObject
// behind it, which costs more than the rest of a record, so each thread keeps
// one of these and resets it for every record it makes.
class zebLogEnginePrivate
{
public:
    QString buffer;
    QDebug stream{&buffer};
    QString line;
    zebLog::Level level = zebLog::Info;
    bool redirected = false;
    bool busy = false;
    bool owned = false;
};

namespace {

zebLogEnginePrivate *takeRecord()
{
    thread_local zebLogEnginePrivate record;
    if (!record.busy)
        return &record;
    // A record made while another is being built on this thread (a streamed
    // value or a destination that logs) gets one of its own.
    zebLogEnginePrivate *own = new zebLogEnginePrivate;
    own->owned = true;
    return own;
}

}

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

zebLogEngine::zebLogEngine(zebLog::Level level, bool redirected) : d(takeRecord())
{
    d->busy = true;
    d->level = level;
    d->redirected = redirected;
    d->buffer.truncate(0);
    d->stream.resetFormat();
}

zebLogEngine::~zebLogEngine()
{
    QString &line = d->line;
    line.truncate(0);
    line += zebLogLevel2String(d->level);
    line += QLatin1String(" - ");
    line += currentDateText();
    line += QLatin1String(" - ");
    line += d->buffer;

    zebLogger &logger = zebLogger::instance();
    zebLogLineBytes::prepare(line);
    if (d->redirected)
        logger.write(line, d->level);
    else
        logger.write(line);
    zebLogLineBytes::clear();

    const bool fatal = d->level == zebLog::Fatal;
    d->busy = false;
    if (d->owned)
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
