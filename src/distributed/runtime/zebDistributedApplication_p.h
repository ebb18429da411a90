#pragma once

#include "zebDistributedPolicy.h"

#include <zebApplicationPrivate.h>

#include <QMap>
#include <QString>

class QRunnable;

// The state and start-up shared by the console and GUI distributed
// applications.
class zebDistributedApplicationPrivate : public zebApplicationPrivate
{
public:
    zebDistributedApplicationPrivate();
    ~zebDistributedApplicationPrivate() override;

    void initialize() override;
    void spawn(QMap<QString, QString> options);
    void unspawn();
    void exec(QRunnable *runnable);
    bool isMaster();

    zebDistributedPolicy policy;
    bool spawned = false;
    bool nospawn = false;
    QString wrapper;
    QString smp;
};
