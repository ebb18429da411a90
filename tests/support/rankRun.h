#pragma once

#include <qthDistributedCommunicator.h>
#include <zebDistributed.h>

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QStringList>

#include <functional>

// Failures found on a rank. A rank never leaves its body early on a failed
// check, since the other ranks would then wait for it in a collective; QtTest's
// own checks may only run on the test's thread.
class RankChecks
{
public:
    void fail(const char *file, int line, const QString &what)
    {
        fail(QStringLiteral("%1:%2: %3").arg(QString::fromUtf8(file)).arg(line).arg(what));
    }
    void fail(const QString &what)
    {
        if (m_failures.size() < 8)
            m_failures << what;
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

// Runs one body on every rank of a thread-based communicator and collects the
// failures of all ranks, each prefixed with its rank. A body either records
// its failures in a RankChecks or returns its first failure as text (empty
// when it passed).
class RankRun : public QRunnable
{
public:
    using Body = std::function<void(zebDistributedCommunicator &, int wid, int size, RankChecks &checks)>;
    using TextBody = std::function<QString(zebDistributedCommunicator &, int wid, int size)>;

    RankRun(zebDistributedCommunicator &communicator, Body body)
        : m_communicator(communicator), m_body(std::move(body))
    {
        setAutoDelete(false);
    }
    RankRun(zebDistributedCommunicator &communicator, TextBody body)
        : RankRun(communicator, fromText(std::move(body)))
    {
    }

    // The containers made in a checks body find the communicator as the
    // process-wide instance.
    static QStringList exec(zebDistributedCommunicator &communicator, int ranks, Body body)
    {
        spawn(communicator, ranks, {});
        zebDistributed::communicator::setInstance(&communicator);
        RankRun run(communicator, std::move(body));
        communicator.exec(&run);
        zebDistributed::communicator::setInstance(nullptr);
        return run.failures();
    }

    static QStringList exec(int ranks, Body body)
    {
        qthDistributedCommunicator communicator;
        communicator.initialize();
        return exec(communicator, ranks, std::move(body));
    }

    // A text body talks to the communicator it is given only.
    static QStringList exec(zebDistributedCommunicator &communicator, int ranks, TextBody body,
                            const QMap<QString, QString> &options = {})
    {
        spawn(communicator, ranks, options);
        RankRun run(communicator, std::move(body));
        communicator.exec(&run);
        return run.failures();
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

    QStringList failures() const
    {
        QMutexLocker locker(&m_mutex);
        return m_failures;
    }

private:
    static void spawn(zebDistributedCommunicator &communicator, int ranks, const QMap<QString, QString> &options)
    {
        QStringList hosts;
        for (int i = 0; i < ranks; ++i)
            hosts << QStringLiteral("localhost");
        communicator.spawn(hosts, QString(), options);
    }

    static Body fromText(TextBody body)
    {
        return [body = std::move(body)](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
            const QString failure = body(c, wid, size);
            if (!failure.isEmpty())
                checks.fail(failure);
        };
    }

    zebDistributedCommunicator &m_communicator;
    Body m_body;
    mutable QMutex m_mutex;
    QStringList m_failures;
};

#define RANKS_OK(failures) \
    do { const QStringList f_ = (failures); QVERIFY2(f_.isEmpty(), qPrintable(f_.join('\n'))); } while (false)
