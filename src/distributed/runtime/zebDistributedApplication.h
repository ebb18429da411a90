#pragma once

#include "zebDistributedExport.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

class QCommandLineParser;
class QRunnable;
class zebDistributedApplicationPrivate;
class zebDistributedCommunicator;
class zebDistributedPolicy;

// The console application of a distributed program: its start-up reads the
// distributed options and settings, loads the communicator plug-ins and sets
// the policy; then it spawns the ranks, runs runnables on all of them and
// ends them.
class ZEBDISTRIBUTED_EXPORT zebDistributedApplication : public QCoreApplication
{
public:
    zebDistributedApplication(int &argc, char **argv);
    ~zebDistributedApplication() override;

    virtual void initialize();
    virtual void exec(QRunnable *runnable);
    virtual void spawn(QMap<QString, QString> options);
    virtual void unspawn();
    virtual bool noGui();

    QCommandLineParser *parser();
    zebDistributedPolicy *policy();
    zebDistributedCommunicator *communicator();
    bool isMaster();

private:
    zebDistributedApplicationPrivate *d;
};
