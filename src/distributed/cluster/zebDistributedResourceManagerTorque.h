#pragma once

#include "zebDistributedResourceManager.h"

#include <QDomDocument>

// The resource manager of a Torque (PBS) cluster: the XML reports of
// pbsnodes and qstat give the status document, qsub submits a job and qdel
// deletes one this manager submitted.
class ZEBDISTRIBUTED_EXPORT zebDistributedResourceManagerTorque : public zebDistributedResourceManager
{
    Q_OBJECT
public:
    zebDistributedResourceManagerTorque();
    ~zebDistributedResourceManagerTorque() override;

    QByteArray status() override;
    QString submit(QString input) override;
    QString deljob(QString jobid) override;

    // The status document built from the reports of "pbsnodes -x" and "qstat -x".
    static QByteArray statusDocument(const QDomDocument &nodes, const QDomDocument &jobs);
};
