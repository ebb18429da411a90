/*
 * Tests the model's base object: declared properties, metadata lists, reference counting, copying
 * and comparison, and the smart pointer that drives the count. RecordingObject lists hooks and
 * signals in the order they arrive, while LogCapture collects the log lines a call causes.
 * Deletion is observed through QPointer, which turns null when its object dies. Since no event
 * loop runs, the tests deliver pending deletions themselves by sending the posted DeferredDelete
 * events. Most behaviour is laid out in data tables, with one row per case.
 */
#include "modelLogCapture.h"

#include <zebAbstractObject.h>
#include <zebSmartPointer.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Records its hooks and its signals in one list, so a test sees their order.
class RecordingObject : public zebAbstractObject
{
    Q_OBJECT

public:
    // Both connections stay within one object and thread, so a signal adds its entry while it is
    // being emitted. That makes the position in events the true order relative to the hooks below.
    explicit RecordingObject(zebAbstractObject *parent = nullptr) : zebAbstractObject(parent)
    {
        connect(this, &zebAbstractObject::propertySet, this,
                [this](const QString &k, const QString &v) { events << QStringLiteral("propertySet %1=%2").arg(k, v); });
        connect(this, &zebAbstractObject::metaDataSet, this,
                [this](const QString &k, const QString &v) { events << QStringLiteral("metaDataSet %1=%2").arg(k, v); });
    }
    QStringList events;

protected:
    // The hook entries carry the prefix "on" and the signal entries do not, which is how tests
    // tell them apart.
    void onPropertySet(const QString &k, const QString &v) override { events << QStringLiteral("onPropertySet %1=%2").arg(k, v); }
    void onMetaDataSet(const QString &k, const QString &v) override { events << QStringLiteral("onMetaDataSet %1=%2").arg(k, v); }
};

// "k:a|b" declares k with the list (a, b), "k:" with an empty list, "k=c"
// through the single-value form.
static void declare(zebAbstractObject &object, const QStringList &declarations)
{
    // Declarations are applied in order, so {"k:a|b", "k=c"} declares k twice and lets a test see
    // what the second one does to the first.
    for (const QString &declaration : declarations) {
        const int list = declaration.indexOf(':');
        if (list >= 0) {
            const QString values = declaration.mid(list + 1);
            // Splitting an empty string would give a list holding one empty string, so "k:" needs
            // its own case to declare a list with no values.
            object.addProperty(declaration.left(list), values.isEmpty() ? QStringList() : values.split('|'));
        } else {
            const int single = declaration.indexOf('=');
            // For "k=c" the separator is at 1: left(1) gives "k" and mid(2) gives "c".
            object.addProperty(declaration.left(single), declaration.mid(single + 1));
        }
    }
}

class tst_zebAbstractObject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, so an object whose deletion is
    // still pending does not live on into the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void setProperty_data()
    {
        QTest::addColumn<QStringList>("declarations");
        QTest::addColumn<QString>("value");
        // A null string here means that no value was stored, which is different from an empty one.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("log");

        const QStringList accepted{"onPropertySet k=a", "propertySet k=a"};
        QTest::newRow("declared value") << QStringList{"k:a|b"} << "a" << "a" << accepted << QStringList();
        QTest::newRow("single-value declaration") << QStringList{"k=a"} << "a" << "a" << accepted << QStringList();
        // The second declaration replaces the list (a, b) by (c) instead of adding to it, so "a"
        // is no longer accepted.
        QTest::newRow("declaration replaced, old value refused")
            << QStringList{"k:a|b", "k=c"} << "a" << QString() << QStringList()
            << QStringList{"RecordingObject  has no such value: \"a\"  for key:  \"k\" "};
        QTest::newRow("declaration replaced, new value taken")
            << QStringList{"k:a|b", "k=c"} << "c" << "c" << QStringList{"onPropertySet k=c", "propertySet k=c"} << QStringList();
        QTest::newRow("undeclared key") << QStringList{"other:a"} << "a" << QString() << QStringList()
                                        << QStringList{"RecordingObject  has no such property: \"k\" "};
        QTest::newRow("value outside the list, case differs")
            << QStringList{"k:a|b"} << "A" << QString() << QStringList()
            << QStringList{"RecordingObject  has no such value: \"A\"  for key:  \"k\" "};
        // Even the empty string is refused, since it is not a member of an empty list.
        QTest::newRow("empty list accepts nothing")
            << QStringList{"k:"} << "" << QString() << QStringList()
            << QStringList{"RecordingObject  has no such value: \"\"  for key:  \"k\" "};
    }
    void setProperty()
    {
        QFETCH(QStringList, declarations);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, events);
        QFETCH(QStringList, log);

        RecordingObject object;
        declare(object, declarations);
        // Starts after the declarations, so the captured lines come from setProperty() alone.
        LogCapture capture;
        object.setProperty("k", value);
        QCOMPARE(object.events, events);
        QCOMPARE(capture.lines(), log);
        // Drops the lines of the write, so that the last check sees what the reads log.
        capture.clear();

        // Declared and stored are separate: after a refused value the key is still declared, so
        // reading it gives a null string without a log line. Only a key that was never declared
        // logs on reading.
        const bool declared = object.hasProperty("k");
        const QString read = object.property("k");
        QCOMPARE(read, stored);
        // QString compares null and empty as equal, so the comparison above cannot tell a missing
        // value from an empty one.
        QCOMPARE(read.isNull(), stored.isNull());
        QCOMPARE(object.propertyList(), stored.isNull() ? QStringList() : QStringList{"k"});
        // Reading an undeclared key is the one read that logs.
        QCOMPARE(capture.lines(), declared ? QStringList() : QStringList{"RecordingObject has no such property: \"k\" "});
    }

    void propertyReads()
    {
        zebAbstractObject object;
        object.addProperty("k", QStringList{"a", "b"});
        object.addProperty("empty", QStringList());
        LogCapture capture;
        // Declarations alone give no values.
        QVERIFY(object.propertyList().isEmpty());
        // A declared key without a value reads as null, and silently.
        QVERIFY(object.property("k").isNull());
        QCOMPARE(object.propertyValues("k"), (QStringList{"a", "b"}));
        // Asking for the allowed values of an unknown key gives an empty list and logs nothing,
        // unlike property() on such a key.
        QCOMPARE(object.propertyValues("missing"), QStringList());
        QVERIFY(object.hasProperty("empty"));
        QVERIFY(!object.hasProperty("missing"));
        QCOMPARE(capture.lines(), QStringList());
        object.setProperty("k", "a");
        // The second value replaces the first, and the key is still listed once.
        object.setProperty("k", "b");
        QCOMPARE(object.property("k"), QString("b"));
        QCOMPARE(object.propertyList(), QStringList{"k"});
    }

    void logLinesNeedDebugLevel()
    {
        LogCapture capture;
        // The three calls below use keys that are not there, which logs a line each at debug
        // level. With the level at Info none of them may come through.
        zebLogger::instance().setLevel(zebLog::Info);
        zebAbstractObject object;
        object.setProperty("k", "a");
        object.property("k");
        object.metadata("k");
        QCOMPARE(capture.lines(), QStringList());
    }

    void metaData_data()
    {
        QTest::addColumn<QStringList>("initial"); // null list: key absent
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("events");

        // For a list, the hooks run for every value before the first signal goes out; they are not
        // interleaved value by value.
        const QStringList both{"onMetaDataSet k=x", "onMetaDataSet k=y", "metaDataSet k=x", "metaDataSet k=y"};
        QTest::newRow("add list appends, hooks then signals")
            << QStringList{"w"} << "add list" << QStringList{"x", "y"} << QStringList{"w", "x", "y"} << both;
        QTest::newRow("set list replaces") << QStringList{"w"} << "set list" << QStringList{"x", "y"} << QStringList{"x", "y"} << both;
        QTest::newRow("add list on absent key") << QStringList() << "add list" << QStringList{"x", "y"} << QStringList{"x", "y"} << both;
        QTest::newRow("add one appends") << QStringList{"w"} << "add one" << QStringList{"x"} << QStringList{"w", "x"}
                                         << QStringList{"onMetaDataSet k=x", "metaDataSet k=x"};
        QTest::newRow("set one replaces") << QStringList{"w", "v"} << "set one" << QStringList{"x"} << QStringList{"x"}
                                          << QStringList{"onMetaDataSet k=x", "metaDataSet k=x"};
        // No value means no hook and no signal, yet the key itself comes into being, as
        // hasMetaData() confirms in the test.
        QTest::newRow("add empty list on absent key") << QStringList() << "add list" << QStringList() << QStringList() << QStringList();
        QTest::newRow("set empty list clears") << QStringList{"w"} << "set list" << QStringList() << QStringList() << QStringList();
        QTest::newRow("repeated values kept") << QStringList{"x"} << "add list" << QStringList{"x", "x"}
                                              << QStringList{"x", "x", "x"}
                                              << QStringList{"onMetaDataSet k=x", "onMetaDataSet k=x", "metaDataSet k=x", "metaDataSet k=x"};
    }
    void metaData()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, operation);
        QFETCH(QStringList, values);
        QFETCH(QStringList, result);
        QFETCH(QStringList, events);

        RecordingObject object;
        if (!initial.isEmpty())
            object.setMetaData("k", initial);
        // The setup above may have recorded events of its own, and these must not count towards
        // the operation under test.
        object.events.clear();
        if (operation == "add list")
            object.addMetaData("k", values);
        else if (operation == "set list")
            object.setMetaData("k", values);
        else if (operation == "add one")
            object.addMetaData("k", values.first());
        else
            object.setMetaData("k", values.first());

        QCOMPARE(object.events, events);
        // A key with an empty list still counts as present and is still listed.
        QVERIFY(object.hasMetaData("k"));
        QCOMPARE(object.metaDataList(), QStringList{"k"});
        LogCapture capture;
        QCOMPARE(object.metaDataValues("k"), result);
        QCOMPARE(object.metadatas("k"), result);
        // value(0) yields a null string when the list is empty, where first() would not be
        // allowed. So metadata() must give the first value, or null if there is none.
        QCOMPARE(object.metadata("k"), result.value(0));
        QCOMPARE(object.metadata("k").isNull(), result.isEmpty());
        QCOMPARE(capture.lines(), QStringList());
    }

    void absentMetaData()
    {
        zebAbstractObject object;
        LogCapture capture;
        QVERIFY(!object.hasMetaData("k"));
        // hasMetaData() and metaDataValues() treat an absent key as a normal answer and stay
        // silent, whereas metadata() and metadatas() each log one line. That is why two equal
        // lines are expected below.
        QCOMPARE(object.metaDataValues("k"), QStringList());
        QCOMPARE(capture.lines(), QStringList());
        QVERIFY(object.metadata("k").isNull());
        QCOMPARE(object.metadatas("k"), QStringList());
        const QString line = "zebAbstractObject has no such property: \"k\" ";
        QCOMPARE(capture.lines(), (QStringList{line, line}));
        // Reading an absent key must not create it.
        QVERIFY(!object.hasMetaData("k"));
    }

    void copyMetaDataFrom()
    {
        RecordingObject source, target;
        source.setMetaData("a", QStringList{"1", "2"});
        source.setMetaData("b", "3");
        target.setMetaData("a", "old");
        target.setMetaData("own", "kept");
        target.events.clear();

        // A null source is accepted and leaves the target alone.
        target.copyMetaDataFrom(nullptr);
        QVERIFY(target.events.isEmpty());

        target.copyMetaDataFrom(&source);
        // Key a exists on both sides and takes the source's list in place of "old", b is new, and
        // own, which the source lacks, survives.
        QCOMPARE(target.metaDataValues("a"), (QStringList{"1", "2"}));
        QCOMPARE(target.metaDataValues("b"), QStringList{"3"});
        QCOMPARE(target.metaDataValues("own"), QStringList{"kept"});
        // One hook and one signal per value copied.
        QCOMPARE(target.events.filter("onMetaDataSet").size(), 3);
        // Two values of a and one of b make 3. The anchor keeps the match to entries that begin
        // with the signal's name.
        QCOMPARE(target.events.filter(QRegularExpression("^metaDataSet")).size(), 3);
        QVERIFY(target.events.contains("metaDataSet a=2"));
        QVERIFY(target.events.contains("metaDataSet b=3"));
    }

    void retainRelease_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("deferred deletion") << true;
        QTest::newRow("immediate deletion") << false;
    }
    void retainRelease()
    {
        QFETCH(bool, deferred);
        QPointer<zebAbstractObject> object = new zebAbstractObject;
        // Creating an object takes no reference; the count stays 0 until somebody calls retain().
        QCOMPARE(object->count(), 0);
        QVERIFY(object->isDeferredDeletionEnabled());
        object->enableDeferredDeletion(deferred);
        QCOMPARE(object->isDeferredDeletionEnabled(), deferred);

        QCOMPARE(object->retain(), 1);
        QCOMPARE(object->retain(), 2);
        QCOMPARE(object->release(), 1);
        QCOMPARE(object->count(), 1);
        // Delivers any pending deletion to prove that a release down to 1 has not scheduled one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(object);

        LogCapture capture;
        // With immediate deletion the object is gone when release() returns, so the count may be
        // read again on the deferred path only.
        QCOMPARE(object->release(), 0);
        if (deferred) {
            // Valid until control returns to the event loop.
            QVERIFY(object);
            QCOMPARE(object->count(), 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!object);
        // Count 0 at destruction: no warning.
        QCOMPARE(capture.lines(), QStringList());
    }

    void retainedBeforeDeferredDeletion_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("kept"); // by the deletion the release to 0 scheduled
        QTest::newRow("retained again") << "retain" << true;
        QTest::newRow("smart pointer handed on through 0") << "smart pointer" << true;
        QTest::newRow("retained and released again") << "retain release" << false;
        QTest::newRow("nobody retained it") << "none" << false;
        // Not a release's deletion: the owner asked for it, holders or not.
        QTest::newRow("deleteLater() of a held object") << "deleteLater" << false;
    }
    void retainedBeforeDeferredDeletion()
    {
        QFETCH(QString, holder);
        QFETCH(bool, kept);

        QPointer<zebAbstractObject> object = new zebAbstractObject;
        // Declared out here so that it still holds the object when the deletion events are
        // delivered below.
        zebSmartPointer<zebAbstractObject> smart;
        if (holder == "deleteLater") {
            object->retain();
            // The count is 1 at this point, and the deletion goes ahead all the same because no
            // release scheduled it.
            object->deleteLater();
        } else {
            object->retain();
            // Schedules the deletion but leaves the object valid, which gives the branches below
            // the chance to take it up again.
            QCOMPARE(object->release(), 0);
            QVERIFY(object);
            if (holder == "retain") {
                QCOMPARE(object->retain(), 1);
            } else if (holder == "smart pointer") {
                // The smart pointer takes the count from 0 back to 1 while the deletion is
                // pending, and this must cancel its effect.
                smart = zebSmartPointer<zebAbstractObject>(object.data());
            } else if (holder == "retain release") {
                object->retain();
                // The count is 0 again when the events arrive, so having been retained in between
                // does not save the object.
                QCOMPARE(object->release(), 0);
            }
        }

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!object.isNull(), kept);
        if (!kept)
            return;
        QCOMPARE(object->count(), 1);
        // Its last release still deletes it, through the event loop.
        if (holder == "smart pointer")
            smart = zebSmartPointer<zebAbstractObject>();
        else
            QCOMPARE(object->release(), 0);
        // Still alive because the deletion is deferred once more: surviving the first one has not
        // used up the mechanism.
        QVERIFY(object);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!object);
    }

    void releaseOfUnheldObject()
    {
        QPointer<zebAbstractObject> object = new zebAbstractObject;
        // With immediate deletion, a release that wrongly deleted the object would show at once in
        // the QPointer.
        object->enableDeferredDeletion(false);
        // Going from 0 to -1 deletes nothing, and neither does coming back to 0 through retain().
        // Deletion belongs to a release that arrives at 0, so the test has to delete the object by
        // hand.
        QCOMPARE(object->release(), -1);
        QVERIFY(object);
        QCOMPARE(object->count(), -1);
        QCOMPARE(object->retain(), 0);
        delete object.data();
    }

    void destroyingHeldObjectLogs()
    {
        LogCapture capture;
        {
            // The inner block destroys the object with a count of 1 while the capture is still
            // there to record the warning.
            RecordingObject object;
            object.retain();
        }
        // By the time the base destructor runs, the object is a zebAbstractObject.
        QCOMPARE(capture.lines(), QStringList{"Warning : deleting object of type  zebAbstractObject  with non-zero reference count "});
        // lines() leaves out the level prefix that fullLines() keeps, and the prefix shows that
        // this warning is logged at debug level.
        QVERIFY(capture.fullLines().first().startsWith("DEBUG - "));
    }

    void parentDeletesUnheldObject()
    {
        auto *parent = new zebAbstractObject;
        QPointer<zebAbstractObject> child = new zebAbstractObject(parent);
        QCOMPARE(child->parent(), parent);
        // Ordinary QObject ownership still applies: a child that nobody retained, with a count of
        // 0, dies with its parent.
        delete parent;
        QVERIFY(!child);
    }

    void defaults()
    {
        zebAbstractObject object;
        object.setObjectName("shown");
        // By default name() answers with the Qt object name, while the other two texts are empty.
        QCOMPARE(object.name(), QString("shown"));
        QVERIFY(object.description().isEmpty());
        QVERIFY(object.identifier().isEmpty());
    }

    void copyConstructionAndClone()
    {
        // Declared first and so destroyed last. The source and the copy leave the parent's list of
        // children before it dies, so it does not try to delete objects that are on the stack.
        zebAbstractObject parent;
        zebAbstractObject source(&parent);
        source.addProperty("k", QStringList{"a", "b"});
        source.setProperty("k", "b");
        source.setMetaData("m", QStringList{"x"});
        source.retain();
        source.enableDeferredDeletion(false);

        // The copy takes over the tables and the parent but not the life-cycle state: the source
        // has count 1 and immediate deletion, the copy starts with count 0 and deferred deletion.
        zebAbstractObject copy(source);
        QCOMPARE(copy.parent(), &parent);
        QCOMPARE(copy.count(), 0);
        QVERIFY(copy.isDeferredDeletionEnabled());
        QVERIFY(copy == source);
        QCOMPARE(copy.property("k"), QString("b"));

        // The clone is on the heap, and its count of 0 means that no one holds it yet; the test
        // deletes it itself.
        zebAbstractObject *clone = source.clone();
        QVERIFY(clone != &source);
        QCOMPARE(clone->parent(), &parent);
        QCOMPARE(clone->count(), 0);
        QVERIFY(*clone == source);
        // Independent: a change to the clone leaves the source alone.
        clone->setProperty("k", "a");
        QCOMPARE(source.property("k"), QString("b"));
        QVERIFY(!(*clone == source));
        delete clone;
        // The source is on the stack: its reference goes without a release.
    }

    void isEqual_data()
    {
        // Selects the change made to b in the switch. 0 matches no case and leaves both objects as
        // the loop built them.
        QTest::addColumn<int>("difference");
        QTest::addColumn<bool>("equal");
        QTest::newRow("fresh objects") << 0 << true;
        QTest::newRow("names and parents are not compared") << 1 << true;
        QTest::newRow("declared values differ") << 2 << false;
        QTest::newRow("property value differs") << 3 << false;
        QTest::newRow("metadata differs") << 4 << false;
        QTest::newRow("same tables, different insertion order") << 5 << true;
    }
    void isEqual()
    {
        QFETCH(int, difference);
        QFETCH(bool, equal);
        zebAbstractObject parent, a, b;
        for (zebAbstractObject *o : {&a, &b}) {
            o->addProperty("k", QStringList{"1", "2"});
            o->setProperty("k", "1");
            o->setMetaData("m", "x");
        }
        switch (difference) {
        // The reference taken here shows that the count is left out of the comparison too. The
        // parent was declared before b, so it is destroyed after it.
        case 1: b.setObjectName("other"); b.setParent(&parent); b.retain(); break;
        // Sets "1" again so that both objects hold the same value, and only the lists (1, 2) and
        // (1, 3) can make the difference.
        case 2: b.addProperty("k", QStringList{"1", "3"}); b.setProperty("k", "1"); break;
        case 3: b.setProperty("k", "2"); break;
        case 4: b.addMetaData("m", "y"); break;
        case 5:
            // a gets p before q and b gets q before p, with the same values, so order of insertion
            // is the one thing that differs.
            a.setMetaData("p", "1"); a.setMetaData("q", "2");
            b.setMetaData("q", "2"); b.setMetaData("p", "1");
            break;
        }
        QCOMPARE(a == b, equal);
        // Checked in both directions, since equality has to be symmetric.
        QCOMPARE(b == a, equal);
        QVERIFY(a == a);
    }

    void assignmentKeepsCount()
    {
        zebAbstractObject parent;
        zebAbstractObject source(&parent);
        source.addProperty("k", QStringList{"a"});
        source.setProperty("k", "a");
        source.setMetaData("m", "x");

        QPointer<RecordingObject> target = new RecordingObject;
        // The opposite of the source's setting, so the check after the assignment can see it
        // change.
        target->enableDeferredDeletion(false);
        target->setMetaData("old", "1");
        target->events.clear();
        {
            zebSmartPointer<RecordingObject> first(target);
            zebSmartPointer<RecordingObject> second = first;
            QCOMPARE(target->count(), 2);

            // The source is a plain zebAbstractObject, so the cast is needed to reach the base
            // class's assignment instead of RecordingObject's own.
            static_cast<zebAbstractObject &>(*target) = source;
            // The count says how many holders this very object has. Taking over the source's 0
            // would leave the two smart pointers with releases that no longer match.
            QCOMPARE(target->count(), 2);
            QVERIFY(*target == source);
            QCOMPARE(target->parent(), &parent);
            // Tables are replaced, not merged: the target's earlier key is gone.
            QVERIFY(!target->hasMetaData("old"));
            QVERIFY(target->isDeferredDeletionEnabled());
            // A copy runs no hooks and sends no signals.
            QVERIFY(target->events.isEmpty());
            // Self-assignment changes nothing.
            *target = *target;
            QCOMPARE(target->count(), 2);
            // Once detached from the parent, the object's end depends on its two holders alone.
            target->setParent(nullptr);
        }
        // The last holder's release ends it, through the event loop as copied.
        QVERIFY(target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!target);
    }

    void smartPointer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("countA"); // of a while the pointers live
        QTest::addColumn<int>("countB");
        QTest::newRow("null") << "null" << 0 << 0;
        QTest::newRow("construct") << "construct" << 1 << 0;
        // Counts p and q. The third pointer is local to its branch and has given its reference
        // back before the check.
        QTest::newRow("copy") << "copy" << 2 << 0;
        // p lets go of a and joins q on b, hence 0 and 2.
        QTest::newRow("assign other object") << "assign other" << 0 << 2;
        QTest::newRow("assign same object") << "assign same" << 2 << 0;
        QTest::newRow("self-assignment") << "self" << 1 << 0;
        QTest::newRow("assign null") << "assign null" << 0 << 0;
        QTest::newRow("move") << "move" << 1 << 0;
        QTest::newRow("move assign") << "move assign" << 1 << 0;
        QTest::newRow("derived to base") << "derived" << 2 << 0;
    }
    void smartPointer()
    {
        QFETCH(QString, operation);
        QFETCH(int, countA);
        QFETCH(int, countB);

        QPointer<RecordingObject> a = new RecordingObject;
        QPointer<RecordingObject> b = new RecordingObject;
        // Immediate deletion makes one release too many visible, because the object would vanish
        // while the test still expects it.
        a->enableDeferredDeletion(false);
        b->enableDeferredDeletion(false);
        // An outside holder keeps each alive, so the counts are observable.
        a->retain();
        b->retain();
        {
            // These three outlive the branches, so the counts checked at the end of the block are
            // the references they hold; pointers made inside a branch are gone by then.
            zebSmartPointer<RecordingObject> p, q;
            zebSmartPointer<zebAbstractObject> base;
            if (operation == "null") {
                // Copying, assigning and destroying null pointers must all work without an object
                // to count on.
                zebSmartPointer<RecordingObject> copy(p);
                QVERIFY(copy.isNull());
                QVERIFY(!copy);
                p = copy;
                p = zebSmartPointer<RecordingObject>(nullptr);
                QVERIFY(p.data() == nullptr);
            } else if (operation == "construct") {
                p = zebSmartPointer<RecordingObject>(a);
                QVERIFY(p);
                QCOMPARE(p.data(), a.data());
                QCOMPARE(&*p, a.data());
                // One reference is the outside holder's and one is p's; the temporary that p was
                // assigned from has already released its own.
                QCOMPARE(p->count(), 2);
            } else if (operation == "copy") {
                p = zebSmartPointer<RecordingObject>(a);
                zebSmartPointer<RecordingObject> copy(p);
                q = copy;
                QVERIFY(q == p);
            } else if (operation == "assign other") {
                p = zebSmartPointer<RecordingObject>(a);
                q = zebSmartPointer<RecordingObject>(b);
                p = q;
                QVERIFY(p == b.data());
            } else if (operation == "assign same") {
                p = zebSmartPointer<RecordingObject>(a);
                q = zebSmartPointer<RecordingObject>(a);
                p = q;
            } else if (operation == "self") {
                p = zebSmartPointer<RecordingObject>(a);
                zebSmartPointer<RecordingObject> &alias = p;
                // alias is p itself, so the assignment must neither add a reference nor lose the
                // one it has.
                p = alias;
                QCOMPARE(p.data(), a.data());
            } else if (operation == "assign null") {
                p = zebSmartPointer<RecordingObject>(a);
                p = q;
                QVERIFY(p.isNull());
            } else if (operation == "move") {
                zebSmartPointer<RecordingObject> source(a);
                // A move hands the reference over: the source becomes null and the count does not
                // change. Copying to p then adds one and resetting moved takes one away, which
                // leaves 1.
                zebSmartPointer<RecordingObject> moved(std::move(source));
                QVERIFY(source.isNull());
                p = moved;
                moved = zebSmartPointer<RecordingObject>();
            } else if (operation == "move assign") {
                p = zebSmartPointer<RecordingObject>(a);
                q = zebSmartPointer<RecordingObject>(a);
                // p gives up its old reference to a and takes over q's, so two references become
                // one.
                p = std::move(q);
                QVERIFY(q.isNull());
            } else if (operation == "derived") {
                p = zebSmartPointer<RecordingObject>(a);
                // A pointer to a derived class can be assigned to one to its base, and this takes
                // a reference of its own, so p and base make 2.
                base = p;
                QVERIFY(base == p);
            }
            // Takes off the outside holder's reference, which leaves what the smart pointers hold.
            QCOMPARE(a->count() - 1, countA);
            QCOMPARE(b->count() - 1, countB);
        }
        // Every reference taken was given back.
        QCOMPARE(a->count(), 1);
        QCOMPARE(b->count(), 1);
        // The last reference, with immediate deletion, so the object is gone without any events
        // being delivered.
        a->release();
        b->release();
        QVERIFY(!a);
        QVERIFY(!b);
    }

    void variantOutlivesParent()
    {
        // As the plug-in manager registers the type.
        const int id = qRegisterMetaType<zebAbstractObject>("zebAbstractObject");
        // Registration by name and the type's own metaTypeId() must agree, or variants made
        // through one would not be recognised through the other.
        QCOMPARE(id, zebAbstractObject::metaTypeId());
        QCOMPARE(QMetaType::type("zebAbstractObject"), id);

        auto *parent = new QObject;
        auto *source = new zebAbstractObject;
        source->setParent(parent);
        source->setMetaData("m", "kept");
        // The variant owns a copy of the object. If that copy were a child of parent, deleting
        // parent would also delete an object that belongs to the variant.
        QVariant variant = QVariant::fromValue(*source);
        QCOMPARE(variant.userType(), id);
        QVariant second = variant;
        // Copied variants may share one held object; detach() forces a separate copy, so this path
        // of copying is tested as well.
        second.detach();
        // The held copies have no parent: the parent's death leaves them be.
        delete parent;
        // constData() looks at the held object itself, whereas value() below returns a further
        // copy.
        QVERIFY(static_cast<const zebAbstractObject *>(variant.constData())->parent() == nullptr);
        QCOMPARE(variant.value<zebAbstractObject>().metaDataValues("m"), QStringList{"kept"});
        QCOMPARE(second.value<zebAbstractObject>().metaDataValues("m"), QStringList{"kept"});
        // A variant made from the type id alone holds a default-constructed object, which has no
        // metadata.
        const QVariant fresh{QVariant::Type(id)};
        QVERIFY(fresh.value<zebAbstractObject>().metaDataList().isEmpty());
    }

    void lastSmartPointerDeletes()
    {
        QPointer<zebAbstractObject> object = new zebAbstractObject;
        {
            zebSmartPointer<zebAbstractObject> p(object);
            // At the end of the block q takes the count from 2 to 1 and p from 1 to 0. Deferred
            // deletion is the default, so the object is still there until the events are sent.
            zebSmartPointer<zebAbstractObject> q(p);
        }
        QVERIFY(object);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!object);
    }
};

// Creates a QCoreApplication without any GUI, which is enough for the posted events these tests
// rely on.
QTEST_GUILESS_MAIN(tst_zebAbstractObject)
#include "tst_zebAbstractObject.moc"
