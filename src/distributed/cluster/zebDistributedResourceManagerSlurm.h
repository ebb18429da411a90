#pragma once

#include "zebDistributedResourceManager.h"

// The resource manager of a Slurm cluster: sinfo and squeue give the status
// document, sbatch submits a job and scancel deletes one this manager submitted.
class ZEBDISTRIBUTED_EXPORT zebDistributedResourceManagerSlurm : public zebDistributedResourceManager
{
    Q_OBJECT
public:
    zebDistributedResourceManagerSlurm();
    ~zebDistributedResourceManagerSlurm() override;

    QByteArray status() override;
    QString submit(QString input) override;
    QString deljob(QString jobid) override;

    // The status document built from the text sinfo and squeue print with
    // the output formats this manager asks them for.
    static QByteArray statusDocument(const QString &sinfoOutput, const QString &squeueOutput);
};
