/*
 * Runs the distributed application object inside the test process with different argument vectors
 * and environment variables. Each test builds a Run, whose constructor creates and initializes one
 * application, and then looks at its policy, its communicator and the log. The log goes into a
 * model shared by the tests and emptied before each test function and data row, so counts of
 * messages concern one run. Tests that start ranks call spawn(), exec() and unspawn() in that
 * order. The "recording" communicator, loaded once at the start, exposes as properties what its
 * spawn received and logs its end.
 */
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorPluginFactory.h>
#include <zebDistributedCommunicatorPluginManager.h>
#include <zebDistributedPolicy.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QRunnable>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "rankProbe.h"

#include <memory>
#include <mutex>
#include <vector>

// Gives the host list of n ranks on one host: repeated(3, "localhost") holds the name three times,
// and n = 0 gives an empty list.
static QStringList repeated(int n, const QString &host)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << host;
    return out;
}

// One application object with its own argument vector, which Qt keeps
// referring to for the application's whole life.
class Run
{
public:
    // Builds the argument vector in a fixed order: program name, settings file, the test's own
    // arguments, log file. Then it creates and initializes the application, so a test sees a ready
    // object and must set environment variables before it constructs a Run.
    Run(const QStringList &arguments, const QString &logFile, const QString &settingsFile)
    {
        m_bytes << "tst_zebDistributedApplication";
        // A test that names its own settings file replaces the default one. The comparison is
        // exact, so the option has to be written with one dash here.
        if (!arguments.contains("-distributed-settings"))
            m_bytes << "-distributed-settings" << settingsFile.toLocal8Bit();
        for (const QString &argument : arguments)
            m_bytes << argument.toLocal8Bit();
        m_bytes << "-logfile" << logFile.toLocal8Bit();
        // The vector points into the buffers of the byte arrays, so it is filled after the last
        // argument was appended. The loop variable is a non-const reference because argv needs
        // writable char pointers to the stored arrays, not to copies.
        for (QByteArray &bytes : m_bytes)
            m_argv.push_back(bytes.data());
        // An argument vector ends with a null pointer that the count leaves out, hence the count
        // comes from m_bytes and not from m_argv.
        m_argv.push_back(nullptr);
        m_argc = int(m_bytes.size());
        app.reset(new zebDistributedApplication(m_argc, m_argv.data()));
        // The names are set between construction and initialize() so that they are in place when
        // initialize() runs.
        app->setOrganizationName("velko");
        app->setApplicationName("tst_zebDistributedApplication");
        app->initialize();
    }

    // A pointer rather than a plain member, since the arguments must be assembled before
    // construction and a test may end the application early with reset().
    std::unique_ptr<zebDistributedApplication> app;

private:
    QList<QByteArray> m_bytes;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

// Notes which rank ran it on which thread and what isMaster() said there.
class tst_zebDistributedApplication : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Receives the rows of the process-wide logger from initTestCase() to cleanupTestCase(); the
    // tests search its text.
    zebLogModel m_log;
    QString logFile() const { return m_dir.filePath("test.log"); }
    QString settingsFile() const { return m_dir.filePath("distributed.ini"); }

private slots:
    // Prepares what the tests share: settings paths inside the temporary directory, the recording
    // plug-in, the default settings file and the attached log model.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both formats are redirected before anything here opens a QSettings, so user settings are
        // looked up in the temporary directory and the outcome does not depend on the account
        // running the test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        // The fixture plug-in is loaded once for the process; the applications
        // then scan a directory without plug-ins and still find its type.
        zebDistributed::communicator::initialize(QStringLiteral(ZEB_TEST_COMMUNICATOR_DIR));
        // Many rows pass "-policy recording"; without this check a plug-in that was not found
        // would show up later as a confusing failure in each of them.
        QVERIFY(zebDistributed::communicator::pluginFactory()->keys().contains("recording"));
        // The entry names a directory that is not created here. The store is written at the latest
        // when it goes out of scope at the end of this function, before the first Run reads the
        // file.
        QSettings store(settingsFile(), QSettings::IniFormat);
        store.setValue("communicator/plugins", m_dir.filePath("no-plugins"));
        zebLogger::instance().attachModel(&m_log);
    }
    // QtTest calls this before each test function and each data row, so neither old log rows nor a
    // variable set by an earlier row reaches the next one.
    void init()
    {
        m_log.removeRows(0, m_log.rowCount());
        // These variables may also come from the surroundings, for instance when the tests
        // themselves run inside a batch job, and would change the expected host lists.
        qunsetenv("PBS_NODEFILE");
        qunsetenv("OAR_NODEFILE");
        qunsetenv("ZEB_NUM_PROCS");
    }
    void cleanupTestCase()
    {
        zebDistributed::communicator::pluginManager()->uninitialize();
        // The logger is a singleton that outlives this object, so the model must be detached
        // before it is destroyed as a member.
        zebLogger::instance().detachModel(&m_log);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A null array means that ZEB_NUM_PROCS stays unset, which differs from setting it to an
        // empty value.
        QTest::addColumn<QByteArray>("procs");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        const QStringList four = repeated(4, "localhost");
        QTest::newRow("no options") << QStringList() << QByteArray() << QStringList{"localhost"} << "qthread" << "";
        QTest::newRow("np 4") << QStringList{"-np", "4"} << QByteArray() << four << "qthread" << "";
        QTest::newRow("np with two dashes") << QStringList{"--np", "4"} << QByteArray() << four << "qthread" << "";
        // More ranks than hosts go round the list again: ranks 0, 1 and 2 get a, b and a.
        QTest::newRow("two hosts, np 3") << QStringList{"-hosts", "a", "-hosts", "b", "-np", "3"} << QByteArray()
                                         << QStringList{"a", "b", "a"} << "qthread" << "";
        // With fewer ranks than hosts the list is cut, so c gets no rank.
        QTest::newRow("three hosts, np 2") << QStringList{"-hosts", "a", "-hosts", "b", "-hosts", "c", "-np", "2"} << QByteArray()
                                           << QStringList{"a", "b"} << "qthread" << "";
        // A comma does not separate hosts; several hosts need the option several times.
        QTest::newRow("hosts not split") << QStringList{"-hosts", "a,b"} << QByteArray() << QStringList{"a,b"} << "qthread" << "";
        // The variable counts when no host was given: here one host stays one rank although the
        // variable says 3, while the next row gets three ranks.
        QTest::newRow("hosts hide ZEB_NUM_PROCS") << QStringList{"-hosts", "a"} << QByteArray("3") << QStringList{"a"} << "qthread" << "";
        QTest::newRow("ZEB_NUM_PROCS without hosts") << QStringList() << QByteArray("3") << repeated(3, "localhost") << "qthread" << "";
        QTest::newRow("np overrides ZEB_NUM_PROCS") << QStringList{"-np", "2"} << QByteArray("3") << repeated(2, "localhost") << "qthread" << "";
        QTest::newRow("nt changes nothing") << QStringList{"-nt", "8"} << QByteArray() << QStringList{"localhost"} << "qthread" << "";
        // A refused count is logged with the offending text and then treated as if it were absent.
        // That leaves one localhost here, and both named hosts in the "np zero" row.
        QTest::newRow("np not a number") << QStringList{"-np", "many"} << QByteArray() << QStringList{"localhost"} << "qthread"
                                         << "option np is not a positive number: \"many\"";
        QTest::newRow("np zero") << QStringList{"-hosts", "a", "-hosts", "b", "-np", "0"} << QByteArray() << QStringList{"a", "b"}
                                 << "qthread" << "option np is not a positive number: \"0\"";
        QTest::newRow("np negative") << QStringList{"-np", "-2"} << QByteArray() << QStringList{"localhost"} << "qthread"
                                     << "option np is not a positive number: \"-2\"";
        QTest::newRow("plug-in policy") << QStringList{"-policy", "recording"} << QByteArray() << QStringList{"localhost"} << "recording" << "";
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, procs);
        QFETCH(QString, message);
        // The variable has to be set before the Run below, because its constructor already
        // initializes the application.
        if (!procs.isNull())
            qputenv("ZEB_NUM_PROCS", procs);
        Run run(arguments, logFile(), settingsFile());
        QTEST(run.app->policy()->hosts(), "hosts");
        QTEST(run.app->policy()->type(), "type");
        QVERIFY(run.app->communicator());
        QTEST(run.app->communicator()->type(), "type");
        // Rows that expect no message demand that the log has no ERROR row at all, so an
        // unexpected complaint fails them too.
        if (!message.isEmpty())
            QVERIFY2(!logRows(m_log).filter(message).isEmpty(), qPrintable(logRows(m_log).join('\n')));
        else
            QVERIFY2(logRows(m_log).filter("ERROR").isEmpty(), qPrintable(logRows(m_log).join('\n')));
    }

    // Each row runs with the recording communicator and checks what its
    // spawn received.
    void spawnArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The options the caller hands to spawn(), as opposed to the "options" column, which holds
        // what should arrive at the communicator.
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QVariantMap>("options");
        QTest::newRow("plain") << QStringList() << QVariantMap() << QStringList{"localhost"} << "" << QVariantMap();
        QTest::newRow("hosts and np") << QStringList{"-hosts", "a", "-hosts", "b", "-np", "3"} << QVariantMap()
                                      << QStringList{"a", "b", "a"} << "" << QVariantMap();
        // Without spawning, the communicator gets the single host "nospawn", and the count of 4
        // has no effect on the list.
        QTest::newRow("no spawn") << QStringList{"-no-spawn", "-np", "4"} << QVariantMap() << QStringList{"nospawn"} << "" << QVariantMap();
        QTest::newRow("wrapper") << QStringList{"-wrapper", "valgrind --tool=memcheck"} << QVariantMap()
                                 << QStringList{"localhost"} << "valgrind --tool=memcheck" << QVariantMap();
        // The command line wins over the caller for the same key, and other keys pass through: smp
        // changes from single to funneled, gui stays true.
        QTest::newRow("smp replaces the caller's") << QStringList{"-smp", "funneled"} << QVariantMap{{"smp", "single"}, {"gui", "true"}}
                                                   << QStringList{"localhost"} << "" << QVariantMap{{"smp", "funneled"}, {"gui", "true"}};
        QTest::newRow("smp added") << QStringList{"-smp", "multiple"} << QVariantMap()
                                   << QStringList{"localhost"} << "" << QVariantMap{{"smp", "multiple"}};
        // Without the option on the command line nothing is overwritten, so the caller's value
        // arrives as it was.
        QTest::newRow("caller's smp kept") << QStringList() << QVariantMap{{"smp", "single"}}
                                           << QStringList{"localhost"} << "" << QVariantMap{{"smp", "single"}};
    }
    void spawnArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, given);
        Run run(QStringList{"-policy", "recording"} + arguments, logFile(), settingsFile());
        zebDistributedCommunicator *communicator = run.app->communicator();
        QVERIFY(communicator);
        QMap<QString, QString> options;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            options.insert(it.key(), it.value().toString());
        run.app->spawn(options);
        // The results are read through the property system, so the test needs no header of the
        // plug-in's class.
        QTEST(communicator->property("hosts").toStringList(), "hosts");
        QTEST(communicator->property("wrapper").toString(), "wrapper");
        QTEST(communicator->property("options").toMap(), "options");
    }

    // The expected count shows when unspawn reaches the communicator. Destruction makes up for a
    // missing call after a real spawn, but does not repeat one already made. With "-no-spawn"
    // destruction adds none, while an explicit call still gets through.
    void destructionEndsSpawnedRanks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("explicitUnspawn");
        QTest::addColumn<int>("unspawns");
        QTest::newRow("spawned") << QStringList() << false << 1;
        QTest::newRow("spawned, unspawned") << QStringList() << true << 1;
        QTest::newRow("no spawn") << QStringList{"-no-spawn"} << false << 0;
        QTest::newRow("no spawn, unspawned") << QStringList{"-no-spawn"} << true << 1;
    }
    void destructionEndsSpawnedRanks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, explicitUnspawn);
        {
            // The inner block destroys the application before the log is read, so the rows written
            // by its destructor are included.
            Run run(QStringList{"-policy", "recording"} + arguments, logFile(), settingsFile());
            run.app->spawn({});
            if (explicitUnspawn)
                run.app->unspawn();
        }
        const QStringList lines = logRows(m_log);
        QTEST(int(lines.filter("recording communicator: unspawn").size()), "unspawns");
        // The policy's communicator goes with the application, after its ranks ended.
        QCOMPARE(lines.filter("recording communicator: destroyed").size(), 1);
        // Being the last row proves the order: an unspawn logged after the destruction would take
        // this place.
        QVERIFY(lines.last().contains("recording communicator: destroyed"));
    }

    // Without "-np" the number of ranks follows the host list, so two hosts give two ranks;
    // without either there is one.
    void ranksOnQthread_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("ranks");
        QTest::newRow("default") << QStringList() << 1;
        QTest::newRow("np 3") << QStringList{"-np", "3"} << 3;
        QTest::newRow("hosts") << QStringList{"-hosts", "n1", "-hosts", "n2"} << 2;
    }
    void ranksOnQthread()
    {
        QFETCH(int, ranks);
        QFETCH(QStringList, arguments);
        Run run(arguments, logFile(), settingsFile());
        QCOMPARE(zebDistributed::app(), run.app.get());
        RankProbe<zebDistributedApplication> probe(run.app.get());
        // The ranks must exist before exec() hands them the probe, and unspawn() comes before the
        // results are read.
        run.app->spawn({});
        run.app->exec(&probe);
        run.app->unspawn();
        // The probe's map has one entry per rank, so its size shows that the expected number of
        // ranks ran the probe. In the loop below, the entry with key 0 alone may say it was
        // master.
        QCOMPARE(probe.masters.size(), ranks);
        for (auto it = probe.masters.cbegin(); it != probe.masters.cend(); ++it)
            QCOMPARE(it.value(), it.key() == 0);
    }

    void typeChangedAfterInitialize()
    {
        Run run({}, logFile(), settingsFile());
        // A QPointer becomes null when its object is deleted, which lets the check after setType()
        // tell a living old communicator from a deleted one.
        QPointer<zebDistributedCommunicator> first = run.app->communicator();
        QCOMPARE(zebDistributed::communicator::instance(), first.data());
        // Setting the type makes a new communicator even though the name is the same. The old one
        // stays alive, so pointers to it remain valid, and instance() moves on to the new one.
        run.app->policy()->setType("qthread");
        QVERIFY(first);
        QVERIFY(run.app->communicator() != first);
        QCOMPARE(zebDistributed::communicator::instance(), run.app->communicator());
    }

    void withoutCommunicator()
    {
        // The warning has to be announced before the Run that causes it. QtTest also fails the
        // test if the announced message does not come.
        QTest::ignoreMessage(QtWarningMsg, "NULL communicator !! \"mpi\"");
        Run run({"-policy", "mpi"}, logFile(), settingsFile());
        QCOMPARE(run.app->communicator(), nullptr);
        RankProbe<zebDistributedApplication> probe(run.app.get());
        // With no communicator these calls must return instead of crashing: the probe is not run,
        // and isMaster() answers false.
        run.app->spawn({});
        run.app->exec(&probe);
        QVERIFY(!run.app->isMaster());
        run.app->unspawn();
        QVERIFY(probe.masters.isEmpty());
        const QStringList errors = logRows(m_log).filter("ERROR");
        // The count covers the whole life of this application up to here, so a call added above
        // may change it.
        QCOMPARE(errors.filter("no communicator for type \"mpi\"").size(), 4);
        QCOMPARE(zebDistributed::communicator::instance(), nullptr);
    }

    void execWithoutRunnable()
    {
        Run run({"-np", "2"}, logFile(), settingsFile());
        run.app->spawn({});
        // A null runnable is refused with a message, once through the application and once through
        // the free function. Two ranks are spawned but two messages expected in total, so the
        // complaint comes per call and not per rank.
        run.app->exec(nullptr);
        zebDistributed::exec(nullptr);
        run.app->unspawn();
        QCOMPARE(logRows(m_log).filter("no runnable to run").size(), 2);
    }

    void distributedSettingsFile()
    {
        const QString file = m_dir.filePath("other.ini");
        {
            // The block ends the QSettings object, which writes the file before the application
            // reads it.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue("communicator/plugins", m_dir.filePath("empty-plugin-dir"));
        }
        // Raised before the Run, because the messages looked for appear while the application
        // initializes.
        zebLogger::instance().setLevel(zebLog::Debug);
        Run run({"-distributed-settings", file, "-loglevel", "debug"}, logFile(), settingsFile());
        const QStringList lines = logRows(m_log);
        QVERIFY2(!lines.filter("initialize plugin manager  \"" + m_dir.filePath("empty-plugin-dir") + "\"").isEmpty(),
                 qPrintable(lines.join('\n')));
        QVERIFY(!lines.filter("available plugins:").isEmpty());
        // Ends the application while the debug level still holds. The level belongs to the
        // process-wide logger and is put back afterwards for the tests that follow.
        run.app.reset();
        zebLogger::instance().setLevel(zebLog::Info);
    }

    void verboseLoading()
    {
        Run run({"-verbose", "-loglevel", "trace"}, logFile(), settingsFile());
        QVERIFY(zebDistributed::communicator::pluginManager()->verboseLoading());
        // The directory comes from the settings file written in initTestCase(), so this also shows
        // that the file was used.
        const QString scanned = "scanning directory for plugins: \"" + m_dir.filePath("no-plugins") + "\"";
        QVERIFY2(!logRows(m_log).filter(scanned).isEmpty(), qPrintable(logRows(m_log).join('\n')));
        // The flag set by "-verbose" belongs to the communicator layer and outlasts this
        // application, so it is cleared by hand.
        zebDistributed::communicator::setVerboseLoading(false);
    }

    void noGui()
    {
        Run run({}, logFile(), settingsFile());
        QVERIFY(run.app->noGui());
    }
};

// No application object is made by the test harness, because each Run creates its own and Qt
// allows one at a time.
QTEST_APPLESS_MAIN(tst_zebDistributedApplication)
#include "tst_zebDistributedApplication.moc"
