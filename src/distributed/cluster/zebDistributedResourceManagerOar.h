#pragma once

#include "zebDistributedResourceManager.h"

class zebDistributedResourceManagerOarPrivate;

// The resource manager of an OAR cluster: oarstat and oarnodes (JSON output)
// give the status document, oarsub submits a job and oardel deletes one this
// manager submitted.
class ZEBDISTRIBUTED_EXPORT zebDistributedResourceManagerOar : public zebDistributedResourceManager
{
    Q_OBJECT
public:
    zebDistributedResourceManagerOar();
    ~zebDistributedResourceManagerOar() override;

    QByteArray status() override;
    QString submit(QString input) override;
    QString deljob(QString jobid) override;
    // Removes the wrapper script of an ended job.
    void jobEnded(const QString &jobid) override;

    // The status document built from the JSON reports of "oarstat -fJ" and
    // "oarnodes -J"; empty when either is not a JSON object.
    static QByteArray statusDocument(const QByteArray &oarstatOutput, const QByteArray &oarnodesOutput);

    // The argument of oarsub's -p for the required node properties: keys must
    // be identifiers and values are quoted, so a value cannot change the
    // expression. False when a key or a value cannot be expressed safely.
    static bool propertyExpression(const QVariantMap &properties, QString *expression);

private:
    zebDistributedResourceManagerOarPrivate *d;
};
