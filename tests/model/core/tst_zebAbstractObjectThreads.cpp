/*
 * Shares one reference-counted object among eight threads and checks that the count neither loses
 * nor gains a holder. Each data row picks deferred or immediate deletion, and plain retain/release
 * or smart pointer copies. The first phase has to end with the count it began with; the second
 * lets the threads drop the last eight references and expects one destruction.
 */
#include <zebAbstractObject.h>
#include <zebSmartPointer.h>

#include <QPointer>
#include <QThread>
#include <QtTest>

#include <atomic>

// Counts its destructions, so a test sees that the last release deletes once.
class CountedObject : public zebAbstractObject
{
    Q_OBJECT

public:
    explicit CountedObject(std::atomic<int> *destroyed) : m_destroyed(destroyed) {}
    ~CountedObject() override { ++*m_destroyed; }

private:
    // Points outside the object, as the tally is read after the object is gone.
    std::atomic<int> *m_destroyed;
};

class tst_zebAbstractObjectThreads : public QObject
{
    Q_OBJECT

private slots:
    void concurrentHolders_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<bool>("smart");
        QTest::newRow("retain/release, deferred") << true << false;
        QTest::newRow("retain/release, immediate") << false << false;
        QTest::newRow("smart pointer copies, deferred") << true << true;
        QTest::newRow("smart pointer copies, immediate") << false << true;
    }
    void concurrentHolders()
    {
        QFETCH(bool, deferred);
        QFETCH(bool, smart);
        const int threads = 8, rounds = 20000;
        std::atomic<int> destroyed{0};
        auto *object = new CountedObject(&destroyed);
        object->enableDeferredDeletion(deferred);
        object->retain(); // the test's own reference
        // The second holder: the count is now 2, and the workers' balanced work has to leave it
        // there.
        zebSmartPointer<CountedObject> shared(object);

        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&, smart] {
                for (int i = 0; i < rounds; ++i) {
                    if (smart) {
                        // The count goes up twice here, by copying and by assigning to an empty
                        // pointer, and down twice at the end of the round.
                        zebSmartPointer<CountedObject> copy(shared);
                        zebSmartPointer<CountedObject> again;
                        again = copy;
                    } else {
                        object->retain();
                        object->retain();
                        object->release();
                        object->release();
                    }
                }
            });
        }
        for (QThread *w : workers)
            w->start();
        for (QThread *w : workers) {
            QVERIFY(w->wait(60000));
            delete w;
        }
        QCOMPARE(object->count(), 2);
        QCOMPARE(destroyed.load(), 0);

        // The last of several concurrent releases deletes the object exactly once.
        shared = zebSmartPointer<CountedObject>();
        QPointer<CountedObject> watch(object);
        // With the smart pointer gone the count is 1; eight more make 9, and the release below
        // leaves 8, one per thread.
        for (int i = 0; i < 8; ++i)
            object->retain();
        object->release(); // back to the 8 references the threads drop
        workers.clear();
        for (int t = 0; t < threads; ++t)
            workers << QThread::create([object] { object->release(); });
        for (QThread *w : workers)
            w->start();
        for (QThread *w : workers) {
            QVERIFY(w->wait(60000));
            delete w;
        }
        // A deferred deletion waits as an event for this thread, where no event loop is running,
        // so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(destroyed.load(), 1);
        QVERIFY(!watch);
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractObjectThreads)
#include "tst_zebAbstractObjectThreads.moc"
