/*
 * Checks how communicator plug-ins are found: in a directory passed to initialize(), in the
 * configured one when that argument is empty, or in the default one when nothing is configured.
 * The tests compare the type names known to the plug-in factory with the messages collected in a
 * log model. Factory and plug-in manager belong to the process and keep what earlier tests loaded,
 * so the order of the test functions matters. The "qthread" type is there without a plug-in and
 * must appear exactly once throughout.
 */
#include <zebDistributed.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorPluginFactory.h>
#include <zebDistributedCommunicatorPluginManager.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Collects the display text of the rows, oldest index first, so that tests can filter and count
// messages.
static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

static const QString pluginDir = QStringLiteral(ZEB_TEST_COMMUNICATOR_DIR);
// The recording plug-in's message on being initialized; counting it tells how often the plug-in
// was loaded.
static const QString loadedLine = QStringLiteral("recording communicator plugin: initialized");

// The functions run in order: the first ones see a factory before any
// communicator plug-in was loaded.
class tst_zebDistributedCommunicatorDiscovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    zebLogModel m_log;

    // Stores the plug-in path in the user settings; an empty string stands for no configured path.
    // The file is written when store goes out of scope, so a following initialize() sees the
    // value. It relies on initTestCase() having redirected the settings path.
    void configure(const QString &plugins)
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "velko", "zeb-distributed");
        store.setValue("communicator/plugins", plugins);
    }
    QString defaultDir() const { return QDir(QStringLiteral(ZEB_INSTALL_PREFIX)).filePath("plugins/zebDistributed"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // This directory exists without plug-ins, while "missing" is deliberately not created.
        QVERIFY(QDir().mkpath(m_dir.filePath("empty")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        zebLogger::instance().attachModel(&m_log);
        // The lowest level in use here, so that the messages about scanning and loading reach the
        // model.
        zebLogger::instance().setLevel(zebLog::Trace);
    }
    // Emptied before each test function because several of them count rows.
    void init() { m_log.removeRows(0, m_log.rowCount()); }
    void cleanupTestCase() { zebLogger::instance().detachModel(&m_log); }

    void directoryWithoutPlugins()
    {
        // Neither an empty nor a missing directory may add a type or disturb the built-in one. The
        // exact comparison holds just as long as no earlier test has loaded the recording plug-in.
        zebDistributed::communicator::initialize(m_dir.filePath("empty"));
        QCOMPARE(zebDistributed::communicator::pluginFactory()->keys(), QStringList{"qthread"});
        zebDistributed::communicator::initialize(m_dir.filePath("missing"));
        QCOMPARE(zebDistributed::communicator::pluginFactory()->keys(), QStringList{"qthread"});
    }

    void qthreadCreator()
    {
        // The factory makes a new object per call and the caller deletes it. A communicator that
        // has not spawned anything reports rank 0 of 1.
        zebDistributedCommunicatorPluginFactory *factory = zebDistributed::communicator::pluginFactory();
        zebDistributedCommunicator *first = factory->create("qthread");
        zebDistributedCommunicator *second = factory->create("qthread");
        QVERIFY(first && second);
        QVERIFY(first != second);
        QCOMPARE(first->metaObject()->className(), "qthDistributedCommunicator");
        first->initialize();
        QCOMPARE(first->wid(), 0);
        QCOMPARE(first->size(), 1);
        first->uninitialize();
        delete first;
        delete second;
    }

    void defaultDirectoryNamed()
    {
        configure(QString());
        // Switched on just around the call whose scanning messages are counted, since the flag is
        // not tied to one test.
        zebDistributed::communicator::setVerboseLoading(true);
        zebDistributed::communicator::initialize(QString());
        zebDistributed::communicator::setVerboseLoading(false);
        const QStringList lines = rows(m_log);
        // An empty entry counts as not configured: the fallback is announced once, and the same
        // directory is then scanned once.
        QCOMPARE(lines.filter("no plugin path configured, use default: \"" + defaultDir() + "\"").size(), 1);
        QCOMPARE(lines.filter("scanning directory for plugins: \"" + defaultDir() + "\"").size(), 1);
        QCOMPARE(zebDistributed::communicator::pluginFactory()->keys().count("qthread"), 1);
    }

    void configuredDirectory()
    {
        configure(pluginDir);
        zebDistributed::communicator::initialize(QString());
        const QStringList lines = rows(m_log);
        QVERIFY(lines.filter("use default").isEmpty());
        // The plug-in is loaded here for the first time in this process, which is why exactly one
        // message is expected.
        QCOMPARE(lines.filter(loadedLine).size(), 1);
        const QStringList keys = zebDistributed::communicator::pluginFactory()->keys();
        QCOMPARE(keys.count("qthread"), 1);
        QCOMPARE(keys.count("recording"), 1);
        QPointer<zebDistributedCommunicator> communicator = zebDistributed::communicator::pluginFactory()->create("recording");
        QVERIFY(communicator);
        QCOMPARE(communicator->metaObject()->className(), "zebTestCommunicator");
        QCOMPARE(communicator->type(), QString("recording"));
        delete communicator;
    }

    void pathListWithEmptyPart()
    {
        zebDistributed::communicator::setVerboseLoading(true);
        // The path splits at the colons into three parts, and the empty middle one is skipped, so
        // two directories are scanned. The recording type was already known from the previous test
        // and must not be listed twice.
        zebDistributed::communicator::initialize(m_dir.filePath("empty") + "::" + pluginDir);
        zebDistributed::communicator::setVerboseLoading(false);
        const QStringList lines = rows(m_log);
        QCOMPARE(lines.filter("scanning directory for plugins:").size(), 2);
        QCOMPARE(lines.filter("scanning directory for plugins: \"" + pluginDir + "\"").size(), 1);
        QCOMPARE(zebDistributed::communicator::pluginFactory()->keys().count("recording"), 1);
        QCOMPARE(zebDistributed::communicator::pluginFactory()->keys().count("qthread"), 1);
    }

    // Needs an installation prefix inside the build tree (scripts/test.sh
    // configures one): a test never writes into a system prefix. The copy
    // carries the process id so that runs in parallel do not remove each
    // other's file.
    void defaultDirectoryLoads()
    {
        const QString dir = defaultDir();
        // The slash at the end keeps a sibling out: /x/build-2/prefix starts with /x/build but not
        // with /x/build/.
        if (!QDir::cleanPath(QStringLiteral(ZEB_INSTALL_PREFIX)).startsWith(QDir::cleanPath(QStringLiteral(ZEB_TEST_BUILD_DIR)) + '/'))
            QSKIP("the installation prefix is outside the build tree; configure with -DZEB_INSTALL_PREFIX=<build>/prefix to test the default directory");
        // Remembered so that the directory is removed again only if this test made it. rmpath()
        // also removes parents, but stops at one that is not empty.
        const bool existed = QFileInfo::exists(dir);
        if (!existed && !QDir().mkpath(dir))
            QSKIP("the default communicator plug-in directory cannot be created here");
        const QString source = QDir(pluginDir).filePath("libzebTestCommunicator.so");
        const QString copy = QDir(dir).filePath(QString("libzebTestCommunicator-%1.so").arg(QCoreApplication::applicationPid()));
        if (!QFile::copy(source, copy)) {
            if (!existed)
                QDir().rmpath(dir);
            QSKIP("the default communicator plug-in directory is not writable");
        }
        configure(QString());
        zebDistributed::communicator::setVerboseLoading(true);
        zebDistributed::communicator::initialize(QString());
        zebDistributed::communicator::setVerboseLoading(false);
        // The copy is deleted before the checks, because a failing check returns from the function
        // at once. Plug-in code already loaded stays usable without its file.
        QFile::remove(copy);
        if (!existed)
            QDir().rmpath(dir);
        const QStringList lines = rows(m_log);
        // The copy's own name is searched for, so copies from other processes do not affect the
        // count.
        QCOMPARE(lines.filter("load \"" + copy + "\"").size(), 1);
        // Copies left there by runs in parallel may load as well.
        QVERIFY(!lines.filter(loadedLine).isEmpty());
    }

    void uninitializeKeepsQthread()
    {
        // Comes last because it shuts down the shared plug-in manager. The qthread creator does
        // not come from a plug-in and must survive this.
        zebDistributed::communicator::pluginManager()->uninitialize();
        zebDistributedCommunicator *communicator = zebDistributed::communicator::pluginFactory()->create("qthread");
        QVERIFY(communicator);
        delete communicator;
    }
};

// Provides the application object without needing a display.
QTEST_GUILESS_MAIN(tst_zebDistributedCommunicatorDiscovery)
#include "tst_zebDistributedCommunicatorDiscovery.moc"
