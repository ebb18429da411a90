/*
 * Forwards start-up and rank control to a private object, which also holds the command line parser
 * and the policy.
 */
#include "zebDistributedGuiApplication.h"

#include "zebDistributedApplication_p.h"

#include <QGuiApplication>

zebDistributedGuiApplication::zebDistributedGuiApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , d(new zebDistributedApplicationPrivate)
{
}

zebDistributedGuiApplication::~zebDistributedGuiApplication()
{
    // Runs before the QApplication base is destroyed, so the policy, and the communicators it
    // created, go while the application object still exists.
    delete d;
    d = nullptr;
}

void zebDistributedGuiApplication::initialize()
{
    d->initialize();
}

void zebDistributedGuiApplication::exec(QRunnable *runnable)
{
    d->exec(runnable);
}

void zebDistributedGuiApplication::spawn(QMap<QString, QString> options)
{
    d->spawn(options);
}

void zebDistributedGuiApplication::unspawn()
{
    d->unspawn();
}

bool zebDistributedGuiApplication::noGui()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // The cast fails for a plain QCoreApplication and also when there is no application object at
    // all.
    if (!gui)
        return true;
    return QGuiApplication::platformName() == QLatin1String("minimal");
}

QCommandLineParser *zebDistributedGuiApplication::parser()
{
    return d->parser;
}

zebDistributedPolicy *zebDistributedGuiApplication::policy()
{
    return &d->policy;
}

zebDistributedCommunicator *zebDistributedGuiApplication::communicator()
{
    // Null until the policy's setType() has created a communicator, even though the policy has a
    // default type name.
    return d->policy.communicator();
}

bool zebDistributedGuiApplication::isMaster()
{
    return d->isMaster();
}
