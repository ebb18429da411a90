/*
 * Tests how a policy arrives at its host list, worker count and communicator. Hosts come from
 * addHost(), from node files named by environment variables, or from localhost as the last resort,
 * and setNWorkers() then stretches or cuts the list. The communicator tests follow its lifetime
 * through setType(), copying, deletion by the caller and the end of the policy, including the
 * process-wide instance that may point to it. Log rows serve as evidence in several tests, so
 * init() empties the shared model before each one and cleanup() unsets the environment variables
 * after it.
 */
#include <zebDistributed.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorPluginFactory.h>
#include <zebDistributedPolicy.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Flattens the model to one string per row, so tests can filter by substring and count the
// matches.
static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

// A row's node file: null for an unset variable, "<missing>" for a file that
// does not exist, anything else is the file's contents.
static const QString missing = QStringLiteral("<missing>");

class tst_zebDistributedPolicy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    zebLogModel m_log;

    // Prepares one scheduler variable for a data row. The file is named after the variable, so the
    // PBS and OAR files of one row do not collide.
    void setNodeFile(const char *variable, const QString &contents)
    {
        if (contents.isNull()) {
            qunsetenv(variable);
            return;
        }
        const QString path = m_dir.filePath(QString::fromLatin1(variable));
        // The path is the same for each row, so a file left by an earlier row would otherwise be
        // found by a row that asks for a missing one.
        QFile::remove(path);
        if (contents != missing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents.toUtf8());
        }
        // Also reached for a missing file: the variable then names a path that cannot be opened,
        // which differs from having no variable at all.
        qputenv(variable, QFile::encodeName(path));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        zebLogger::instance().attachModel(&m_log);
        zebLogger::instance().setLevel(zebLog::Trace);
        // Nothing here creates this folder, so it supplies no plugins; the tests below still
        // expect "qthread" to work and "mpi" to yield no communicator.
        zebDistributed::communicator::initialize(m_dir.filePath("no-plugins"));
    }
    void init() { m_log.removeRows(0, m_log.rowCount()); }
    // Runs after failed rows too, so a variable set by one row cannot leak into the next test.
    void cleanup()
    {
        qunsetenv("PBS_NODEFILE");
        qunsetenv("OAR_NODEFILE");
        qunsetenv("ZEB_NUM_PROCS");
    }
    void cleanupTestCase() { zebLogger::instance().detachModel(&m_log); }

    // A fresh policy already names the type "qthread" but has no communicator; one appears only
    // after setType().
    void newPolicy()
    {
        zebDistributedPolicy policy;
        QCOMPARE(policy.type(), QString("qthread"));
        QCOMPARE(policy.hosts(), QStringList());
        QCOMPARE(policy.communicator(), nullptr);
        QCOMPARE(policy.nWorkers(), 0);
    }

    // Growth repeats the given hosts in order and shrinking drops them from the end. With hosts a,
    // b and n = 5 the new entries continue a, b, a; with four hosts and n = 2 the last two go.
    void setNWorkers_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<qlonglong>("n");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty grows from localhost") << QStringList() << 3LL << QStringList{"localhost", "localhost", "localhost"};
        QTest::newRow("cyclic growth") << QStringList{"a", "b"} << 5LL << QStringList{"a", "b", "a", "b", "a"};
        QTest::newRow("cut from the end") << QStringList{"a", "b", "c", "d"} << 2LL << QStringList{"a", "b"};
        QTest::newRow("exact") << QStringList{"a", "b"} << 2LL << QStringList{"a", "b"};
        QTest::newRow("duplicates kept") << QStringList{"a", "a"} << 3LL << QStringList{"a", "a", "a"};
        QTest::newRow("zero empties") << QStringList{"a", "b"} << 0LL << QStringList();
        // The list becomes empty, yet nWorkers() must still return the -1 it was given, as the
        // test compares it with n in each row.
        QTest::newRow("negative empties") << QStringList{"a", "b"} << -1LL << QStringList();
        QTest::newRow("one of three") << QStringList{"a", "b", "c"} << 1LL << QStringList{"a"};
    }
    void setNWorkers()
    {
        QFETCH(QStringList, hosts);
        QFETCH(qlonglong, n);
        zebDistributedPolicy policy;
        for (const QString &host : hosts)
            policy.addHost(host);
        policy.setNWorkers(n);
        QTEST(policy.hosts(), "expected");
        QCOMPARE(policy.nWorkers(), n);
    }

    // A count too large for a host list is refused as a whole: after the call with 1LL << 40 the
    // policy keeps the two hosts and the count of 2 from the earlier call, and logs the refusal
    // once.
    void workerCountBeyondHostList()
    {
        zebDistributedPolicy policy;
        policy.addHost("a");
        policy.setNWorkers(2);
        policy.setNWorkers(1LL << 40);
        QCOMPARE(policy.hosts(), QStringList({"a", "a"}));
        QCOMPARE(policy.nWorkers(), 2);
        QCOMPARE(rows(m_log).filter("exceeds the largest host list").size(), 1);
    }

    // Each row gives the two node files, ZEB_NUM_PROCS, the hosts added beforehand and a worker
    // count set beforehand, where 0 means that none is set. The messages are substrings that must
    // each occur in the log; an empty list leaves the log unchecked.
    void hostsFromEnvironment_data()
    {
        QTest::addColumn<QString>("pbs");
        QTest::addColumn<QString>("oar");
        QTest::addColumn<QByteArray>("procs");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<qlonglong>("presetWorkers");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<qlonglong>("workers");
        QTest::addColumn<QStringList>("messages");
        // Default-constructed values are null, which the test tells apart from empty ones by
        // isNull() and takes to mean an unset variable.
        const QString none;
        const QByteArray unset;
        QTest::newRow("pbs file") << "alpha\nalpha\nbeta\n" << none << unset << QStringList() << 0LL
                                  << QStringList{"alpha", "alpha", "beta"} << 3LL
                                  << QStringList{"Got hosts from scheduler: running on  3  threads/procs"};
        // The process count overrides the three lines of the file: the list grows cyclically from
        // alpha, alpha, beta by another alpha, alpha to reach 5.
        QTest::newRow("pbs file, five procs") << "alpha\nalpha\nbeta\n" << none << QByteArray("5") << QStringList() << 0LL
                                              << QStringList{"alpha", "alpha", "beta", "alpha", "alpha"} << 5LL
                                              << QStringList{"got num procs from env 5"};
        // Both files are read and their hosts joined, PBS first, giving 2 + 1 = 3 workers.
        QTest::newRow("pbs then oar") << "a\nb\n" << "c\n" << unset << QStringList() << 0LL
                                      << QStringList{"a", "b", "c"} << 3LL << QStringList();
        // A PBS file that cannot be opened is logged but does not stop the OAR file from being
        // read.
        QTest::newRow("pbs missing, oar read") << missing << "c\nd\n" << unset << QStringList() << 0LL
                                               << QStringList{"c", "d"} << 2LL << QStringList{"Error while opening"};
        QTest::newRow("oar missing") << "a\nb\n" << missing << unset << QStringList() << 0LL
                                     << QStringList{"a", "b"} << 2LL << QStringList{"Error while opening"};
        // The fallback adds localhost to the hosts without setting a worker count, so one host
        // goes with 0 workers.
        QTest::newRow("both missing") << missing << missing << unset << QStringList() << 0LL
                                      << QStringList{"localhost"} << 0LL
                                      << QStringList{"Error while opening", "No hosts defined or found from scheduler, will use localhost"};
        // Without a scheduler, localhost is appended to the hosts already added; x stays. Compare
        // the row where a node file replaces x and y.
        QTest::newRow("no scheduler") << none << none << unset << QStringList{"x"} << 0LL
                                      << QStringList{"x", "localhost"} << 0LL
                                      << QStringList{"No hosts defined or found from scheduler, will use localhost"};
        QTest::newRow("empty variable is unset") << QString("") << none << unset << QStringList() << 0LL
                                                 << QStringList{"localhost"} << 0LL << QStringList();
        // No node file is needed for the process count to act: the list grows from localhost to
        // three entries.
        QTest::newRow("no scheduler, three procs") << none << none << QByteArray("3") << QStringList() << 0LL
                                                   << QStringList{"localhost", "localhost", "localhost"} << 3LL << QStringList();
        QTest::newRow("blanks trimmed, blank lines skipped") << "  alpha \n\n\tbeta\r\n   \n" << none << unset << QStringList() << 0LL
                                                             << QStringList{"alpha", "beta"} << 2LL << QStringList();
        QTest::newRow("no final line end") << "a\nb" << none << unset << QStringList() << 0LL
                                           << QStringList{"a", "b"} << 2LL << QStringList();
        QTest::newRow("scheduler replaces hosts") << "a\n" << none << unset << QStringList{"x", "y"} << 0LL
                                                  << QStringList{"a"} << 1LL << QStringList();
        // A worker count set beforehand wins over ZEB_NUM_PROCS=7 and over the file's length. The
        // hosts are still replaced by all three from the file, so hosts and workers may differ in
        // number here.
        QTest::newRow("workers already set") << "a\nb\nc\n" << none << QByteArray("7") << QStringList{"x"} << 1LL
                                             << QStringList{"a", "b", "c"} << 1LL << QStringList();
        // A refused value leaves the result as if the variable were unset: 2 workers from a
        // two-line file, or 0 workers with localhost when there is no file. The whole text must be
        // a number, so "4x" is refused rather than read as 4.
        const QStringList refused{"ZEB_NUM_PROCS is not a positive number:"};
        QTest::newRow("procs not a number") << "a\nb\n" << none << QByteArray("abc") << QStringList() << 0LL
                                            << QStringList{"a", "b"} << 2LL << refused;
        QTest::newRow("procs zero") << "a\nb\n" << none << QByteArray("0") << QStringList() << 0LL
                                    << QStringList{"a", "b"} << 2LL << refused;
        QTest::newRow("procs negative") << none << none << QByteArray("-2") << QStringList() << 0LL
                                        << QStringList{"localhost"} << 0LL << refused;
        QTest::newRow("procs with garbage") << "a\n" << none << QByteArray("4x") << QStringList() << 0LL
                                            << QStringList{"a"} << 1LL << refused;
    }
    void hostsFromEnvironment()
    {
        QFETCH(QString, pbs);
        QFETCH(QString, oar);
        QFETCH(QByteArray, procs);
        QFETCH(QStringList, before);
        QFETCH(qlonglong, presetWorkers);
        QFETCH(QStringList, messages);
        setNodeFile("PBS_NODEFILE", pbs);
        setNodeFile("OAR_NODEFILE", oar);
        if (procs.isNull())
            qunsetenv("ZEB_NUM_PROCS");
        else
            qputenv("ZEB_NUM_PROCS", procs);

        zebDistributedPolicy policy;
        for (const QString &host : before)
            policy.addHost(host);
        // setNWorkers() runs before the environment is read, and its own log rows are dropped so
        // that the messages checked below come from setHostsFromEnvironment().
        if (presetWorkers) {
            policy.setNWorkers(presetWorkers);
            m_log.removeRows(0, m_log.rowCount());
        }
        policy.setHostsFromEnvironment();
        QTEST(policy.hosts(), "hosts");
        QTEST(policy.nWorkers(), "workers");
        const QStringList lines = rows(m_log);
        for (const QString &message : messages)
            QVERIFY2(!lines.filter(message).isEmpty(), qPrintable(message + " not in " + lines.join('\n')));
    }

    void setTypeMakesFreshCommunicators()
    {
        // QPointer turns null when its object is destroyed, which lets the test observe the
        // deletion after the policy's scope has closed.
        QPointer<zebDistributedCommunicator> first;
        QPointer<zebDistributedCommunicator> second;
        {
            zebDistributedPolicy policy;
            policy.setType("qthread");
            first = policy.communicator();
            QVERIFY(first);
            // Comparing the class name avoids needing the concrete communicator's header.
            QCOMPARE(first->metaObject()->className(), "qthDistributedCommunicator");
            policy.setType("qthread");
            second = policy.communicator();
            QVERIFY(second);
            // The first communicator is still alive, so a different address proves a new object
            // rather than reused memory.
            QVERIFY(first != second);
            // A replaced communicator stays usable while the policy lives.
            QVERIFY(first);
            QCOMPARE(first->size(), 1);
        }
        // ... and is not lost once the policy is gone.
        QVERIFY(!first);
        QVERIFY(!second);
    }

    // Starts from a working communicator, so the null result shows that a failed setType() does
    // not keep handing out the previous one. The type name changes to "mpi" all the same.
    void unknownType()
    {
        zebDistributedPolicy policy;
        policy.setType("qthread");
        // Must be registered before the call that warns; Qt Test also fails the slot if the
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "NULL communicator !! \"mpi\"");
        policy.setType("mpi");
        QCOMPARE(policy.type(), QString("mpi"));
        QCOMPARE(policy.communicator(), nullptr);
        QVERIFY(!rows(m_log).filter("create \"mpi\" communicator").isEmpty());
    }

    // When the process-wide instance is the policy's own communicator, a new setType() must move
    // it to the replacement, and the end of the policy must clear it.
    void processCommunicatorFollowsType()
    {
        QPointer<zebDistributedCommunicator> old;
        {
            zebDistributedPolicy policy;
            policy.setType("qthread");
            old = policy.communicator();
            zebDistributed::communicator::setInstance(old);
            policy.setType("qthread");
            QCOMPARE(zebDistributed::communicator::instance(), policy.communicator());
        }
        QVERIFY(!old);
        // The cache no longer names a destroyed communicator: without an
        // application a default one is made.
        zebDistributedCommunicator *fallback = zebDistributed::communicator::instance();
        QVERIFY(fallback);
        // The fallback reports rank 0 to the calling thread.
        QCOMPARE(fallback->wid(), 0);
        // Nothing else owns the fallback, so the test deletes it, after clearing the instance that
        // later tests would otherwise find dangling.
        zebDistributed::communicator::setInstance(nullptr);
        delete fallback;
    }

    // Old programs delete the policy's communicator themselves; the policy
    // then neither hands it out nor deletes it again.
    void communicatorDeletedByProgram()
    {
        zebDistributedPolicy policy;
        policy.setType("qthread");
        // Leaves the policy with a communicator destroyed behind its back; a later setType() must
        // still create a new one.
        delete policy.communicator();
        QCOMPARE(policy.communicator(), nullptr);
        policy.setType("qthread");
        QVERIFY(policy.communicator());
    }

    // A copy takes over hosts, count and type and returns the same communicator, not a second one.
    // Destroying the copy must not destroy that communicator while the original policy still uses
    // it.
    void copyShares()
    {
        zebDistributedPolicy policy;
        policy.addHost("a");
        policy.setNWorkers(2);
        policy.setType("qthread");
        QPointer<zebDistributedCommunicator> communicator = policy.communicator();
        {
            zebDistributedPolicy copy(policy);
            QCOMPARE(copy.communicator(), policy.communicator());
            QCOMPARE(copy.hosts(), QStringList({"a", "a"}));
            QCOMPARE(copy.nWorkers(), 2);
            QCOMPARE(copy.type(), QString("qthread"));
        }
        QVERIFY(communicator);
    }

    void typesListsQthread()
    {
        zebDistributedPolicy policy;
        // Exactly one entry: the type is listed without a plugin folder and is not listed twice.
        QCOMPARE(policy.types().count("qthread"), 1);
    }
};

QTEST_APPLESS_MAIN(tst_zebDistributedPolicy)
#include "tst_zebDistributedPolicy.moc"
