#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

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
};
