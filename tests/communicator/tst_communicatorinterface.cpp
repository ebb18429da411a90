/*
 * Checks the parts of the communicator layer that need no second rank: enum values, status and
 * message objects, element arithmetic, and the path from typed calls down to raw ones. The
 * arithmetic tests call the typed operation manager directly on local variables. The communication
 * tests go through an in-process communicator whose sends append bytes to a queue and whose
 * receives take them off the front, so a test has to send before it receives. That communicator
 * also notes the type id it was handed, which shows what the typed forms passed on. The test
 * functions share no state, as each builds its own objects.
 */
#include <zebDistributedBufferOperationManagerTyped.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorStatus.h>
#include <zebDistributedLocalMessage.h>

#include "messageCapture.h"

#include <QtTest>

#include <QByteArrayList>

#include <cmath>
#include <limits>

namespace {

// A communicator of one rank that keeps what it is sent and hands it back on
// receive, and records the element type of the last raw operation; it has
// no collectives of its own.
class LoopbackCommunicator : public zebDistributedCommunicator
{
public:
    using zebDistributedCommunicator::broadcast;
    using zebDistributedCommunicator::ireceive;
    using zebDistributedCommunicator::receive;
    using zebDistributedCommunicator::send;

    void initialize() override { m_initialized = true; }
    bool initialized() override { return m_initialized; }
    void uninitialize() override { m_initialized = false; }
    zebDistributedBufferManager *createBufferManager() override { return nullptr; }
    void destroyBufferManager(zebDistributedBufferManager *&manager) override { manager = nullptr; }

    // Copies count times the element size in bytes into the queue, so three qlonglong values
    // become one 24-byte entry. The entry owns its bytes, and the caller may change the buffer
    // afterwards. Destination and tag are ignored.
    void send(void *data, qlonglong count, QMetaType::Type type, int, int) override
    {
        lastType = type;
        m_queue << QByteArray(static_cast<const char *>(data), int(count * QMetaType::sizeOf(type)));
    }
    // Shares the queue with the raw form but leaves lastType as it was.
    void send(QByteArray &array, int, int) override { m_queue << array; }
    void broadcast(void *, qlonglong, QMetaType::Type type, int) override { lastType = type; }
    void broadcast(QByteArray &, int) override {}
    void broadcast(QVariant &, int) override {}
    // Needs a queued entry, since takeFirst() must not be called on an empty list. The smaller of
    // entry and buffer size limits the copy: a short entry leaves the tail of the buffer
    // untouched, and the excess of a long one is dropped with the entry.
    void receive(void *data, qlonglong count, QMetaType::Type type, int, int) override
    {
        lastType = type;
        const QByteArray bytes = m_queue.takeFirst();
        memcpy(data, bytes.constData(), size_t(qMin<qlonglong>(bytes.size(), count * QMetaType::sizeOf(type))));
    }
    void receive(QByteArray &array, int, int) override { array = m_queue.takeFirst(); }
    // Leaves the status as the caller set it; variantRoundTrip relies on that for its tag.
    void receive(QByteArray &array, int source, int tag, zebDistributedCommunicatorStatus &) override
    {
        receive(array, source, tag);
    }
    // Records the type only: nothing is taken from the queue and there is no request to wait for.
    zebDistributedRequest *ireceive(void *, qlonglong, QMetaType::Type type, int, int) override
    {
        lastType = type;
        return nullptr;
    }
    void wait(zebDistributedRequest *) override {}
    void spawn(QStringList, QString, QMap<QString, QString>) override {}
    void exec(QRunnable *) override {}
    void unspawn() override {}
    void barrier() override {}
    int wid() override { return 0; }
    int size() override { return 1; }

    int lastType = QMetaType::UnknownType;

private:
    bool m_initialized = false;
    // Oldest entry first, one entry per send, whichever form sent it.
    QByteArrayList m_queue;
};

} // namespace

// The value types of the communicator interface and the typed element
// arithmetic of the buffer managers.
class tst_CommunicatorInterface : public QObject
{
    Q_OBJECT

private slots:
    void operationValues();
    void status();
    void localMessage();
    // Qt Test runs the function with the _data suffix first and then calls the test once per row
    // it added.
    void integerArithmetic_data();
    void integerArithmetic();
    void doubleArithmetic();
    void compareAndSwapDouble();
    void zeroCountChangesNothing();
    void typedFormsPassTheTypeId();
    void variantRoundTrip();
    void defaultCollectivesLeaveTheBuffer();
};

void tst_CommunicatorInterface::operationValues()
{
    QCOMPARE(int(zebDistributedCommunicator::None), 0);
    QCOMPARE(int(zebDistributedCommunicator::Min), 1);
    QCOMPARE(int(zebDistributedCommunicator::Max), 2);
    QCOMPARE(int(zebDistributedCommunicator::Sum), 3);
    QCOMPARE(int(zebDistributedCommunicator::Product), 4);
}

void tst_CommunicatorInterface::status()
{
    zebDistributedCommunicatorStatus status;
    QCOMPARE(status.tag(), 0);
    // Count and source start at -1, which sets them apart from a real count of 0 or rank 0.
    QCOMPARE(status.count(), -1);
    QCOMPARE(status.source(), -1);
    QCOMPARE(status.error(), 0);
    status.setTag(5);
    status.setCount(12);
    status.setSource(3);
    status.setError(2);
    // The four values differ from each other, so a copy that mixed up two fields would show.
    zebDistributedCommunicatorStatus copy(status);
    QCOMPARE(copy.tag(), 5);
    QCOMPARE(copy.count(), 12);
    QCOMPARE(copy.source(), 3);
    QCOMPARE(copy.error(), 2);
}

void tst_CommunicatorInterface::localMessage()
{
    zebDistributedLocalMessage empty;
    QCOMPARE(empty.tag(), 0);
    QCOMPARE(empty.source(), -1);
    QCOMPARE(empty.wait_for_data(), false);
    QVERIFY(!empty.data().isValid());

    QVariant payload(QStringLiteral("ping"));
    // The order is payload, source, tag; 3 and 7 differ so that a swap of the two would fail.
    zebDistributedLocalMessage message(payload, 3, 7);
    QCOMPARE(message.source(), 3);
    QCOMPARE(message.tag(), 7);
    QCOMPARE(message.wait_for_data(), false);
    QCOMPARE(message.data().toString(), QStringLiteral("ping"));
}

void tst_CommunicatorInterface::integerArithmetic_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qlonglong>("element");
    QTest::addColumn<qlonglong>("operand");
    QTest::addColumn<qlonglong>("expected");

    const qlonglong minimum = std::numeric_limits<qlonglong>::min();
    const qlonglong maximum = std::numeric_limits<qlonglong>::max();
    QTest::newRow("7 / 2") << "div" << 7LL << 2LL << 3LL;
    // Division truncates toward zero: -3.5 becomes -3, not -4.
    QTest::newRow("-7 / 2") << "div" << -7LL << 2LL << -3LL;
    QTest::newRow("divide by zero keeps the element") << "div" << 42LL << 0LL << 42LL;
    // The true quotient is 2^63, one more than the maximum. Plain signed division is undefined
    // here, so the manager has to handle this pair specially.
    QTest::newRow("minimum / -1 wraps") << "div" << minimum << -1LL << minimum;
    QTest::newRow("add wraps") << "add" << maximum << 1LL << minimum;
    QTest::newRow("sub") << "sub" << 5LL << 7LL << -2LL;
    QTest::newRow("mul") << "mul" << -6LL << 7LL << -42LL;
    QTest::newRow("invert 1") << "invert" << 0LL << 1LL << 1LL;
    QTest::newRow("invert -1") << "invert" << 0LL << -1LL << -1LL;
    // The integer reciprocal 1 / 2 truncates to 0. Starting from 9 shows that the result is
    // written.
    QTest::newRow("invert 2") << "invert" << 9LL << 2LL << 0LL;
    // Inverting zero writes 0, unlike division by zero, which keeps the element.
    QTest::newRow("invert 0") << "invert" << 9LL << 0LL << 0LL;
    QTest::newRow("negate") << "negate" << 0LL << 5LL << -5LL;
    QTest::newRow("negate minimum wraps") << "negate" << 0LL << minimum << minimum;
}

void tst_CommunicatorInterface::integerArithmetic()
{
    QFETCH(QString, operation);
    QFETCH(qlonglong, element);
    QFETCH(qlonglong, operand);
    QFETCH(qlonglong, expected);

    zebDistributedBufferOperationManagerTyped<qlonglong> manager;
    // The assigning operations take their target as raw bytes, while invert and negate take typed
    // pointers.
    char *result = reinterpret_cast<char *>(&element);
    if (operation == "div")
        manager.divAssign(result, &operand, 1);
    else if (operation == "add")
        manager.addAssign(result, &operand, 1);
    else if (operation == "sub")
        manager.subAssign(result, &operand, 1);
    else if (operation == "mul")
        manager.mulAssign(result, &operand, 1);
    else if (operation == "invert")
        manager.invert(&element, &operand, 1);
    else if (operation == "negate")
        manager.negate(&element, &operand, 1);
    QCOMPARE(element, expected);
}

void tst_CommunicatorInterface::doubleArithmetic()
{
    zebDistributedBufferOperationManagerTyped<double> manager;
    double values[3] = {1.0, 2.0, 3.0};
    double operands[3] = {0.5, 4.0, 0.0};
    manager.divAssign(reinterpret_cast<char *>(values), operands, 3);
    QCOMPARE(values[0], 2.0);
    QCOMPARE(values[1], 0.5);
    // 3.0 / 0.0 follows floating-point rules and gives infinity; the rule of keeping the element
    // holds for integers only.
    QVERIFY(std::isinf(values[2]));

    double zeros[2] = {0.0, -0.0};
    double inverted[2];
    manager.invert(inverted, zeros, 2);
    // The sign of a zero carries over to the infinity, so the two zeros must give different
    // results.
    QVERIFY(std::isinf(inverted[0]) && inverted[0] > 0);
    QVERIFY(std::isinf(inverted[1]) && inverted[1] < 0);

    double negated;
    double zero = 0.0;
    manager.negate(&negated, &zero, 1);
    // Negating 0.0 must give -0.0, which computing 0.0 - x would not. The sign bit is tested
    // because -0.0 == 0.0 holds.
    QVERIFY(std::signbit(negated));
}

void tst_CommunicatorInterface::compareAndSwapDouble()
{
    zebDistributedBufferOperationManagerTyped<double> manager;
    double element = std::numeric_limits<double>::quiet_NaN();
    double replacement = 1.0;
    double compare = element;
    // Both sides hold the same NaN, yet NaN equals nothing by value, so the swap is refused. A
    // bytewise comparison would let it through.
    QVERIFY(!manager.compareAndSwap(reinterpret_cast<char *>(&element), &replacement, &compare));
    QVERIFY(std::isnan(element));

    element = 0.0;
    compare = -0.0;
    // The reverse case: 0.0 and -0.0 differ in their bits but are equal by value, so the swap
    // takes place.
    QVERIFY(manager.compareAndSwap(reinterpret_cast<char *>(&element), &replacement, &compare));
    QCOMPARE(element, 1.0);
}

void tst_CommunicatorInterface::zeroCountChangesNothing()
{
    zebDistributedBufferOperationManagerTyped<qlonglong> manager;
    qlonglong element = 11;
    // With a count of 1, multiplying, negating or inverting with this operand would turn 11 into
    // 0.
    qlonglong operand = 0;
    char *result = reinterpret_cast<char *>(&element);
    manager.addAssign(result, &operand, 0);
    manager.subAssign(result, &operand, 0);
    manager.mulAssign(result, &operand, 0);
    manager.divAssign(result, &operand, 0);
    manager.negate(&element, &operand, 0);
    manager.invert(&element, &operand, 0);
    QCOMPARE(element, 11LL);
}

void tst_CommunicatorInterface::typedFormsPassTheTypeId()
{
    LoopbackCommunicator communicator;
    QVERIFY(!communicator.active());
    // 1LL << 40 does not fit in 32 bits, so a transfer that narrowed the elements would lose it.
    qlonglong values[3] = {1, -2, 1LL << 40};
    communicator.send(values, 3, 0, 0);
    QCOMPARE(communicator.lastType, int(QMetaType::LongLong));
    qlonglong received[3] = {0, 0, 0};
    communicator.receive(received, 3, 0, 0);
    QCOMPARE(communicator.lastType, int(QMetaType::LongLong));
    QCOMPARE(received[2], 1LL << 40);

    // long keeps its own type id even on platforms where it is as wide as qlonglong.
    long l = 0;
    communicator.broadcast(&l, 1, 0);
    QCOMPARE(communicator.lastType, int(QMetaType::Long));
    char c = 0;
    communicator.ireceive(&c, 1, 0, 0);
    QCOMPARE(communicator.lastType, int(QMetaType::Char));
    float f = 0;
    communicator.send(&f, 1, 0, 0);
    QCOMPARE(communicator.lastType, int(QMetaType::Float));
}

void tst_CommunicatorInterface::variantRoundTrip()
{
    LoopbackCommunicator communicator;
    // The loopback overrides no variant form of send or receive, so the value has to travel
    // through one of the forms that use the queue.
    communicator.send(QVariant(QStringLiteral("ping")), 0, 0);
    QString text;
    communicator.receive<QString>(text, 0, 0);
    QCOMPARE(text, QStringLiteral("ping"));

    communicator.send(QVariant(QVariantList{1, QStringLiteral("two")}), 0, 0);
    QVariant value;
    zebDistributedCommunicatorStatus status;
    // A preset tag shows that receiving with a status does not reset it here.
    status.setTag(9);
    communicator.receive(value, 0, 0, status);
    QCOMPARE(value.toList().at(1).toString(), QStringLiteral("two"));
    QCOMPARE(status.tag(), 9);

    // A variant that does not convert gives a default-constructed value.
    communicator.send(QVariant(QStringLiteral("not a list")), 0, 0);
    QStringList list{"kept?"};
    communicator.receive<QStringList>(list, 0, 0);
    // QVariant converts a string to a list holding that one string, and this replaces the earlier
    // content.
    QCOMPARE(list, QStringList{"not a list"});
}

void tst_CommunicatorInterface::defaultCollectivesLeaveTheBuffer()
{
    LoopbackCommunicator communicator;
    MessageCapture capture;
    MessageCapture::clear();
    double send[2] = {1.0, 2.0};
    // On one rank a working sum or gather would store 1.0 and 2.0, so -1.0 can only remain if
    // nothing was written.
    double recv[2] = {-1.0, -1.0};
    communicator.reduce(send, recv, 2, zebDistributedCommunicator::Sum, 0, true);
    communicator.gather(send, recv, 2, 0, true);
    QCOMPARE(recv[0], -1.0);
    QCOMPARE(recv[1], -1.0);
    const QStringList lines = MessageCapture::lines();
    // The count matches whole lines, so the wording of the message is part of what is tested, and
    // it must appear exactly once per call.
    QCOMPARE(lines.count(QStringLiteral("Default operator for reduce, not implemented")), 1);
    QCOMPARE(lines.count(QStringLiteral("Default operator for gather, not implemented")), 1);
}

// Runs without a GUI. The moc output is included below because the Q_OBJECT class is defined in
// this source file rather than in a header.
QTEST_GUILESS_MAIN(tst_CommunicatorInterface)
#include "tst_communicatorinterface.moc"
