#include "rankRun.h"

#include <qthDistributedBufferManager.h>
#include <qthDistributedCommunicator.h>

#include <QtTest>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace {

void dawdle(std::chrono::microseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Stalls the interrupted thread wherever it was, for a time longer than a
// write epoch takes to open and write.
void dawdleOnSignal(int)
{
    for (volatile int i = 0; i < 20000; i = i + 1) {
    }
}

// Element count per rank: odd, so that blocks never line up with the ranks.
qlonglong perRank()
{
    return QThread::idealThreadCount() > 1 ? 10001 : 11;
}

} // namespace

// The shared buffer manager of the thread-based communicator: one-sided
// access to every rank's buffer, its element arithmetic and its lock epochs.
class tst_QthBufferManager : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void elementOperations_data();
    void elementOperations();
    void concurrentTotals_data();
    void concurrentTotals();
    void compareAndSwapCounter();
    void lockEpochFlags();
    void collectiveLockFlags();
    void epochHolderKeepsOthersOut();
    void putsStayOutOfEpochs_data();
    void putsStayOutOfEpochs();
    void getsStayOutOfWriteEpochs_data();
    void getsStayOutOfWriteEpochs();
    void secondUnlockIsRefused();
    void allocationEdges();
    void operationManagerLifetime();
};

void tst_QthBufferManager::layout_data()
{
    QTest::addColumn<int>("ranks");
    for (int ranks : {1, 2, 4, 8})
        QTest::addRow("%d ranks", ranks) << ranks;
}

void tst_QthBufferManager::layout()
{
    // Rank 0 writes every global element one by one, then every rank reads
    // its own under its read lock; the reverse with direct writes and get().
    QFETCH(int, ranks);
    const qlonglong n = perRank();
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(n);
        if (!own)
            return QStringLiteral("no buffer");
        if (bm->shouldCache(wid))
            return QStringLiteral("shouldCache is true");
        c.barrier();
        if (wid == 0)
            for (qlonglong i = 0; i < size * n; ++i)
                bm->put(qint32(i / n), i % n, &i, 1);
        c.barrier();
        bm->rlock(wid);
        for (qlonglong j = 0; j < n; ++j) {
            qlonglong value = -1;
            bm->get(wid, j, &value, 1);
            if (value != wid * n + j || own[j] != value) {
                bm->unlock(wid);
                return QStringLiteral("put: position %1 holds %2").arg(j).arg(value);
            }
        }
        bm->unlock(wid);
        for (qlonglong j = 0; j < n; ++j)
            own[j] = -(wid * n + j);
        c.barrier();
        QString failure;
        if (wid == size - 1) {
            for (qlonglong i = 0; i < size * n && failure.isEmpty(); ++i) {
                qlonglong value = 0;
                bm->get(qint32(i / n), i % n, &value, 1);
                if (value != -i)
                    failure = QStringLiteral("get: global %1 holds %2").arg(i).arg(value);
            }
        }
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::elementOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("ranks");
    for (const char *operation : {"add", "sub", "mul", "div"})
        for (int ranks : {1, 2, 4, 8})
            QTest::addRow("%s %d ranks", operation, ranks) << QString::fromLatin1(operation) << ranks;
}

void tst_QthBufferManager::elementOperations()
{
    // 1.0 everywhere, then rank 0 combines every global index g into its element.
    QFETCH(QString, operation);
    QFETCH(int, ranks);
    const qlonglong n = 11;
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        double *own = bm->allocate<double>(n);
        c.barrier();
        if (wid == 0) {
            for (qlonglong g = 0; g < size * n; ++g) {
                double one = 1.0;
                bm->put(qint32(g / n), g % n, &one, 1);
                double value = double(g);
                if (operation == "add")
                    bm->addAssign(qint32(g / n), g % n, &value, 1);
                else if (operation == "sub")
                    bm->subAssign(qint32(g / n), g % n, &value, 1);
                else if (operation == "mul")
                    bm->mulAssign(qint32(g / n), g % n, &value, 1);
                else {
                    value += 1.0;
                    bm->divAssign(qint32(g / n), g % n, &value, 1);
                }
            }
        }
        c.barrier();
        QString failure;
        for (qlonglong j = 0; j < n && failure.isEmpty(); ++j) {
            const double g = double(wid * n + j);
            const double expected = operation == "add" ? 1.0 + g : operation == "sub" ? 1.0 - g
                                  : operation == "mul" ? g : 1.0 / (g + 1.0);
            if (own[j] != expected)
                failure = QStringLiteral("position %1 holds %2, expected %3").arg(j).arg(own[j]).arg(expected);
        }
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::concurrentTotals_data()
{
    QTest::addColumn<int>("ranks");
    for (int ranks : {2, 4, 8})
        QTest::addRow("%d ranks", ranks) << ranks;
}

void tst_QthBufferManager::concurrentTotals()
{
    // All ranks at once add into random elements of all ranks, rank by rank
    // slices of two elements, and write their own marker with put() into a
    // slot of every rank; readers meanwhile get() the slots. The totals per
    // element must come out exact, whatever the interleaving.
    QFETCH(int, ranks);
    const qlonglong n = 64;
    const int updates = QThread::idealThreadCount() > 1 ? 20000 : 500;
    qthDistributedCommunicator communicator;
    std::vector<std::vector<qlonglong>> expected(size_t(ranks), std::vector<qlonglong>(size_t(n), 0));
    // The same pseudo-random sequence per rank, replayed serially for the reference.
    for (int r = 0; r < ranks; ++r) {
        std::mt19937 random(unsigned(r + 1));
        for (int u = 0; u < updates; ++u) {
            const int dest = int(random() % unsigned(ranks));
            const qlonglong position = ranks + qlonglong(random() % unsigned(n - ranks - 1));
            expected[size_t(dest)][size_t(position)] += r + 1;
            expected[size_t(dest)][size_t(position + 1)] += 2 * (r + 1);
        }
    }
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(n);
        std::fill(own, own + n, 0);
        c.barrier();
        std::mt19937 random(unsigned(wid + 1));
        QString failure;
        for (int u = 0; u < updates; ++u) {
            const int dest = int(random() % unsigned(size));
            const qlonglong position = size + qlonglong(random() % unsigned(n - size - 1));
            qlonglong increments[2] = {wid + 1, 2 * (wid + 1)};
            bm->addAssign(dest, position, increments, 2);
            // Slot wid of every rank holds this rank's marker only.
            qlonglong marker = wid * 1000000 + u;
            bm->put(dest, wid, &marker, 1);
            qlonglong seen = -1;
            const int other = (wid + 1) % size;
            bm->get(dest, other, &seen, 1);
            if (seen != 0 && seen / 1000000 != other && failure.isEmpty())
                failure = QStringLiteral("slot %1 of rank %2 holds %3").arg(other).arg(dest).arg(seen);
        }
        c.barrier();
        for (qlonglong j = size; j < n && failure.isEmpty(); ++j)
            if (own[j] != expected[size_t(wid)][size_t(j)])
                failure = QStringLiteral("position %1 holds %2, expected %3").arg(j).arg(own[j]).arg(expected[size_t(wid)][size_t(j)]);
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::compareAndSwapCounter()
{
    // Element 0 of rank 0 serves as a lock word taken (0 -> 1) and given back
    // (1 -> 0) by compare-and-swap; under it every rank increments a counter
    // with a plain get and put. Only mutual exclusion gives the exact total.
    const int ranks = 4;
    const int increments = QThread::idealThreadCount() > 1 ? 5000 : 200;
    std::atomic<qlonglong> total{-1};
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(2);
        own[0] = 0;
        own[1] = 0;
        c.barrier();
        qlonglong free = 0, taken = 1;
        for (int i = 0; i < increments; ++i) {
            while (!bm->compareAndSwap(0, 0, &taken, &free))
                QThread::yieldCurrentThread();
            qlonglong counter = 0;
            bm->get(0, 1, &counter, 1);
            ++counter;
            bm->put(0, 1, &counter, 1);
            if (!bm->compareAndSwap(0, 0, &free, &taken))
                return QStringLiteral("the lock word was not held");
        }
        c.barrier();
        if (wid == 0)
            total = own[1];
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QCOMPARE(total.load(), qlonglong(ranks) * increments);
}

void tst_QthBufferManager::lockEpochFlags()
{
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 4, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(16);
        for (int j = 0; j < 16; ++j)
            own[j] = wid * 16 + j;
        c.barrier();
        QString failure;
        auto expect = [&](bool condition, const char *what) {
            if (!condition && failure.isEmpty())
                failure = QString::fromLatin1(what);
        };
        expect(!bm->locked(wid), "locked before any epoch");
        bm->rlock(wid);
        expect(bm->locked(wid), "not locked after rlock");
        bm->rlock(wid); // a second rlock neither waits nor locks again
        for (int j = 0; j < 16; ++j) {
            qlonglong value = -1;
            bm->get(wid, j, &value, 1);
            expect(value == wid * 16 + j, "get inside the read epoch");
        }
        bm->unlock(wid);
        expect(!bm->locked(wid), "locked after unlock of the read epoch");
        bm->wlock(wid);
        expect(bm->locked(wid), "not locked after wlock");
        qlonglong marker = 99;
        bm->put(wid, 0, &marker, 1);
        bm->addAssign(wid, 0, &marker, 1);
        bm->unlock(wid);
        expect(!bm->locked(wid), "locked after unlock of the write epoch");
        expect(own[0] == 198, "put and addAssign inside the write epoch");
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::collectiveLockFlags()
{
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 4, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(4);
        QString failure;
        auto expect = [&](bool condition, const char *what) {
            if (!condition && failure.isEmpty())
                failure = QString::fromLatin1(what);
        };
        bm->wlock();
        for (int r = 0; r < size; ++r)
            expect(bm->locked(r), "a rank's buffer is not locked after the collective wlock");
        bm->wlock(); // nothing to do on a buffer already in an epoch
        qlonglong value = wid;
        bm->put(wid, 1, &value, 1);
        bm->unlock();
        for (int r = 0; r < size; ++r)
            expect(!bm->locked(r), "a rank's buffer is locked after the collective unlock");
        bm->unlock(); // nothing to do on a buffer not in an epoch
        bm->rlock();
        expect(bm->locked(wid), "own buffer not locked after the collective rlock");
        bm->unlock();
        expect(own[1] == wid, "put inside the collective write epoch");
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::epochHolderKeepsOthersOut()
{
    // While rank 1 holds a write epoch on rank 0's buffer, rank 0's own
    // put() must wait for the lock instead of slipping in unlocked.
    qthDistributedCommunicator communicator;
    std::atomic<qlonglong> seenByHolder{-1};
    std::atomic<qlonglong> final{-1};
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(1);
        if (wid == 1) {
            bm->wlock(0);
            qlonglong five = 5;
            bm->put(0, 0, &five, 1);
        }
        c.barrier();
        if (wid == 0) {
            qlonglong seven = 7;
            bm->put(0, 0, &seven, 1);
        } else {
            QThread::msleep(100);
            qlonglong value = -1;
            bm->get(0, 0, &value, 1);
            seenByHolder = value;
            bm->unlock(0);
        }
        c.barrier();
        if (wid == 0)
            final = *own;
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QCOMPARE(seenByHolder.load(), 5LL);
    QCOMPARE(final.load(), 7LL);
}

void tst_QthBufferManager::putsStayOutOfEpochs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("threads");
    for (const char *kind : {"read epoch", "write epoch", "block reads"})
        for (int ranks : {2, 4, 8})
            QTest::addRow("%s, %d ranks", kind, ranks) << QString::fromLatin1(kind) << ranks << 0;
    // More putting threads than the buffer manager keeps counters for, so
    // that threads meet on counters others own.
    for (const char *kind : {"read epoch", "write epoch"})
        for (int ranks : {2, 4})
            QTest::addRow("%s, %d ranks, 6 more threads", kind, ranks) << QString::fromLatin1(kind) << ranks << 6;
}

void tst_QthBufferManager::putsStayOutOfEpochs()
{
    // The other ranks put rising values into rank 0's buffer without pause,
    // one element per call, while rank 0 opens epochs on it (or reads all of
    // it in one call): nothing may change under an epoch, and a block read
    // never sees an element go back. Threads that are no rank may put too.
    QFETCH(QString, kind);
    QFETCH(int, ranks);
    QFETCH(int, threads);
    const qlonglong n = 16;
    const int epochs = 200;
    qthDistributedCommunicator communicator;
    std::atomic<bool> done{false};
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(n);
        std::fill(own, own + n, 0);
        c.barrier();
        QString failure;
        if (wid != 0) {
            std::vector<std::thread> extra;
            for (int t = 0; wid == 1 && t < threads; ++t) {
                extra.emplace_back([&, t] {
                    for (qlonglong round = 1; !done.load() || round < 100; ++round) {
                        qlonglong value = round;
                        bm->put(0, (t + round) % n, &value, 1);
                    }
                });
            }
            for (qlonglong round = 1; !done.load() || round < 100; ++round) {
                for (qlonglong j = wid - 1; j < n; j += size - 1) {
                    qlonglong value = round;
                    bm->put(0, j, &value, 1);
                }
            }
            for (auto &thread : extra)
                thread.join();
        } else {
            qlonglong previous[n] = {};
            for (int e = 0; e < epochs && failure.isEmpty(); ++e) {
                qlonglong snapshot[n];
                if (kind == "read epoch") {
                    bm->rlock(0);
                    std::copy(own, own + n, snapshot);
                    QThread::yieldCurrentThread();
                    if (!std::equal(own, own + n, snapshot))
                        failure = QStringLiteral("a put changed the buffer inside read epoch %1").arg(e);
                    bm->unlock(0);
                } else if (kind == "write epoch") {
                    bm->wlock(0);
                    std::fill(own, own + n, -1 - e);
                    QThread::yieldCurrentThread();
                    if (std::count(own, own + n, qlonglong(-1 - e)) != n)
                        failure = QStringLiteral("a put changed the buffer inside write epoch %1").arg(e);
                    std::fill(own, own + n, 0);
                    bm->unlock(0);
                } else {
                    bm->get(0, 0, snapshot, n);
                    for (qlonglong j = 0; j < n && failure.isEmpty(); ++j) {
                        if (snapshot[j] < previous[j])
                            failure = QStringLiteral("element %1 went back from %2 to %3")
                                          .arg(j).arg(previous[j]).arg(snapshot[j]);
                    }
                    std::copy(snapshot, snapshot + n, previous);
                }
            }
            done = true;
        }
        c.barrier();
        // Once everyone is through, the last put of each element shows.
        if (wid != 0) {
            for (qlonglong j = wid - 1; j < n; j += size - 1) {
                qlonglong value = 1000000 + j;
                bm->put(0, j, &value, 1);
            }
        }
        c.barrier();
        if (wid == 0) {
            for (qlonglong j = 0; j < n && failure.isEmpty(); ++j) {
                if (own[j] != 1000000 + j)
                    failure = QStringLiteral("element %1 holds %2 after the last puts").arg(j).arg(own[j]);
            }
        }
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::getsStayOutOfWriteEpochs_data()
{
    QTest::addColumn<bool>("remoteHolder");
    QTest::addColumn<int>("ranks");
    for (bool remote : {false, true})
        for (int ranks : {2, 4, 8})
            QTest::addRow("%s, %d ranks", remote ? "epoch of another rank" : "own epoch", ranks) << remote << ranks;
}

void tst_QthBufferManager::getsStayOutOfWriteEpochs()
{
    // One rank opens write epochs on rank 0's buffer one after another and,
    // inside each, first stores a mark no one may see (minus the epoch's
    // number), waits, then stores the epoch's number. The other ranks get()
    // that word without pause: they may only see numbers of closed epochs,
    // never going back. The writer interrupts one reader before each epoch
    // with a signal whose handler stalls it wherever it was, so that some
    // gets are held up half-way while an epoch opens and writes its mark.
    QFETCH(bool, remoteHolder);
    QFETCH(int, ranks);
    const int epochs = QThread::idealThreadCount() > 1 ? 1500 : 100;
    const qlonglong position = 3;
    const int signal = SIGRTMIN + 1;
    // The handler stays installed: a signal still pending when the test ends
    // must not end the process.
    struct sigaction action = {};
    action.sa_handler = dawdleOnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    QCOMPARE(sigaction(signal, &action, nullptr), 0);
    std::vector<pthread_t> threads(static_cast<size_t>(ranks));
    std::atomic<bool> done{false};
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, ranks, [&](zebDistributedCommunicator &c, int wid, int size) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(8);
        std::fill(own, own + 8, 0);
        threads[size_t(wid)] = pthread_self();
        const int writer = remoteHolder ? size - 1 : 0;
        c.barrier();
        QString failure;
        if (wid == writer) {
            int reader = 0;
            for (qlonglong e = 1; e <= epochs; ++e) {
                do
                    reader = (reader + 1) % size;
                while (reader == writer);
                pthread_kill(threads[size_t(reader)], signal);
                bm->wlock(0);
                qlonglong mark = -e;
                if (remoteHolder)
                    bm->put(0, position, &mark, 1);
                else
                    own[position] = mark;
                dawdle(std::chrono::microseconds(60));
                if (remoteHolder)
                    bm->put(0, position, &e, 1);
                else
                    own[position] = e;
                bm->unlock(0);
            }
            done = true;
        } else {
            qlonglong last = 0;
            qlonglong gets = 0;
            while ((!done.load() || gets < 1000) && failure.isEmpty()) {
                qlonglong value = -1000000;
                bm->get(0, position, &value, 1);
                ++gets;
                if (value < 0)
                    failure = QStringLiteral("get %1 saw the mark of open epoch %2").arg(gets).arg(-value);
                else if (value < last)
                    failure = QStringLiteral("get %1 went back from %2 to %3").arg(gets).arg(last).arg(value);
                last = value;
            }
        }
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::secondUnlockIsRefused()
{
    // Rank 0 locks and unlocks, then rank 1 takes the lock; a second unlock
    // by rank 0 must not release rank 1's lock.
    qthDistributedCommunicator communicator;
    std::atomic<bool> lockedAfterSecondUnlock{false}, lockedAtEnd{true};
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *own = bm->allocate<qlonglong>(1);
        if (wid == 0) {
            bm->wlock(0);
            bm->unlock(0);
        }
        c.barrier();
        if (wid == 1)
            bm->wlock(0);
        c.barrier();
        if (wid == 0) {
            bm->unlock(0);
            lockedAfterSecondUnlock = bm->locked(0);
        }
        c.barrier();
        if (wid == 1)
            bm->unlock(0);
        c.barrier();
        if (wid == 0)
            lockedAtEnd = bm->locked(0);
        c.barrier();
        bm->deallocate(own);
        c.destroyBufferManager(bm);
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QVERIFY(lockedAfterSecondUnlock);
    QVERIFY(!lockedAtEnd);
}

void tst_QthBufferManager::allocationEdges()
{
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 4, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        // Capacity 0 takes no part in the barriers: one rank alone may ask.
        if (wid == 2 && bm->allocate<qlonglong>(0))
            return QStringLiteral("capacity 0 gave a buffer");
        bm->deallocate<qlonglong>(nullptr);
        qlonglong *own = bm->allocate<qlonglong>(8);
        std::fill(own, own + 8, wid);
        bm->deallocate(own);
        // Releasing the same buffer again frees nothing twice.
        bm->deallocate(static_cast<void *>(own), qlonglong(sizeof(qlonglong)));
        c.destroyBufferManager(bm);
        return QString();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void tst_QthBufferManager::operationManagerLifetime()
{
    qthDistributedCommunicator communicator;
    const QStringList failures = RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int) {
        zebDistributedBufferManager *bm = c.createBufferManager();
        qlonglong *first = bm->allocate<qlonglong>(4);
        zebDistributedBufferOperationManager *installed = bm->operationManager;
        QString failure;
        if (!installed)
            failure = QStringLiteral("no operation manager after allocate");
        c.barrier();
        // A later allocation with another type keeps the manager in place.
        double *second = bm->allocate<double>(4);
        if (bm->operationManager != installed && failure.isEmpty())
            failure = QStringLiteral("operation manager replaced");
        c.barrier();
        bm->deallocate(second);
        if (wid == 0 && bm->operationManager)
            failure = QStringLiteral("operation manager kept after deallocate on rank 0");
        std::free(first); // the second allocation replaced the registered buffer
        c.destroyBufferManager(bm);
        return failure;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

QTEST_GUILESS_MAIN(tst_QthBufferManager)
#include "tst_qthbuffermanager.moc"
