#include "serverTestPeer.h"

#include <zebDistributedMessage.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <unistd.h>

// The server program under hostile load, as a separate process whose
// descriptors and memory the test can bound and read: floods of idle
// connections below a lowered descriptor limit, and a job that relays far
// more data than a controller reads.
class tst_zebDistributedServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void floodBelowTheDescriptorLimit();
    void relayIsBoundedBySlowReader();

private:
    // Starts the server on loopback, through prlimit when nofile is set.
    bool start(int nofile = 0);
    qint64 statusKiB(const char *field) const;
    double cpuSeconds() const;

    QTemporaryDir config;
    std::unique_ptr<QProcess> server;
    quint16 port = 0;
    const QString secret = QStringLiteral("limits-secret");
};

void tst_zebDistributedServerLimits::initTestCase()
{
    QVERIFY(config.isValid());
}

void tst_zebDistributedServerLimits::cleanup()
{
    if (server) {
        server->kill();
        server->waitForFinished(5000);
        server.reset();
    }
}

bool tst_zebDistributedServerLimits::start(int nofile)
{
    server.reset(new QProcess);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("ZEB_SERVER_SECRET"), secret);
    // Under AddressSanitizer freed blocks wait in a quarantine that would
    // count as the server's memory: keep it small.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=8"));
    server->setProcessEnvironment(environment);
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zebDistributedServer");
    const QStringList arguments{"-nw", "--loglevel", "error", "-p", "0", "-listen", "127.0.0.1", "-type", "local"};
    if (nofile > 0)
        server->start(QStringLiteral("prlimit"),
                      QStringList{QStringLiteral("--nofile=%1:%1").arg(nofile), QStringLiteral("--"), program}
                          + arguments);
    else
        server->start(program, arguments);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && server->state() != QProcess::NotRunning) {
        while (server->canReadLine()) {
            const QStringList parts = QString::fromUtf8(server->readLine()).trimmed().split(QLatin1Char(' '));
            if (parts.size() == 3 && parts.at(0) == QLatin1String("ZEB_SERVER_LISTENING")) {
                port = quint16(parts.at(2).toUInt());
                return port != 0;
            }
        }
        server->waitForReadyRead(200);
    }
    return false;
}

qint64 tst_zebDistributedServerLimits::statusKiB(const char *field) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(server->processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double tst_zebDistributedServerLimits::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(server->processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold blanks, in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void tst_zebDistributedServerLimits::floodBelowTheDescriptorLimit()
{
    // prlimit starts the program with 64 descriptors, far fewer than the flood.
    QVERIFY(start(64));
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 300; ++i) {
        flood.emplace_back(new QTcpSocket);
        flood.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QTest::qWait(1500);

    // The server neither spins on failing accepts nor stops serving: an honest
    // controller is answered while the flood holds its connections.
    const double before = cpuSeconds();
    QTest::qWait(1000);
    const double spent = cpuSeconds() - before;
    QVERIFY2(spent < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(spent)));
    qInfo("server CPU while flooded: %.3f s in 1 s", spent);

    ServerTestPeer controller;
    QVERIFY2(controller.open(port), qPrintable(controller.socket->errorString()));
    controller.announce(QString(), -1, secret);
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto reply = controller.next(10000);
    QVERIFY(reply);
    QCOMPARE(reply->method(), zebDistributedMessage::OKSTATUS);
    QCOMPARE(server->state(), QProcess::Running);
}

void tst_zebDistributedServerLimits::relayIsBoundedBySlowReader()
{
    QVERIFY(start());
    const qint64 baseline = statusKiB("VmRSS:");
    QVERIFY(baseline > 0);

    // The controller reads nothing for now: its socket takes at most 64 KiB.
    ServerTestPeer controller;
    controller.own.setReadBufferSize(64 * 1024);
    QVERIFY(controller.open(port));
    controller.announce(QString(), -1, secret);
    ServerTestPeer job;
    QVERIFY(job.open(port));
    job.announce(QStringLiteral("7"), 0, secret);
    QVERIFY(controller.next(5000)); // the job's start

    const int messages = 32;
    const int size = 16 << 20;
    QByteArray body(size, 'x');
    auto send = [&](int i) {
        body[0] = char(i);
        job.write(zebDistributedMessage::DATA, QStringLiteral("7"), -1, body, QStringLiteral("raw"));
    };
    // Sends what the connection takes, as a job would, for two seconds.
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    while (sent < messages && timer.elapsed() < 2000) {
        if (job.socket->bytesToWrite() < size)
            send(sent++);
        QTest::qWait(10);
    }
    QTest::qWait(500);
    const qint64 grown = statusKiB("VmHWM:") - baseline;
    QVERIFY2(grown < 320 * 1024, qPrintable(QStringLiteral("server grew by %1 KiB while %2 messages of 16 MiB waited")
                                                 .arg(grown).arg(sent)));
    QVERIFY2(sent < messages, "the sender was never held back");
    qInfo("server grew by %lld KiB with %d of %d messages of 16 MiB sent", grown, sent, messages);

    // Once the controller reads, every message arrives whole and in order.
    controller.own.setReadBufferSize(0);
    for (int i = 0; i < messages; ++i) {
        while (sent < messages && job.socket->bytesToWrite() < size)
            send(sent++);
        auto data = controller.next(20000);
        QVERIFY2(data, qPrintable(QStringLiteral("message %1 of %2 missing (sent %3, queued %4, buffered %5)")
                                      .arg(i).arg(messages).arg(sent).arg(job.socket->bytesToWrite())
                                      .arg(controller.socket->bytesAvailable())));
        QCOMPARE(data->method(), zebDistributedMessage::DATA);
        QCOMPARE(data->content().size(), size);
        QCOMPARE(int(uchar(data->content().at(0))), i);
    }
    QCOMPARE(sent, messages);
}

QTEST_GUILESS_MAIN(tst_zebDistributedServerLimits)
#include "tst_zebDistributedServerLimits.moc"
