/*
 * Checks the text form of zebDistributedMessage in both directions: what req() and send() write,
 * and what canParse() and parse() make of bytes from a buffer or a loopback socket. Table rows pin
 * down the exact wire text and the values read back, while the socket tests control how the bytes
 * are cut up and when they arrive. An incomplete header block must stay unread for a later
 * attempt, whereas a body is waited for inside parse(). That wait has a static time limit shared
 * by the tests, so a test that changes it has to set it back.
 */
#include <zebDistributedMessage.h>

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Needed for the method columns of the tables, whose values are stored in QVariants.
Q_DECLARE_METATYPE(zebDistributedMessage::Method)

namespace {

// Two connected sockets on the loopback interface, both owned by the test thread.
struct SocketPair
{
    QTcpServer server;
    QTcpSocket client;
    std::unique_ptr<QTcpSocket> peer;

    // Both ends can be set up from one thread because the blocking waits do the work of an event
    // loop.
    bool open()
    {
        // Port 0 lets the system choose a free port, so parallel test runs do not collide;
        // serverPort() then tells which one it was.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!client.waitForConnected(5000) || !server.waitForNewConnection(5000))
            return false;
        // The socket is also a child of the server. As peer is declared after server it is
        // destroyed first and leaves the server's child list, so it is not deleted twice.
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }

    // Everything the peer receives until count bytes have arrived.
    QByteArray receive(qint64 count)
    {
        // Sends what write() has only buffered, as no event loop runs here to do it.
        client.flush();
        QByteArray all;
        // Gives up after five seconds without new data and returns what came, so a short message
        // shows up as a failed comparison. With a count of 0 the loop is skipped and nothing is
        // read.
        while (all.size() < count && peer->waitForReadyRead(5000))
            all += peer->readAll();
        return all;
    }
};

// Writes each piece from a thread of its own with a pause after it, so the
// pieces reach the reader as separate segments; holds the connection open
// for holdMs at the end, or with UntilReleased until release() (or the
// writer's end).
class SegmentWriter
{
public:
    // Negative, so it cannot be mistaken for a real hold time.
    static constexpr int UntilReleased = -1;

    // The lambda copies port, pieces and times, since the thread goes on after the constructor has
    // returned; the mutex, condition and flag are reached through this.
    SegmentWriter(quint16 port, QList<QByteArray> pieces, int gapMs, int holdMs)
        : m_thread([=] {
              // Created inside the thread, because a socket has to be used in the thread it
              // belongs to.
              QTcpSocket socket;
              socket.connectToHost(QHostAddress::LocalHost, port);
              if (!socket.waitForConnected(5000))
                  return;
              for (const QByteArray &piece : pieces) {
                  socket.write(piece);
                  // Without an event loop in this thread, write() alone would leave the piece in
                  // the buffer during the pause.
                  socket.waitForBytesWritten(5000);
                  std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
              }
              if (holdMs == UntilReleased) {
                  std::unique_lock<std::mutex> lock(m_mutex);
                  // The predicate covers a release() that came before the wait began, as well as
                  // spurious wake-ups.
                  m_releasedChanged.wait(lock, [this] { return m_released; });
              } else {
                  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              }
              socket.disconnectFromHost();
          })
    {
    }
    ~SegmentWriter()
    {
        // Has to come before the join: a thread still waiting under UntilReleased would never end.
        // It also covers a test that returns early on a failed check.
        release();
        m_thread.join();
    }

    // May be called more than once; a test can release early and the destructor does so again.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_releasedChanged.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_releasedChanged;
    bool m_released = false;
    std::thread m_thread; // last: started once the members it uses exist
};

// Parses text held in memory, for cases where the timing of arrival plays no part. The parse
// result is stored only if the caller passes a pointer for it.
zebDistributedMessage parseBytes(const QByteArray &text, int *result = nullptr)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    zebDistributedMessage message;
    const int r = message.parse(&buffer);
    if (result)
        *result = r;
    return message;
}

} // namespace

// Qt Test runs initTestCase first and then the test slots in the order declared here; a slot
// ending in _data only supplies rows to its namesake.
class tst_zebDistributedMessage : public QObject
{
    Q_OBJECT

private slots:
    // Keeps the wait for a body that never completes to 300 ms.
    void initTestCase() { zebDistributedMessage::setWaitTimeout(300); }

    void reqAndParse_data();
    void reqAndParse();
    void parseText_data();
    void parseText();
    void send_data();
    void send();
    void twoMessagesInOneSegment();
    void headerBlockOverSeveralSegments();
    void bodyOverSeveralSegments();
    void bodyThatStopsArriving();
    void canParse_data();
    void canParse();
    void overlongHeaderBlockIsDropped();
    void variantRoundTrip();
    void lineBreaksInValuesStayInTheirLine();
};

// The first three columns build the message, req is the text expected from it, and the last three
// are what a reader gets back. These differ where the text does not carry a value.
void tst_zebDistributedMessage::reqAndParse_data()
{
    using M = zebDistributedMessage;
    QTest::addColumn<M::Method>("method");
    QTest::addColumn<QString>("jobid");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("req");
    QTest::addColumn<M::Method>("readMethod");
    QTest::addColumn<QString>("readJobid");
    QTest::addColumn<int>("readRank");

    // A rank of -2 is what a reader reports when the text holds no rank.
    QTest::newRow("STATUS") << M::STATUS << "" << -2 << "GET /status HTTP/1.1\n" << M::STATUS << "" << -2;
    QTest::newRow("OKSTATUS") << M::OKSTATUS << "" << -2 << "HTTP/1.1 200 OK\nX-ZEB-Status: OK\n"
                              << M::OKSTATUS << "" << -2;
    // The number after /job/ comes back as the rank here, not as a job id.
    QTest::newRow("NEWJOB") << M::NEWJOB << "" << 7 << "PUT /job/7 HTTP/1.1\n" << M::NEWJOB << "" << 7;
    QTest::newRow("OKJOB") << M::OKJOB << "42" << 7 << "HTTP/1.1 201 OK\nX-ZEB-JobId: 42\nX-ZEB-RankId: 7\n"
                           << M::OKJOB << "42" << 7;
    // The 400 line has no place for the rank, so the 7 is lost on the way.
    QTest::newRow("ERRORJOB") << M::ERRORJOB << "" << 7 << "HTTP/1.1 400 OK\n" << M::ERRORJOB << "" << -2;
    QTest::newRow("DELJOB") << M::DELJOB << "42" << -2 << "DELETE /job/42 HTTP/1.1\n" << M::DELJOB << "42" << -2;
    QTest::newRow("OKDEL") << M::OKDEL << "42" << -2 << "HTTP/1.1 204 OK\nX-ZEB-JobId: 42\n" << M::OKDEL << "42"
                           << -2;
    QTest::newRow("ERRORDEL") << M::ERRORDEL << "42" << -2 << "HTTP/1.1 410 OK\nX-ZEB-JobId: 42\n" << M::ERRORDEL
                              << "42" << -2;
    // The request line starts like that of DELJOB; the X-ZEB-Finished header makes the difference.
    // Rank 0 is not sent and reads back as -2.
    QTest::newRow("ENDJOB") << M::ENDJOB << "42" << 0 << "DELETE /job/42\nX-ZEB-Finished: 42\n" << M::ENDJOB
                            << "42" << -2;
    QTest::newRow("DATA") << M::DATA << "7" << 3 << "POST /data/7/3 HTTP/1.1\n" << M::DATA << "7" << 3;
    QTest::newRow("DATA to controller") << M::DATA << "7" << -1 << "POST /data/7/-1 HTTP/1.1\n" << M::DATA << "7"
                                        << -1;
    // The empty job id leaves two slashes in a row, which keeps the rank in its place behind the
    // second one.
    QTest::newRow("SETRANK controller") << M::SETRANK << "" << -1 << "PUT /rank//-1 HTTP/1.1\n" << M::SETRANK << ""
                                        << -1;
    QTest::newRow("SETRANK job") << M::SETRANK << "1234" << 2 << "PUT /rank/1234/2 HTTP/1.1\n" << M::SETRANK
                                 << "1234" << 2;
    // No reader recognises the 404 line: the message keeps its unfilled method.
    QTest::newRow("ERROR_UNKNOWN") << M::ERROR_UNKNOWN << "" << -2 << "HTTP/1.1 404 OK\n" << M::INVALID << ""
                                   << -2;
    QTest::newRow("STOP") << M::STOP << "" << -2 << "DELETE / HTTP/1.1\n" << M::STOP << "" << -2;
    // A value outside the enum gives an empty first line, which must still be sent and consumed as
    // a whole message.
    QTest::newRow("unsupported") << M::Method(99) << "1" << 1 << "\n" << M::INVALID << "" << -2;
}

void tst_zebDistributedMessage::reqAndParse()
{
    QFETCH(zebDistributedMessage::Method, method);
    QFETCH(QString, jobid);
    QFETCH(int, rank);
    QFETCH(QString, req);
    QFETCH(zebDistributedMessage::Method, readMethod);
    QFETCH(QString, readJobid);
    QFETCH(int, readRank);

    zebDistributedMessage message(method, jobid, rank, 0, QString(), QByteArray(), {});
    QCOMPARE(message.req(), req);

    SocketPair pair;
    QVERIFY(pair.open());
    QVERIFY(message.send(&pair.client) > 0);
    QVERIFY(pair.peer->waitForReadyRead(5000));
    // The header block may come in parts, and canParse() consumes nothing, so it can be asked
    // again after each arrival.
    while (!zebDistributedMessage::canParse(pair.peer.get()))
        QVERIFY(pair.peer->waitForReadyRead(5000));

    zebDistributedMessage read;
    QCOMPARE(read.parse(pair.peer.get()), int(zebDistributedMessage::Parsed));
    QCOMPARE(read.method(), readMethod);
    QCOMPARE(read.jobid(), readJobid);
    QCOMPARE(read.rank(), readRank);
    // Size 0 comes from the Content-Length line that send() adds; without such a line it would be
    // -1.
    QCOMPARE(read.size(), qint64(0));
    QCOMPARE(pair.peer->bytesAvailable(), qint64(0));
}

// Each text is a complete header block, so parse() reports Parsed even where the content makes no
// sense. A size of -1 means no length was given.
void tst_zebDistributedMessage::parseText_data()
{
    using M = zebDistributedMessage;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<M::Method>("method");
    QTest::addColumn<QString>("jobid");
    QTest::addColumn<int>("rank");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");

    QTest::newRow("NEWJOB without submit id keeps the rank")
        << QByteArray("PUT /job HTTP/1.1\nContent-Length: 0\n\n") << M::NEWJOB << "" << -2 << qint64(0)
        << QByteArray() << "";
    // The 200 line alone does not make an OKSTATUS; it takes the X-ZEB-Status header too.
    QTest::newRow("200 without status header")
        << QByteArray("HTTP/1.1 200 OK\nContent-Length: 0\n\n") << M::INVALID << "" << -2 << qint64(0)
        << QByteArray() << "";
    QTest::newRow("DELETE /job without finished header")
        << QByteArray("DELETE /job/42\n\n") << M::DELJOB << "42" << -2 << qint64(-1) << QByteArray() << "";
    // Five of the nine bytes after the blank line belong to the body and REST is not part of it. A
    // body without a Content-Type gets the type "unknown".
    QTest::newRow("length key in any case")
        << QByteArray("POST /data/7/3 HTTP/1.1\ncontent-LENGTH: 5\n\nabcdeREST") << M::DATA << "7" << 3
        << qint64(5) << QByteArray("abcde") << "unknown";
    QTest::newRow("typed body")
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 2\nContent-Type:   json  \n\n{}") << M::DATA
        << "7" << 3 << qint64(2) << QByteArray("{}") << "json";
    // Without a length abc is not taken as a body, and the type stays empty.
    QTest::newRow("no length") << QByteArray("POST /data/7/3 HTTP/1.1\nx: y\n\nabc") << M::DATA << "7" << 3
                               << qint64(-1) << QByteArray() << "";
    // A length that cannot be converted counts as 0, unlike a missing one, which gives -1.
    QTest::newRow("length not a number")
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: five\n\nabc") << M::DATA << "7" << 3 << qint64(0)
        << QByteArray() << "";
    // 99999999999 is above 2147483647, the largest signed 32-bit value, and is treated like text
    // that is no number.
    QTest::newRow("length beyond 32 bits")
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 99999999999\n\nabc") << M::DATA << "7" << 3
        << qint64(0) << QByteArray() << "";
    QTest::newRow("job id with slash is cut") << QByteArray("DELETE /job/a/b HTTP/1.1\n\n") << M::DELJOB << "a"
                                              << -2 << qint64(-1) << QByteArray() << "";
    // The letters HTTP are taken out wherever they stand in the id, so xHTTPy becomes xy.
    QTest::newRow("job id with HTTP loses it") << QByteArray("DELETE /job/xHTTPy HTTP/1.1\n\n") << M::DELJOB
                                               << "xy" << -2 << qint64(-1) << QByteArray() << "";
    QTest::newRow("DATA job id is not trimmed") << QByteArray("POST /data/ 7 /3 HTTP/1.1\n\n") << M::DATA << " 7 "
                                                << 3 << qint64(-1) << QByteArray() << "";
    QTest::newRow("SETRANK with nothing after it") << QByteArray("PUT /rank\n\n") << M::SETRANK << "" << -2
                                                   << qint64(-1) << QByteArray() << "";
    QTest::newRow("DELETE /job alone") << QByteArray("DELETE /job\n\n") << M::DELJOB << "" << -2 << qint64(-1)
                                       << QByteArray() << "";
    // The id is what follows the second slash of the line. Here that slash is the one in HTTP/1.1,
    // which leaves 1.1 as the job id.
    QTest::newRow("DELETE /jobs is never STOP") << QByteArray("DELETE /jobs HTTP/1.1\n\n") << M::DELJOB << "1.1"
                                                << -2 << qint64(-1) << QByteArray() << "";
    // A rank that is present but unreadable gives 0; only an absent one leaves -2.
    QTest::newRow("rank not a number") << QByteArray("PUT /rank/9/x HTTP/1.1\n\n") << M::SETRANK << "9" << 0
                                       << qint64(-1) << QByteArray() << "";
    QTest::newRow("OKJOB ids trimmed from headers")
        << QByteArray("HTTP/1.1 201 OK\nX-ZEB-JobId:   12  \nX-ZEB-RankId: 5\nContent-Length: 0\n\n") << M::OKJOB
        << "12" << 5 << qint64(0) << QByteArray() << "";
    // The length of 18 is passed because the constructor would otherwise stop at the NUL: 11
    // characters, the NUL, junk and two line breaks.
    QTest::newRow("NUL ends the first line") << QByteArray("GET /status\0junk\n\n", 18) << M::STATUS << "" << -2
                                             << qint64(-1) << QByteArray() << "";
    QTest::newRow("header without colon is ignored")
        << QByteArray("GET /status HTTP/1.1\nnonsense\nContent-Length: 0\n\n") << M::STATUS << "" << -2
        << qint64(0) << QByteArray() << "";
    // Parsed tells that the header block was complete, not that its first line was understood; the
    // method shows that.
    QTest::newRow("unknown first line") << QByteArray("BREW /coffee HTTP/1.1\n\n") << M::INVALID << "" << -2
                                        << qint64(-1) << QByteArray() << "";
}

void tst_zebDistributedMessage::parseText()
{
    QFETCH(QByteArray, text);
    QFETCH(zebDistributedMessage::Method, method);
    QFETCH(QString, jobid);
    QFETCH(int, rank);
    QFETCH(qint64, size);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);

    int result = 0;
    zebDistributedMessage message = parseBytes(text, &result);
    QCOMPARE(result, int(zebDistributedMessage::Parsed));
    QCOMPARE(message.method(), method);
    QCOMPARE(message.jobid(), jobid);
    QCOMPARE(message.rank(), rank);
    QCOMPARE(message.size(), size);
    QCOMPARE(message.content(), content);
    QCOMPARE(message.type(), type);
}

// The rows use job id 7 and rank 3, which send() fills in, and bytes is the whole expected output.
void tst_zebDistributedMessage::send_data()
{
    using M = zebDistributedMessage;
    using H = QHash<QString, QString>;
    QTest::addColumn<M::Method>("method");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<H>("headers");
    QTest::addColumn<QByteArray>("bytes");

    // A size of 0 outweighs the given content: neither the body nor its type nor the extra headers
    // are written.
    QTest::newRow("empty body drops the headers")
        << M::STATUS << qint64(0) << "json" << QByteArray("ignored") << H{{"x-forwarded-for", "3"}}
        << QByteArray("GET /status HTTP/1.1\nContent-Length: 0\n\n");
    // The caller's content-length of 9 is left out, so the reader finds just one length, the real
    // one of 2.
    QTest::newRow("json body")
        << M::DATA << qint64(2) << "json" << QByteArray("{}") << H{{"x-forwarded-for", "3"}, {"content-length", "9"}}
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 2\nContent-Type: json\nx-forwarded-for: 3\n\n{}");
    QTest::newRow("header keys keep their case")
        << M::DATA << qint64(1) << "" << QByteArray("z") << H{{"X-Custom", "v"}}
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 1\nX-Custom: v\n\nz");
    // A body always travels with its length, so the reader can frame it.
    QTest::newRow("unknown size with body")
        << M::DATA << qint64(-1) << "json" << QByteArray("abc") << H()
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 3\nContent-Type: json\n\nabc");
    QTest::newRow("unknown size without body")
        << M::ENDJOB << qint64(-1) << "" << QByteArray() << H()
        << QByteArray("DELETE /job/7\nX-ZEB-Finished: 7\nContent-Length: 0\n\n");
    // The length is lowered from 10 to the 3 bytes present; otherwise the reader would wait for 7
    // bytes that never come.
    QTest::newRow("size larger than content")
        << M::DATA << qint64(10) << "" << QByteArray("abc") << H()
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 3\n\nabc");
    QTest::newRow("size without content")
        << M::DATA << qint64(5) << "json" << QByteArray() << H()
        << QByteArray("POST /data/7/3 HTTP/1.1\nContent-Length: 0\n\n");
}

void tst_zebDistributedMessage::send()
{
    QFETCH(zebDistributedMessage::Method, method);
    QFETCH(qint64, size);
    QFETCH(QString, type);
    QFETCH(QByteArray, content);
    using Headers = QHash<QString, QString>;
    QFETCH(Headers, headers);
    QFETCH(QByteArray, bytes);

    SocketPair pair;
    QVERIFY(pair.open());
    zebDistributedMessage message(method, "7", 3, size, type, content, headers);
    // The return value counts header block and body together.
    QCOMPARE(message.send(&pair.client), qint64(bytes.size()));
    QCOMPARE(pair.receive(bytes.size()), bytes);
    // A short silence afterwards shows that nothing follows the expected bytes.
    QVERIFY(!pair.peer->waitForReadyRead(50));
}

// A reader must take exactly one message from the stream and leave the next one whole.
void tst_zebDistributedMessage::twoMessagesInOneSegment()
{
    SocketPair pair;
    QVERIFY(pair.open());
    // Both messages are collected in memory first and go to the socket in one write.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zebDistributedMessage(zebDistributedMessage::DATA, "7", 1, 5, "json", "hello", {}).send(&out);
    zebDistributedMessage(zebDistributedMessage::ENDJOB, "7", 0).send(&out);
    QCOMPARE(pair.client.write(out.data()), qint64(out.data().size()));
    QCOMPARE(pair.receive(0).size(), 0); // flush only
    // Waits for both messages, so the first parse() really has bytes of the second one within
    // reach, however the network delivered them.
    while (pair.peer->bytesAvailable() < out.data().size())
        QVERIFY(pair.peer->waitForReadyRead(5000));

    zebDistributedMessage first;
    QCOMPARE(first.parse(pair.peer.get()), int(zebDistributedMessage::Parsed));
    QCOMPARE(first.method(), zebDistributedMessage::DATA);
    QCOMPARE(first.content(), QByteArray("hello"));
    QVERIFY(zebDistributedMessage::canParse(pair.peer.get()));
    zebDistributedMessage second;
    QCOMPARE(second.parse(pair.peer.get()), int(zebDistributedMessage::Parsed));
    QCOMPARE(second.method(), zebDistributedMessage::ENDJOB);
    QCOMPARE(second.jobid(), QString("7"));
    QCOMPARE(pair.peer->bytesAvailable(), qint64(0));
    // With nothing left to read the answer is Incomplete, not an invalid message.
    QCOMPARE(zebDistributedMessage().parse(pair.peer.get()), int(zebDistributedMessage::Incomplete));
}

void tst_zebDistributedMessage::headerBlockOverSeveralSegments()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The cuts fall inside the request line, inside a header key and just before the blank line.
    // The last piece also brings seven bytes of a following message.
    SegmentWriter writer(server.serverPort(), {"PUT /rank/42/", "3 HTTP/1.1\nContent-Len", "gth: 0\n", "\nGET /st"},
                         100, 200);
    QVERIFY(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    zebDistributedMessage message;
    int result = zebDistributedMessage::Incomplete;
    // Each round parses from the first line again, so an Incomplete result must leave the bytes in
    // the socket and the message at INVALID.
    while (result == zebDistributedMessage::Incomplete) {
        QVERIFY(peer->waitForReadyRead(5000));
        result = message.parse(peer.get());
        QCOMPARE(message.method(), result == zebDistributedMessage::Parsed ? zebDistributedMessage::SETRANK
                                                                           : zebDistributedMessage::INVALID);
    }
    QCOMPARE(message.jobid(), QString("42"));
    QCOMPARE(message.rank(), 3);
    // The start of the next message stays buffered for a later read.
    while (peer->bytesAvailable() < 7)
        QVERIFY(peer->waitForReadyRead(5000));
    // Seven bytes without a line end are no message yet, and trying to parse them must not use
    // them up.
    QCOMPARE(zebDistributedMessage().parse(peer.get()), int(zebDistributedMessage::Incomplete));
    QCOMPARE(peer->bytesAvailable(), qint64(7));
}

void tst_zebDistributedMessage::bodyOverSeveralSegments()
{
    zebDistributedMessage::setWaitTimeout(30000); // the pauses of a busy machine included
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray body(100000, 'x');
    // The announced length is 2 + 100000 + 3 = 100005, spread over three pieces with 100 ms
    // between them.
    SegmentWriter writer(server.serverPort(),
                         {"POST /data/7/3 HTTP/1.1\nContent-Length: 100005\nContent-Type: json\n\nab",
                          body.left(50000), body.mid(50000) + "cde"},
                         100, 0);
    QVERIFY(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    while (!peer->canReadLine())
        QVERIFY(peer->waitForReadyRead(5000));
    // Stops at 60 bytes, and the first piece has 69, of which two are body. parse() therefore
    // starts with most of the body outstanding and has to wait for it by itself.
    while (zebDistributedMessage::canParse(peer.get()) == false && peer->bytesAvailable() < 60)
        QVERIFY(peer->waitForReadyRead(5000));

    zebDistributedMessage message;
    QCOMPARE(message.parse(peer.get()), int(zebDistributedMessage::Parsed));
    // Back to the value from initTestCase, which keeps the next test's wait for a stalled body
    // short.
    zebDistributedMessage::setWaitTimeout(300);
    QCOMPARE(message.size(), qint64(100005));
    QCOMPARE(message.content(), "ab" + body + "cde");
    QCOMPARE(message.type(), QString("json"));
    // This entry is set when a body falls short, so it has to be empty after a full one.
    QVERIFY(message.header("missing_data").isEmpty());
}

void tst_zebDistributedMessage::bodyThatStopsArriving()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The sender keeps the connection open until the parse is over: a parse
    // that waited for more than one shortened wait would never end.
    SegmentWriter writer(server.serverPort(), {"POST /data/7/3 HTTP/1.1\nContent-Length: 10\n\n0123"}, 0,
                         SegmentWriter::UntilReleased);
    QVERIFY(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    // 48 bytes are all that is sent: 24 for the request line, 19 for the length line, the line
    // break of the blank line and 4 of the body.
    while (peer->bytesAvailable() < 48)
        QVERIFY(peer->waitForReadyRead(5000));
    QVERIFY(!zebDistributedMessage::canParse(peer.get()));

    zebDistributedMessage message;
    // A body cut short still counts as Parsed. Size is lowered to the 4 bytes received, and
    // missing_data holds the rest, 10 - 4 = 6.
    QCOMPARE(message.parse(peer.get()), int(zebDistributedMessage::Parsed));
    // Comes after the parse, so the wait inside it cannot have been ended by the connection
    // closing.
    writer.release();
    QCOMPARE(message.size(), qint64(4));
    QCOMPARE(message.content(), QByteArray("0123"));
    QCOMPARE(message.header("missing_data"), QString("6"));
}

void tst_zebDistributedMessage::canParse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("complete");
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("first line only") << QByteArray("GET /status HTTP/1.1\n") << false;
    QTest::newRow("no blank line") << QByteArray("GET /status HTTP/1.1\nContent-Length: 0\n") << false;
    QTest::newRow("whole control message") << QByteArray("GET /status HTTP/1.1\nContent-Length: 0\n\n") << true;
    // A line of only a space and a tab ends the header block just like an empty one.
    QTest::newRow("blank line with blanks") << QByteArray("GET /status HTTP/1.1\n \t\n") << true;
    // Three of four body bytes are here, so the header block is complete but the message is not.
    QTest::newRow("body missing") << QByteArray("POST /data/1/1 HTTP/1.1\nContent-Length: 4\n\nabc") << false;
    QTest::newRow("body complete") << QByteArray("POST /data/1/1 HTTP/1.1\nContent-Length: 4\n\nabcd") << true;
}

void tst_zebDistributedMessage::canParse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, complete);
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(zebDistributedMessage::canParse(&buffer), complete);
    // canParse() only looks ahead; moving the position would cost the parse() that follows its
    // first bytes.
    QCOMPARE(buffer.pos(), qint64(0));
    // Leaves out the row with the missing body: its header block is complete, and parse() would
    // then accept a short body instead of reporting Incomplete.
    if (!complete && !text.contains("\n\n")) {
        zebDistributedMessage message;
        QCOMPARE(message.parse(&buffer), int(zebDistributedMessage::Incomplete));
        QCOMPARE(buffer.pos(), qint64(0));
    }
}

void tst_zebDistributedMessage::overlongHeaderBlockIsDropped()
{
    QByteArray text("GET /status HTTP/1.1\n");
    // Grows the block past the limit without ever adding the blank line that would end it.
    while (text.size() < zebDistributedMessage::maxHeaderBlock + 100)
        text += "x-filler: 0123456789abcdef\n";
    int result = 0;
    zebDistributedMessage message = parseBytes(text, &result);
    // Dropped differs from Incomplete, on which a caller would go on waiting for a blank line.
    QCOMPARE(result, int(zebDistributedMessage::Dropped));
    QCOMPARE(message.method(), zebDistributedMessage::INVALID);
}

void tst_zebDistributedMessage::variantRoundTrip()
{
    const QVariantMap payload{{"rank", 3}, {"values", QVariantList{1.5, 2.5}}};
    // This constructor takes no type or size; both are derived from the encoded variant, as the
    // next two checks show.
    zebDistributedMessage message(zebDistributedMessage::DATA, "7", -1, QVariant(payload));
    QCOMPARE(message.type(), QString("qvariant"));
    QCOMPARE(message.size(), qint64(message.content().size()));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(message.send(&buffer) > 0);
    // Writing left the position at the end of the buffer, where parse() would find nothing.
    buffer.seek(0);
    zebDistributedMessage read;
    QCOMPARE(read.parse(&buffer), int(zebDistributedMessage::Parsed));
    QCOMPARE(read.type(), QString("qvariant"));
    QCOMPARE(read.variant(), QVariant(payload));
    QCOMPARE(read.variant(), QVariant(payload)); // decoded anew, not appended to
}

void tst_zebDistributedMessage::lineBreaksInValuesStayInTheirLine()
{
    // The job id carries a line that would turn DELJOB into ENDJOB if it stood on its own, and the
    // header value carries a second length of 99.
    zebDistributedMessage message(zebDistributedMessage::DELJOB, "42\nX-ZEB-Finished: 42", -2, 1, "json", "x",
                                  {{"a\nb", "c\nContent-Length: 99"}});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(message.send(&buffer) > 0);
    buffer.seek(0);
    zebDistributedMessage read;
    QCOMPARE(read.parse(&buffer), int(zebDistributedMessage::Parsed));
    QCOMPARE(read.method(), zebDistributedMessage::DELJOB);
    // Still the real length of 1, so the 99 inside the header value was not read as a header.
    QCOMPARE(read.size(), qint64(1));
    QCOMPARE(read.content(), QByteArray("x"));
    QVERIFY(!read.headers().contains("x-zeb-finished"));
}


QTEST_GUILESS_MAIN(tst_zebDistributedMessage)
#include "tst_zebDistributedMessage.moc"
