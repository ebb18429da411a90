/*
 * Checks the base process and its factory: what run() returns and signals for a given update()
 * result, what the base class answers by default, what cloning and assigning carry over, how a
 * process prints, and how the factory names, counts and refuses. The factory is one object for the
 * whole program, so the steps of its test depend on their order: names and counts build on earlier
 * creations.
 */
#include "logCapture.h"

#include <zebAbstractProcess.h>
#include <zebAbstractProcessFactory.h>

#include <QtTest>

#include <memory>

// A process whose update() returns a chosen result and that records the
// order of its hooks and signals.
class resultProcess : public zebAbstractProcess
{
    Q_OBJECT
public:
    explicit resultProcess(int result = 0) : m_result(result)
    {
        // Connected in the constructor, so the signal lands in the same journal as the hooks and
        // their order can be compared.
        connect(this, &zebAbstractProcess::canceled, this, [this] { journal << QStringLiteral("canceled"); });
    }
    QString identifier() const override { return QStringLiteral("abc"); }
    int update() override
    {
        journal << QStringLiteral("update");
        return m_result;
    }
    void onCanceled() override { journal << QStringLiteral("onCanceled"); }
    int m_result;
    QStringList journal;
};

// Adds nothing but a class name of its own, which the factory test reads back in the object name.
class otherProcess : public zebAbstractProcess
{
    Q_OBJECT
};

static zebAbstractProcess *createResult() { return new resultProcess; }
static zebAbstractProcess *createOther() { return new otherProcess; }
static zebAbstractProcess *createNothing() { return nullptr; }

class tst_zebAbstractProcess : public QObject
{
    Q_OBJECT

private slots:
    void runAndCancel_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("successes");
        QTest::addColumn<int>("failures");
        // The base class's own update() gives 1, which counts as a failure.
        QTest::newRow("base update") << true << 1 << 0 << 1;
        QTest::newRow("update gives 0") << false << 0 << 1 << 0;
        QTest::newRow("update gives 2") << false << 2 << 0 << 1;
        QTest::newRow("update gives -1") << false << -1 << 0 << 1;
    }
    void runAndCancel()
    {
        QFETCH(bool, plain);
        QFETCH(int, result);
        QFETCH(int, successes);
        QFETCH(int, failures);
        std::unique_ptr<zebAbstractProcess> process(plain ? new zebAbstractProcess : new resultProcess(result));
        QSignalSpy success(process.get(), &zebAbstractProcess::success);
        QSignalSpy failure(process.get(), &zebAbstractProcess::failure);
        QSignalSpy canceled(process.get(), &zebAbstractProcess::canceled);
        QCOMPARE(process->run(), result);
        QCOMPARE(success.count(), successes);
        QCOMPARE(failure.count(), failures);
        QCOMPARE(process->run(), result);
        QCOMPARE(success.count() + failure.count(), 2);
        QCOMPARE(canceled.count(), 0);
        // Nothing is running by now, yet the cancel is still announced.
        process->cancel();
        QCOMPARE(canceled.count(), 1);
        // Null for the plain process, which keeps no journal.
        if (auto *recorded = qobject_cast<resultProcess *>(process.get()))
            QCOMPARE(recorded->journal, QStringList({"update", "update", "onCanceled", "canceled"}));
    }

    void defaults()
    {
        zebAbstractProcess process;
        QVERIFY(!process.read(QStringLiteral("a")) && !process.read(QStringList{"a"}));
        QVERIFY(!process.write(QStringLiteral("a")) && !process.write(QStringList{"a"}));
        QVERIFY(!process.output() && !process.output(1) && !process.output(1, 2));
        QVERIFY(!process.data() && !process.data(1) && !process.data(1, 2));
        QCOMPARE(process.channelCount(), 0);
        double values[2] = {1, 2};
        // The results of these calls are not looked at; it is enough that the base class takes
        // them and, as the count below shows, holds no reference afterwards, even when given the
        // process itself.
        process.setParameter(values, 2);
        process.setParameter(values, 2, 0, 0);
        process.setParameter(qlonglong(1));
        process.setParameter(&process);
        QCOMPARE(process.count(), 0);
    }

    void cloneAndCopy()
    {
        // Declared first and so destroyed last: the stack objects below are gone before their
        // parent could delete them.
        QObject owner;
        zebAbstractProcess process;
        process.setParent(&owner);
        process.setObjectName(QStringLiteral("P0"));
        process.addProperty(QStringLiteral("mode"), QStringList{"fast", "exact"});
        process.setProperty(QStringLiteral("mode"), QStringLiteral("exact"));
        process.addMetaData(QStringLiteral("tag"), QStringLiteral("t"));
        // Gives the source a count of 1, so that the 0 of the copies shows the count is not
        // copied.
        process.retain();
        std::unique_ptr<zebAbstractProcess> clone(process.clone());
        QVERIFY(clone.get() != &process);
        QCOMPARE(clone->parent(), &owner);
        QVERIFY(clone->objectName().isEmpty());
        QCOMPARE(clone->count(), 0);
        QCOMPARE(clone->property(QStringLiteral("mode")), QStringLiteral("exact"));
        QCOMPARE(clone->metadata(QStringLiteral("tag")), QStringLiteral("t"));
        // Equal although the names and the counts differ, so neither takes part in the comparison.
        QVERIFY(*clone == process);
        clone->setParent(nullptr);

        zebAbstractProcess assigned;
        assigned = process;
        QCOMPARE(assigned.property(QStringLiteral("mode")), QStringLiteral("exact"));
        QCOMPARE(assigned.count(), 0);
        assigned.setParent(nullptr);
        process.setParent(nullptr);
        // The process is on the stack, so the release to 0 must not delete it: deferred, it only
        // posts an event, which is then removed before anything delivers it.
        process.enableDeferredDeletion(true);
        QCOMPARE(process.count(), 1);
        process.release();
        QCoreApplication::removePostedEvents(&process, QEvent::DeferredDelete);
    }

    void debugStream()
    {
        resultProcess process;
        QString text;
        // The temporary QDebug writes into the string and is finished at the end of the statement;
        // it puts a space after each item, hence the one at the end.
        QDebug(&text) << process << "end";
        QCOMPARE(text, QStringLiteral("\"abc\" end "));
        text.clear();
        QDebug(&text) << &process;
        QCOMPARE(text, QStringLiteral("\"abc\" "));
        text.clear();
        zebAbstractProcess *none = nullptr;
        QDebug(&text) << none;
        QCOMPARE(text, QStringLiteral("zebAbstractProcess(nullptr) "));
    }

    void factory()
    {
        zebAbstractProcessFactory *factory = zebAbstractProcessFactory::instance();
        QCOMPARE(zebAbstractProcessFactory::instance(), factory);
        QVERIFY(factory->registerProcessType(QStringLiteral("p"), &createResult, QStringLiteral("I")));
        QVERIFY(factory->registerProcessType(QStringLiteral("q"), &createOther, QStringLiteral("I")));
        QVERIFY(factory->registerProcessType(QStringLiteral("none"), &createNothing));
        QSignalSpy created(factory, &zebAbstractProcessFactory::created);

        std::unique_ptr<zebAbstractProcess> p0(factory->create(QStringLiteral("p")));
        std::unique_ptr<zebAbstractProcess> p1(factory->create(QStringLiteral("p")));
        std::unique_ptr<zebAbstractProcess> q0(factory->create(QStringLiteral("q")));
        // The name is the class name and the number of earlier creations under that key: p gives 0
        // and 1, while q starts again at 0.
        QCOMPARE(p0->objectName(), QStringLiteral("resultProcess0"));
        QCOMPARE(p1->objectName(), QStringLiteral("resultProcess1"));
        QCOMPARE(q0->objectName(), QStringLiteral("otherProcess0"));
        QCOMPARE(factory->size(QStringLiteral("p")), 2u);
        QCOMPARE(factory->size(QStringLiteral("q")), 1u);
        QCOMPARE(created.count(), 3);
        QCOMPARE(created.at(2).at(0).value<zebAbstractProcess *>(), q0.get());
        QCOMPARE(created.at(2).at(1).toString(), QStringLiteral("q"));

        // Unknown types and creators that give nothing count nothing.
        QVERIFY(!factory->create(QStringLiteral("unknown")));
        // Registered, unlike the one above, but its creator returns null: no object, no signal and
        // no count.
        QVERIFY(!factory->create(QStringLiteral("none")));
        QVERIFY(factory->createSmartPointer(QStringLiteral("none")).isNull());
        QCOMPARE(factory->size(QStringLiteral("unknown")), 0u);
        QCOMPARE(factory->size(QStringLiteral("none")), 0u);
        QVERIFY(!factory->exists(QStringLiteral("unknown")));
        QVERIFY(factory->exists(QStringLiteral("p")));
        QCOMPARE(created.count(), 3);

        // A key that is taken is refused and its first creator stays: the next p is
        // resultProcess2, not an otherProcess.
        QVERIFY(!factory->registerProcessType(QStringLiteral("p"), &createOther));
        QCOMPARE(factory->size(QStringLiteral("p")), 2u);
        {
            zebSmartPointer<zebAbstractProcess> held = factory->createSmartPointer(QStringLiteral("p"));
            QCOMPARE(held->count(), 1);
            QCOMPARE(held->objectName(), QStringLiteral("resultProcess2"));
            // With immediate deletion the last release, at the end of this block, leaves no
            // deletion event pending.
            held->enableDeferredDeletion(false);
        }

        QStringList types = factory->creators();
        types.sort();
        QCOMPARE(types, QStringList({"none", "p", "q"}));
        QCOMPARE(factory->interfaces(), QStringList({"I", "I"}));
        // The later registration comes first.
        QCOMPARE(factory->implementations(QStringLiteral("I")), QStringList({"q", "p"}));
        logCapture log(zebLog::Warn);
        QVERIFY(factory->implementations(QStringLiteral("J")).isEmpty());
        QCOMPARE(log.matching(QStringLiteral("There is no available implementation of  \"J\"")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractProcess)
#include "tst_zebAbstractProcess.moc"
