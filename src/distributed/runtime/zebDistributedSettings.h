#pragma once

#include "zebDistributedExport.h"

#include <QSettings>
#include <QString>
#include <QUrl>

// The per-user store of the distributed runtime: where the communicator
// plug-ins live and, per cluster server host, where its server program lies,
// which resource manager it runs and whether it is reached through an ssh
// tunnel. Open it, read it and let it go; it is never kept open.
class ZEBDISTRIBUTED_EXPORT zebDistributedSettings : public QSettings
{
public:
    zebDistributedSettings();
    ~zebDistributedSettings() override;

    QString path(QUrl server);
    QString server_type(QUrl server);
    bool use_ssh_tunnel(QUrl server);
};

// The key prefix of a server's entries: its host with every "." made "_".
ZEBDISTRIBUTED_EXPORT QString extract_key(QUrl url);
