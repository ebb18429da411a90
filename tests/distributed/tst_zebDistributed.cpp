/*
 * Tests the process-wide state behind zebDistributed: the current application, the cached
 * communicator and the mode. The create() helper builds an argument vector and returns a new
 * application, through which spawn, exec and unspawn are then driven, while a log model attached
 * for the whole run lets tests count the messages written. Because the state is shared, init()
 * empties the log and the communicator cache before each test. Clearing the cache deletes nothing,
 * so a test that obtained a default communicator deletes it itself.
 */
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorPluginFactory.h>
#include <zebDistributedPolicy.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QAtomicInt>
#include <QRunnable>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

// Counts how often it is run. Auto-deletion is off because the tests keep it on the stack and hand
// it to exec() repeatedly. The count is atomic, as ranks may run it at the same time.
class Counter : public QRunnable
{
public:
    Counter() { setAutoDelete(false); }
    void run() override { runs.fetchAndAddRelaxed(1); }
    QAtomicInt runs;
};

class tst_zebDistributed : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    zebLogModel m_log;

    // The argument vector outlives the application, as Qt requires.
    QList<QByteArray> m_bytes;
    std::vector<char *> m_argv;
    int m_argc = 0;

    // Builds the vector in the members and returns an application the caller must delete. The
    // pointers in m_argv point into m_bytes, so the strings are complete before the first pointer
    // is taken. For {"-np", "2"} m_argc is 3 and m_argv holds four entries, the last one null as
    // in main().
    zebDistributedApplication *create(const QStringList &arguments)
    {
        m_bytes = {"tst_zebDistributed"};
        for (const QString &argument : arguments)
            m_bytes << argument.toLocal8Bit();
        m_argv.clear();
        for (QByteArray &bytes : m_bytes)
            m_argv.push_back(bytes.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_bytes.size());
        return zebDistributed::create(m_argc, m_argv.data());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keeps settings in the temporary folder, so the user's own configuration neither affects
        // the tests nor gets changed.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        zebLogger::instance().attachModel(&m_log);
    }
    void init()
    {
        m_log.removeRows(0, m_log.rowCount());
        zebDistributed::communicator::setInstance(nullptr);
    }
    void cleanupTestCase() { zebLogger::instance().detachModel(&m_log); }

    // Without an application the three entry points must do nothing, which the count of 0 shows.
    // The communicator falls back to a default of size 1; the second request gets the same object
    // from the cache, so the message still appears once.
    void withoutApplication()
    {
        QCOMPARE(zebDistributed::app(), nullptr);
        QCOMPARE(zebDistributed::policy(), nullptr);
        Counter counter;
        zebDistributed::spawn();
        zebDistributed::exec(&counter);
        zebDistributed::unspawn();
        QCOMPARE(counter.runs.loadRelaxed(), 0);

        zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
        QVERIFY(communicator);
        QCOMPARE(communicator->metaObject()->className(), "qthDistributedCommunicator");
        QCOMPARE(communicator->wid(), 0);
        QCOMPARE(communicator->size(), 1);
        const QString line = "no communicator, no application: create a default qthread communicator";
        QCOMPARE(rows(m_log).filter(line).size(), 1);
        QCOMPARE(zebDistributed::communicator::instance(), communicator);
        QCOMPARE(rows(m_log).filter(line).size(), 1);
        // The runtime never destroys its default communicator; the test does
        // once it has taken it out of the cache.
        zebDistributed::communicator::setInstance(nullptr);
        delete communicator;
    }

    void setInstance()
    {
        zebDistributedCommunicator *fallback = zebDistributed::communicator::instance();
        zebDistributed::communicator::setInstance(fallback);
        QCOMPARE(zebDistributed::communicator::instance(), fallback);
        zebDistributed::communicator::setInstance(nullptr);
        // A fresh look without application makes another default one.
        zebDistributedCommunicator *again = zebDistributed::communicator::instance();
        QVERIFY(again);
        // The addresses can be compared because fallback is still alive, so a new object cannot
        // have taken its place in memory.
        QVERIFY(again != fallback);
        zebDistributed::communicator::setInstance(nullptr);
        delete fallback;
        delete again;
    }

    // Whoever deletes a cached communicator, the cache does not keep it.
    void deletedCommunicatorLeavesCache()
    {
        zebDistributedCommunicator *given = zebDistributed::communicator::pluginFactory()->create("qthread");
        zebDistributed::communicator::setInstance(given);
        QCOMPARE(zebDistributed::communicator::instance(), given);
        delete given;
        // The result is not compared with given: the allocator may reuse the freed address. The
        // single log line shows instead that a new default was made.
        zebDistributedCommunicator *fresh = zebDistributed::communicator::instance();
        QVERIFY(fresh);
        QCOMPARE(fresh->size(), 1);
        QCOMPARE(rows(m_log).filter("create a default qthread communicator").size(), 1);
        zebDistributed::communicator::setInstance(nullptr);
        delete fresh;
    }

    void windowlessArguments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("minimal");
        for (const char *argument : {"-nw", "--nw", "-no-window", "--no-window", "-h", "--help", "--version"})
            QTest::newRow(argument) << argument << true;
        // Near misses: the match is exact and case-sensitive, and a value or extra letters spoil
        // it.
        for (const char *argument : {"-NW", "--nw=1", "-nwx", "nw", "--Help", "-np", "-v"})
            QTest::newRow(argument) << argument << false;
    }
    void windowlessArguments()
    {
        QFETCH(QString, argument);
        // An earlier row may have left the variable set to minimal, which would make this one pass
        // or fail wrongly.
        qunsetenv("QT_QPA_PLATFORM");
        std::unique_ptr<zebDistributedApplication> app(create({"-np", "2", argument}));
        QTEST(qgetenv("QT_QPA_PLATFORM") == "minimal", "minimal");
        QCOMPARE(zebDistributed::app(), app.get());
    }

    void applicationForgottenWhenDestroyed()
    {
        zebDistributedApplication *app = create({});
        QCOMPARE(zebDistributed::app(), app);
        QCOMPARE(zebDistributed::policy(), app->policy());
        delete app;
        QCOMPARE(zebDistributed::app(), nullptr);
        QCOMPARE(zebDistributed::policy(), nullptr);
    }

    void entryPointsReachTheApplication()
    {
        std::unique_ptr<zebDistributedApplication> app(create({"-np", "4", "-logfile", m_dir.filePath("log")}));
        app->setOrganizationName("velko");
        app->setApplicationName("tst_zebDistributed");
        app->initialize();
        QCOMPARE(zebDistributed::communicator::instance(), app->communicator());
        Counter counter;
        zebDistributed::spawn();
        zebDistributed::exec(&counter);
        zebDistributed::exec(&counter);
        zebDistributed::unspawn();
        // Two exec() calls on four ranks, from -np 4, make 2 x 4 = 8 runs.
        QCOMPARE(counter.runs.loadRelaxed(), 8);
    }

    // Rank threads ask for the communicator for the first time all at once.
    void firstInstanceFromManyThreads()
    {
        std::unique_ptr<zebDistributedApplication> app(create({"-np", "2", "-logfile", m_dir.filePath("log")}));
        app->setOrganizationName("velko");
        app->setApplicationName("tst_zebDistributed");
        app->initialize();
        // A race shows up only by chance, so it is tried 20 times, with the cache emptied at the
        // start of each round.
        for (int round = 0; round < 20; ++round) {
            zebDistributed::communicator::setInstance(nullptr);
            std::atomic<int> ready{0};
            std::atomic<bool> go{false};
            const int threads = 16;
            std::vector<zebDistributedCommunicator *> seen(threads, nullptr);
            std::vector<std::thread> pool;
            for (int i = 0; i < threads; ++i) {
                pool.emplace_back([&, i] {
                    ready.fetch_add(1);
                    // Holds the threads until the 16 of them are running, so their first requests
                    // come as close together as possible. Each writes its own slot of seen, which
                    // is read only after the joins, so no lock is needed.
                    while (!go.load())
                        std::this_thread::yield();
                    seen[size_t(i)] = zebDistributed::communicator::instance();
                });
            }
            while (ready.load() < threads)
                std::this_thread::yield();
            go.store(true);
            for (std::thread &thread : pool)
                thread.join();
            for (zebDistributedCommunicator *communicator : seen)
                QCOMPARE(communicator, app->communicator());
        }
    }

    void mode()
    {
        QCOMPARE(int(zebDistributed::mode()), 0);
        zebDistributed::setMode(zebDistributed::Mode(2));
        QCOMPARE(int(zebDistributed::mode()), 2);
        // init() does not reset the mode, so it is put back here for whatever runs next.
        zebDistributed::setMode(zebDistributed::Default);
    }
};

// No application object is made by the test main: the tests create their own, and
// withoutApplication() needs there to be none.
QTEST_APPLESS_MAIN(tst_zebDistributed)
#include "tst_zebDistributed.moc"
