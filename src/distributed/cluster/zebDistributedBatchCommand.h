#pragma once

#include "zebDistributedExport.h"

#include <QString>
#include <QStringList>

class zebDistributedBatchCommandPrivate;

// Runs one command of a batch system (sbatch, qsub, oarstat, ...) for a
// resource manager: a program started without a shell, every value one
// argument, with bounded waits to start and to finish. Failures are logged
// with the manager's own messages.
class ZEBDISTRIBUTED_EXPORT zebDistributedBatchCommand
{
public:
    enum Outcome { NotRun, NotStarted, NotFinished, Crashed, Failed, Succeeded };

    zebDistributedBatchCommand(const QString &program, const QStringList &arguments);
    ~zebDistributedBatchCommand();

    // The error-level texts for a command that did not start, did not finish
    // in time, or exited with a code of 1 or more (followed by its standard error).
    void setMessages(const QString &notStarted, const QString &notFinished, const QString &failed);

    // Runs the command; true when it started, finished and did not crash and,
    // with checkExitCode, exited with 0.
    bool run(bool checkExitCode = true);

    Outcome outcome() const;
    int exitCode() const;
    // Standard output and error, as UTF-8 up to the first NUL byte.
    QString output() const;
    QString error() const;

    QString program() const;
    QStringList arguments() const;

    // Splits a list of options as a command line is split: at blanks, with
    // double quotes grouping words.
    static QStringList splitOptions(const QString &options);

    // Milliseconds a command gets to start and again to finish (30000 unless
    // the environment variable ZEB_DISTRIBUTED_TIMEOUT_MS or setTimeout says otherwise).
    static int timeout();
    static void setTimeout(int milliseconds);

private:
    Q_DISABLE_COPY(zebDistributedBatchCommand)
    zebDistributedBatchCommandPrivate *d;
};
