#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class zebDistributedBatchCommand;

// The interface of a batch-system adapter of the cluster server: the status
// document of the cluster, the submission of a job described by a submit
// document, and the deletion of a job. Results travel as plain text: a job
// id or exactly "ERROR" from submit(), "OK" or "ERROR" from deljob().
class ZEBDISTRIBUTED_EXPORT zebDistributedResourceManager : public QObject
{
    Q_OBJECT
public:
    zebDistributedResourceManager();
    ~zebDistributedResourceManager() override;

    // The status document as JSON, or an empty array when the batch system cannot be queried.
    virtual QByteArray status() = 0;
    // input is the submit document as JSON text; returns the job id or exactly "ERROR".
    virtual QString submit(QString input) = 0;
    // Returns exactly "OK" when the job was deleted, "ERROR" otherwise.
    virtual QString deljob(QString jobid) = 0;

    // Base name of the wrapper scripts written for an "application".
    static QString wrapperScriptName();

    // The jobs this manager submitted and has not deleted, the only ones
    // deljob() deletes. A server that replaces an earlier one on the same
    // port adopts that one's jobs, so they can still be deleted.
    QStringList submittedJobs() const;
    void adoptSubmittedJobs(const QStringList &jobs);

    // Called when a job's processes reported its end: a manager may drop
    // what it kept for the job (the OAR manager its wrapper script).
    virtual void jobEnded(const QString &jobid);

signals:
    // The set of submitted jobs changed (a submission or a deletion).
    void submittedJobsChanged();

protected:
    // The submit document as a variant map; false (after a warning) when input
    // is not a JSON object.
    static bool parseSubmitDocument(const QString &input, QVariantMap *document);

    // Writes a new wrapper script for application next to the server program:
    // a file of its own for every submission, created exclusively and
    // readable, writable and executable by the owner only, so a queued job
    // never runs another job's program. Returns its path, or an empty text
    // when it cannot be written.
    static QString writeWrapperScript(const QString &application);

    // The application's command line with a relative program made absolute
    // against the server program's directory.
    static QString absoluteApplication(const QString &application);

    // Appends what the job runs to arguments: the document's "script" as it
    // is, or a new wrapper script for its "application", whose path is then
    // also left in *wrapper. False (after an error) when the document names
    // neither or the wrapper script cannot be written.
    static bool appendJobProgram(const QVariantMap &document, QStringList *arguments, QString *wrapper);
    // Appends "-q" and the document's "queue" when it names one.
    static void appendQueue(const QVariantMap &document, QStringList *arguments);
    // Appends the document's "options", split as a command line.
    static void appendOptions(const QVariantMap &document, QStringList *arguments);

    // Runs a submission command and removes the wrapper script (if any)
    // afterwards: the batch system keeps its own copy of an accepted script.
    // False when the command failed; its output is logged otherwise.
    static bool runSubmission(zebDistributedBatchCommand &command, const QString &wrapper);

    // Records jobid as one this manager submitted. An empty jobid is
    // refused with message (which names the command) and the command's output.
    bool acceptJobId(const QString &jobid, const char *message, const QString &output);
    // Deletes a job this manager submitted by running program with the job id
    // (name is how the messages call the command) and forgets it. False, and
    // the command is not run, when the job is not one this manager submitted.
    bool deleteSubmittedJob(const QString &program, const QString &name, const QString &jobid);

private:
    // Jobs this manager submitted: the only ones it deletes.
    QSet<QString> m_submitted;
};
