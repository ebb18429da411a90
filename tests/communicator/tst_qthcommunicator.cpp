/*
 * Checks a thread-backed communicator by running one lambda on several ranks at once and comparing
 * what each rank receives with values computed independently. A test builds a communicator and
 * hands it, with a rank count and a body, to RankRun::exec. The body gets its rank number and the
 * rank count, uses the communicator, and returns an empty string on success or a text naming the
 * first mismatch. The test then requires the returned failure list to be empty. State captured by
 * reference is shared between ranks, so it is either read-only, atomic, or split into one slot per
 * rank, while message buffers are local to the body.
 */
#include "messageCapture.h"
#include "rankRun.h"

#include <qthDistributedCommunicator.h>
#include <zebDistributedBufferManager.h>

#include <QtTest>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using Operation = zebDistributedCommunicator::OperationType;

// QtTest stores data columns as QVariant, so both enum types must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(QMetaType::Type)
Q_DECLARE_METATYPE(zebDistributedCommunicator::OperationType)

namespace {

// A deterministic value of element i on rank r, small enough that a product
// over eight ranks fits every element type.
template <typename T>
T valueOf(int rank, qlonglong i)
{
    // Even ranks give 1 to 5 and odd ranks give -2 to 2, so signs and zeros both occur. For rank 2
    // and i = 1 this is 17 % 5 + 1 = 3, and for rank 1 and i = 0 it is 2 + 1 - 3 = 0. Over eight
    // ranks a product stays within 625 * 16 = 10000 in magnitude.
    const int v = int((rank * 7 + i * 3) % 5) + 1 - (rank % 2) * 3;
    // Floating-point types get fractions in steps of 1/8, for example 3 * 0.75 + 2 * 0.125 = 2.5
    // for rank 2 and i = 1. Each value is exact, but a float product over eight ranks can need
    // rounding, so the order of the factors can matter.
    if (std::is_floating_point<T>::value)
        return T(v) * T(0.75) + T(rank) * T(0.125);
    return T(v);
}

// Combines two elements, with the accumulated value as a and the next rank's value as b. Min and
// Max keep a on a tie. An operation without a case of its own, such as None, also keeps a, so
// folding with None yields the root's block unchanged.
template <typename T>
T combineReference(Operation operation, T a, T b)
{
    switch (operation) {
    case zebDistributedCommunicator::Min: return b < a ? b : a;
    case zebDistributedCommunicator::Max: return b > a ? b : a;
    case zebDistributedCommunicator::Sum: return a + b;
    case zebDistributedCommunicator::Product: return a * b;
    default: return a;
    }
}

// The serial reference: the root's block first, then the other ranks in
// increasing order, which also fixes the rounding of floating-point results.
template <typename T>
std::vector<T> reference(Operation operation, int ranks, int root, qlonglong count)
{
    std::vector<T> result(static_cast<size_t>(count));
    for (qlonglong i = 0; i < count; ++i) {
        // Starting from the root's value makes the order depend on the root: with four ranks and
        // root 3 the elements are folded as 3, 0, 1, 2. The loop below must skip the root, or its
        // value would count twice in a sum or product.
        T acc = valueOf<T>(root, i);
        for (int r = 0; r < ranks; ++r) {
            if (r != root)
                acc = combineReference(operation, acc, valueOf<T>(r, i));
        }
        result[size_t(i)] = acc;
    }
    return result;
}

// Runs one reduce on all ranks and checks every rank's receive block. T must be the C++ type that
// the type argument names, because the buffers are handed over as pointers to T while the
// communicator is told the type separately.
template <typename T>
QStringList runReduce(qthDistributedCommunicator &communicator, QMetaType::Type type, Operation operation,
                      int ranks, int root, bool all, qlonglong count)
{
    // Computed once before the ranks start and only read inside the body, so the ranks can share
    // it without a lock.
    const std::vector<T> expected = reference<T>(operation, ranks, root, count);
    return RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int) -> QString {
        // The receive block is prefilled with -99, so an element that reduce leaves alone can be
        // told from one it wrote.
        std::vector<T> send(static_cast<size_t>(count)), recv(size_t(count), T(-99));
        for (qlonglong i = 0; i < count; ++i)
            send[size_t(i)] = valueOf<T>(wid, i);
        c.reduce(send.data(), recv.data(), count, type, operation, root, all);
        if (wid == root || all) {
            for (qlonglong i = 0; i < count; ++i) {
                // Floating-point results are compared exactly, without a tolerance. This holds
                // only while reduce combines the ranks in the same order as the reference.
                if (recv[size_t(i)] != expected[size_t(i)])
                    return QStringLiteral("element %1 is %2, expected %3")
                        .arg(i).arg(double(recv[size_t(i)])).arg(double(expected[size_t(i)]));
            }
        } else {
            // Without all, only the root may get a result, so each other rank must still find its
            // prefill in every element.
            for (qlonglong i = 0; i < count; ++i) {
                if (recv[size_t(i)] != T(-99))
                    return QStringLiteral("receive block of a non-root rank written without all");
            }
        }
        return QString();
    });
}

} // namespace

// The thread-based communicator: ranks as threads, messages, collectives
// against serial references, and the barrier under load.
class tst_QthCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutSpawn();
    void execBeforeSpawn();
    void nonRankThread();
    void guiMode();
    void reduce_data();
    void reduce();
    void reduceUnsupported_data();
    void reduceUnsupported();
    void broadcast_data();
    void broadcast();
    void gather_data();
    void gather();
    void collectivesBackToBack();
    void pingPong();
    void messageOrderUnderStress();
    void mixedSizesOneTag_data();
    void mixedSizesOneTag();
    void largeMessageNonBlocking();
    void shortMessage();
    void barrierReuse_data();
    void barrierReuse();
    void respawnWithOtherRankCount();
    void moreRanksThanCores();
    void bufferManagerLifecycle();

private:
    // Selects the long or the short iteration counts. It is set once before the tests run and only
    // read afterwards, also from the rank threads.
    bool manyThreads = true;
};

void tst_QthCommunicator::initTestCase()
{
    // QtTest calls initTestCase before the first test function, so each test sees the final value.
    // With a single core every handover between ranks needs a thread switch, and the loops use
    // their smaller counts.
    manyThreads = QThread::idealThreadCount() > 1;
}

// Uses a communicator that never spawned ranks: after initialize it counts as rank 0 of 1 and is
// not active, and barrier must return at once since nobody else can arrive.
void tst_QthCommunicator::withoutSpawn()
{
    qthDistributedCommunicator communicator;
    QCOMPARE(QString(communicator.metaObject()->className()), QStringLiteral("qthDistributedCommunicator"));
    QCOMPARE(communicator.type(), QStringLiteral("qthread"));
    QVERIFY(!communicator.initialized());
    communicator.initialize();
    QVERIFY(communicator.initialized());
    QCOMPARE(communicator.wid(), 0);
    QCOMPARE(communicator.size(), 1);
    QVERIFY(!communicator.active());
    communicator.barrier();

    // A single rank's collectives copy the own block.
    qlonglong send[3] = {4, 5, 6};
    // Zeros differ from everything in the send block, so a collective that copied nothing would
    // fail the comparisons below.
    qlonglong recv[3] = {0, 0, 0};
    communicator.reduce(send, recv, 3, zebDistributedCommunicator::Sum, 0, true);
    QCOMPARE(recv[2], 6LL);
    qlonglong gathered[3] = {0, 0, 0};
    communicator.gather(send, gathered, 3, 0, true);
    QCOMPARE(gathered[1], 5LL);
    communicator.broadcast(send, 3, 0);
    QCOMPARE(send[0], 4LL);
    communicator.uninitialize();
}

// Calling exec without a preceding spawn must neither run the functor nor make the communicator
// active. The counter is atomic because the functor is written to run on several threads.
void tst_QthCommunicator::execBeforeSpawn()
{
    qthDistributedCommunicator communicator;
    std::atomic<int> runs{0};
    RankRun runner(communicator, [&](zebDistributedCommunicator &, int, int) {
        ++runs;
        return QString();
    });
    communicator.exec(&runner);
    QCOMPARE(runs.load(), 0);
    QVERIFY(!communicator.active());
}

void tst_QthCommunicator::nonRankThread()
{
    // A thread that is not a rank asks the communicator for its identity while four ranks are
    // running. It must be told rank 0, yet the size of the running team.
    qthDistributedCommunicator communicator;
    std::atomic<int> otherWid{-1}, otherSize{-1};
    const QStringList failures = RankRun::exec(communicator, 4, [&](zebDistributedCommunicator &c, int wid, int size) {
        if (size != 4)
            return QStringLiteral("size %1").arg(size);
        // Rank 2 starts the extra thread, so the expected answer 0 cannot be mistaken for the
        // number of the rank that created it.
        if (wid == 2) {
            std::thread other([&] {
                otherWid = c.wid();
                otherSize = c.size();
            });
            // The join must come before the body returns: the thread uses references to c and to
            // the atomics, and destroying a std::thread that is still joinable terminates the
            // program.
            other.join();
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QCOMPARE(otherWid.load(), 0);
    QCOMPARE(otherSize.load(), 4);
    // Once the ranks have finished, the calling thread must again see itself as rank 0 of 1.
    QCOMPARE(communicator.wid(), 0);
    QCOMPARE(communicator.size(), 1);
}

void tst_QthCommunicator::guiMode()
{
    qthDistributedCommunicator communicator;
    QThread *caller = QThread::currentThread();
    // Both flags start as the opposite of what is expected, so a rank that never ran its body
    // would fail the test. With the gui option set to true, rank 0 must run on the calling thread
    // and rank 1 on another.
    std::atomic<bool> rank0OnCaller{false}, rank1OnCaller{true};
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &, int wid, int) {
        (wid == 0 ? rank0OnCaller : rank1OnCaller) = QThread::currentThread() == caller;
        return QString();
    }, {{QStringLiteral("gui"), QStringLiteral("true")}});
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QVERIFY(rank0OnCaller);
    QVERIFY(!rank1OnCaller);
}

void tst_QthCommunicator::reduce_data()
{
    QTest::addColumn<QMetaType::Type>("type");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("ranks");

    const QList<QPair<const char *, QMetaType::Type>> types = {
        {"int", QMetaType::Int}, {"long", QMetaType::Long}, {"qlonglong", QMetaType::LongLong},
        {"float", QMetaType::Float}, {"double", QMetaType::Double}};
    const QList<QPair<const char *, Operation>> operations = {
        {"None", zebDistributedCommunicator::None}, {"Min", zebDistributedCommunicator::Min},
        {"Max", zebDistributedCommunicator::Max}, {"Sum", zebDistributedCommunicator::Sum},
        {"Product", zebDistributedCommunicator::Product}};
    // The loops build 5 * 5 * 4 = 100 rows, one for each mix of type, operation and rank count.
    for (const auto &type : types)
        for (const auto &operation : operations)
            for (int ranks : {1, 2, 4, 8})
                QTest::addRow("%s %s %d ranks", type.first, operation.first, ranks)
                    << type.second << operation.second << ranks;
}

void tst_QthCommunicator::reduce()
{
    QFETCH(QMetaType::Type, type);
    QFETCH(Operation, operation);
    QFETCH(int, ranks);

    // One element, and enough elements that every rank reduces a slice.
    qthDistributedCommunicator communicator;
    // Each row runs up to eight variants on the same communicator: two counts, two roots, with and
    // without all. 5003 is no multiple of 2, 4 or 8, so equal slices cannot cover it: eight slices
    // of 625 leave 3 elements over. With one rank both roots are 0 and the runs repeat.
    for (qlonglong count : {qlonglong(1), qlonglong(5003)}) {
        for (int root : {0, ranks - 1}) {
            for (bool all : {false, true}) {
                QStringList failures;
                // Turns the runtime type into the matching template argument. The default branch
                // serves the double rows, so a type added to reduce_data needs its own case here,
                // or its data would be passed in double buffers.
                switch (type) {
                case QMetaType::Int: failures = runReduce<int>(communicator, type, operation, ranks, root, all, count); break;
                case QMetaType::Long: failures = runReduce<long>(communicator, type, operation, ranks, root, all, count); break;
                case QMetaType::LongLong: failures = runReduce<qlonglong>(communicator, type, operation, ranks, root, all, count); break;
                case QMetaType::Float: failures = runReduce<float>(communicator, type, operation, ranks, root, all, count); break;
                default: failures = runReduce<double>(communicator, type, operation, ranks, root, all, count); break;
                }
                QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("count %1 root %2 all %3: %4")
                                                            .arg(count).arg(root).arg(all).arg(failures.join('\n'))));
            }
        }
    }
}

void tst_QthCommunicator::reduceUnsupported_data()
{
    QTest::addColumn<QMetaType::Type>("type");
    // The operation is a plain int column because the rows also hold 7 and -1, which are cast to
    // the enum only at the call.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("warning");

    QTest::newRow("bool") << QMetaType::Bool << int(zebDistributedCommunicator::Sum) << "type 1 is not handle in reduce";
    QTest::newRow("char") << QMetaType::Char << int(zebDistributedCommunicator::Max) << "type 34 is not handle in reduce";
    QTest::newRow("operation 7") << QMetaType::Int << 7 << "operation 7 not implemented in qthread plugin";
    // The warning prints the operation as an unsigned 32-bit number, so -1 shows up as 2^32 - 1 =
    // 4294967295.
    QTest::newRow("operation -1") << QMetaType::Int << -1 << "operation 4294967295 not implemented in qthread plugin";
}

// A reduce with a type or operation it cannot combine must leave the root with its own block,
// leave the other ranks' receive blocks untouched, and log warnings.
void tst_QthCommunicator::reduceUnsupported()
{
    QFETCH(QMetaType::Type, type);
    QFETCH(int, operation);
    QFETCH(QString, warning);

    const int ranks = 4;
    qthDistributedCommunicator communicator;
    MessageCapture capture;
    // Clearing just before the run keeps earlier messages out of the count at the end. The capture
    // object stays in scope until that count is taken.
    MessageCapture::clear();
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int) {
        // Four bytes hold one int, four chars or four bools.
        const int count = type == QMetaType::Int ? 1 : 4;
        char send[4], recv[4];
        // Filling whole bytes lets the same four-byte buffers serve as int, char or bool, and lets
        // the result be checked byte by byte whatever the type.
        memset(send, wid + 1, sizeof send);
        memset(recv, 0x55, sizeof recv);
        c.reduce(send, recv, count, type, Operation(operation), 1, true);
        // Root 1 must hold its own bytes, all 2. The others must keep 0x55 even though all is
        // true, because nothing is handed out after an unsupported request.
        const char expected = wid == 1 ? char(wid + 1) : char(0x55);
        for (char byte : recv) {
            if (byte != expected)
                return QStringLiteral("receive block holds %1, expected %2").arg(int(byte)).arg(int(expected));
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    // Four ranks must produce exactly three warnings with this text, one fewer than the rank
    // count.
    QCOMPARE(MessageCapture::lines().count(warning), ranks - 1);
}

void tst_QthCommunicator::broadcast_data()
{
    QTest::addColumn<int>("ranks");
    for (int ranks : {1, 2, 4, 8})
        QTest::addRow("%d ranks", ranks) << ranks;
}

// Lets each rank be root in turn within one run and broadcasts a raw array, a byte array and a
// variant each time.
void tst_QthCommunicator::broadcast()
{
    QFETCH(int, ranks);
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        for (int root = 0; root < size; ++root) {
            // Non-root ranks start with -1, which no root sends. The value root * 1000 + i names
            // both sender and position, so element 5 from root 2 is 2005 and a leftover from
            // another root would show.
            std::vector<double> values(1000, -1.0);
            if (wid == root)
                for (int i = 0; i < 1000; ++i)
                    values[size_t(i)] = root * 1000 + i;
            c.broadcast(values.data(), 1000, root);
            for (int i = 0; i < 1000; ++i)
                if (values[size_t(i)] != root * 1000 + i)
                    return QStringLiteral("root %1: element %2 is %3").arg(root).arg(i).arg(values[size_t(i)]);

            // The placeholder on the other ranks has 5 bytes and the root's text 14, so the
            // broadcast must change the length as well as the content.
            QByteArray array = wid == root ? QByteArrayLiteral("ping broadcast") : QByteArray("other");
            c.broadcast(array, root);
            if (array != "ping broadcast")
                return QStringLiteral("root %1: byte array %2").arg(root).arg(QString::fromLatin1(array));

            // The root number is part of the list, so a variant left over from the previous root
            // would not pass.
            QVariant variant = wid == root ? QVariant(QStringList{"a", QString::number(root)}) : QVariant();
            c.broadcast(variant, root);
            if (variant.toStringList() != QStringList{"a", QString::number(root)})
                return QStringLiteral("root %1: variant %2").arg(root).arg(variant.toStringList().join(','));
            // Qt's own code drops the last reference of the shared payload
            // wherever it happens to be; the barrier orders all other
            // references before it, as the thread checker needs to see.
            c.barrier();
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::gather_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("root");
    for (int ranks : {1, 2, 4, 8}) {
        QTest::addRow("%d ranks root 0", ranks) << ranks << 0;
        // Root 2 exists only from three ranks on, so the runs with one and two ranks use root 0
        // alone.
        if (ranks > 2)
            QTest::addRow("%d ranks root 2", ranks) << ranks << 2;
    }
}

void tst_QthCommunicator::gather()
{
    QFETCH(int, ranks);
    QFETCH(int, root);
    for (bool all : {false, true}) {
        qthDistributedCommunicator communicator;
        const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
            const qlonglong count = 3;
            // The three elements differ by powers of ten, so swapped elements show as clearly as
            // swapped ranks: rank 2 sends 3, 30, 300.
            qlonglong send[count] = {wid + 1, 10 * (wid + 1), 100 * (wid + 1)};
            std::vector<qlonglong> recv(size_t(size * count), -1);
            c.gather(send, recv.data(), count, root, all);
            // Without all, a non-root rank must find its receive block still at -1. It returns
            // here because the block check below applies only to ranks that receive.
            if (wid != root && !all) {
                for (qlonglong v : recv)
                    if (v != -1)
                        return QStringLiteral("non-root receive block written");
                return QString();
            }
            for (int i = 0; i < size; ++i)
                for (int k = 0; k < count; ++k) {
                    const qlonglong expected = (i + 1) * (k == 0 ? 1 : k == 1 ? 10 : 100);
                    // Blocks lie in rank order whatever the root is: the block of rank i starts at
                    // i * count, so rank 2 fills elements 6 to 8.
                    if (recv[size_t(i * count + k)] != expected)
                        return QStringLiteral("block %1 element %2 is %3").arg(i).arg(k).arg(recv[size_t(i * count + k)]);
                }
            return QString();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("all %1: %2").arg(all).arg(failures.join('\n'))));
    }
}

void tst_QthCommunicator::collectivesBackToBack()
{
    // Collectives with a new root each time, with no barrier in between:
    // a fast rank enters the next one while the last root still waits.
    const int rounds = manyThreads ? 3000 : 100;
    for (int ranks : {3, 8}) {
        qthDistributedCommunicator communicator;
        const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
            std::vector<qlonglong> gathered(static_cast<size_t>(size));
            for (int round = 0; round < rounds; ++round) {
                // The three collectives use neighbouring roots, so no two in a row share one. With
                // three ranks, round 4 broadcasts from rank 1, reduces at rank 2 and gathers at
                // rank 0.
                const int root = round % size;
                qlonglong value = wid == root ? round : -1;
                c.broadcast(&value, 1, root);
                if (value != round)
                    return QStringLiteral("round %1: broadcast gave %2").arg(round).arg(value);
                qlonglong one = wid + round, total = 0;
                c.reduce(&one, &total, 1, zebDistributedCommunicator::Sum, (root + 1) % size, true);
                // The sum of wid + round over all ranks is size * round plus 0 + 1 + ... + (size -
                // 1). With three ranks in round 5 that is 5 + 6 + 7 = 15 + 3 = 18.
                if (total != qlonglong(size) * round + qlonglong(size) * (size - 1) / 2)
                    return QStringLiteral("round %1: reduce gave %2").arg(round).arg(total);
                qlonglong mine = wid * 10 + round;
                c.gather(&mine, gathered.data(), 1, (root + 2) % size, true);
                for (int r = 0; r < size; ++r)
                    if (gathered[size_t(r)] != r * 10 + round)
                        return QStringLiteral("round %1: gather block %2 is %3").arg(round).arg(r).arg(gathered[size_t(r)]);
            }
            return QString();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 ranks: %2").arg(ranks).arg(failures.join('\n'))));
    }
}

// Sends a text to and fro between two ranks, first with rank 0 starting and then with rank 1. The
// starter sends before it receives and the partner does the reverse; if both received first,
// neither would ever go on.
void tst_QthCommunicator::pingPong()
{
    qthDistributedCommunicator communicator;
    const int iterations = manyThreads ? 10000 : 10;
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int size) {
        for (int j = 0; j < size; ++j) {
            for (int k = 0; k < size; ++k) {
                if (j == k)
                    continue;
                for (int it = 0; it < iterations; ++it) {
                    QString text;
                    if (wid == j) {
                        c.send(QVariant(QStringLiteral("ping")), k, 0);
                        c.receive<QString>(text, k, 0);
                    } else if (wid == k) {
                        c.receive<QString>(text, j, 0);
                        // The partner returns the text it received, not a fresh literal, so the
                        // starter's check covers both directions.
                        c.send(QVariant(text), j, 0);
                    }
                    if ((wid == j || wid == k) && text != QLatin1String("ping"))
                        return QStringLiteral("pair %1 %2: %3").arg(j).arg(k).arg(text);
                }
            }
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::messageOrderUnderStress()
{
    // Every rank floods every other rank under two tags; each receiver takes
    // the senders in reverse order and the tags crosswise, so messages of
    // other senders and tags overtake, but one sender's messages under one
    // tag arrive in the order they were sent.
    const int ranks = 8;
    const int messages = manyThreads ? 2000 : 50;
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        for (int m = 0; m < messages; ++m) {
            for (int target = 0; target < size; ++target) {
                if (target == wid)
                    continue;
                qlonglong payload[2] = {wid, m};
                // Odd messages go under tag 11 and even ones under tag 12. The payload carries
                // sender and number, so the receiver can tell exactly which message it got.
                c.send(payload, 2, target, m % 2 ? 11 : 12);
                // Every 97th message is accompanied by a byte array under tag 13. With 2000
                // messages that makes 21 per pair, numbered 0 to 1940; with 50 only number 0 is
                // sent.
                if (m % 97 == 0) {
                    QByteArray text = QByteArray::number(m);
                    c.send(text, target, 13);
                }
            }
        }
        // No rank receives until all its sends are done, so this works only because send does not
        // wait for the matching receive.
        for (int source = size - 1; source >= 0; --source) {
            if (source == wid)
                continue;
            for (int tag : {11, 12}) {
                // Follows the sender's split by parity: tag 11 carries 1, 3, 5 and so on, tag 12
                // carries 0, 2, 4. A wrong start or step would report correct messages as out of
                // order.
                for (int m = tag == 11 ? 1 : 0; m < messages; m += 2) {
                    qlonglong payload[2] = {-1, -1};
                    c.receive(payload, 2, source, tag);
                    if (payload[0] != source || payload[1] != m)
                        return QStringLiteral("from %1 tag %2: got (%3, %4), expected (%1, %5)")
                            .arg(source).arg(tag).arg(payload[0]).arg(payload[1]).arg(m);
                }
            }
            for (int m = 0; m < messages; m += 97) {
                QByteArray text;
                c.receive(text, source, 13);
                if (text != QByteArray::number(m))
                    return QStringLiteral("byte array from %1: %2").arg(source).arg(QString::fromLatin1(text));
            }
        }
        c.barrier();
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::mixedSizesOneTag_data()
{
    QTest::addColumn<int>("ranks");
    QTest::newRow("2 ranks") << 2;
    QTest::newRow("3 ranks") << 3;
    QTest::newRow("8 ranks") << 8;
}

// Small messages travel through a per-pair ring and fall back to the target's
// queue when it is full, larger ones and byte arrays always take the queue:
// whatever way each message went, one sender's messages under one tag arrive
// in the order they were sent.
void tst_QthCommunicator::mixedSizesOneTag()
{
    QFETCH(int, ranks);
    const int messages = manyThreads ? 600 : 60;
    // Element counts, chosen by m % 10. With 8-byte elements the messages range from 8 to 16000
    // bytes, so short and long ones alternate under the same tag.
    const qlonglong sizes[] = {1, 1, 3, 100, 1, 2000, 2, 1, 1, 5};
    const int kinds = int(sizeof(sizes) / sizeof(sizes[0]));
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        // Everything is sent before anything is received, so the rings overflow.
        for (int m = 0; m < messages; ++m) {
            for (int target = 0; target < size; ++target) {
                if (target == wid)
                    continue;
                // The receiving loop repeats this test and the size lookup, so both sides work out
                // the kind and length of message m from m alone. The two must be changed together,
                // because a single tag gives the receiver nothing else to tell the messages apart.
                if (m % 7 == 3) {
                    QByteArray text = QByteArray::number(wid) + ':' + QByteArray::number(m);
                    c.send(text, target, 21);
                    continue;
                }
                std::vector<qlonglong> payload(static_cast<size_t>(sizes[m % kinds]), qlonglong(m));
                // The first element names sender and number, for example 200005 for message 5 from
                // rank 2. The remaining elements all hold m, so a block mixed from two messages is
                // noticed too.
                payload[0] = wid * 100000 + m;
                c.send(payload.data(), qlonglong(payload.size()), target, 21);
            }
        }
        for (int source = 0; source < size; ++source) {
            if (source == wid)
                continue;
            for (int m = 0; m < messages; ++m) {
                if (m % 7 == 3) {
                    QByteArray text;
                    c.receive(text, source, 21);
                    if (text != QByteArray::number(source) + ':' + QByteArray::number(m))
                        return QStringLiteral("byte array %1 from %2: %3").arg(m).arg(source).arg(QString::fromLatin1(text));
                    continue;
                }
                // The prefill of -1 is never a valid element, so a message that arrives too short
                // fails the check of the remaining elements.
                std::vector<qlonglong> payload(static_cast<size_t>(sizes[m % kinds]), qlonglong(-1));
                c.receive(payload.data(), qlonglong(payload.size()), source, 21);
                if (payload[0] != source * 100000 + m)
                    return QStringLiteral("message %1 from %2: got %3").arg(m).arg(source).arg(payload[0]);
                for (size_t i = 1; i < payload.size(); ++i) {
                    if (payload[i] != m)
                        return QStringLiteral("message %1 from %2: element %3 is %4").arg(m).arg(source).arg(i).arg(payload[i]);
                }
            }
        }
        c.barrier();
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

// Passes one million elements, 8,000,000 bytes, from a plain send to a non-blocking receive, five
// times over the same buffers.
void tst_QthCommunicator::largeMessageNonBlocking()
{
    const qlonglong count = 1000000;
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int) {
        std::vector<qlonglong> values(static_cast<size_t>(count));
        for (int round = 0; round < 5; ++round) {
            if (wid == 0) {
                // The sender overwrites its buffer for the next round as soon as send has
                // returned, so send must be done with the memory by then. Adding round changes
                // every element, which exposes data from the wrong round.
                for (qlonglong i = 0; i < count; ++i)
                    values[size_t(i)] = i + round;
                c.send(values.data(), count, 1, 0);
            } else {
                std::fill(values.begin(), values.end(), 0);
                // The values may be read only after wait, and the vector must stay alive and
                // unresized until then. The request belongs to the caller, who deletes it once the
                // wait is over.
                zebDistributedRequest *request = c.ireceive(values.data(), count, 0, 0);
                c.wait(request);
                delete request;
                for (qlonglong i = 0; i < count; ++i)
                    if (values[size_t(i)] != i + round)
                        return QStringLiteral("round %1 element %2 is %3").arg(round).arg(i).arg(values[size_t(i)]);
            }
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::shortMessage()
{
    // A message shorter than the receive asks for fills only its own bytes.
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int) {
        if (wid == 0) {
            qlonglong two[2] = {7, 8};
            c.send(two, 2, 1, 5);
            QByteArray text("status");
            c.send(text, 1, 6);
        } else {
            qlonglong four[4] = {-1, -1, -1, -1};
            // Asks for four elements where two were sent: the first two must become 7 and 8, and
            // the last two must keep their -1.
            c.receive(four, 4, 0, 5);
            if (four[0] != 7 || four[1] != 8 || four[2] != -1 || four[3] != -1)
                return QStringLiteral("got %1 %2 %3 %4").arg(four[0]).arg(four[1]).arg(four[2]).arg(four[3]);
            // This communicator leaves the status of a receive as it was.
            zebDistributedCommunicatorStatus status;
            status.setTag(42);
            QByteArray text;
            c.receive(text, 0, 6, status);
            // Apart from the tag set to 42, the values compared here are those of a freshly
            // constructed status: count and source -1, error 0.
            if (text != "status" || status.tag() != 42 || status.count() != -1 || status.source() != -1 || status.error() != 0)
                return QStringLiteral("byte array %1 or status changed").arg(QString::fromLatin1(text));
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::barrierReuse_data()
{
    QTest::addColumn<int>("ranks");
    for (int ranks : {2, 4, 8})
        QTest::addRow("%d ranks", ranks) << ranks;
}

void tst_QthCommunicator::barrierReuse()
{
    QFETCH(int, ranks);
    const int rounds = manyThreads ? 3000 : 100;
    // Shared by all ranks of the run and never reset, so after round r it must stand at size * (r
    // + 1). It starts at 0 for each data row.
    std::atomic<int> arrived{0};
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        for (int round = 0; round < rounds; ++round) {
            // Ranks arrive at staggered times, so some sleep in the barrier.
            if ((round + wid) % 500 == 0)
                QThread::usleep(200);
            arrived.fetch_add(1);
            // No rank may pass before all have added their arrival: with four ranks, each must
            // read 12 after the barrier of round 2.
            c.barrier();
            const int seen = arrived.load();
            if (seen != size * (round + 1))
                return QStringLiteral("round %1: %2 arrivals seen after the barrier").arg(round).arg(seen);
            // The second barrier holds fast ranks back until all have read the counter. Without it
            // a rank could add its arrival for the next round before a slower one had loaded the
            // value, and that one would see too many.
            c.barrier();
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::respawnWithOtherRankCount()
{
    qthDistributedCommunicator communicator;
    // The same communicator first grows from 2 to 8 ranks and then shrinks to 3, so anything it
    // keeps per rank must fit the new count each time.
    for (int ranks : {2, 8, 3}) {
        const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
            qlonglong one = 1, total = 0;
            // Each rank contributes 1, so the total counts the ranks that took part. A rank left
            // out, or one left over from the previous run, would change it.
            c.reduce(&one, &total, 1, zebDistributedCommunicator::Sum, 0, true);
            c.barrier();
            if (size != ranks || total != ranks)
                return QStringLiteral("rank %1 of %2 counted %3").arg(wid).arg(size).arg(total);
            return QString();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 ranks: %2").arg(ranks).arg(failures.join('\n'))));
    }
}

void tst_QthCommunicator::moreRanksThanCores()
{
    // Busy waiting must give way: with twice as many ranks as cores a ring
    // of messages and the collectives still finish.
    const int ranks = qBound(4, 2 * QThread::idealThreadCount(), 48);
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        for (int round = 0; round < 20; ++round) {
            qlonglong token = wid * 1000 + round;
            // Each rank passes a token to its right neighbour before it receives from the left
            // one. The ring closes because the last rank sends to rank 0.
            c.send(&token, 1, (wid + 1) % size, 1);
            qlonglong received = -1;
            // Adding size before the modulo keeps the left operand from going negative: rank 0
            // gets size - 1, not -1.
            const int from = (wid + size - 1) % size;
            c.receive(&received, 1, from, 1);
            if (received != from * 1000 + round)
                return QStringLiteral("round %1: token %2 from %3").arg(round).arg(received).arg(from);
            qlonglong total = 0, one = 1;
            c.reduce(&one, &total, 1, zebDistributedCommunicator::Sum, round % size, true);
            if (total != size)
                return QStringLiteral("round %1: total %2").arg(round).arg(total);
        }
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthCommunicator::bufferManagerLifecycle()
{
    const int ranks = 4;
    // One slot per rank, so the ranks write side by side without a lock. The second vector starts
    // with a non-null marker that is never dereferenced, so the check for null proves that each
    // rank stored its cleared pointer.
    std::vector<zebDistributedBufferManager *> created(ranks, nullptr), after(ranks, reinterpret_cast<zebDistributedBufferManager *>(1));
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *manager = c.createBufferManager();
        created[size_t(wid)] = manager;
        if (!manager)
            return QStringLiteral("no buffer manager");
        // Of the four ranks only rank 0 may report that it can handle the operation manager,
        // although all of them hold the same object.
        if (manager->canHandleOperationManager() != (wid == 0))
            return QStringLiteral("canHandleOperationManager on rank %1").arg(wid);
        // The call must also reset the caller's own pointer to null, which is why manager is
        // stored again afterwards.
        c.destroyBufferManager(manager);
        after[size_t(wid)] = manager;
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    for (int r = 0; r < ranks; ++r) {
        // All ranks must have got the same manager. The object has been given up by now, so the
        // pointers are compared only as addresses.
        QCOMPARE(created[size_t(r)], created[0]);
        QCOMPARE(after[size_t(r)], nullptr);
    }
}

// Creates a core application without a GUI, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_QthCommunicator)
#include "tst_qthcommunicator.moc"
