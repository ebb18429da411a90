#pragma once

#include <qthDistributedCommunicator.h>
#include <zebDistributed.h>

#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QStringList>

#include <functional>

// Failures found on a rank. A rank never leaves its body early on a failed
// check, since the other ranks would then wait for it in a collective.
class RankChecks
{
public:
    void fail(const char *file, int line, const QString &what)
    {
        if (m_failures.size() < 8)
            m_failures << QStringLiteral("%1:%2: %3").arg(QString::fromUtf8(file)).arg(line).arg(what);
    }
    QStringList failures() const { return m_failures; }

private:
    QStringList m_failures;
};

#define RCHECK(cond) \
    do { if (!(cond)) checks.fail(__FILE__, __LINE__, QStringLiteral(#cond)); } while (false)
#define RCOMPARE(actual, expected) \
    do { \
        const auto a_ = (actual); const auto e_ = (expected); \
        if (!(a_ == e_)) \
            checks.fail(__FILE__, __LINE__, QStringLiteral("%1 is %2, expected %3") \
                        .arg(QStringLiteral(#actual)).arg(a_).arg(e_)); \
    } while (false)

// Runs one body on every rank of a thread-based communicator, which the
// containers made in the body use, and collects the failures of all ranks.
class RankRun : public QRunnable
{
public:
    using Body = std::function<void(zebDistributedCommunicator &, int wid, int size, RankChecks &checks)>;

    static QStringList exec(zebDistributedCommunicator &communicator, int ranks, Body body)
    {
        QStringList hosts;
        for (int i = 0; i < ranks; ++i)
            hosts << QStringLiteral("localhost");
        communicator.spawn(hosts, QString(), {});
        zebDistributed::communicator::setInstance(&communicator);
        RankRun run(communicator, std::move(body));
        communicator.exec(&run);
        zebDistributed::communicator::setInstance(nullptr);
        return run.m_failures;
    }

    static QStringList exec(int ranks, Body body)
    {
        qthDistributedCommunicator communicator;
        communicator.initialize();
        return exec(communicator, ranks, std::move(body));
    }

    void run() override
    {
        const int wid = m_communicator.wid();
        RankChecks checks;
        m_body(m_communicator, wid, m_communicator.size(), checks);
        QMutexLocker locker(&m_mutex);
        for (const QString &f : checks.failures())
            m_failures << QStringLiteral("rank %1: %2").arg(wid).arg(f);
    }

private:
    RankRun(zebDistributedCommunicator &communicator, Body body)
        : m_communicator(communicator), m_body(std::move(body))
    {
        setAutoDelete(false);
    }

    zebDistributedCommunicator &m_communicator;
    Body m_body;
    QMutex m_mutex;
    QStringList m_failures;
};

#define RANKS_OK(failures) \
    do { const QStringList f_ = (failures); QVERIFY2(f_.isEmpty(), qPrintable(f_.join('\n'))); } while (false)
