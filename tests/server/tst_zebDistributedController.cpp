/*
 * Drives a controller object directly in the test's thread while the test plays the far end: a
 * listening socket takes the place of the cluster server and a script that of ssh. Settings reach
 * that script through environment variables, and it leaves a log, a secret file and a pid file
 * that the tests read back. A typical test deploys, connects, accepts the incoming socket and then
 * exchanges messages over it, checking signals and return values. The listening socket and the
 * environment are shared, so they are set up before each test and put back after it.
 */
#include "serverTestPeer.h"

#include <zebDistributedController.h>
#include <zebDistributedDeployment.h>
#include <zebDistributedMessage.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

// The controller against a test's own TCP server standing in for a cluster
// server, and against a stand-in ssh that records what it is asked to run.
class tst_zebDistributedController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultPort_data();
    void defaultPort();
    void connectWithoutPortUsesTheDefaultPort();
    void deployArguments_data();
    void deployArguments();
    void deployRefusesHostsThatLookLikeOptions_data();
    void deployRefusesHostsThatLookLikeOptions();
    void deployFailures_data();
    void deployFailures();
    void deployOnceOnly();
    void submitNeedsADeployedServer();
    void tunnelConnectsThroughLocalhost();
    void requests();
    void dispatch();
    void jobEndedBeforeItsQueuedReply();
    void invalidVariantIsHandedOnAsBytes();
    void deadConnectionIsReplacedOnTheNextRequest();
    void sendWithoutConnectionFails();
    void quittingEndsStoppedServers();
    void blockingCallsReachTheControllerThread();

private:
    // A deployed server whose far end is the test's own listening socket.
    bool deployStandIn(zebDistributedController &controller, const QUrl &url);
    // Gives the next connection in order of arrival, or nullptr when none comes within the time.
    // The test must have read or dropped earlier connections, since the oldest one is handed out
    // first.
    QTcpSocket *accept(int msecs = 5000);
    QStringList recordedArguments() const;

    // Holds the script's log and the files written beside it; it goes away with the test object.
    QTemporaryDir dir;
    QTcpServer server;
    // Path of the script's log. The secret and the process id are found by appending ".secret" and
    // ".pid" to it.
    QString log;
    // A null value means that the variable was not set when the tests began, which is different
    // from set but empty.
    QByteArray savedUser, savedUserName;
};

void tst_zebDistributedController::initTestCase()
{
    QVERIFY(dir.isValid());
    log = dir.filePath(QStringLiteral("ssh.log"));
    qputenv("ZEB_SSH_PROGRAM", QFINDTESTDATA("fake-ssh.sh").toUtf8());
    qputenv("ZEB_FAKE_SSH_LOG", log.toUtf8());
    // The argument lists expected in deployArguments() name no client configuration, so a value
    // inherited from the caller's environment must not reach the controller.
    qunsetenv("ZEB_SSH_CONFIG");
    savedUser = qgetenv("USER");
    savedUserName = qgetenv("USERNAME");
}

void tst_zebDistributedController::init()
{
    // Port 0 lets the system choose a free port, so tests have to ask serverPort() for the number.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Several tests take the existence of the log as proof that ssh was run, so a log from an
    // earlier test must not remain.
    QFile::remove(log);
    qputenv("ZEB_FAKE_SSH_MODE", "server");
    // Has to come after listen(), because serverPort() is 0 until the server listens.
    qputenv("ZEB_FAKE_SSH_PORT", QByteArray::number(server.serverPort()));
}

void tst_zebDistributedController::cleanup()
{
    // A server that is already listening refuses another listen(), so init() of the next test
    // depends on this close.
    server.close();
    qputenv("USER", savedUser);
    qputenv("USERNAME", savedUserName);
    // qputenv() with a null value leaves an empty variable behind; one that did not exist before
    // has to be removed instead.
    if (savedUserName.isNull())
        qunsetenv("USERNAME");
}

QTcpSocket *tst_zebDistributedController::accept(int msecs)
{
    // waitForNewConnection() waits for a further connection and does not count those the event
    // loop has already accepted. Without the first check, a connection that came early would cost
    // the full wait and then be reported as missing.
    if (!server.hasPendingConnections() && !server.waitForNewConnection(msecs))
        return nullptr;
    return server.nextPendingConnection();
}

QStringList tst_zebDistributedController::recordedArguments() const
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    // The log has one argument per line, so its last newline yields an empty element that is
    // dropped: "-t\n-x\n" splits into "-t", "-x" and "", and two entries remain. A log that does
    // not exist yet gives an empty list, which lets callers poll until the script has written it.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool tst_zebDistributedController::deployStandIn(zebDistributedController &controller, const QUrl &url)
{
    const bool deployed = controller.deploy(url, QStringLiteral("local"), false,
                                            QStringLiteral("/opt/zeb/zebDistributedServer"), QStringLiteral("info"));
    // deploy() first probes for a server already running there; when the
    // test's own server is at that port it answers the probe: drop it.
    QTest::qWait(50);
    // A probe left in the queue would be returned by the next accept() in place of the connection
    // the test is about to open, and the test would then read from the wrong socket.
    while (server.hasPendingConnections())
        server.nextPendingConnection()->abort();
    return deployed;
}

void tst_zebDistributedController::defaultPort_data()
{
    QTest::addColumn<QByteArray>("userName");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<int>("port");

    // CRC-16/X-25 of the name's UTF-8 bytes.
    QTest::newRow("no name") << QByteArray() << QByteArray() << 9999;
    // A variable that is set but empty counts like one that is missing, so both rows end at the
    // fallback port.
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << 9999;
    QTest::newRow("check value") << QByteArray() << QByteArray("123456789") << 0x906E;
    QTest::newRow("USER alone") << QByteArray() << QByteArray("alice") << 35221;
    QTest::newRow("USERNAME wins") << QByteArray("alice") << QByteArray("root") << 35221;
    QTest::newRow("empty USERNAME falls back") << QByteArray("") << QByteArray("alice") << 35221;
    // The checksum of this name is 857. Values under 1024 are privileged ports on Unix systems, so
    // 1024 is added and the result is 1881.
    QTest::newRow("below 1024 is raised") << QByteArray() << QByteArray("root") << 857 + 1024;
    QTest::newRow("tiny checksum") << QByteArray("ap") << QByteArray() << 77 + 1024;
    // The name has six characters but eight bytes, as each accented letter takes two in UTF-8. A
    // checksum over another encoding would give a different port.
    QTest::newRow("UTF-8 bytes") << QByteArray() << QStringLiteral("j\u00e9r\u00f4me").toUtf8() << 12207;
}

void tst_zebDistributedController::defaultPort()
{
    QFETCH(QByteArray, userName);
    QFETCH(QByteArray, user);
    QFETCH(int, port);
    // Null columns stand for a variable that is not set and empty ones for a variable without
    // text; cleanup() puts the real values back after each row.
    if (userName.isNull())
        qunsetenv("USERNAME");
    else
        qputenv("USERNAME", userName);
    if (user.isNull())
        qunsetenv("USER");
    else
        qputenv("USER", user);
    QCOMPARE(int(zebDistributedController::defaultPort()), port);
}

// The port follows from the user name, so the test cannot ask for a free one. It tries up to 200
// names and keeps the first whose port can be listened on, then leaves the port out of the URL and
// checks that the controller arrives there.
void tst_zebDistributedController::connectWithoutPortUsesTheDefaultPort()
{
    // Pick a user name whose default port is free here.
    server.close();
    // USERNAME wins over USER; left in place, it would give the same port for each name tried.
    qunsetenv("USERNAME");
    bool listening = false;
    for (int i = 0; i < 200 && !listening; ++i) {
        qputenv("USER", "zeb-port-" + QByteArray::number(i));
        listening = server.listen(QHostAddress::LocalHost, zebDistributedController::defaultPort());
    }
    QVERIFY(listening);

    zebDistributedController controller;
    QSignalSpy connected(&controller, SIGNAL(connected(QUrl)));
    const QUrl url(QStringLiteral("tcp://127.0.0.1"));
    QVERIFY(controller.connectSrv(url, true, true));
    // The caller's URL stays without a port while the signal reports the port in use, and
    // isConnected() accepts the URL in its short form.
    QCOMPARE(url.port(), -1);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toUrl().port(), int(server.serverPort()));
    QVERIFY(controller.isConnected(url));

    ServerTestPeer far;
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    far.adopt(socket);
    auto announcement = far.next();
    QVERIFY(announcement);
    // Rank -1 with an empty job id is how the controller introduces itself, as opposed to a rank
    // of some job.
    QCOMPARE(announcement->method(), zebDistributedMessage::SETRANK);
    QCOMPARE(announcement->rank(), -1);
    QCOMPARE(announcement->jobid(), QString());

    // Known already: true at once, no second announcement.
    QVERIFY(controller.connectSrv(url, true, true));
    QCOMPARE(connected.count(), 1);
    QVERIFY(far.quiet());
}

// The words before "--" are for ssh itself; the ones after the host form the remote command, each
// in single quotes. A quote inside a word closes the quoted text, adds an escaped quote and opens
// it again, so 'x' turns into '\''x'\''. The blank in '-type ' belongs to the word and has to
// match too.
void tst_zebDistributedController::deployArguments_data()
{
    QTest::addColumn<bool>("tunnel");
    QTest::addColumn<QString>("loglevel");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    const QString path = QStringLiteral("/opt/zeb/zebDistributedServer");
    // A tunnel adds two things: the -L forwarding of the same port number on both sides, and
    // -listen with the loopback address for the server. The level "info" adds no argument.
    QTest::newRow("tunnel, info") << true << QStringLiteral("info") << path
        << QStringList{"-t", "-t", "-x", "-L", "1234:localhost:1234", "--", "front.example", "'" + path + "'",
                       "'-nw'", "'-p'", "'1234'", "'-type '", "'local'", "'-listen'", "'127.0.0.1'"};
    // Without a tunnel both -L and -listen are absent, while a level other than "info" is passed
    // on with --loglevel.
    QTest::newRow("no tunnel, debug") << false << QStringLiteral("debug") << path
        << QStringList{"-t", "-t", "-x", "--", "front.example", "'" + path + "'", "'-nw'", "'--loglevel'",
                       "'debug'", "'-p'", "'1234'", "'-type '", "'local'"};
    // Text that a remote shell would otherwise read as commands stays one word.
    QTest::newRow("hostile path") << false << QStringLiteral("info")
                                  << QStringLiteral("/tmp/my server; rm -rf ~ 'x'")
        << QStringList{"-t", "-t", "-x", "--", "front.example", "'/tmp/my server; rm -rf ~ '\\''x'\\'''",
                       "'-nw'", "'-p'", "'1234'", "'-type '", "'local'"};
}

void tst_zebDistributedController::deployArguments()
{
    QFETCH(bool, tunnel);
    QFETCH(QString, loglevel);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);

    zebDistributedController controller;
    // deploy() first probes the address for a running server. Nothing answers at this host, so a
    // short limit keeps the probe from holding up each row.
    controller.setConnectTimeout(200);
    const QUrl url(QStringLiteral("tcp://front.example:1234"));
    QVERIFY(controller.deploy(url, QStringLiteral("local"), tunnel, path, loglevel));
    // The script runs in a process of its own and may write its log after deploy() has returned,
    // hence the polling.
    QTRY_COMPARE(recordedArguments(), expected);

    // The secret travels over the session's input, never as an argument.
    QFile secretFile(log + QStringLiteral(".secret"));
    QTRY_VERIFY(secretFile.exists());
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    const QByteArray secret = secretFile.readAll();
    QCOMPARE(secret.size(), 64);
    for (const QString &argument : recordedArguments())
        QVERIFY(!argument.contains(QString::fromLatin1(secret)));
    controller.cleanup();
}

// ssh reads a host that begins with a dash as an option, and ProxyCommand would name a command to
// run on this machine. A URL without a host has to be refused as well.
void tst_zebDistributedController::deployRefusesHostsThatLookLikeOptions_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("option as host") << QStringLiteral("tcp://-oProxyCommand=touch%20x:1234");
    QTest::newRow("no host") << QStringLiteral("tcp://:1234");
}

void tst_zebDistributedController::deployRefusesHostsThatLookLikeOptions()
{
    QFETCH(QString, url);
    zebDistributedController controller;
    controller.setConnectTimeout(200);
    QVERIFY(!controller.deploy(QUrl(url), QStringLiteral("local"), false, QStringLiteral("/bin/server"),
                               QStringLiteral("info")));
    // init() removed the log, so its absence shows that the refusal came before the script was
    // started.
    QVERIFY(!QFile::exists(log));
}

void tst_zebDistributedController::deployFailures_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("ssh error") << QByteArray("fail");
    QTest::newRow("port in use on the far end") << QByteArray("busy");
    QTest::newRow("no output") << QByteArray("silent");
}

// init() has already chosen the script's normal mode, so the row's mode has to be set here, before
// deploy() starts the script.
void tst_zebDistributedController::deployFailures()
{
    QFETCH(QByteArray, mode);
    qputenv("ZEB_FAKE_SSH_MODE", mode);
    zebDistributedController controller;
    controller.setConnectTimeout(200);
    // Bounds the row without output, where nothing arrives that would tell deploy() of success or
    // failure.
    controller.setDeployTimeout(500);
    const QUrl url(QStringLiteral("tcp://front.example:1234"));
    QVERIFY(!deployStandIn(controller, url));
    // Not deployed, so no job is accepted for it.
    QVERIFY(!controller.submit(url, "{}", QStringLiteral("1")));
}

void tst_zebDistributedController::deployOnceOnly()
{
    zebDistributedController controller;
    controller.setConnectTimeout(200);
    const QUrl url(QStringLiteral("tcp://front.example:1234"));
    QVERIFY(deployStandIn(controller, url));
    // The first session must have run before its log is removed. If the script wrote the log
    // later, the first run would be mistaken for a second one.
    QTRY_VERIFY(QFile::exists(log + QStringLiteral(".pid")));
    QFile::remove(log);
    QVERIFY(deployStandIn(controller, url));
    // The second deploy() succeeds from what the controller already knows; a new log would mean
    // that ssh had been started again.
    QVERIFY(!QFile::exists(log));
    controller.cleanup();
}

// An open connection is not enough for submit(): the server must also have been deployed by this
// controller. The port here is the live one, so the refusal cannot come from a failed connection.
void tst_zebDistributedController::submitNeedsADeployedServer()
{
    zebDistributedController controller;
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(controller.connectSrv(url, true, false));
    QVERIFY(!controller.submit(url, "{\"script\": \"run.sh\"}", QStringLiteral("3")));
}

// Names under .invalid do not resolve, so a connection that reaches the test's server must have
// been made to localhost, with the port number taken from the URL.
void tst_zebDistributedController::tunnelConnectsThroughLocalhost()
{
    zebDistributedController controller;
    controller.setConnectTimeout(500);
    // The far end is reached through the tunnel's local end, whatever the host.
    const QUrl url(QStringLiteral("tcp://front.invalid:%1").arg(server.serverPort()));
    QVERIFY(controller.deploy(url, QStringLiteral("slurm"), true, QStringLiteral("/opt/zeb/zebDistributedServer"),
                              QStringLiteral("info")));
    QTRY_VERIFY(recordedArguments().contains(QStringLiteral("-L")));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    QVERIFY(socket->peerAddress().isLoopback());
    controller.cleanup();
}

void tst_zebDistributedController::requests()
{
    zebDistributedController controller;
    controller.setConnectTimeout(2000);
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    // Unknown servers: nothing is sent, nothing breaks.
    controller.killjob(url, QStringLiteral("1"));
    controller.refresh(url);
    QVERIFY(deployStandIn(controller, url));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    ServerTestPeer far;
    far.adopt(socket);
    // Unless the announcement is read first, the next call of far.next() would return it in place
    // of the STATUS request.
    QVERIFY(far.next()); // the announcement

    // The signal has two overloads. This one carries the URL and comes from refresh() itself, so
    // it is counted before any reply has been sent; dispatch() covers the one without arguments.
    QSignalSpy updated(&controller, SIGNAL(updated(QUrl)));
    controller.refresh(url);
    QCOMPARE(updated.count(), 1);
    auto status = far.next();
    QVERIFY(status);
    QCOMPARE(status->method(), zebDistributedMessage::STATUS);
    QCOMPARE(status->rank(), -2);

    controller.killjob(url, QStringLiteral("42"));
    auto del = far.next();
    QVERIFY(del);
    QCOMPARE(del->method(), zebDistributedMessage::DELJOB);
    QCOMPARE(del->jobid(), QStringLiteral("42"));

    QSignalSpy disconnected(&controller, SIGNAL(disconnected(QUrl)));
    controller.stop(url);
    auto stop = far.next();
    QVERIFY(stop);
    QCOMPARE(stop->method(), zebDistributedMessage::STOP);
    // stop() writes STOP, drops the connection and emits the signal before it returns, so no
    // waiting is needed here.
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(controller.isDisconnected(url));
    // Stopped servers are forgotten: jobs need a new deployment.
    QVERIFY(!controller.submit(url, "{}", QStringLiteral("2")));
    controller.cleanup();
}

// Follows one job through its life as the server reports it. OKJOB makes the job known, rank 0
// makes it running, DATA is handed on, and ENDJOB forgets it. The submit id travels in the rank
// field: the 7 in OKJOB comes out as the text "7" in jobQueued.
void tst_zebDistributedController::dispatch()
{
    zebDistributedController controller;
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);

    QSignalSpy queued(&controller, SIGNAL(jobQueued(QString, QString)));
    QSignalSpy started(&controller, SIGNAL(jobStarted(QString)));
    QSignalSpy ended(&controller, SIGNAL(jobEnded(QString)));
    QSignalSpy posted(&controller, SIGNAL(dataPosted(QVariant)));
    QSignalSpy updated(&controller, SIGNAL(updated()));

    // Everything the server may say, written as one block.
    zebDistributedMessage okjob(zebDistributedMessage::OKJOB, QStringLiteral("J"), 7);
    okjob.send(socket);
    zebDistributedMessage rank3(zebDistributedMessage::SETRANK, QStringLiteral("J"), 3);
    rank3.send(socket);
    socket->flush();
    QTRY_COMPARE(queued.count(), 1);
    QCOMPARE(queued.at(0).at(0).toString(), QStringLiteral("J"));
    QCOMPARE(queued.at(0).at(1).toString(), QStringLiteral("7"));
    QVERIFY(!controller.is_running(QStringLiteral("J")));
    // The job has a connection as soon as it is queued, even though the start of rank 3 did not
    // make it count as running.
    QVERIFY(controller.socket(QStringLiteral("J")));

    zebDistributedMessage rank0(zebDistributedMessage::SETRANK, QStringLiteral("J"), 0);
    rank0.send(socket);
    zebDistributedMessage raw(zebDistributedMessage::DATA, QStringLiteral("J"), -1, 3, QStringLiteral("text"), "abc");
    raw.send(socket);
    zebDistributedMessage variant(zebDistributedMessage::DATA, QStringLiteral("J"), -1, QVariant(42));
    variant.send(socket);
    zebDistributedMessage status(zebDistributedMessage::OKSTATUS, QString(), -2, 2, QStringLiteral("application/json"),
                                 "{}");
    status.send(socket);
    socket->flush();
    // TCP keeps the order of the messages, so once both pieces of data are in, the earlier start
    // has been handled and can be compared without waiting. The status reply was sent after them
    // and needs a wait of its own.
    QTRY_COMPARE(posted.count(), 2);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("J"));
    QVERIFY(controller.is_running(QStringLiteral("J")));
    // Content of another type than "qvariant" is posted as its plain bytes; the second message is
    // decoded back into the number 42.
    QCOMPARE(posted.at(0).at(0), QVariant(QByteArray("abc")));
    QCOMPARE(posted.at(1).at(0), QVariant(42));
    QTRY_COMPARE(updated.count(), 1);

    zebDistributedMessage end(zebDistributedMessage::ENDJOB, QStringLiteral("J"), 0);
    end.send(socket);
    socket->flush();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), QStringLiteral("J"));
    QVERIFY(!controller.is_running(QStringLiteral("J")));
    QVERIFY(!controller.socket(QStringLiteral("J")));
}

void tst_zebDistributedController::jobEndedBeforeItsQueuedReply()
{
    zebDistributedController controller;
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    QSignalSpy queued(&controller, SIGNAL(jobQueued(QString, QString)));
    QSignalSpy ended(&controller, SIGNAL(jobEnded(QString)));
    // The order of a short job on the local manager.
    zebDistributedMessage start(zebDistributedMessage::SETRANK, QStringLiteral("S"), 0);
    start.send(socket);
    zebDistributedMessage end(zebDistributedMessage::ENDJOB, QStringLiteral("S"), 0);
    end.send(socket);
    zebDistributedMessage okjob(zebDistributedMessage::OKJOB, QStringLiteral("S"), 2);
    okjob.send(socket);
    socket->flush();
    QTRY_COMPARE(queued.count(), 1);
    // ENDJOB was sent before OKJOB, so it has been handled by the time the queued signal is seen.
    QCOMPARE(ended.count(), 1);
    // All of its events came, and it is not kept as a live job.
    QVERIFY(!controller.is_running(QStringLiteral("S")));
    QVERIFY(!controller.socket(QStringLiteral("S")));
    QVERIFY(!controller.send(QVariant(1), QStringLiteral("S"), 0));
}

void tst_zebDistributedController::invalidVariantIsHandedOnAsBytes()
{
    zebDistributedController controller;
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    QSignalSpy posted(&controller, SIGNAL(dataPosted(QVariant)));
    // Claims a string of 2^30 characters but holds four bytes.
    const QByteArray broken("\x00\x00\x00\x0a\x00\x40\x00\x00\x00\x00", 10);
    // The stated size is the real one, ten bytes with the NULs, so the message itself is framed
    // correctly and just the variant inside it cannot be read.
    zebDistributedMessage data(zebDistributedMessage::DATA, QStringLiteral("J"), -1, broken.size(),
                               QStringLiteral("qvariant"), broken);
    data.send(socket);
    socket->flush();
    QTRY_COMPARE(posted.count(), 1);
    QCOMPARE(posted.at(0).at(0), QVariant(broken));
}

void tst_zebDistributedController::deadConnectionIsReplacedOnTheNextRequest()
{
    zebDistributedController controller;
    controller.setConnectTimeout(2000);
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(deployStandIn(controller, url));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *first = accept();
    QVERIFY(first);
    first->abort();
    // The controller learns of the reset through its event loop, which this wait keeps running.
    // Submitting earlier could write into the dead connection.
    QTRY_VERIFY(!controller.isConnected(url));

    // submit() opens the new connection itself; the test does not call connectSrv() again.
    QVERIFY(controller.submit(url, "{\"script\": \"run.sh\"}", QStringLiteral("5")));
    QTcpSocket *second = accept();
    QVERIFY(second);
    ServerTestPeer far;
    far.adopt(second);
    // The new connection proves the deployment's secret, then submits.
    auto proof = far.next();
    QVERIFY(proof);
    QCOMPARE(proof->method(), zebDistributedMessage::SETRANK);
    QCOMPARE(proof->rank(), -2);
    QCOMPARE(proof->type(), QString::fromLatin1(zebDistributedDeployment::secretType));
    QFile secretFile(log + QStringLiteral(".secret"));
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    QCOMPARE(proof->content(), secretFile.readAll());
    auto job = far.next();
    QVERIFY(job);
    QCOMPARE(job->method(), zebDistributedMessage::NEWJOB);
    // The submit id "5" is carried as the number in the rank field of NEWJOB.
    QCOMPARE(job->rank(), 5);
    controller.cleanup();
}

void tst_zebDistributedController::sendWithoutConnectionFails()
{
    zebDistributedController controller;
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(!controller.send(QVariant(1), QStringLiteral("nojob"), 0));
    QVERIFY(controller.connectSrv(url, true, false));
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    QSignalSpy queued(&controller, SIGNAL(jobQueued(QString, QString)));
    zebDistributedMessage okjob(zebDistributedMessage::OKJOB, QStringLiteral("J"), 1);
    okjob.send(socket);
    socket->flush();
    QTRY_COMPARE(queued.count(), 1);
    // The OKJOB above tied the job to this connection. Without that entry send() has no socket to
    // write to and returns false, as for "nojob".
    QVERIFY(controller.send(QVariant(1), QStringLiteral("J"), 0));

    // Disconnecting also removes the job's link to the socket, so both forms of send() fail
    // afterwards.
    controller.disconnectSrv(url);
    QVERIFY(!controller.send(QVariant(2), QStringLiteral("J"), 0));
    zebDistributedMessage message(zebDistributedMessage::DATA, QStringLiteral("J"), 0, QVariant(3));
    QVERIFY(!controller.send(&message));
    QVERIFY(!controller.socket(QStringLiteral("J")));
    QVERIFY(controller.isDisconnected(url));
}

void tst_zebDistributedController::quittingEndsStoppedServers()
{
    zebDistributedController controller;
    controller.setConnectTimeout(2000);
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(deployStandIn(controller, url));
    QFile pidFile(log + QStringLiteral(".pid"));
    QTRY_VERIFY(pidFile.exists());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    // Signal 0 delivers nothing and just tells whether the process exists.
    QCOMPARE(::kill(pid, 0), 0);

    // stop() forgets the server; quitting must still end its ssh session.
    controller.stop(url);
    QTcpSocket *socket = accept();
    QVERIFY(socket);
    ServerTestPeer far;
    far.adopt(socket);
    // No connection was open, so stop() had to make one, and the secret is proved on it before
    // STOP is sent.
    auto proof = far.next();
    QVERIFY(proof);
    auto stop = far.next();
    QVERIFY(stop);
    QCOMPARE(stop->method(), zebDistributedMessage::STOP);
    QCOMPARE(::kill(pid, 0), 0);
    controller.cleanup();
    // Polled because the process needs time to end, and a child that has ended still answers
    // signal 0 until its exit status has been collected.
    QTRY_VERIFY(::kill(pid, 0) != 0);
}

void tst_zebDistributedController::blockingCallsReachTheControllerThread()
{
    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    zebDistributedController *controller = zebDistributed::controller::instance();
    QVERIFY(controller);
    QCOMPARE(zebDistributed::controller::instance(), controller);
    QVERIFY(controller->thread() != QThread::currentThread());
    QVERIFY(zebDistributed::controller::connectSrv(url, true, false));
    // The test's thread was blocked during connectSrv(), yet the connection succeeded: the system
    // completes it for a listening socket and keeps it queued until it is accepted here.
    QVERIFY(accept());
    QVERIFY(!zebDistributed::controller::submit(url, "{}", QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(tst_zebDistributedController)
#include "tst_zebDistributedController.moc"
