/*
 * Checks the side of the distributed server that runs inside a cluster job: which job id it takes
 * from the environment, what it prints and sends from start to end, and how it copes with a
 * missing port or a dead peer. Some tests run the clusterJob program as a child process and read
 * its output, one of them with a daemon and a controller in this process to receive its messages.
 * Others drive a zebDistributedSlave directly against a plain QTcpServer. The job id comes from
 * process-wide environment variables, so they are cleared before each test, and a child gets a
 * cleaned copy.
 */
#include "serverTestPeer.h"

#include <zebDistributedController.h>
#include <zebDistributedDeployment.h>
#include <zebDistributedResourceManager.h>
#include <zebDistributedServerDaemon.h>
#include <zebDistributedSlave.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class tst_zebDistributedSlave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void jobId_data();
    void jobId();
    void stateBeforeTheFirstConnect();
    void jobLineComesFirstEvenWhenTheServerIsUnreachable();
    void jobAnnouncesPostsAndEnds_data();
    void jobAnnouncesPostsAndEnds();
    void announcesItsRank();
    void urlWithoutPortUsesTheDefaultPort();
    void flushEndsOnADeadConnection();

private:
    QProcess *startJob(const QString &url, const QProcessEnvironment &environment);
    QProcessEnvironment jobEnvironment() const;
};

// Qt Test calls this before each test function and each data row, so an id set by one row of
// jobId() does not reach the next. It also hides the ids of a batch system the tests may
// themselves be running under.
void tst_zebDistributedSlave::init()
{
    qunsetenv("PBS_JOBID");
    qunsetenv("OAR_JOBID");
    qunsetenv("SLURM_JOB_ID");
}

// Keeps the rest of the system environment, which the child may need to start at all, and drops
// what would change its id or its server. With the three ids gone, the job falls back to its own
// process id.
QProcessEnvironment tst_zebDistributedSlave::jobEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PBS_JOBID", "OAR_JOBID", "SLURM_JOB_ID", "ZEB_SERVER_SECRET", "ZEB_SERVER_URL"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Returns straight after start(), so a program that cannot be started shows only in the caller's
// later waits. With an empty url the --server option is left out and the job has to find its
// server through ZEB_SERVER_URL. Callers keep the result in a QScopedPointer, which deletes it
// before the parent would.
QProcess *tst_zebDistributedSlave::startJob(const QString &url, const QProcessEnvironment &environment)
{
    QProcess *job = new QProcess(this);
    job->setProcessEnvironment(environment);
    QStringList arguments;
    if (!url.isEmpty())
        arguments << QStringLiteral("--server") << url;
    job->start(QCoreApplication::applicationDirPath() + QStringLiteral("/clusterJob"),
               arguments << QStringLiteral("from the job"));
    return job;
}

void tst_zebDistributedSlave::jobId_data()
{
    // A null array stands for a variable that is not set, QByteArray("") for one that is set to
    // nothing; jobId() tells them apart with isNull().
    QTest::addColumn<QByteArray>("pbs");
    QTest::addColumn<QByteArray>("oar");
    QTest::addColumn<QByteArray>("slurm");
    QTest::addColumn<QString>("expected");

    QTest::newRow("PBS up to the dot") << QByteArray("1234.front") << QByteArray() << QByteArray() << "1234";
    QTest::newRow("PBS without dot") << QByteArray("99") << QByteArray() << QByteArray() << "99";
    // A variable that is set but empty still wins: the result is the empty string, not the 77 from
    // OAR.
    QTest::newRow("empty PBS counts") << QByteArray("") << QByteArray("77") << QByteArray() << "";
    QTest::newRow("OAR") << QByteArray() << QByteArray("77") << QByteArray() << "77";
    QTest::newRow("Slurm") << QByteArray() << QByteArray() << QByteArray("5150") << "5150";
    QTest::newRow("PBS before Slurm") << QByteArray("12.x") << QByteArray() << QByteArray("5150") << "12";
    QTest::newRow("OAR before Slurm") << QByteArray() << QByteArray("8") << QByteArray("5150") << "8";
    // The function is called in this process, so the fallback is the test's own process id.
    QTest::newRow("none: the process id") << QByteArray() << QByteArray() << QByteArray()
                                          << QString::number(QCoreApplication::applicationPid());
}

void tst_zebDistributedSlave::jobId()
{
    QFETCH(QByteArray, pbs);
    QFETCH(QByteArray, oar);
    QFETCH(QByteArray, slurm);
    QFETCH(QString, expected);
    if (!pbs.isNull())
        qputenv("PBS_JOBID", pbs);
    if (!oar.isNull())
        qputenv("OAR_JOBID", oar);
    if (!slurm.isNull())
        qputenv("SLURM_JOB_ID", slurm);
    QCOMPARE(zebDistributedSlave::jobId(), expected);
}

// A slave that never connected is neither connected nor disconnected. post() has to report
// failure, flush() has to return although there is no socket, and disconnectFromJob() still emits
// its signal once, so a listener is not left waiting.
void tst_zebDistributedSlave::stateBeforeTheFirstConnect()
{
    zebDistributedSlave slave;
    QVERIFY(!slave.socket());
    QVERIFY(!slave.isConnected());
    QVERIFY(!slave.isDisconnected());
    QVERIFY(!slave.post(QVariant(1)));
    slave.flush();
    QSignalSpy disconnected(&slave, SIGNAL(disconnected(QUrl)));
    slave.disconnectFromJob(QUrl(QStringLiteral("tcp://127.0.0.1:1")));
    QCOMPARE(disconnected.count(), 1);
}

void tst_zebDistributedSlave::jobLineComesFirstEvenWhenTheServerIsUnreachable()
{
    // Port 0 lets the system choose a free port. Closing the server again leaves an address on
    // which nothing listens.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    QScopedPointer<QProcess> job(startJob(QStringLiteral("tcp://127.0.0.1:%1").arg(port), jobEnvironment()));
    QVERIFY(job->waitForStarted(30000));
    // Read while the job is known to have started, because processId() gives 0 once the process
    // has ended.
    const qint64 pid = job->processId();
    QVERIFY(job->waitForFinished(60000));
    QCOMPARE(job->exitCode(), 1);
    // The whole output is compared, so the id line has to appear even though the job exits with 1,
    // and nothing else may be printed.
    QCOMPARE(job->readAllStandardOutput(), "ZEB_JOBID=" + QByteArray::number(pid) + '\n');
}

// A stand-in manager: the job test needs none of its answers.
class IdleManager : public zebDistributedResourceManager
{
public:
    QByteArray status() override { return QByteArray(); }
    QString submit(QString) override { return QStringLiteral("ERROR"); }
    QString deljob(QString) override { return QStringLiteral("ERROR"); }
};

void tst_zebDistributedSlave::jobAnnouncesPostsAndEnds_data()
{
    QTest::addColumn<bool>("withSecret");
    QTest::newRow("with the deployment secret") << true;
    QTest::newRow("without it the server ignores the job") << false;
}

void tst_zebDistributedSlave::jobAnnouncesPostsAndEnds()
{
    QFETCH(bool, withSecret);
    const QString secret = zebDistributedDeployment::createSecret();
    zebDistributedServerDaemon daemon(QHostAddress(QHostAddress::LocalHost), 0);
    IdleManager manager;
    daemon.setManager(&manager);
    daemon.setSecret(secret);

    // The controller registers with an empty job id and rank -1, and the wait asks for that same
    // pair. Only then is the job started, so its first message already has a receiver.
    ServerTestPeer controller;
    QVERIFY(controller.open(daemon.serverPort()));
    controller.announce(QString(), -1, secret);
    QVERIFY(daemon.waitForConnection(-1, QString(), 5000));

    QProcessEnvironment environment = jobEnvironment();
    environment.insert(QStringLiteral("SLURM_JOB_ID"), QStringLiteral("4242"));
    if (withSecret)
        environment.insert(QStringLiteral("ZEB_SERVER_SECRET"), secret);
    // The job finds its server through the environment, as a deployed server's jobs do.
    environment.insert(QStringLiteral("ZEB_SERVER_URL"), QStringLiteral("tcp://127.0.0.1:%1").arg(daemon.serverPort()));
    QScopedPointer<QProcess> job(startJob(QString(), environment));

    // The job's end is awaited first, so the silence is judged after the job has had its chance to
    // send.
    if (!withSecret) {
        QTRY_COMPARE_WITH_TIMEOUT(job->state(), QProcess::NotRunning, 60000);
        QVERIFY(controller.quiet(100));
        return;
    }
    // Each next() takes one message, so the order is checked too: SETRANK, then DATA, then ENDJOB.
    auto start = controller.next(30000);
    QVERIFY(start);
    QCOMPARE(start->method(), zebDistributedMessage::SETRANK);
    QCOMPARE(start->jobid(), QStringLiteral("4242"));
    QCOMPARE(start->rank(), 0);
    auto data = controller.next(30000);
    QVERIFY(data);
    QCOMPARE(data->method(), zebDistributedMessage::DATA);
    // A forwarded message names its sender in this header; "0" matches the rank announced just
    // before.
    QCOMPARE(data->header(QStringLiteral("x-forwarded-for")), QStringLiteral("0"));
    const QVariantMap record = data->variant().toMap();
    QCOMPARE(record.value(QStringLiteral("payload")).toString(), QStringLiteral("from the job"));
    QCOMPARE(record.value(QStringLiteral("jobid")).toString(), QStringLiteral("4242"));
    auto end = controller.next(30000);
    QVERIFY(end);
    QCOMPARE(end->method(), zebDistributedMessage::ENDJOB);
    QCOMPARE(end->jobid(), QStringLiteral("4242"));
    QTRY_COMPARE_WITH_TIMEOUT(job->state(), QProcess::NotRunning, 30000);
    QCOMPARE(job->exitCode(), 0);
    QCOMPARE(job->readAllStandardOutput(), QByteArray("ZEB_JOBID=4242\n"));
}

// A bare QTcpServer stands in for the daemon, so the announcement is seen exactly as the slave
// sends it. The rank is set before connectFromJob() because the announcement carries it; the
// secret travels as the message's content.
void tst_zebDistributedSlave::announcesItsRank()
{
    qputenv("OAR_JOBID", "31");
    qputenv("ZEB_SERVER_SECRET", "s3cret");
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    zebDistributedSlave slave;
    slave.setRank(3);
    slave.connectFromJob(url);
    QVERIFY(server.waitForNewConnection(5000));
    ServerTestPeer far;
    far.adopt(server.nextPendingConnection());
    auto announcement = far.next();
    QVERIFY(announcement);
    QCOMPARE(announcement->method(), zebDistributedMessage::SETRANK);
    QCOMPARE(announcement->jobid(), QStringLiteral("31"));
    QCOMPARE(announcement->rank(), 3);
    QCOMPARE(announcement->content(), QByteArray("s3cret"));

    slave.disconnectFromJob(url);
    auto end = far.next();
    QVERIFY(end);
    QCOMPARE(end->method(), zebDistributedMessage::ENDJOB);
    QCOMPARE(end->jobid(), QStringLiteral("31"));
    // init() clears only the job ids, so the secret is removed here to keep it from later tests.
    qunsetenv("ZEB_SERVER_SECRET");
}

// The default port depends on the user name, which the test uses to find a free one: it tries up
// to 200 names until listen() succeeds. USERNAME is unset meanwhile so that USER decides.
void tst_zebDistributedSlave::urlWithoutPortUsesTheDefaultPort()
{
    const QByteArray savedUser = qgetenv("USER"), savedUserName = qgetenv("USERNAME");
    qunsetenv("USERNAME");
    QTcpServer server;
    bool listening = false;
    for (int i = 0; i < 200 && !listening; ++i) {
        qputenv("USER", "zeb-slave-" + QByteArray::number(i));
        listening = server.listen(QHostAddress::LocalHost, zebDistributedController::defaultPort());
    }
    QVERIFY(listening);
    zebDistributedSlave slave;
    QSignalSpy connected(&slave, SIGNAL(connected(QUrl)));
    // The connection has to be made while USER still holds the name that matched, since the slave
    // works out the same port from it. The old names come back before the checks that follow.
    slave.connect(QUrl(QStringLiteral("tcp://127.0.0.1")));
    qputenv("USER", savedUser);
    if (!savedUserName.isNull())
        qputenv("USERNAME", savedUserName);
    QVERIFY(slave.isConnected());
    QCOMPARE(connected.count(), 1);
    QVERIFY(server.waitForNewConnection(5000));
}

void tst_zebDistributedSlave::flushEndsOnADeadConnection()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    zebDistributedSlave slave;
    slave.connect(QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort())));
    QVERIFY(slave.isConnected());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *far = server.nextPendingConnection();
    far->abort();
    // Far more than the socket buffers take: the writes can never all leave.
    slave.socket()->write(QByteArray(32 << 20, 'x'));
    // The 40 seconds only separate a flush() that gives up from one that hangs. Afterwards the
    // slave must also have noticed that the connection is gone.
    QElapsedTimer timer;
    timer.start();
    slave.flush();
    QVERIFY2(timer.elapsed() < 40000, "flush() kept waiting on a dead connection");
    QVERIFY(!slave.isConnected());
}

QTEST_GUILESS_MAIN(tst_zebDistributedSlave)
#include "tst_zebDistributedSlave.moc"
