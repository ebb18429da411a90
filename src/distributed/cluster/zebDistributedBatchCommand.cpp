/*
 * Runs an external program to its end, blocking the caller, and keeps how it went for the getters.
 * The constructor prepares log messages that setMessages() may replace before run(). run() then
 * starts the process, closes its input, waits, decodes both output streams and settles the
 * outcome, logging each failure. The time limit is one atomic value shared by all commands of the
 * process.
 */
#include "zebDistributedBatchCommand.h"

#include <zebLog.h>

#include <QProcess>

#include <atomic>
#include <cstring>

class zebDistributedBatchCommandPrivate
{
public:
    QString program;
    QStringList arguments;
    QString notStarted;
    QString notFinished;
    QString failed;
    zebDistributedBatchCommand::Outcome outcome = zebDistributedBatchCommand::NotRun;
    // Stays -1 until a run finishes; a run that doesn't start or times out leaves exit code and
    // texts untouched.
    int exitCode = -1;
    QString output;
    QString error;
};

namespace {

std::atomic<int> &timeoutStore()
{
    // The environment is read once, on first use. "5000" gives 5000; an unset, non-numeric, zero
    // or negative value gives 30000.
    static std::atomic<int> timeout([] {
        bool ok = false;
        const int fromEnv = qEnvironmentVariableIntValue("ZEB_DISTRIBUTED_TIMEOUT_MS", &ok);
        return ok && fromEnv > 0 ? fromEnv : 30000;
    }());
    return timeout;
}

// Keeps only the bytes before the first NUL: "ab", NUL, "cd" decodes to "ab".
QString decode(const QByteArray &bytes)
{
    const void *nul = std::memchr(bytes.constData(), '\0', size_t(bytes.size()));
    const int length = nul ? int(static_cast<const char *>(nul) - bytes.constData()) : bytes.size();
    return QString::fromUtf8(bytes.constData(), length);
}

} // namespace

zebDistributedBatchCommand::zebDistributedBatchCommand(const QString &program, const QStringList &arguments)
    : d(new zebDistributedBatchCommandPrivate)
{
    d->program = program;
    d->arguments = arguments;
    d->notStarted = QStringLiteral("Unable to launch ") + program + QStringLiteral(" command");
    d->notFinished = QStringLiteral("Unable to complete ") + program + QStringLiteral(" command");
    d->failed = QStringLiteral("Error running ") + program + QStringLiteral(" :");
}

zebDistributedBatchCommand::~zebDistributedBatchCommand()
{
    delete d;
}

void zebDistributedBatchCommand::setMessages(const QString &notStarted, const QString &notFinished,
                                             const QString &failed)
{
    d->notStarted = notStarted;
    d->notFinished = notFinished;
    d->failed = failed;
}

bool zebDistributedBatchCommand::run(bool checkExitCode)
{
    QProcess process;
    // Read once, so a concurrent setTimeout() doesn't affect this run. Starting and finishing each
    // get the full time, up to twice the limit together.
    const int wait = timeout();
    process.start(d->program, d->arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(wait)) {
        zebLogError() << d->notStarted << process.errorString();
        d->outcome = NotStarted;
        return false;
    }
    // Signals end of input; a program that reads standard input would otherwise wait until the
    // time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(wait)) {
        zebLogError() << d->notFinished;
        process.kill();
        // Gives the killed process up to a second to end before the QProcess is destroyed.
        process.waitForFinished(1000);
        d->outcome = NotFinished;
        return false;
    }
    // Read before the checks below, so output() and error() are also filled after a crash or a
    // failing exit code.
    d->output = decode(process.readAllStandardOutput());
    d->error = decode(process.readAllStandardError());
    d->exitCode = process.exitCode();
    // A command that died of a signal has no trustworthy output, whatever its exit code reads.
    if (process.exitStatus() == QProcess::CrashExit) {
        zebLogError() << d->failed << "crashed" << d->error;
        d->outcome = Crashed;
        return false;
    }
    // Without checkExitCode an exit code of 3 still counts as Succeeded, and the caller can read
    // it from exitCode().
    if (checkExitCode && d->exitCode >= 1) {
        zebLogError() << d->failed << d->error;
        d->outcome = Failed;
        return false;
    }
    d->outcome = Succeeded;
    return true;
}

zebDistributedBatchCommand::Outcome zebDistributedBatchCommand::outcome() const
{
    return d->outcome;
}

int zebDistributedBatchCommand::exitCode() const
{
    return d->exitCode;
}

QString zebDistributedBatchCommand::output() const
{
    return d->output;
}

QString zebDistributedBatchCommand::error() const
{
    return d->error;
}

QString zebDistributedBatchCommand::program() const
{
    return d->program;
}

QStringList zebDistributedBatchCommand::arguments() const
{
    return d->arguments;
}

QStringList zebDistributedBatchCommand::splitOptions(const QString &options)
{
    // Splits at spaces and keeps double-quoted text together: -n "a b" becomes two arguments, -n
    // and a b.
    return QProcess::splitCommand(options);
}

int zebDistributedBatchCommand::timeout()
{
    return timeoutStore().load(std::memory_order_relaxed);
}

void zebDistributedBatchCommand::setTimeout(int milliseconds)
{
    // Zero or less restores 30000, not the environment's value. Relaxed order is enough because no
    // other data depends on this number.
    timeoutStore().store(milliseconds > 0 ? milliseconds : 30000, std::memory_order_relaxed);
}
