#include "zebDistributedApplication.h"

#include "zebDistributedApplication_p.h"
#include "zebDistributed_p.h"

zebDistributedApplication::zebDistributedApplication(int &argc, char **argv)
    : QCoreApplication(argc, argv)
    , d(new zebDistributedApplicationPrivate)
{
}

zebDistributedApplication::~zebDistributedApplication()
{
    // The entry points must not hand out an application that is gone.
    zebDistributed::_private::forgetApplication(this);
    delete d;
    d = nullptr;
    // A lookup while the ranks were ended may have found this object again.
    zebDistributed::_private::forgetApplication(this);
}

void zebDistributedApplication::initialize()
{
    d->initialize();
}

void zebDistributedApplication::exec(QRunnable *runnable)
{
    d->exec(runnable);
}

void zebDistributedApplication::spawn(QMap<QString, QString> options)
{
    d->spawn(options);
}

void zebDistributedApplication::unspawn()
{
    d->unspawn();
}

bool zebDistributedApplication::noGui()
{
    return true;
}

QCommandLineParser *zebDistributedApplication::parser()
{
    return d->parser;
}

zebDistributedPolicy *zebDistributedApplication::policy()
{
    return &d->policy;
}

zebDistributedCommunicator *zebDistributedApplication::communicator()
{
    return d->policy.communicator();
}

bool zebDistributedApplication::isMaster()
{
    return d->isMaster();
}
