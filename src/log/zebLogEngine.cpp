#include "zebLogEngine.h"

#include <QDateTime>

#include <memory>

namespace {

// A debug stream and its buffer. Building a QDebug creates a text stream and
// a QObject behind it, which costs more than the rest of a record, so each
// thread keeps one and resets it for every record it makes.
struct zebLogRecordStream
{
    QString buffer;
    QDebug stream{&buffer};
    bool busy = false;
};

zebLogRecordStream &threadStream()
{
    thread_local zebLogRecordStream stream;
    return stream;
}

}

class zebLogEnginePrivate
{
public:
    zebLogEnginePrivate(zebLog::Level l, bool r) : level(l), redirected(r)
    {
        zebLogRecordStream &shared = threadStream();
        if (!shared.busy) {
            record = &shared;
        } else {
            // A record made while another is being built on this thread
            // (a streamed value or a destination that logs) gets its own.
            own.reset(new zebLogRecordStream);
            record = own.get();
        }
        record->busy = true;
        record->buffer.truncate(0);
        record->stream.resetFormat();
    }
    ~zebLogEnginePrivate() { record->busy = false; }

    zebLog::Level level;
    bool redirected;
    zebLogRecordStream *record;
    std::unique_ptr<zebLogRecordStream> own;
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
    const QString &text = d->record->buffer;
    QString line;
    line.reserve(40 + text.size());
    line += zebLogLevel2String(d->level);
    line += QLatin1String(" - ");
    line += currentDateText();
    line += QLatin1String(" - ");
    line += text;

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
    return d->record->stream;
}
