#pragma once

#include "zebLogExport.h"
#include "zebLogLevel.h"
#include "zebLogger.h"

#include <QDebug>
#include <QString>

class zebLogEnginePrivate;

// One log record under construction: values are streamed into stream(), and
// the destructor formats the line and hands it to the logger. A fatal record
// ends the process once its line is written.
class ZEBLOG_EXPORT zebLogEngine
{
public:
    zebLogEngine(zebLog::Level level, bool redirected);
    ~zebLogEngine();

    QDebug stream();

private:
    Q_DISABLE_COPY(zebLogEngine)
    zebLogEnginePrivate *d;
};

// The five-character level text of a line ("INFO ", "ERROR", ...), "UNKNOWN" otherwise.
ZEBLOG_EXPORT QString zebLogLevel2String(zebLog::Level level);

// Call sites. Nothing after the macro is evaluated when the logger's level
// is above the macro's level. The test opens a for statement, not an if, so
// a call site standing unbraced under the caller's own if leaves no else to
// dangle; the loop runs at most once and costs what the test costs.
#define ZEB_LOG_AT(lvl) \
    for (bool zeb_log_enabled = zebLogger::isEnabled(lvl); zeb_log_enabled; zeb_log_enabled = false) \
        zebLogEngine((lvl), false).stream()

#define zebLogTrace() ZEB_LOG_AT(zebLog::Trace)
#define zebLogDebug() ZEB_LOG_AT(zebLog::Debug)
#define zebLogInfo()  ZEB_LOG_AT(zebLog::Info)
#define zebLogWarn()  ZEB_LOG_AT(zebLog::Warn)
#define zebLogError() ZEB_LOG_AT(zebLog::Error)
#define zebLogFatal() ZEB_LOG_AT(zebLog::Fatal)
