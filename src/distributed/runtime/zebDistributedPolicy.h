#pragma once

#include "zebDistributedExport.h"

#include <QObject>
#include <QStringList>

class zebDistributedCommunicator;
class zebDistributedPolicyPrivate;

// How a distributed application runs: the communicator type and the
// communicator made for it, the hosts of its ranks (one entry per rank) and
// the number of workers. Without explicit hosts it asks the batch scheduler's
// node files and ZEB_NUM_PROCS.
class ZEBDISTRIBUTED_EXPORT zebDistributedPolicy : public QObject
{
    Q_OBJECT

public:
    zebDistributedPolicy();
    // A copy shares the communicator of the original (without owning it) and
    // takes its type, worker count and hosts.
    zebDistributedPolicy(const zebDistributedPolicy &other);
    zebDistributedPolicy &operator=(const zebDistributedPolicy &other);
    ~zebDistributedPolicy() override;

    void addHost(const QString &host);
    QStringList hosts() const;
    qlonglong nWorkers() const;
    QString type() const;

    zebDistributedCommunicator *communicator() const;
    QStringList types() const;

    void setType(const QString &type);
    void setNWorkers(qlonglong n);
    void setHostsFromEnvironment();

private:
    zebDistributedPolicyPrivate *d;
};

// The hosts listed in the node files named by PBS_NODEFILE and OAR_NODEFILE,
// one entry per line, PBS first.
ZEBDISTRIBUTED_EXPORT QStringList hostsFromScheduler();
