/*
 * Checks zebAbstractDataComposite over the four sorts of container it can wrap, numbered as type()
 * reports them: 1 const vector, 2 vector, 3 const list, 4 list. Kinds 2 and 4 pass append and
 * remove on to the caller's own container, while 1 and 3 refuse with a message and stay unchanged.
 * make refills the caller's containers and wraps one of them by reference, which lets a test watch
 * both sides. The later slots settle ownership: copies and containers given by pointer belong to
 * the composite, containers given by reference and the elements do not.
 */
#include "modelLogCapture.h"

#include <zebAbstractDataComposite.h>

#include <QPointer>
#include <QtTest>

#include <memory>

using DataVector = QVector<zebAbstractData *>;
using DataList = QList<zebAbstractData *>;

// The low 32 bits of this value are zero, so an index cut down to int would turn 2^32 into 0 and
// 2^32 + 3 into 3, both valid positions. The tests use it to show that indexes keep their full
// width.
static const qlonglong two32 = qlonglong(1) << 32;

// A composite of each kind over the caller's containers d, e, d, f.
class tst_zebAbstractDataComposite : public QObject
{
    Q_OBJECT

    zebAbstractData d, e, f, x;
    // Members rather than locals of make, because the composite works on them by reference and
    // they have to outlive it.
    DataVector callerVector;
    DataList callerList;

    // Refills both containers on each call, so that changes made by an earlier row do not carry
    // over. One element is in there twice, for the tests of removal and of searching from a
    // position.
    std::unique_ptr<zebAbstractDataComposite> make(int kind)
    {
        callerVector = {&d, &e, &d, &f};
        callerList = {&d, &e, &d, &f};
        switch (kind) {
        // qAsConst selects the constructor taking a const reference. The same container without it
        // gives the changeable kind 2.
        case 1: return std::make_unique<zebAbstractDataComposite>(qAsConst(callerVector), nullptr);
        case 2: return std::make_unique<zebAbstractDataComposite>(callerVector, nullptr);
        case 3: return std::make_unique<zebAbstractDataComposite>(qAsConst(callerList), nullptr);
        default: return std::make_unique<zebAbstractDataComposite>(callerList, nullptr);
        }
    }
    // Turns the vector of kinds 1 and 2 into a list, so that one expected DataList serves the four
    // kinds.
    DataList callerElements(int kind) const
    {
        return kind <= 2 ? callerVector.toList() : callerList;
    }

private slots:
    void operations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("messages");
        // Kinds start at 1, so index 0 is a filler.
        const char *names[] = {"", "const vector", "vector", "const list", "list"};
        for (int kind = 1; kind <= 4; ++kind) {
            const bool fixed = kind == 1 || kind == 3;
            // Used in the messages of kinds 1 and 3 alone; for the changeable kinds the value is
            // computed but not read.
            const QString type = kind == 1 ? "const vector" : "const list";
            QTest::addRow("%s: append", names[kind])
                << kind << "append"
                << (fixed ? QStringList{"void zebAbstractDataComposite::append(zebAbstractData *) Composite data is of type "
                                        + type + ". Adding data failed"}
                          : QStringList());
            QTest::addRow("%s: remove", names[kind])
                << kind << "remove"
                << (fixed ? QStringList{"void zebAbstractDataComposite::remove(zebAbstractData *) Composite data is of type "
                                        + type + ". Removing data failed"}
                          : QStringList());
            QTest::addRow("%s: has", names[kind]) << kind << "has" << QStringList();
            QTest::addRow("%s: count and type", names[kind]) << kind << "count" << QStringList();
            QTest::addRow("%s: indexOf", names[kind]) << kind << "indexOf" << QStringList();
            const QString range = "Index out of range. Returns NULL.";
            // One message for each out-of-range call in operations(), in the order of those calls:
            // three through the non-const overload, then two through the const one. A further call
            // there needs a further entry here.
            QTest::addRow("%s: at", names[kind])
                << kind << "at"
                << QStringList{"zebAbstractData *zebAbstractDataComposite::at(qlonglong) " + range,
                               "zebAbstractData *zebAbstractDataComposite::at(qlonglong) " + range,
                               "zebAbstractData *zebAbstractDataComposite::at(qlonglong) " + range,
                               "const zebAbstractData *zebAbstractDataComposite::at(qlonglong) const " + range,
                               "const zebAbstractData *zebAbstractDataComposite::at(qlonglong) const " + range};
        }
    }
    // Runs one operation per row on a new composite and ends with a common check of the captured
    // messages, so the branches without expected messages also prove that they are silent.
    void operations()
    {
        QFETCH(int, kind);
        QFETCH(QString, operation);
        QFETCH(QStringList, messages);
        const bool changeable = kind == 2 || kind == 4;
        std::unique_ptr<zebAbstractDataComposite> composite = make(kind);
        QtMessageCapture capture;
        const DataList initial{&d, &e, &d, &f};

        if (operation == "append") {
            composite->append(&x);
            // Kinds 2 and 4 grow from four to five elements; the const kinds stay at the initial
            // four.
            const DataList expected = changeable ? DataList{&d, &e, &d, &f, &x} : initial;
            QCOMPARE(composite->list(), expected);
            QCOMPARE(composite->count(), qlonglong(expected.size()));
            // The container in use is the caller's.
            QCOMPARE(callerElements(kind), expected);
        } else if (operation == "remove") {
            composite->remove(&d);
            // Removal takes out each occurrence, not just the first: d, e, d, f becomes e, f.
            const DataList expected = changeable ? DataList{&e, &f} : initial;
            QCOMPARE(composite->list(), expected);
            QCOMPARE(callerElements(kind), expected);
            composite->remove(&x);
            QCOMPARE(composite->list(), expected);
            // A const kind refuses before it matters whether the element is present, so the second
            // call, with an element that is not there, repeats the same message. The changeable
            // kinds ignore it silently.
            if (!changeable)
                messages << messages.first();
        } else if (operation == "has") {
            QVERIFY(composite->has(&d));
            QVERIFY(composite->has(&f));
            QVERIFY(!composite->has(&x));
            QVERIFY(!composite->has(nullptr));
        } else if (operation == "count") {
            QCOMPARE(composite->count(), qlonglong(4));
            QCOMPARE(composite->type(), kind);
            // The reference count is a different figure.
            QCOMPARE(static_cast<zebAbstractObject *>(composite.get())->count(), 0);
        } else if (operation == "indexOf") {
            // Pairs of start position and expected result for an element at 0 and 2 in a container
            // of four. A negative start counts from the end: -2 becomes 2 and finds position 2, -1
            // becomes 3 and finds nothing. A start before the beginning, such as -100, searches
            // from 0. Cut to 32 bits, -2^32 + 1 would become 1 and give 2 instead of 0.
            const QList<QPair<qlonglong, qlonglong>> cases{
                {0, 0}, {1, 2}, {2, 2}, {3, -1}, {-1, -1}, {-2, 2}, {-4, 0}, {-100, 0},
                {5, -1}, {4, -1}, {two32, -1}, {two32 + 1, -1}, {-two32 + 1, 0}, {-two32 - 2, 0}};
            for (const auto &c : cases)
                QVERIFY2(composite->indexOf(&d, c.first) == c.second, qPrintable(QString::number(c.first)));
            QCOMPARE(composite->indexOf(&f, -1), qlonglong(3));
            QCOMPARE(composite->indexOf(&d), qlonglong(0));
            QCOMPARE(composite->indexOf(&x, 0), qlonglong(-1));
        } else if (operation == "at") {
            QCOMPARE(composite->at(0), &d);
            QCOMPARE(composite->at(1), &e);
            QCOMPARE(composite->at(3), &f);
            QVERIFY(!composite->at(4));
            QVERIFY(!composite->at(-1));
            // 2^32 must not narrow to position 0.
            QVERIFY(!composite->at(two32));
            const zebAbstractDataComposite &constComposite = *composite;
            QCOMPARE(constComposite.at(2), &d);
            // Narrowed to int these two would be 3 and 0, and would return an element instead of
            // null.
            QVERIFY(!constComposite.at(two32 + 3));
            QVERIFY(!constComposite.at(-two32));
        }
        QCOMPARE(capture.messages(), messages);
    }

    void conversions_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 1; kind <= 4; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    // Compares the four accessors, const and non-const, for each kind, then appends to what they
    // hand out to learn whether that is the container in use or a separate one.
    void conversions()
    {
        QFETCH(int, kind);
        std::unique_ptr<zebAbstractDataComposite> composite = make(kind);
        const zebAbstractDataComposite &constComposite = *composite;
        const DataVector elements{&d, &e, &d, &f};
        QCOMPARE(constComposite.vector(), elements);
        QCOMPARE(composite->vector(), elements);
        QCOMPARE(constComposite.list(), elements.toList());
        QCOMPARE(composite->list(), elements.toList());

        // What the caller does to a handed-out container.
        composite->vector().append(&x);
        // Only kind 2 hands out its own vector, so the append above raises its count to 5. For the
        // others it went to a converted vector and the composite still has 4.
        const bool vectorInUse = kind == 2;
        QCOMPARE(composite->count(), qlonglong(vectorInUse ? 5 : 4));
        if (kind == 1)
            QCOMPARE(callerVector, elements); // the const vector is left alone
        composite->list().append(&x);
        // The same for lists: kind 4 now reaches 5 as well. Kind 2 keeps the 5 from the vector
        // append, since its list is a conversion.
        const bool listInUse = kind == 4;
        QCOMPARE(composite->count(), qlonglong(vectorInUse || listInUse ? 5 : 4));
        if (kind == 3)
            QCOMPARE(callerList, elements.toList());

        // Rebuilt on every call: a later append shows up.
        if (kind == 2 || kind == 4) {
            composite->append(&e);
            QCOMPARE(composite->list().last(), &e);
            QCOMPARE(composite->vector().last(), &e);
            // Six elements: the original four, the one appended through the handed-out container
            // and the one appended just now.
            QCOMPARE(constComposite.list().size(), 6);
            QCOMPARE(constComposite.vector().size(), 6);
        } else {
            // The elements appended to the converted containers are gone, because the next call
            // fills them again from the const original.
            QCOMPARE(composite->list(), elements.toList());
            QCOMPARE(composite->vector(), elements);
        }
    }

    void copyCreators_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::newRow("vector copy") << "vector";
        QTest::newRow("const vector copy") << "const vector";
        QTest::newRow("list copy") << "list";
        QTest::newRow("const list copy") << "const list";
    }
    void copyCreators()
    {
        QFETCH(QString, creator);
        DataVector vector{&d, &e};
        DataList list{&d, &e};
        // The creators return a composite without a parent, so the caller has to delete it.
        std::unique_ptr<zebAbstractDataComposite> composite(
            creator == "vector" ? zebAbstractDataComposite::createFromVectorCopy(vector)
            : creator == "const vector" ? zebAbstractDataComposite::createFromVectorCopy(qAsConst(vector))
            : creator == "list" ? zebAbstractDataComposite::createFromListCopy(list)
                                : zebAbstractDataComposite::createFromListCopy(qAsConst(list)));
        // A copy is changeable even if its source was const, so the kind is 2 or 4 and never 1 or
        // 3.
        QCOMPARE(composite->type(), creator.contains("vector") ? 2 : 4);
        QVERIFY(composite->parent() == nullptr);
        composite->append(&f);
        composite->remove(&d);
        QCOMPARE(composite->list(), (DataList{&e, &f}));
        // The append and remove above touched the private copy, not the containers it was made
        // from.
        QCOMPARE(vector, (DataVector{&d, &e}));
        QCOMPARE(list, (DataList{&d, &e}));
    }

    // A composite over the caller's stack containers leaves them alone when it
    // goes (ASan reports a free of a stack object otherwise).
    void callerContainersSurvive()
    {
        DataVector vector{&d};
        DataList list{&e};
        const DataVector constVector{&f};
        const DataList constList{&x};
        {
            // The inner block destroys the four composites before the containers, which are then
            // inspected and used again.
            zebAbstractDataComposite a(vector, nullptr);
            zebAbstractDataComposite b(list, nullptr);
            zebAbstractDataComposite c(constVector, nullptr);
            zebAbstractDataComposite e2(constList, nullptr);
            a.append(&e);
            b.append(&d);
        }
        // The appends went straight into the caller's containers and outlast the composites.
        QCOMPARE(vector, (DataVector{&d, &e}));
        QCOMPARE(list, (DataList{&e, &d}));
        QCOMPARE(constVector.size(), 1);
        QCOMPARE(constList.size(), 1);
        vector.append(&f);
        QCOMPARE(vector.size(), 3);
    }

    void ownedContainers()
    {
        // By pointer: the composite deletes it (LeakSanitizer would report it otherwise).
        auto *vector = new DataVector{&d};
        auto *list = new DataList{&d};
        {
            // Passing a pointer instead of a reference hands over ownership, so the test must not
            // delete the containers itself.
            zebAbstractDataComposite a(vector);
            zebAbstractDataComposite b(list);
            QCOMPARE(a.count(), qlonglong(1));
            QCOMPARE(b.count(), qlonglong(1));
            // A null pointer gives an empty composite instead of a crash.
            zebAbstractDataComposite c(static_cast<DataVector *>(nullptr));
            // The cast is needed because a bare nullptr would fit both the vector and the list
            // constructor.
            zebAbstractDataComposite e2(static_cast<DataList *>(nullptr));
            QCOMPARE(c.count(), qlonglong(0));
            // The composite built from a null pointer has a working container of its own and can
            // be appended to.
            c.append(&d);
            e2.append(&d);
            QCOMPARE(e2.list(), DataList{&d});
        }
    }

    // The elements are neither retained nor deleted by a composite, whether it holds a copy of the
    // container or the caller's own, and whether it is deleted directly or by its parent.
    void membersNotHeld()
    {
        // A QPointer turns null when its object is destroyed, which is how the check after the
        // deletions can tell that the element survived.
        QPointer<zebAbstractData> member = new zebAbstractData;
        member->enableDeferredDeletion(false);
        auto *parent = new zebAbstractData;
        QPointer<zebAbstractDataComposite> composite = zebAbstractDataComposite::createFromListCopy(DataList{member});
        DataVector vector{member};
        auto *child = new zebAbstractDataComposite(vector, parent);
        QCOMPARE(child->parent(), parent);
        // Two composites refer to the element by now, yet its reference count is still 0.
        QCOMPARE(static_cast<zebAbstractObject *>(member.data())->count(), 0);
        composite->append(member);
        composite->remove(member);
        delete composite.data();
        delete parent; // and the child with it
        QVERIFY(member);
        QCOMPARE(vector, DataVector{member.data()});
        // Nobody else owns the element, so the test has to delete it.
        delete member.data();
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractDataComposite)
#include "tst_zebAbstractDataComposite.moc"
