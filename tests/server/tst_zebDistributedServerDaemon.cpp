#include "serverTestPeer.h"

#include <zebDistributedDeployment.h>
#include <zebDistributedMessage.h>
#include <zebDistributedResourceManager.h>
#include <zebDistributedServerDaemon.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

// A resource manager that answers what the test sets and records its calls.
class StandInManager : public zebDistributedResourceManager
{
public:
    QByteArray status() override
    {
        ++statusCalls;
        return document;
    }
    QString submit(QString input) override
    {
        submitted << input;
        return submitResult;
    }
    QString deljob(QString jobid) override
    {
        deleted << jobid;
        return deleteResult;
    }
    void jobEnded(const QString &jobid) override { ended << jobid; }

    // Returned to the asking peer byte for byte, as status() checks.
    QByteArray document = "{\"version\": \"1.1\"}";
    // The text "ERROR" makes the daemon answer ERRORJOB; other text is taken as the new job's id.
    QString submitResult = QStringLiteral("4711");
    QString deleteResult = QStringLiteral("OK");
    int statusCalls = 0;
    // The three lists keep each call in order. Tests compare a whole list, so a call made twice
    // fails just like a missing one.
    QStringList submitted;
    QStringList deleted;
    QStringList ended;
};

class tst_zebDistributedServerDaemon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void status();
    void newJob_data();
    void newJob();
    void newJobFromAnotherPeerReachesTheController();
    void delJob_data();
    void delJob();
    void announcements_data();
    void announcements();
    void endJobReachesTheController();
    void dataRelays_data();
    void dataRelays();
    void dataForAnAbsentPeerIsNotDelivered();
    void replyMethodsAreUnknown_data();
    void replyMethodsAreUnknown();
    void burstInOneSegment();
    void unauthenticatedPeersAreRefused_data();
    void unauthenticatedPeersAreRefused();
    void oversizedBodiesCloseTheConnection_data();
    void oversizedBodiesCloseTheConnection();
    void idleAndSlowPeersAreClosed_data();
    void idleAndSlowPeersAreClosed();
    void unprovedConnectionsAreCapped();
    void closedPeerIsNeverReused();
    void waitForConnection();
    void waitForData();
    void stopQuits();

private:
    // The controller's end: connected and announced as rank -1.
    bool openController(ServerTestPeer &peer);
    // Like openController(), but for one rank of a job; rank and job id together identify the
    // peer.
    bool openJob(ServerTestPeer &peer, const QString &jobId, int rank);

    // Made once per test object, not per test: the data functions derive their rows from it, and
    // init() then hands the same value to each new daemon.
    const QString secret = zebDistributedDeployment::createSecret();
    zebDistributedServerDaemon *daemon = nullptr;
    StandInManager *manager = nullptr;
};

void tst_zebDistributedServerDaemon::init()
{
    // Port 0 takes any free port; peers ask serverPort() for the number.
    daemon = new zebDistributedServerDaemon(QHostAddress(QHostAddress::LocalHost), 0);
    QVERIFY(daemon->isListening());
    manager = new StandInManager;
    // The manager and the secret are both in place before a test opens its first peer.
    daemon->setManager(manager);
    daemon->setSecret(secret);
}

void tst_zebDistributedServerDaemon::cleanup()
{
    // The daemon goes first, as it was given a pointer to the manager, which stays the test's own
    // to delete.
    delete daemon;
    delete manager;
    daemon = nullptr;
    manager = nullptr;
}

bool tst_zebDistributedServerDaemon::openController(ServerTestPeer &peer)
{
    if (!peer.open(daemon->serverPort()))
        return false;
    peer.announce(QString(), -1, secret);
    // Returns once the daemon has recorded the peer. A test that went on earlier could trigger a
    // message for the controller while the daemon does not know where to send it.
    return daemon->waitForConnection(-1, QString(), 5000);
}

bool tst_zebDistributedServerDaemon::openJob(ServerTestPeer &peer, const QString &jobId, int rank)
{
    if (!peer.open(daemon->serverPort()))
        return false;
    peer.announce(jobId, rank, secret);
    return daemon->waitForConnection(rank, jobId, 5000);
}

void tst_zebDistributedServerDaemon::status()
{
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(reply->method(), zebDistributedMessage::OKSTATUS);
    QCOMPARE(reply->rank(), -2);
    QCOMPARE(reply->jobid(), QString());
    QCOMPARE(reply->type(), QStringLiteral("application/json"));
    QCOMPARE(reply->content(), manager->document);
    QCOMPARE(manager->statusCalls, 1);
}

void tst_zebDistributedServerDaemon::newJob_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("method");

    QTest::newRow("queued") << QStringLiteral("4711") << int(zebDistributedMessage::OKJOB);
    QTest::newRow("refused") << QStringLiteral("ERROR") << int(zebDistributedMessage::ERRORJOB);
    // The comparison is case-sensitive, so this text is passed on as an ordinary id.
    QTest::newRow("lower-case error is a job id") << QStringLiteral("error") << int(zebDistributedMessage::OKJOB);
}

void tst_zebDistributedServerDaemon::newJob()
{
    QFETCH(QString, result);
    QFETCH(int, method);
    // The row's answer must be set before NEWJOB is written, because the daemon asks the manager
    // when it handles that request.
    manager->submitResult = result;

    ServerTestPeer controller;
    QVERIFY(openController(controller));
    // The description ends at its first NUL byte.
    controller.write(zebDistributedMessage::NEWJOB, QString(), 7, QByteArray("{\"script\": \"run.sh\"}\0junk", 26));
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(int(reply->method()), method);
    // Only OKJOB carries the job id and the submit id on the wire.
    if (method == zebDistributedMessage::OKJOB) {
        QCOMPARE(reply->jobid(), result);
        QCOMPARE(reply->rank(), 7);
    }
    // Of the 26 bytes sent, the first 20 are the description. The NUL, the four letters after it
    // and the literal's own closing NUL do not reach the manager.
    QCOMPARE(manager->submitted, QStringList{QStringLiteral("{\"script\": \"run.sh\"}")});
    // The controller submitted itself: one reply, not two.
    QVERIFY(controller.quiet());
}

void tst_zebDistributedServerDaemon::newJobFromAnotherPeerReachesTheController()
{
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    ServerTestPeer other;
    QVERIFY(openJob(other, QStringLiteral("12"), 0));
    // A job's rank 0 is reported to the controller. That message has to be taken out first, or it
    // would be mistaken for the copy of the OKJOB reply.
    QVERIFY(controller.next()); // the start of job 12

    other.write(zebDistributedMessage::NEWJOB, QString(), 3, "{\"script\": \"x\"}");
    auto toSender = other.next();
    auto toController = controller.next();
    QVERIFY(toSender && toController);
    QCOMPARE(toSender->method(), zebDistributedMessage::OKJOB);
    QCOMPARE(toController->method(), zebDistributedMessage::OKJOB);
    QCOMPARE(toController->jobid(), QStringLiteral("4711"));
    // Both ends receive the reply, and the submit id 3 chosen by the other peer is kept in the
    // controller's copy.
    QCOMPARE(toController->rank(), 3);
}

void tst_zebDistributedServerDaemon::delJob_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("method");

    QTest::newRow("deleted") << QStringLiteral("OK") << int(zebDistributedMessage::OKDEL);
    // The answer need not be exactly "OK"; as the last row shows, its case does matter.
    QTest::newRow("longer ok") << QStringLiteral("OK, gone") << int(zebDistributedMessage::OKDEL);
    QTest::newRow("error") << QStringLiteral("ERROR") << int(zebDistributedMessage::ERRORDEL);
    QTest::newRow("lower-case ok") << QStringLiteral("ok") << int(zebDistributedMessage::ERRORDEL);
}

void tst_zebDistributedServerDaemon::delJob()
{
    QFETCH(QString, result);
    QFETCH(int, method);
    manager->deleteResult = result;

    ServerTestPeer controller;
    QVERIFY(openController(controller));
    controller.write(zebDistributedMessage::DELJOB, QStringLiteral("42"), -2);
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(int(reply->method()), method);
    QCOMPARE(reply->jobid(), QStringLiteral("42"));
    QCOMPARE(manager->deleted, QStringList{QStringLiteral("42")});
}

// The rank decides whether the controller hears of an announcement: 0 and -4 are passed on, 1 is
// not. In each row the peer is recorded, since openJob() waits for that.
void tst_zebDistributedServerDaemon::announcements_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<bool>("forwarded");

    QTest::newRow("rank 0 starts the job") << 0 << true;
    QTest::newRow("rank 1 is only recorded") << 1 << false;
    QTest::newRow("rank -4 starts the job") << -4 << true;
}

void tst_zebDistributedServerDaemon::announcements()
{
    QFETCH(int, rank);
    QFETCH(bool, forwarded);

    ServerTestPeer controller;
    QVERIFY(openController(controller));
    ServerTestPeer job;
    QVERIFY(openJob(job, QStringLiteral("77"), rank));
    if (!forwarded) {
        // openJob() has returned, so the daemon has already handled the announcement, and silence
        // now means that it was not forwarded.
        QVERIFY(controller.quiet());
        return;
    }
    auto start = controller.next();
    QVERIFY(start);
    QCOMPARE(start->method(), zebDistributedMessage::SETRANK);
    QCOMPARE(start->jobid(), QStringLiteral("77"));
    QCOMPARE(start->rank(), rank);
    // The controller learns of the start, not of the secret.
    QVERIFY(!start->content().contains(secret.toUtf8()));
}

void tst_zebDistributedServerDaemon::endJobReachesTheController()
{
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    ServerTestPeer job;
    // Rank 1 is used because its announcement is not forwarded, so the first message the
    // controller receives is the end of the job. It also shows that the end may be reported by a
    // rank other than 0.
    QVERIFY(openJob(job, QStringLiteral("5"), 1));
    job.write(zebDistributedMessage::ENDJOB, QStringLiteral("5"), 1);
    auto end = controller.next();
    QVERIFY(end);
    QCOMPARE(end->method(), zebDistributedMessage::ENDJOB);
    QCOMPARE(end->jobid(), QStringLiteral("5"));
    // The daemon sends no reply to ENDJOB.
    QVERIFY(job.quiet(50));
    // The manager hears of it too (the OAR manager drops the job's wrapper script).
    QCOMPARE(manager->ended, QStringList{"5"});
}

// The last column is the sender's rank, which the daemon puts into the x-forwarded-for header. In
// the second row the job id matches no peer: rank -1 alone leads to the controller.
void tst_zebDistributedServerDaemon::dataRelays_data()
{
    QTest::addColumn<int>("fromRank");
    QTest::addColumn<int>("toRank");
    QTest::addColumn<QString>("toJob");
    QTest::addColumn<QString>("forwardedFor");

    QTest::newRow("job rank to controller") << 2 << -1 << QStringLiteral("9") << QStringLiteral("2");
    QTest::newRow("rank -1 reaches the controller whatever the job id") << 2 << -1 << QStringLiteral("other")
                                                                         << QStringLiteral("2");
    QTest::newRow("controller to job rank") << -1 << 1 << QStringLiteral("9") << QStringLiteral("-1");
    QTest::newRow("job rank to job rank") << 2 << 1 << QStringLiteral("9") << QStringLiteral("2");
}

// Ranks 1 and 2 are used, and not 0, so that no start message is waiting at the controller when
// the relayed data is read.
void tst_zebDistributedServerDaemon::dataRelays()
{
    QFETCH(int, fromRank);
    QFETCH(int, toRank);
    QFETCH(QString, toJob);
    QFETCH(QString, forwardedFor);

    ServerTestPeer controller, rank1, rank2;
    QVERIFY(openController(controller));
    QVERIFY(openJob(rank1, QStringLiteral("9"), 1));
    QVERIFY(openJob(rank2, QStringLiteral("9"), 2));
    // A rank of -1 in the row selects the controller; otherwise the sender is rank 2 and the
    // receiver rank 1 of job 9.
    ServerTestPeer &from = fromRank == -1 ? controller : rank2;
    ServerTestPeer &to = toRank == -1 ? controller : rank1;

    // Sent without extra headers, so the x-forwarded-for found on arrival must have been added on
    // the way.
    zebDistributedMessage data(zebDistributedMessage::DATA, toJob, toRank, QVariant(QStringLiteral("payload")),
                               QHash<QString, QString>());
    from.write(data);
    auto relayed = to.next();
    QVERIFY(relayed);
    QCOMPARE(relayed->method(), zebDistributedMessage::DATA);
    QCOMPARE(relayed->header(QStringLiteral("x-forwarded-for")), forwardedFor);
    // The content type has to survive the relay, because the receiver needs it to decode the body
    // as a variant.
    QCOMPARE(relayed->header(QStringLiteral("content-type")), QStringLiteral("qvariant"));
    QCOMPARE(relayed->variant().toString(), QStringLiteral("payload"));
}

void tst_zebDistributedServerDaemon::dataForAnAbsentPeerIsNotDelivered()
{
    ServerTestPeer controller, job;
    QVERIFY(openController(controller));
    QVERIFY(openJob(job, QStringLiteral("9"), 1));
    controller.write(zebDistributedMessage::DATA, QStringLiteral("9"), 5, "abc", QStringLiteral("raw"));
    // Rank 5 of job 9 does not exist. The data is neither given to another rank of that job nor
    // answered with an error to the sender.
    QVERIFY(job.quiet());
    QVERIFY(controller.quiet(50));

    // A sender that never announced itself is rank 0; here it is the
    // controller's connection that is known, so ask from an announced-less
    // but authenticated connection.
    ServerTestPeer anonymous;
    QVERIFY(anonymous.open(daemon->serverPort()));
    // Rank -2 proves the secret without taking a place as controller or job, which is why the
    // relayed message names the sender as 0.
    anonymous.announce(QString(), -2, secret);
    anonymous.write(zebDistributedMessage::DATA, QStringLiteral("9"), 1, "xyz", QStringLiteral("raw"));
    auto relayed = job.next();
    QVERIFY(relayed);
    QCOMPARE(relayed->header(QStringLiteral("x-forwarded-for")), QStringLiteral("0"));
    QCOMPARE(relayed->content(), QByteArray("xyz"));
}

void tst_zebDistributedServerDaemon::replyMethodsAreUnknown_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("OKSTATUS") << int(zebDistributedMessage::OKSTATUS);
    QTest::newRow("OKJOB") << int(zebDistributedMessage::OKJOB);
    QTest::newRow("ERRORJOB") << int(zebDistributedMessage::ERRORJOB);
    QTest::newRow("OKDEL") << int(zebDistributedMessage::OKDEL);
    QTest::newRow("ERRORDEL") << int(zebDistributedMessage::ERRORDEL);
    QTest::newRow("ERROR_UNKNOWN") << int(zebDistributedMessage::ERROR_UNKNOWN);
}

// These methods are answers that the daemon itself sends. Received as requests they get the
// unknown-method reply, and the manager is not called.
void tst_zebDistributedServerDaemon::replyMethodsAreUnknown()
{
    QFETCH(int, method);
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    controller.write(zebDistributedMessage::Method(method), QStringLiteral("1"), 3);
    // No reader recognises the ERROR_UNKNOWN status line, so look at the bytes.
    QTRY_VERIFY(controller.socket->bytesAvailable() > 0);
    // The first bytes may be just part of the reply; the short wait lets the rest arrive before
    // everything is compared.
    QTest::qWait(20);
    QCOMPARE(controller.socket->readAll(), QByteArray("HTTP/1.1 404 OK\nContent-Length: 0\n\n"));
    QVERIFY(manager->submitted.isEmpty());
    QCOMPARE(manager->statusCalls, 0);
}

// Several messages can reach the daemon in a single read. If it handled one message per arrival,
// the others would stay in the buffer until more data came, and this test would run out of
// replies.
void tst_zebDistributedServerDaemon::burstInOneSegment()
{
    ServerTestPeer controller;
    QVERIFY(controller.open(daemon->serverPort()));
    // Announcement, two requests and a deletion, written as one block.
    QByteArray block;
    {
        QTcpSocket *socket = controller.socket;
        // Keeps slots connected to this socket from running while the block is being put together;
        // the earlier state is restored before the flush.
        const bool blocked = socket->blockSignals(true);
        zebDistributedDeployment::announce(socket, QString(), -1, secret);
        zebDistributedMessage status(zebDistributedMessage::STATUS, QString(), -2, 0, QStringLiteral("json"),
                                     QByteArray(), QHash<QString, QString>());
        status.send(socket);
        zebDistributedMessage job(zebDistributedMessage::NEWJOB, QString(), 1, 2, QStringLiteral("json"), "{}",
                                  QHash<QString, QString>());
        job.send(socket);
        zebDistributedMessage del(zebDistributedMessage::DELJOB, QStringLiteral("8"), -2, 0, QStringLiteral("json"),
                                  QByteArray(), QHash<QString, QString>());
        del.send(socket);
        socket->blockSignals(blocked);
        socket->flush();
    }
    QList<int> methods;
    // Four messages give three replies, since an accepted announcement is not answered. The
    // replies come back in the order of the requests.
    for (int i = 0; i < 3; ++i) {
        auto reply = controller.next();
        QVERIFY2(reply, qPrintable(QStringLiteral("reply %1 missing").arg(i)));
        methods << int(reply->method());
    }
    QCOMPARE(methods, (QList<int>{zebDistributedMessage::OKSTATUS, zebDistributedMessage::OKJOB,
                                  zebDistributedMessage::OKDEL}));
}

void tst_zebDistributedServerDaemon::unauthenticatedPeersAreRefused_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("announceFirst");

    QTest::newRow("no announcement") << QString() << false;
    QTest::newRow("announcement without secret") << QString() << true;
    QTest::newRow("wrong secret") << QStringLiteral("0123456789abcdef") << true;
    // The first character becomes "1" if it was "0" and "0" otherwise, so the text always differs
    // from the real secret in one place and keeps its length.
    QTest::newRow("secret with one byte changed") << QString(secret).replace(0, 1, secret.at(0) == QLatin1Char('0') ? "1" : "0")
                                                  << true;
}

void tst_zebDistributedServerDaemon::unauthenticatedPeersAreRefused()
{
    QFETCH(QString, given);
    QFETCH(bool, announceFirst);

    ServerTestPeer controller;
    QVERIFY(openController(controller));
    ServerTestPeer intruder;
    QVERIFY(intruder.open(daemon->serverPort()));
    // The peer claims rank -1, the controller's own place, so the test also covers an attempt to
    // replace the controller that is already connected.
    if (announceFirst)
        intruder.announce(QString(), -1, given);
    intruder.write(zebDistributedMessage::NEWJOB, QString(), 1, "{\"script\": \"/bin/evil\"}");
    intruder.write(zebDistributedMessage::STOP, QString(), -2);
    // Both requests were written right behind the announcement. Closing has to win over them: no
    // job may reach the manager, and the status reply below shows that STOP was not obeyed either.
    QVERIFY(intruder.closedByPeer());
    QVERIFY(manager->submitted.isEmpty());
    // The real controller keeps its place and is still served.
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(reply->method(), zebDistributedMessage::OKSTATUS);
}

// The whole literal, NUL bytes included.
template <size_t N>
static QByteArray withNul(const char (&text)[N])
{
    // N counts the literal's closing NUL, which is left out: for "ab\0" N is 4 and three bytes are
    // returned. Building the array from a plain pointer would end at the first NUL.
    return QByteArray(text, int(N - 1));
}

void tst_zebDistributedServerDaemon::oversizedBodiesCloseTheConnection_data()
{
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QByteArray>("headers");

    // One byte above the limit, the smallest size that has to be refused.
    const QByteArray above = QByteArray::number(zebDistributedServerDaemon::maximumBodySize + 1);
    QTest::newRow("above the limit") << true << "Content-Length: " + above + "\nContent-Type: raw\n\n";
    QTest::newRow("large before the secret") << false << QByteArray("Content-Length: 4096\nContent-Type: raw\n\n");
    // The size the limit is checked on is the size the body is framed by,
    // however the header block is spelt.
    QTest::newRow("NUL after the size") << true << withNul("Content-Length: 2000000000\0\n\n");
    QTest::newRow("NUL after the size, unproved") << false << withNul("Content-Length: 4096\0junk\n\n");
    QTest::newRow("NUL line ends the block")
        << true << withNul("Content-Length: 2000000000\nContent-Type: raw\n\0\n");
    // This is 2^32 + 1. Cut down to 32 bits it would become 1 and pass the check on the limit.
    QTest::newRow("size beyond 32 bits") << true << QByteArray("Content-Length: 4294967297\n\n");
    // A lenient parser would stop at the letters and accept 12 as the size.
    QTest::newRow("size not a number") << true << QByteArray("Content-Length: 12abc\n\n");
    // A negative number is below the upper limit, so a comparison with that limit alone would let
    // it through.
    QTest::newRow("negative size") << true << QByteArray("Content-Length: -5\n\n");
}

void tst_zebDistributedServerDaemon::oversizedBodiesCloseTheConnection()
{
    QFETCH(bool, authenticated);
    QFETCH(QByteArray, headers);

    ServerTestPeer peer;
    QVERIFY(peer.open(daemon->serverPort()));
    if (authenticated)
        peer.announce(QString(), -1, secret);
    // Only the header block and a little of the announced body are sent:
    // the daemon must decide before the body is buffered.
    peer.socket->write("POST /data/9/1 HTTP/1.1\n" + headers + "0123456789");
    peer.socket->flush();
    QVERIFY(peer.closedByPeer());
    // The connection must be closed without any of the input having been taken for a job.
    QVERIFY(manager->submitted.isEmpty());
}

void tst_zebDistributedServerDaemon::idleAndSlowPeersAreClosed_data()
{
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QByteArray>("trickle");

    QTest::newRow("idle, unproved") << false << QByteArray();
    // The block has 60 bytes. At one byte every 50 ms it would need about three seconds, far
    // beyond the 400 ms allowed for the handshake, so the daemon has to close the connection in
    // the middle of it.
    QTest::newRow("announcement a byte at a time")
        << false << QByteArray("POST /setrank HTTP/1.1\nx-zeb-rankid: -1\nContent-Length: 32\n\n");
    // 100 bytes are announced but four are sent. The peer has proved the secret, so it is the
    // stall limit that must end this one.
    QTest::newRow("stalled body") << true << QByteArray("POST /data/9/1 HTTP/1.1\nContent-Length: 100\n\n0123");
}

void tst_zebDistributedServerDaemon::idleAndSlowPeersAreClosed()
{
    QFETCH(bool, authenticated);
    QFETCH(QByteArray, trickle);
    // Shortened before the peer connects, so that both limits run out within the test.
    zebDistributedServerDaemon::setHandshakeTimeout(400);
    zebDistributedServerDaemon::setStallTimeout(400);

    ServerTestPeer peer;
    QVERIFY(peer.open(daemon->serverPort()));
    if (authenticated) {
        peer.announce(QString(), -1, secret);
        // The peer must count as proved before the incomplete message is written; otherwise the
        // row could end by the handshake limit instead.
        QVERIFY(daemon->waitForConnection(-1, QString(), 5000));
        peer.socket->write(trickle);
        peer.socket->flush();
    } else {
        // One byte every 50 ms: it keeps arriving, but never proves the secret.
        for (int i = 0; i < trickle.size() && peer.socket->state() == QAbstractSocket::ConnectedState; ++i) {
            peer.socket->write(trickle.mid(i, 1));
            peer.socket->flush();
            QTest::qWait(50);
        }
    }
    QVERIFY(peer.closedByPeer(5000));

    // A peer that proves the secret at once stays, and is served after the limits.
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    // Longer than both 400 ms limits. A proved peer that is idle between messages must stay
    // connected.
    QTest::qWait(600);
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(reply->method(), zebDistributedMessage::OKSTATUS);
    // The limits are static and outlive this test's daemon, so longer ones are set again for the
    // tests that follow.
    zebDistributedServerDaemon::setHandshakeTimeout(5000);
    zebDistributedServerDaemon::setStallTimeout(30000);
}

void tst_zebDistributedServerDaemon::unprovedConnectionsAreCapped()
{
    const int cap = daemon->maximumUnprovedConnections();
    // Owns the sockets until the test ends, so a connection that disappears before then was not
    // closed from this side.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < cap + 20; ++i) {
        idle.emplace_back(new QTcpSocket);
        idle.back()->connectToHost(QHostAddress::LocalHost, daemon->serverPort());
    }
    // With 20 connections more than the cap, at least 20 have to be closed. A socket leaves the
    // unconnected state as soon as connectToHost() is called, so those still connecting are not
    // counted here.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<QTcpSocket> &s) {
                                 return s->state() == QAbstractSocket::UnconnectedState;
                             }) >= 20, 10000);
    int open = 0;
    for (const auto &socket : idle)
        open += socket->state() == QAbstractSocket::ConnectedState;
    // Checked apart from the number closed: however many have gone, no more than the cap may
    // remain open.
    QVERIFY2(open <= cap, qPrintable(QString::number(open)));

    // The oldest waiting ones give way: an honest controller is served.
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    controller.write(zebDistributedMessage::STATUS, QString(), -2);
    auto reply = controller.next();
    QVERIFY(reply);
    QCOMPARE(reply->method(), zebDistributedMessage::OKSTATUS);
}

void tst_zebDistributedServerDaemon::closedPeerIsNeverReused()
{
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    {
        ServerTestPeer gone;
        QVERIFY(openJob(gone, QStringLiteral("3"), 1));
        gone.socket->disconnectFromHost();
        // The disconnect may already be complete, and waitForDisconnected() returns false on an
        // unconnected socket, so the state is looked at first.
        QVERIFY(gone.socket->state() == QAbstractSocket::UnconnectedState || gone.socket->waitForDisconnected(5000));
    }
    // Runs the event loop so that the daemon can notice the closed connection before it is asked
    // about it.
    QTest::qWait(100);
    QVERIFY(!daemon->waitForConnection(1, QStringLiteral("3"), 200));
    controller.write(zebDistributedMessage::DATA, QStringLiteral("3"), 1, "lost", QStringLiteral("raw"));
    QVERIFY(controller.quiet(100));

    ServerTestPeer again;
    QVERIFY(openJob(again, QStringLiteral("3"), 1));
    controller.write(zebDistributedMessage::DATA, QStringLiteral("3"), 1, "found", QStringLiteral("raw"));
    // The first message the new connection receives is "found". The earlier data was dropped and
    // not kept for the next peer with the same job and rank.
    auto relayed = again.next();
    QVERIFY(relayed);
    QCOMPARE(relayed->content(), QByteArray("found"));
}

void tst_zebDistributedServerDaemon::waitForConnection()
{
    QVERIFY(!daemon->waitForConnection(4, QStringLiteral("x"), 100));
    ServerTestPeer job;
    QVERIFY(job.open(daemon->serverPort()));
    // The timer fires while waitForConnection() is already waiting in this thread, so the
    // announcement can be sent only if the wait keeps processing events.
    QTimer::singleShot(50, [&] { job.announce(QStringLiteral("x"), 4, secret); });
    QVERIFY(daemon->waitForConnection(4, QStringLiteral("x"), 5000));
}

void tst_zebDistributedServerDaemon::waitForData()
{
    // For a peer that is not connected the result is an empty array.
    QCOMPARE(daemon->waitForData(1, QStringLiteral("none")), QByteArray());
    ServerTestPeer job;
    QVERIFY(openJob(job, QStringLiteral("w"), 1));
    // The data is addressed to rank -1 although no controller is connected. waitForData() looks
    // for the sender, rank 1 of the job, and still returns the body.
    job.write(zebDistributedMessage::DATA, QStringLiteral("w"), -1, "body", QStringLiteral("raw"));
    QCOMPARE(daemon->waitForData(1, QStringLiteral("w")), QByteArray("body"));
}

void tst_zebDistributedServerDaemon::stopQuits()
{
    ServerTestPeer controller;
    QVERIFY(openController(controller));
    QEventLoop loop;
    bool timedOut = false;
    // With the loop as its context, the timer is dropped when the loop is destroyed, so it cannot
    // touch the test's local variables after the test has returned.
    QTimer::singleShot(5000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Written from inside the running loop. A quit that came before exec() would have no effect on
    // it, and the test would end by the timer.
    QTimer::singleShot(0, [&] { controller.write(zebDistributedMessage::STOP, QString(), -2); });
    loop.exec();
    QVERIFY(!timedOut);
}

QTEST_GUILESS_MAIN(tst_zebDistributedServerDaemon)
#include "tst_zebDistributedServerDaemon.moc"
