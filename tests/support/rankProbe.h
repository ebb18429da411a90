#pragma once

#include <zebDistributed.h>
#include <zebDistributedCommunicator.h>
#include <zebLogModel.h>

#include <QMap>
#include <QRunnable>
#include <QStringList>
#include <QThread>

#include <mutex>

// Records, for every rank that runs it, whether the application called it the
// master and on which thread the rank ran. App is a distributed application
// class (console or GUI).
template <typename App>
class RankProbe : public QRunnable
{
public:
    explicit RankProbe(App *app)
        : m_app(app)
    {
        setAutoDelete(false);
    }
    void run() override
    {
        zebDistributedCommunicator *communicator = m_app->communicator();
        if (!communicator)
            communicator = zebDistributed::communicator::instance();
        const int wid = communicator->wid();
        const bool master = m_app->isMaster();
        std::lock_guard<std::mutex> lock(mutex);
        masters.insert(wid, master);
        threads.insert(wid, QThread::currentThread());
    }
    std::mutex mutex;
    QMap<int, bool> masters;
    QMap<int, QThread *> threads;

private:
    App *m_app;
};

// The lines a log model holds, first to last.
inline QStringList logRows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}
