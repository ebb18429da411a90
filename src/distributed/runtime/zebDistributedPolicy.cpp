#include "zebDistributedPolicy.h"

#include "zebDistributed.h"
#include "zebDistributedCommunicator.h"
#include "zebDistributedCommunicatorPluginFactory.h"
#include "zebDistributed_p.h"

#include <zebCoreSettings.h>
#include <zebLog.h>

#include <QFile>
#include <QPointer>
#include <QTextStream>
#include <QtGlobal>

#include <limits>

class zebDistributedPolicyPrivate
{
public:
    QStringList hosts;
    qlonglong nWorkers = 0;
    QString type = QStringLiteral("qthread");
    QPointer<zebDistributedCommunicator> communicator;
    // Every communicator this policy created. A replaced one stays alive while
    // the policy lives, since ranks or containers may still hold it, and is
    // destroyed with the policy instead of being lost. Guarded, since a
    // program may still delete one itself.
    QList<QPointer<zebDistributedCommunicator>> created;
};

zebDistributedPolicy::zebDistributedPolicy()
    : d(new zebDistributedPolicyPrivate)
{
}

zebDistributedPolicy::zebDistributedPolicy(const zebDistributedPolicy &other)
    : QObject()
    , d(new zebDistributedPolicyPrivate)
{
    *this = other;
}

zebDistributedPolicy &zebDistributedPolicy::operator=(const zebDistributedPolicy &other)
{
    if (this == &other)
        return *this;
    // The copy reads the original's communicator; only the original owns it.
    d->hosts = other.d->hosts;
    d->nWorkers = other.d->nWorkers;
    d->type = other.d->type;
    d->communicator = other.d->communicator;
    return *this;
}

zebDistributedPolicy::~zebDistributedPolicy()
{
    for (const QPointer<zebDistributedCommunicator> &communicator : qAsConst(d->created)) {
        if (!communicator)
            continue;
        zebDistributed::communicator::_private::forget(communicator);
        delete communicator.data();
    }
    delete d;
}

void zebDistributedPolicy::addHost(const QString &host)
{
    d->hosts.append(host);
}

QStringList zebDistributedPolicy::hosts() const
{
    return d->hosts;
}

qlonglong zebDistributedPolicy::nWorkers() const
{
    return d->nWorkers;
}

QString zebDistributedPolicy::type() const
{
    return d->type;
}

zebDistributedCommunicator *zebDistributedPolicy::communicator() const
{
    return d->communicator;
}

QStringList zebDistributedPolicy::types() const
{
    return zebDistributed::communicator::pluginFactory()->keys();
}

void zebDistributedPolicy::setType(const QString &type)
{
    zebLogDebug() << "create" << type << "communicator";
    zebDistributedCommunicator *previous = d->communicator;
    d->type = type;
    d->communicator = zebDistributed::communicator::pluginFactory()->create(type);
    if (d->communicator)
        d->created.append(d->communicator);
    else
        qWarning() << "NULL communicator !!" << type;
    // The process-wide communicator must follow the policy, not keep serving
    // the one just replaced.
    if (previous && previous != d->communicator)
        zebDistributed::communicator::_private::replace(previous, d->communicator);
}

void zebDistributedPolicy::setNWorkers(qlonglong n)
{
    // A host list holds at most INT_MAX entries; a larger count would only
    // end in an overflowing or exhausted list.
    if (n > std::numeric_limits<int>::max()) {
        zebLogError() << "void zebDistributedPolicy::setNWorkers(qlonglong): worker count" << n
                      << "exceeds the largest host list, keeping" << d->hosts.size() << "host(s)";
        return;
    }
    d->nWorkers = n;
    if (d->hosts.isEmpty())
        d->hosts.append(QStringLiteral("localhost"));
    // Grow by repeating the list as it was, so the hosts keep their order.
    const int initial = d->hosts.size();
    if (n > 0) {
        d->hosts.reserve(int(n));
        for (qlonglong i = initial; i < n; ++i)
            d->hosts.append(d->hosts.at(int(i % initial)));
    }
    while (!d->hosts.isEmpty() && d->hosts.size() > n)
        d->hosts.removeLast();
}

// Reads one node file; false when it cannot be opened.
static bool readNodeFile(const QString &fileName, QStringList &hosts)
{
    zebLogDebug() << "Extracting hosts from file" << fileName;
    // A scheduler writes a small regular file; anything else (a FIFO, a
    // device, a huge file) is refused before it is read.
    QString reason;
    if (!zebIsUsableInputFile(fileName, qint64(64) << 20, &reason)) {
        zebLogError() << "readNodeFile():" << qPrintable(QStringLiteral("the node file %1 is %2").arg(fileName, reason))
                      << "- not read";
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        zebLogWarn() << "Error while opening" << fileName;
        return false;
    }
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        // Schedulers and hand-written files leave blanks and blank lines; a
        // blank entry would become a rank on a host without a name.
        const QString host = line.trimmed();
        if (!host.isEmpty())
            hosts.append(host);
    }
    return true;
}

QStringList hostsFromScheduler()
{
    QStringList result;
    for (const char *variable : {"PBS_NODEFILE", "OAR_NODEFILE"}) {
        const QString fileName = QString::fromUtf8(qgetenv(variable));
        if (fileName.isEmpty())
            continue;
        // One unreadable file does not hide the hosts of the other.
        readNodeFile(fileName, result);
    }
    return result;
}

void zebDistributedPolicy::setHostsFromEnvironment()
{
    const QStringList scheduled = hostsFromScheduler();
    if (scheduled.isEmpty()) {
        zebLogWarn() << "No hosts defined or found from scheduler, will use localhost";
        d->hosts.append(QStringLiteral("localhost"));
    } else {
        zebLogInfo() << "Got hosts from scheduler: running on " << scheduled.size() << " threads/procs";
        d->hosts = scheduled;
    }

    if (d->nWorkers != 0)
        return;
    const QByteArray procs = qgetenv("ZEB_NUM_PROCS");
    if (!procs.isEmpty()) {
        bool ok = false;
        const int n = procs.toInt(&ok, 10);
        if (ok && n > 0) {
            d->nWorkers = n;
            zebLogInfo() << "got num procs from env" << n;
            setNWorkers(n);
            return;
        }
        zebLogError() << "void zebDistributedPolicy::setHostsFromEnvironment(): ZEB_NUM_PROCS is not a positive number:"
                      << QString::fromUtf8(procs) << "- ignored";
    }
    d->nWorkers = scheduled.size();
}
