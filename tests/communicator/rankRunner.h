#pragma once

#include <qthDistributedCommunicator.h>

#include <mutex>

#include <QRunnable>
#include <QStringList>

#include <functional>
#include <vector>

// Runs one function on every rank of a thread-based communicator and keeps
// the first failure each rank reports, because QtTest's checks may only run
// on the test's own thread.
class RankRunner : public QRunnable
{
public:
    using Body = std::function<QString(zebDistributedCommunicator &, int wid, int size)>;

    RankRunner(zebDistributedCommunicator &communicator, Body body)
        : m_communicator(communicator), m_body(std::move(body))
    {
        setAutoDelete(false);
    }

    void run() override
    {
        const int wid = m_communicator.wid();
        const QString failure = m_body(m_communicator, wid, m_communicator.size());
        if (!failure.isEmpty()) {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_failures << QStringLiteral("rank %1: %2").arg(wid).arg(failure);
        }
    }

    QStringList failures() const { return m_failures; }

    // Spawns ranks ranks and runs body once on each; the failures of all ranks.
    static QStringList exec(zebDistributedCommunicator &communicator, int ranks, Body body,
                            QMap<QString, QString> options = {})
    {
        QStringList hosts;
        for (int i = 0; i < ranks; ++i)
            hosts << QStringLiteral("localhost");
        communicator.spawn(hosts, QString(), options);
        RankRunner runner(communicator, std::move(body));
        communicator.exec(&runner);
        return runner.failures();
    }

private:
    zebDistributedCommunicator &m_communicator;
    Body m_body;
    std::mutex m_mutex;
    QStringList m_failures;
};
