/*
 * Builds one application with three ranks in initTestCase() and shares it between the test slots
 * until cleanupTestCase() destroys it. The slots compare its GUI mode with the platform in use,
 * run a probe over the ranks to see which thread each one gets, and check that the process-wide
 * entry points do not return this application. The log model is attached before the application is
 * built and detached after it is destroyed, so it can record messages from both ends of its life.
 */
#include <zebDistributed.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedGuiApplication.h>
#include <zebDistributedPolicy.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QGuiApplication>
#include <QRunnable>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "rankProbe.h"

#include <memory>
#include <mutex>
#include <vector>

// One GUI application serves the whole run: Qt's GUI start-up is made once
// per process. The suite runs on a windowing platform (offscreen) and again
// under "minimal".
class tst_zebDistributedGuiApplication : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    zebLogModel m_log;
    // Owns the argument text that m_argv points into, so it must stay unchanged while the
    // application lives.
    QList<QByteArray> m_bytes;
    std::vector<char *> m_argv;
    int m_argc = 0;
    std::unique_ptr<zebDistributedGuiApplication> m_app;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before the application exists, so user settings opened during start-up already
        // resolve to the temporary folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        zebLogger::instance().attachModel(&m_log);
        m_bytes = {"tst_zebDistributedGuiApplication", "-logfile", m_dir.filePath("log").toLocal8Bit(), "-np", "3"};
        for (QByteArray &bytes : m_bytes)
            m_argv.push_back(bytes.data());
        // The closing null is not counted: m_argc is 5 while m_argv holds 6 entries.
        m_argv.push_back(nullptr);
        m_argc = int(m_bytes.size());
        m_app.reset(new zebDistributedGuiApplication(m_argc, m_argv.data()));
        m_app->setOrganizationName("velko");
        m_app->setApplicationName("tst_zebDistributedGuiApplication");
        m_app->initialize();
        QVERIFY(m_app->communicator());
    }
    void cleanupTestCase()
    {
        m_app.reset();
        zebLogger::instance().detachModel(&m_log);
    }

    void noGui()
    {
        const bool minimal = qgetenv("QT_QPA_PLATFORM") == "minimal";
        QCOMPARE(QGuiApplication::platformName() == "minimal", minimal);
        QCOMPARE(m_app->noGui(), minimal);
    }

    void guiRankOnCallingThread()
    {
        QCOMPARE(m_app->policy()->hosts().size(), 3);
        RankProbe<zebDistributedGuiApplication> probe(m_app.get());
        QMap<QString, QString> options;
        options.insert("gui", "true");
        m_app->spawn(options);
        m_app->exec(&probe);
        m_app->unspawn();
        QCOMPARE(probe.masters.size(), 3);
        QCOMPARE(probe.threads.value(0), QThread::currentThread());
        // Only rank 0 stays on the calling thread; ranks 1 and 2 must run elsewhere.
        QVERIFY(probe.threads.value(1) != QThread::currentThread());
        QVERIFY(probe.threads.value(2) != QThread::currentThread());
        for (auto it = probe.masters.cbegin(); it != probe.masters.cend(); ++it)
            QCOMPARE(it.value(), it.key() == 0);
    }

    // The entry points look for the console flavour only.
    void notFoundByEntryPoints()
    {
        // Rows from start-up are dropped, so the count of 1 below covers this slot alone.
        m_log.removeRows(0, m_log.rowCount());
        QCOMPARE(zebDistributed::app(), nullptr);
        QCOMPARE(zebDistributed::policy(), nullptr);
        zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
        QVERIFY(communicator);
        QVERIFY(communicator != m_app->communicator());
        QCOMPARE(logRows(m_log).filter("no communicator, no application: create a default qthread communicator").size(), 1);
        // Cleared before the delete so the process-wide pointer does not outlive its object.
        zebDistributed::communicator::setInstance(nullptr);
        delete communicator;
    }
};

QTEST_APPLESS_MAIN(tst_zebDistributedGuiApplication)
#include "tst_zebDistributedGuiApplication.moc"
