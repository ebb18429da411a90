#pragma once

#include "zebDistributedResourceManager.h"

class zebDistributedResourceManagerLocalPrivate;

// The resource manager of the machine itself: every job is a child process
// of the server, started directly or through a launcher such as mpirun named
// in the settings for this host. A job tells its id by printing the line
// "ZEB_JOBID=<id>" on its standard output.
class ZEBDISTRIBUTED_EXPORT zebDistributedResourceManagerLocal : public zebDistributedResourceManager
{
    Q_OBJECT
public:
    zebDistributedResourceManagerLocal();
    ~zebDistributedResourceManagerLocal() override;

    QByteArray status() override;
    QString submit(QString input) override;
    QString deljob(QString jobid) override;

    // The file that collects the standard error of every job started.
    QString errorFileName() const;

private:
    zebDistributedResourceManagerLocalPrivate *d;
};
