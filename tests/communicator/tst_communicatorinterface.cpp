#include <zebDistributedBufferOperationManagerTyped.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedCommunicatorStatus.h>
#include <zebDistributedLocalMessage.h>

#include <QtTest>

#include <cmath>
#include <limits>

// The value types of the communicator interface and the typed element
// arithmetic of the buffer managers.
class tst_CommunicatorInterface : public QObject
{
    Q_OBJECT

private slots:
    void operationValues();
    void status();
    void localMessage();
    void integerArithmetic_data();
    void integerArithmetic();
    void doubleArithmetic();
    void compareAndSwapDouble();
    void zeroCountChangesNothing();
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
    QCOMPARE(status.count(), -1);
    QCOMPARE(status.source(), -1);
    QCOMPARE(status.error(), 0);
    status.setTag(5);
    status.setCount(12);
    status.setSource(3);
    status.setError(2);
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
    QTest::newRow("-7 / 2") << "div" << -7LL << 2LL << -3LL;
    QTest::newRow("divide by zero keeps the element") << "div" << 42LL << 0LL << 42LL;
    QTest::newRow("minimum / -1 wraps") << "div" << minimum << -1LL << minimum;
    QTest::newRow("add wraps") << "add" << maximum << 1LL << minimum;
    QTest::newRow("sub") << "sub" << 5LL << 7LL << -2LL;
    QTest::newRow("mul") << "mul" << -6LL << 7LL << -42LL;
    QTest::newRow("invert 1") << "invert" << 0LL << 1LL << 1LL;
    QTest::newRow("invert -1") << "invert" << 0LL << -1LL << -1LL;
    QTest::newRow("invert 2") << "invert" << 9LL << 2LL << 0LL;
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
    QVERIFY(std::isinf(values[2]));

    double zeros[2] = {0.0, -0.0};
    double inverted[2];
    manager.invert(inverted, zeros, 2);
    QVERIFY(std::isinf(inverted[0]) && inverted[0] > 0);
    QVERIFY(std::isinf(inverted[1]) && inverted[1] < 0);

    double negated;
    double zero = 0.0;
    manager.negate(&negated, &zero, 1);
    QVERIFY(std::signbit(negated));
}

void tst_CommunicatorInterface::compareAndSwapDouble()
{
    zebDistributedBufferOperationManagerTyped<double> manager;
    double element = std::numeric_limits<double>::quiet_NaN();
    double replacement = 1.0;
    double compare = element;
    QVERIFY(!manager.compareAndSwap(reinterpret_cast<char *>(&element), &replacement, &compare));
    QVERIFY(std::isnan(element));

    element = 0.0;
    compare = -0.0;
    QVERIFY(manager.compareAndSwap(reinterpret_cast<char *>(&element), &replacement, &compare));
    QCOMPARE(element, 1.0);
}

void tst_CommunicatorInterface::zeroCountChangesNothing()
{
    zebDistributedBufferOperationManagerTyped<qlonglong> manager;
    qlonglong element = 11;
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

QTEST_GUILESS_MAIN(tst_CommunicatorInterface)
#include "tst_communicatorinterface.moc"
