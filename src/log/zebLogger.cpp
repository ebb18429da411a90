/*
 * Passes finished lines to a list of destinations under one recursive lock, which attaching and
 * detaching take too. Files and models are also indexed, by path and by pointer, so an entry has
 * to join and leave the list and its index together. The level is an atomic outside that lock.
 * Text sent to a redirected std::cout or std::cerr becomes a zebLogEngine record, whose destructor
 * comes back through the two-argument write().
 */
#include "zebLogger.h"
#include "zebLogger_p.h"

#include "zebLogDestinationConsole.h"
#include "zebLogDestinationFile.h"
#include "zebLogDestinationModel.h"
#include "zebLogEngine.h"


#include <iostream>

redirectStream::redirectStream(std::ostream &stream, zebLog::Level level)
    : m_stream(stream), m_previous(stream.rdbuf()), m_level(level)
{
}

redirectStream::~redirectStream()
{
    m_stream.rdbuf(m_previous);
}

std::streamsize redirectStream::xsputn(const char *s, std::streamsize n)
{
    // The temporary engine dies at the end of this statement, so the line is written before the
    // call returns. isEnabled() is not asked here: the logger's level does not filter redirected
    // text.
    zebLogEngine(m_level, true).stream() << QString::fromUtf8(s, int(n));
    // A smaller count would make the ostream set its badbit.
    return n;
}

redirectStream::int_type redirectStream::overflow(int_type c)
{
    if (c == traits_type::to_int_type('\n'))
        zebLogEngine(m_level, true).stream() << "";
    return c;
}

// Constant-initialized, so a call site that runs during static initialization already reads Info,
// before instance() has built the logger.
std::atomic<int> zebLogger::s_level{zebLog::Info};

zebLogger &zebLogger::instance()
{
    static zebLogger logger;
    return logger;
}

zebLogger::zebLogger() : d(new zebLoggerPrivate)
{
    d->console = zebLogDestinationPtr(new zebLogDestinationConsole);
}

zebLogger::~zebLogger()
{
    // Each redirectStream puts the earlier buffer back as it dies, so the streams do not keep a
    // pointer to a deleted one.
    delete d->cerrRedirect;
    delete d->coutRedirect;
    delete d;
}

QString zebLogger::levelString() const
{
    switch (level()) {
    case zebLog::Trace: return QStringLiteral("trace");
    case zebLog::Debug: return QStringLiteral("debug");
    case zebLog::Info: return QStringLiteral("info");
    case zebLog::Warn: return QStringLiteral("warn");
    case zebLog::Error: return QStringLiteral("error");
    case zebLog::Fatal: return QStringLiteral("fatal");
    }
    return QStringLiteral("info");
}

void zebLogger::setLevel(zebLog::Level level)
{
    // Relaxed is enough: no other data is published through the level.
    s_level.store(level, std::memory_order_relaxed);
}

void zebLogger::setLevel(QString level)
{
    static const struct { const char *name; zebLog::Level level; } names[] = {
        {"trace", zebLog::Trace}, {"debug", zebLog::Debug}, {"info", zebLog::Info},
        {"warn", zebLog::Warn}, {"error", zebLog::Error}, {"fatal", zebLog::Fatal},
    };
    // The match is exact and case-sensitive: "warn" sets Warn, while "WARN" or an unknown name
    // leaves the level as it was.
    for (const auto &n : names) {
        if (level == QLatin1String(n.name)) {
            setLevel(n.level);
            return;
        }
    }
}

void zebLogger::attachConsole()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->destinations.append(d->console);
}

void zebLogger::attachConsole(zebLog::Level level)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->destinations.append(d->console);
    d->ownLevels.insert(d->console, level);
}

void zebLogger::detachConsole()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->destinations.removeOne(d->console);
}

void zebLogger::attachFile(const QString &path, qint64 maxFileSize)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    // A path already attached keeps its destination, and the new maxFileSize is ignored.
    if (d->files.contains(path))
        return;
    zebLogDestinationPtr file(new zebLogDestinationFile(path, maxFileSize));
    d->files.insert(path, file);
    d->destinations.append(file);
}

void zebLogger::detachFile(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto it = d->files.find(path);
    if (it == d->files.end())
        return;
    // The iterator supplies the key for both removals, so the index entry is erased last.
    d->destinations.removeOne(it.value());
    d->ownLevels.remove(it.value());
    d->files.erase(it);
}

void zebLogger::attachModel(zebLogModel *model)
{
    if (!model)
        return;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (d->models.contains(model))
        return;
    zebLogDestinationPtr destination(new zebLogDestinationModel(model));
    d->models.insert(model, destination);
    d->destinations.append(destination);
}

void zebLogger::detachModel(zebLogModel *model)
{
    // write() holds this lock during its walk, so after the return no other thread is still
    // writing to the model; zebLogModel's destructor relies on that.
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto it = d->models.find(model);
    if (it == d->models.end())
        return;
    d->destinations.removeOne(it.value());
    d->ownLevels.remove(it.value());
    d->models.erase(it);
}

void zebLogger::write(const QString &line)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    // A copy, so that a destination that attaches or detaches from inside
    // its write (same thread, recursive lock) does not break the walk.
    const QList<zebLogDestinationPtr> destinations = d->destinations;
    for (const zebLogDestinationPtr &destination : destinations)
        destination->write(line);
}

void zebLogger::write(const QString &line, zebLog::Level level)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    const QList<zebLogDestinationPtr> destinations = d->destinations;
    for (const zebLogDestinationPtr &destination : destinations) {
        auto own = d->ownLevels.constFind(destination);
        // With an own level of Info (0x10), a redirected Warn (0x11) passes and a redirected Info
        // is skipped. A destination without an own level takes everything.
        if (own == d->ownLevels.constEnd() || own.value() < level)
            destination->write(line);
    }
}

void zebLogger::redirectCout(zebLog::Level level)
{
    // A second redirection replaces the first; the stream gets back the
    // buffer it had before any redirection.
    delete d->coutRedirect;
    d->coutRedirect = new redirectStream(std::cout, level);
    std::cout.rdbuf(d->coutRedirect);
}

void zebLogger::redirectCerr(zebLog::Level level)
{
    delete d->cerrRedirect;
    d->cerrRedirect = new redirectStream(std::cerr, level);
    // The console destination writes to C's stderr, not to std::cerr, so its output does not come
    // back through this buffer.
    std::cerr.rdbuf(d->cerrRedirect);
}
