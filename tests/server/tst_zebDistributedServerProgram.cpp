/*
 * Runs the server as a child process and judges it by its output, its exit code and its answers
 * over a socket. Each test starts a process with a controlled environment, waits for the line that
 * tells where it listens, then connects a peer to that port, announces a secret and sends
 * requests. Tests of a refused start expect an exit and an error message instead. The processes
 * share one temporary directory for settings and data, so what one test or server writes there is
 * visible to the next.
 */
#include "serverTestPeer.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The server program as the controller starts it: options, the secret, the
// listening address and the line it prints once it listens.
class tst_zebDistributedServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listens_data();
    void listens();
    void refusesToStart_data();
    void refusesToStart();
    void secretFromStandardInput();
    void replacesLeftoverServer();

private:
    QProcess *start(const QStringList &arguments, const QString &secret);
    // The address and port of the listening line, or an empty pair.
    static QPair<QString, quint16> listening(QProcess *server);

    QTemporaryDir config;
};

void tst_zebDistributedServerProgram::initTestCase()
{
    // When this fails, Qt Test runs none of the other tests, so they use the path without checking
    // it.
    QVERIFY(config.isValid());
}

// Returns at once, without waiting for the process to come up: callers follow with listening() or
// waitForStarted(). They also hold the result in a scoped pointer, whose deletion detaches it from
// this parent and kills a process still running after a failed check.
QProcess *tst_zebDistributedServerProgram::start(const QStringList &arguments, const QString &secret)
{
    QProcess *server = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
    // The OAR stand-ins of the fixtures answer for a batch system.
    environment.insert(QStringLiteral("PATH"), QStringLiteral(ZEB_FIXTURES_DIR "/oar:")
                                                   + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("ZEB_STANDIN_DIR"), config.path());
    // A secret inherited from the caller's environment would hide the cases that start without
    // one.
    environment.remove(QStringLiteral("ZEB_SERVER_SECRET"));
    if (!secret.isEmpty())
        environment.insert(QStringLiteral("ZEB_SERVER_SECRET"), secret);
    server->setProcessEnvironment(environment);
    server->start(QCoreApplication::applicationDirPath() + QStringLiteral("/zebDistributedServer"), arguments);
    return server;
}

QPair<QString, quint16> tst_zebDistributedServerProgram::listening(QProcess *server)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        while (server->canReadLine()) {
            const QString line = QString::fromUtf8(server->readLine()).trimmed();
            if (line.startsWith(QLatin1String("ZEB_SERVER_LISTENING "))) {
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts.size() == 3)
                    return qMakePair(parts.at(1), quint16(parts.at(2).toUInt()));
            }
        }
        // A wait that times out after a second is no failure while the process still runs; only
        // its end stops the loop early.
        if (server->state() == QProcess::NotRunning || !server->waitForReadyRead(1000)) {
            if (server->state() == QProcess::NotRunning)
                break;
        }
    }
    return QPair<QString, quint16>();
}

void tst_zebDistributedServerProgram::listens_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("address");

    // Port 0 lets the system pick a free port, so the tests learn the real one from the listening
    // line. The blank in "-type " is part of the argument, and the server has to accept the option
    // in that form too.
    const QStringList base{"-nw", "-p", "0", "-type ", "local"};
    QTest::newRow("every address by default") << base << QString() << QStringLiteral("0.0.0.0");
    QTest::newRow("loopback by option") << (base + QStringList{"-listen", "127.0.0.1"}) << QString()
                                        << QStringLiteral("127.0.0.1");
    QTest::newRow("loopback by setting") << base << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("option over setting") << (base + QStringList{"-listen", "127.0.0.1"}) << QStringLiteral("any")
                                         << QStringLiteral("127.0.0.1");
    QTest::newRow("log level and type as the controller passes them")
        << QStringList{"-nw", "--loglevel", "debug", "-p", "0", "-type ", "slurm"} << QString()
        << QStringLiteral("0.0.0.0");
}

void tst_zebDistributedServerProgram::listens()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(QString, address);
    {
        // The inner block matters: the settings object writes its changes to disk at the latest
        // when destroyed, which must happen before the server starts and reads them.
        QSettings settings(QDir(config.path()).filePath(QStringLiteral("velko/zeb-distributed.ini")),
                           QSettings::IniFormat);
        // The file survives from row to row. Without the removal, the "any" of one row would still
        // be set in the next, which expects the default.
        if (setting.isEmpty())
            settings.remove(QStringLiteral("server/listen_address"));
        else
            settings.setValue(QStringLiteral("server/listen_address"), setting);
    }
    const QString secret = QStringLiteral("program-secret");
    QScopedPointer<QProcess> server(start(arguments, secret));
    const QPair<QString, quint16> where = listening(server.data());
    QCOMPARE(where.first, address);
    QVERIFY(where.second > 0);

    // STOP from a peer that proves the secret ends the program.
    ServerTestPeer controller;
    QVERIFY(controller.open(where.second));
    controller.announce(QString(), -1, secret);
    controller.write(zebDistributedMessage::STOP, QString(), -2);
    QVERIFY(server->waitForFinished(30000));
    QCOMPARE(server->exitStatus(), QProcess::NormalExit);
    QCOMPARE(server->exitCode(), 0);
}

void tst_zebDistributedServerProgram::refusesToStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("message");

    // Each row has one fault. The rows about options pass a secret, so that its absence can't be
    // the reason for the refusal. 70000 lies above 65535, the highest port, and "Slurm" differs
    // only in case from the "slurm" that listens() starts with.
    QTest::newRow("no secret") << QStringList{"-p", "0"} << QString() << QByteArray("no deployment secret");
    QTest::newRow("unknown type") << QStringList{"-p", "0", "-type", "Slurm"} << QStringLiteral("s")
                                  << QByteArray("unknown resource manager type Slurm");
    QTest::newRow("bad port") << QStringList{"-p", "70000"} << QStringLiteral("s") << QByteArray("invalid port");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QStringLiteral("s")
                                    << QByteArray("unknown option");
}

void tst_zebDistributedServerProgram::refusesToStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, secret);
    QFETCH(QByteArray, message);
    QScopedPointer<QProcess> server(start(arguments, secret));
    QVERIFY(server->waitForStarted(30000));
    // Without a secret in the environment the server asks for one on standard input. Closing the
    // channel gives it end of file instead of an answer, so it doesn't wait forever.
    server->closeWriteChannel();
    QVERIFY(server->waitForFinished(30000));
    QVERIFY(server->exitCode() != 0);
    QVERIFY2(server->readAllStandardError().contains(message), message.constData());
    QVERIFY(!server->readAllStandardOutput().contains("ZEB_SERVER_LISTENING"));
}

void tst_zebDistributedServerProgram::secretFromStandardInput()
{
    QScopedPointer<QProcess> server(start({"-p", "0", "-listen", "127.0.0.1"}, QString()));
    QVERIFY(server->waitForStarted(30000));
    // The prompt has to be read here, before listening() runs, since that would discard it.
    QTRY_VERIFY(server->canReadLine());
    QCOMPARE(server->readLine().trimmed(), QByteArray("ZEB_SERVER_SECRET?"));
    server->write("from-stdin\n");
    const QPair<QString, quint16> where = listening(server.data());
    QVERIFY(where.second > 0);

    // The wrong secret is refused, the one given on standard input accepted.
    ServerTestPeer intruder;
    QVERIFY(intruder.open(where.second));
    intruder.announce(QString(), -1, QStringLiteral("guess"));
    intruder.write(zebDistributedMessage::STOP, QString(), -2);
    QVERIFY(intruder.closedByPeer());
    // False after 300 ms means that the STOP sent with the wrong secret did not end the process,
    // which the controller below still needs.
    QVERIFY(!server->waitForFinished(300));

    ServerTestPeer controller;
    QVERIFY(controller.open(where.second));
    controller.announce(QString(), -1, QStringLiteral("from-stdin"));
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto status = controller.next(30000);
    QVERIFY(status);
    QCOMPARE(status->method(), zebDistributedMessage::OKSTATUS);
    QVERIFY(status->content().contains("localhost"));
    controller.write(zebDistributedMessage::STOP, QString(), -2);
    QVERIFY(server->waitForFinished(30000));
    QCOMPARE(server->exitCode(), 0);
}

void tst_zebDistributedServerProgram::replacesLeftoverServer()
{
    // A port that is free now, as the controller's default port would be.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QStringList arguments{"-nw", "-p", QString::number(port), "-listen", "127.0.0.1", "-type", "oar"};
    QScopedPointer<QProcess> first(start(arguments, QStringLiteral("first-secret")));
    QCOMPARE(listening(first.data()).second, port);
    {
        ServerTestPeer controller;
        QVERIFY(controller.open(port));
        controller.announce(QString(), -1, QStringLiteral("first-secret"));
        controller.write(zebDistributedMessage::NEWJOB, QString(), 3, R"({"script":"job.sh"})");
        auto reply = controller.next(30000);
        QVERIFY(reply);
        QCOMPARE(reply->method(), zebDistributedMessage::OKJOB);
        QCOMPARE(reply->jobid(), QStringLiteral("4242"));
    }
    const QFileInfo record(config.filePath(QStringLiteral("data/zeb/servers/server-%1.json").arg(port)));
    QVERIFY(record.exists());
    // Masking leaves just the read and write bits of group and others, and all four must be clear.
    QCOMPARE(record.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                     | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // The first controller and its secret are gone; a new deployment on the
    // same port ends the leftover server and still knows the job it submitted.
    QScopedPointer<QProcess> second(start(arguments, QStringLiteral("second-secret")));
    QCOMPARE(listening(second.data()).second, port);
    QVERIFY(first->waitForFinished(10000));
    ServerTestPeer controller;
    QVERIFY(controller.open(port));
    controller.announce(QString(), -1, QStringLiteral("second-secret"));
    controller.write(zebDistributedMessage::DELJOB, QStringLiteral("4242"), -2);
    auto deleted = controller.next(30000);
    QVERIFY(deleted);
    QCOMPARE(deleted->method(), zebDistributedMessage::OKDEL);
    QFile args(config.filePath(QStringLiteral("oardel.args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The length 5 takes in the zero byte that ends the literal, so the file must hold the four
    // digits followed by one zero byte and nothing else.
    QCOMPARE(args.readAll(), QByteArray("4242", 5));
    // A job it never submitted is still refused.
    controller.write(zebDistributedMessage::DELJOB, QStringLiteral("17"), -2);
    auto refused = controller.next(30000);
    QVERIFY(refused);
    QCOMPARE(refused->method(), zebDistributedMessage::ERRORDEL);
    controller.write(zebDistributedMessage::STOP, QString(), -2);
    QVERIFY(second->waitForFinished(30000));
}

// Creates a QCoreApplication, which the tests need for applicationDirPath() and which runs without
// a display.
QTEST_GUILESS_MAIN(tst_zebDistributedServerProgram)
#include "tst_zebDistributedServerProgram.moc"
