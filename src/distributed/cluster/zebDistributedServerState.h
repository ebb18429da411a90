#pragma once

#include "zebDistributedExport.h"

#include <QString>
#include <QStringList>

// What a running cluster server records about itself, per port, in a file
// that only its user can read and write: its process id and the jobs it
// submitted. A server deployed again on the same port (the earlier one's
// controller and secret gone) ends the earlier server through it and takes
// over its jobs, so that they can still be deleted.
class ZEBDISTRIBUTED_EXPORT zebDistributedServerState
{
public:
    // directory empty: the user's data folder ("zeb/servers" in it).
    explicit zebDistributedServerState(quint16 port, const QString &directory = QString());

    QString path() const;

    // Reads the record another server left for this port; false when there
    // is none or it is not one this user alone can write (then nothing is read).
    bool load();
    qint64 pid() const;
    QStringList jobs() const;

    // Ends the server recorded for this port if it still runs as this user's
    // zebDistributedServer: SIGTERM, then SIGKILL after msecs. True when no
    // such server runs any more.
    bool endRecordedServer(int msecs = 5000);

    // Writes the record (pid 0: no server runs, the jobs stay known);
    // false, with a warning, when it cannot be written.
    bool save(qint64 pid, const QStringList &jobs);

private:
    QString m_path;
    qint64 m_pid = 0;
    QStringList m_jobs;
};
