#pragma once

#include "zebLogExport.h"
#include "zebLogLevel.h"

#include <QString>

#include <atomic>

class zebLogModel;
class zebLoggerPrivate;

// The process-wide logger: the level call sites test before they build a
// line, and the ordered destinations every finished line is handed to.
class ZEBLOG_EXPORT zebLogger
{
public:
    static zebLogger &instance();

    zebLog::Level level() const { return zebLog::Level(s_level.load(std::memory_order_relaxed)); }
    // The test every call site makes before it builds a line: one load, one compare.
    static bool isEnabled(zebLog::Level level) { return s_level.load(std::memory_order_relaxed) <= level; }
    QString levelString() const;
    void setLevel(zebLog::Level level);
    void setLevel(QString level);

    void attachConsole();
    void attachConsole(zebLog::Level level);
    void detachConsole();

    void attachFile(const QString &path, qint64 maxFileSize);
    void detachFile(const QString &path);

    void attachModel(zebLogModel *model);
    void detachModel(zebLogModel *model);

    // Hand a finished line to every destination, in order of attachment.
    void write(const QString &line);
    // The same, skipping destinations whose own level is not strictly below level.
    void write(const QString &line, zebLog::Level level);

    // Turn text written to std::cout / std::cerr into records of level.
    void redirectCout(zebLog::Level level);
    void redirectCerr(zebLog::Level level);

private:
    zebLogger();
    ~zebLogger();
    Q_DISABLE_COPY(zebLogger)

    friend class zebLogEngine;
    zebLoggerPrivate *d;
    // The level lives outside the private object so call sites read it inline.
    static std::atomic<int> s_level;
};
