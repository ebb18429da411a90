/*
 * Tests zebMetaContainerSequential, a view that works on a container through a handler, over a
 * range of container types and also without a handler. checkView() holds the common sequence: the
 * container's address goes into a QVariant, the variant converts to a view, and changes made
 * through the view are looked up in the container itself. A table of function pointers repeats
 * this for the listed types. The remaining slots cover single rules, such as who owns a handler,
 * what an invalid view answers and how values of another type are converted.
 */
#include <zebMetaContainerSequential.h>
#include <zebMetaContainerSequentialPointer.h>

#include <zebArrayMetaType.h>

#include "containerSamples.h"

#include <QtTest/QtTest>

#include <list>
#include <vector>

using Check = void (*)();
// Allows the function pointer as a test data column. The macro has to stand at global scope, so it
// comes before the unnamed namespace.
Q_DECLARE_METATYPE(Check)

namespace {

// The behaviour of a view over one container type, as a user of a variant
// holding the container's pointer sees it.
template <typename C>
void checkView()
{
    using E = typename C::value_type;
    const QVector<E> values = sampleValues<E>();
    const int n = values.size();
    // The view made below works on this very object and not on a copy, so container must outlive
    // it.
    C container = makeContainer<C>(values);
    const QVariant variant = QVariant::fromValue(&container);
    QVERIFY(variant.canConvert<zebMetaContainerSequential>());
    QVERIFY(zebMetaType::canConvert<zebMetaContainerSequential>(variant.userType()));

    zebMetaContainerSequential view = variant.value<zebMetaContainerSequential>();
    QVERIFY(!view.empty());
    QCOMPARE(view.size(), qlonglong(n));
    QVERIFY(view.first() == values.first());
    QVERIFY(view.last() == values.last());
    for (int i = 0; i < n; ++i) {
        // The typed read, the variant and the item returned by [] are three ways to the same
        // element and must agree.
        QCOMPARE(view.at<E>(i), values[i]);
        QCOMPARE(view.at(i).template value<E>(), values[i]);
        QCOMPARE(view[i].template value<E>(), values[i]);
    }

    {
        const zebMetaContainerSequential &constView = view;
        int i = 0;
        auto it = constView.cbegin();
        for (; it != constView.cend(); ++it, ++i)
            QCOMPARE((*it).template value<E>(), values[i]);
        QCOMPARE(i, n);
        QVERIFY(it == constView.cend());
        i = 0;
        for (const QVariant &v : constView)
            QCOMPARE(v.value<E>(), values[i++]);
    }

    {
        int i = 0;
        // The iterator already stands at i when setAt() writes there, so it must show the new
        // value at once. After the loop the container is reversed: a, b, c has become c, b, a.
        for (auto it = view.begin(); it != view.end(); ++it, ++i) {
            const E x = values[n - 1 - i];
            view.setAt(i, x);
            QCOMPARE((*it).template value<E>(), x);
            QCOMPARE(it.template value<E>(), x);
            QCOMPARE(contents(container)[i], x);
            QVERIFY(*it == contents(container)[i]);
        }
    }

    // After the reversal the last element equals values.first(), so removing it and inserting that
    // value at size() restores the contents. An index equal to size() is allowed for insert() and
    // appends.
    view.removeAt(view.size() - 1);
    QCOMPARE(view.size(), qlonglong(n - 1));
    view.insert(view.size(), values.first());
    QCOMPARE(view.at<E>(view.size() - 1), values.first());
    while (!view.empty())
        view.removeAt(view.size() - 1);
    QVERIFY(container.empty());

    for (const E &v : values)
        view.append(v);
    for (int i = 0; i < n; ++i)
        QCOMPARE(view.at<E>(i), values[i]);
    view.clear();
    for (const E &v : values)
        view.insert(view.size(), QVariant::fromValue(v));
    QCOMPARE(view.size(), qlonglong(n));
    QCOMPARE(qlonglong(container.size()), qlonglong(n));
    QCOMPARE(contents(container), values);

    view.prepend(values.last());
    QVERIFY(view.first() == values.last());
    view.clear();
    QVERIFY(view.empty());

    // Reserving must not add elements: the values appended next have to start at index 0.
    view.reserve(n);
    for (const E &v : values)
        view.append(v);
    {
        // Element i becomes values[i] + values[n - 1 - i]. For strings the order of the operands
        // matters, so expected is built in the same order below.
        int i = 0;
        for (auto it = view.begin(); it != view.end(); ++it, ++i)
            *it += values[n - 1 - i];
    }
    for (int i = 0; i < n; ++i) {
        E expected = values[i];
        expected += values[n - 1 - i];
        QCOMPARE(contents(container)[i], expected);
    }

    // On QList and QStringList, resize() through the view leaves the size at n; the other types
    // grow to 2 * n. QStringList is named separately because it is a class of its own, not an
    // alias of QList<QString>.
    view.resize(2 * n);
    const bool isList = std::is_same<C, QList<E>>::value || std::is_same<C, QStringList>::value;
    QCOMPARE(qlonglong(container.size()), qlonglong(isList ? n : 2 * n));
}

} // namespace

class tst_zebMetaContainerSequential : public QObject
{
    Q_OBJECT

private slots:
    void containers_data();
    void containers();
    void listViewOnOwnHandler();
    void subscriptSharesOneItem();
    void variantHoldingHandlerIsBorrowed();
    void viewWithoutHandler();
    void wrongTypeConvertedOrRefused();
    void variantElements();
    void debugStream();
};

void tst_zebMetaContainerSequential::containers_data()
{
    QTest::addColumn<Check>("check");
// Variadic because the comma in a type such as zebArray<int, 8> would otherwise split it into two
// macro arguments. The type as written also becomes the row name.
#define ROW(...) QTest::newRow(#__VA_ARGS__) << Check(&checkView<__VA_ARGS__>)
    ROW(QList<int>);
    ROW(QList<QString>);
    ROW(QStringList);
    ROW(QVector<int>);
    ROW(QVector<QString>);
    ROW(QVarLengthArray<int>);
    ROW(QVarLengthArray<QString>);
    ROW(std::list<int>);
    ROW(std::list<QString>);
    ROW(std::vector<int>);
    ROW(std::vector<QString>);
    ROW(std::vector<double>);
    ROW(zebArray<int, 8>);
    ROW(zebArray<QString, 8>);
    ROW(zebArray<double, 32>);
#undef ROW
}

void tst_zebMetaContainerSequential::containers()
{
    QFETCH(Check, check);
    check();
}

void tst_zebMetaContainerSequential::listViewOnOwnHandler()
{
    // Parentheses give eleven zeros; braces would give a list of the two numbers 11 and 0.
    std::list<int> list(11, 0);
    const QVector<int> v{4, 8, 15, 16, 23, 42, 7, 1, 0, -3, 99};
    zebMetaContainerSequential view(new zebMetaContainerSequentialHandlerTemplate<std::list<int>>(&list));
    QVERIFY(view.hasBiDirectionalIterator());
    QVERIFY(!view.hasRandomAccessIterator());
    // std::list has no reserve() of its own and already has 11 elements, so neither call may
    // change it.
    view.reserve(12);
    view.resize(11);
    for (int i = 0; i < 11; ++i)
        view.setAt(i, v[i]);
    QCOMPARE(contents(list), v);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(view.at<int>(i), v[i]);
    const zebMetaContainerSequential &constView = view;
    int i = 0;
    for (auto it = constView.cbegin(); it != constView.cend(); ++it)
        QCOMPARE((*it).toInt(), v[i++]);
    i = 0;
    for (auto it = view.begin(); it != view.end(); ++it)
        QCOMPARE(it.value<int>(), v[i++]);
}

void tst_zebMetaContainerSequential::subscriptSharesOneItem()
{
    QVector<int> vector{0, 1, 2, 3, 4, 5};
    zebMetaContainerSequential view = QVariant::fromValue(&vector).value<zebMetaContainerSequential>();
    // The view keeps one item and [] returns a reference to it after moving it, so a reference
    // lasts only until the next []. Here view[5] makes two read 5 instead of 2.
    zebMetaContainerSequential::item &two = view[2];
    QCOMPARE(two.value<int>(), 2);
    zebMetaContainerSequential::item &five = view[5];
    QCOMPARE(&two, &five);
    QCOMPARE(two.value<int>(), 5);
    view[1] = 10;
    QCOMPARE(vector[1], 10);
}

void tst_zebMetaContainerSequential::variantHoldingHandlerIsBorrowed()
{
    QVector<int> vector{1, 2, 3};
    // The unique_ptr stays the owner throughout. A view made from a variant that holds a handler
    // must not delete it, or the second view and the check at the end would use a dead object.
    std::unique_ptr<zebMetaContainerSequentialHandler> handler(
        new zebMetaContainerSequentialHandlerTemplate<QVector<int>>(&vector));
    const QVariant v = QVariant::fromValue(handler.get());
    QVERIFY(v.canConvert<zebMetaContainerSequential>() || v.userType() == qMetaTypeId<zebMetaContainerSequentialHandler *>());
    {
        const zebMetaContainerSequential first = v.value<zebMetaContainerSequential>();
        const zebMetaContainerSequential second = v.value<zebMetaContainerSequential>();
        QCOMPARE(first.size(), qlonglong(3));
        QCOMPARE(second.at<int>(2), 3);
    }
    // Both views are gone; the handler still works and is deleted once.
    QCOMPARE(handler->size(), qlonglong(3));
}

void tst_zebMetaContainerSequential::viewWithoutHandler()
{
    const QVariant number(42);
    QVERIFY(!number.canConvert<zebMetaContainerSequential>());
    // An int does not convert, so value() returns a default-constructed view, which has no
    // handler.
    zebMetaContainerSequential view = number.value<zebMetaContainerSequential>();
    QVERIFY(!view.isValid());
    QVERIFY(view.empty());
    QCOMPARE(view.size(), qlonglong(0));
    // With no handler there is nothing to change, so these calls must return without effect. Reads
    // give default values: 0 for int and an invalid variant.
    view.append(1);
    view.insert(0, QVariant(2));
    view.setAt(0, 3);
    view.removeAt(0);
    view.clear();
    QCOMPARE(view.at<int>(0), 0);
    QVERIFY(!view.at(0).isValid());
    view[0] = 5;
    QVERIFY(!(view.first() == 5));
    QVERIFY(view.begin() == view.end());
    const zebMetaContainerSequential &constView = view;
    QVERIFY(constView.cbegin() == constView.cend());
    QCOMPARE(view.description(), QString());

    // A typed null pointer also leads to an invalid view, although the variant holding it is
    // valid.
    QVector<int> *none = nullptr;
    const zebMetaContainerSequential nullView = QVariant::fromValue(none).value<zebMetaContainerSequential>();
    QVERIFY(!nullView.isValid());
}

void tst_zebMetaContainerSequential::wrongTypeConvertedOrRefused()
{
    QVector<int> vector{1};
    zebMetaContainerSequential view = QVariant::fromValue(&vector).value<zebMetaContainerSequential>();
    // Values are converted to the element type first: the string "12" is stored as 12 and 2.25 as
    // 2. With 7 inserted in front, {1} becomes {7, 1, 12, 2}.
    view.append(QVariant(QStringLiteral("12")));
    view.append(2.25);
    view.insert(0, QVariant(qlonglong(7)));
    QCOMPARE(vector, (QVector<int>{7, 1, 12, 2}));

    // The expected message has to be announced before the call that prints it, and the test fails
    // if it never comes. The refused value leaves the vector as it was.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("does not convert"));
    view.setAt(0, QVariant(QStringLiteral("not a number")));
    QCOMPARE(vector.first(), 7);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("does not convert"));
    view.append(QVariant::fromValue(QSize(1, 2)));
    QCOMPARE(vector.size(), 4);

    // Reading as another type is refused rather than reinterpreted.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("cannot be read as"));
    // The element at index 1 is the int 1, so 0.0 shows that it is not converted to double either.
    QCOMPARE(view.at<double>(1), 0.0);
}

void tst_zebMetaContainerSequential::variantElements()
{
    QList<QVariant> list;
    zebMetaContainerSequential view = QVariant::fromValue(&list).value<zebMetaContainerSequential>();
    // Where the element type is QVariant itself, a variant argument is stored as the element and a
    // plain 3 is wrapped in one.
    view.insert(0, QVariant(QStringLiteral("x")));
    view.append(3);
    QCOMPARE(list, (QList<QVariant>{QVariant(QStringLiteral("x")), QVariant(3)}));
}

void tst_zebMetaContainerSequential::debugStream()
{
    QVector<double> vector{1, 2.5, 3};
    const zebMetaContainerSequential view = QVariant::fromValue(&vector).value<zebMetaContainerSequential>();
    QString spaced;
    // With automatic spacing on, two spaces follow the description; with nospace() the output ends
    // at the bracket.
    QDebug(&spaced) << view;
    QCOMPARE(spaced, QStringLiteral("QVector<double>*, size = 3, (1, 2.5, 3)  "));
    QString plain;
    QDebug(&plain).nospace() << view;
    QCOMPARE(plain, QStringLiteral("QVector<double>*, size = 3, (1, 2.5, 3)"));
}

QTEST_GUILESS_MAIN(tst_zebMetaContainerSequential)
#include "tst_zebMetaContainerSequential.moc"
