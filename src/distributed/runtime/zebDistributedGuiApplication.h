#pragma once

#include "zebDistributedExport.h"

#include <QApplication>
#include <QMap>
#include <QString>

class QCommandLineParser;
class QRunnable;
class zebDistributedApplicationPrivate;
class zebDistributedCommunicator;
class zebDistributedPolicy;

// The GUI flavour of the distributed application, with the same start-up and
// rank control; with the spawn option "gui" rank 0 runs on the GUI thread.
// It is not a zebDistributedApplication, so the zebDistributed entry points
// do not find it.
class ZEBDISTRIBUTED_EXPORT zebDistributedGuiApplication : public QApplication
{
public:
    zebDistributedGuiApplication(int &argc, char **argv);
    ~zebDistributedGuiApplication() override;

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
