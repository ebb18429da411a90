/*
 * Tests zebMetaContainerSequentialHandlerTemplate, which gives containers of different types one
 * untyped interface where elements pass as void pointers or variants. checkHandler() takes one
 * container through reading, iterating, writing, removing, inserting and resizing, and compares
 * the container itself after the changes; its steps build on each other, so their order matters.
 * The data table runs it for the listed types. The other slots cover metatype names and ids,
 * implicit sharing, arithmetic through iterators, the description text and null containers.
 */
#include <zebMetaContainerSequentialHandlerTemplate.h>
#include <zebMetaContainerSequentialPointer.h>

#include <zebArrayMetaType.h>

#include "containerSamples.h"

#include <QtTest/QtTest>

#include <climits>
#include <list>
#include <memory>
#include <vector>

using Check = void (*)();
// A test data column needs a metatype, and this one lets each row carry the check to run.
Q_DECLARE_METATYPE(Check)

namespace {

using Handler = zebMetaContainerSequentialHandler;

// False for the two list types whose size resize() leaves alone. QStringList needs its own test
// because its value_type is QString and it is not the same type as QList<QString>.
template <typename C>
bool resizes()
{
    return !std::is_same<C, QStringList>::value && !std::is_same<C, QList<typename C::value_type>>::value;
}

// Every operation of one container type's handler, checked against the
// container itself.
template <typename C>
void checkHandler()
{
    using E = typename C::value_type;
    const QVector<E> values = sampleValues<E>();
    const qlonglong n = values.size();
    C container = makeContainer<C>(values);
    // The handler keeps the container's address without owning it, so container is declared first
    // and outlives it.
    std::unique_ptr<Handler> handler(new zebMetaContainerSequentialHandlerTemplate<C>(&container));

    QCOMPARE(handler->m_value_type_id, qMetaTypeId<E>());
    QVERIFY(handler->hasBiDirectionalIterator());
    const bool randomAccess = !std::is_same<C, std::list<E>>::value;
    QCOMPARE(handler->hasRandomAccessIterator(), randomAccess);
    QVERIFY(!handler->empty());
    QCOMPARE(handler->size(), n);

    // Starts as a float, which is not the element type of any row, so variantAt() has to change
    // the variant's type as well as its value.
    QVariant var = QVariant::fromValue(3.5f);
    for (qlonglong i = 0; i < n; ++i) {
        // The casts to const Handler select the const overload of at(). The result is an untyped
        // pointer, so it must be cast back to exactly E.
        QCOMPARE(*static_cast<const E *>(static_cast<const Handler *>(handler.get())->at(i)), values[int(i)]);
        QCOMPARE(handler->variantAt(i, var).userType(), qMetaTypeId<E>());
        QCOMPARE(var.value<E>(), values[int(i)]);
    }

    // Writes through iterators land in the container; read-only walks see them.
    {
        // begin() and its relatives return iterators on the heap that the caller has to delete,
        // hence the unique_ptrs.
        std::unique_ptr<Handler::iterator> it(handler->begin());
        std::unique_ptr<Handler::iterator> end(handler->end());
        for (int i = 0; !it->equal(*end); it->advance(), ++i)
            it->addAssign(&values[int(n) - 1 - i]);
        std::unique_ptr<Handler::const_iterator> cit(handler->cbegin());
        std::unique_ptr<Handler::const_iterator> cend(handler->cend());
        for (int i = 0; !cit->equal(*cend); cit->advance(), ++i) {
            E expected = values[i];
            expected += values[int(n) - 1 - i];
            QCOMPARE(cit->variant().template value<E>(), expected);
            QCOMPARE(contents(container)[i], expected);
        }
    }

    // setAt is visible at once through an iterator at the same index.
    {
        // One iterator is used for the whole loop: iteratorAt() moves an existing iterator to the
        // index instead of making a new one. clone() does make a new one, which the caller owns.
        std::unique_ptr<Handler::iterator> it(handler->begin());
        for (qlonglong i = 0; i < n; ++i) {
            handler->setAt(i, &values[int(n - 1 - i)]);
            handler->iteratorAt(i, it.get());
            QCOMPARE(*static_cast<E *>(it->value()), values[int(n - 1 - i)]);
            QVERIFY(it->equalToValue(&values[int(n - 1 - i)]));
            std::unique_ptr<Handler::iterator> copy(it->clone());
            QVERIFY(copy->equal(*it));
        }
        // The loop above left the values reversed, so n - 1 steps forward from index 0 reach
        // values[0], and the same number of steps back reach values[n - 1].
        handler->iteratorAt(0, it.get());
        it->moveForward(n - 1);
        QCOMPARE(*static_cast<E *>(it->value()), values[0]);
        it->moveBackward(n - 1);
        QCOMPARE(*static_cast<E *>(it->value()), values[int(n) - 1]);
    }

    // Removing the last element until nothing is left empties the container.
    for (qlonglong i = n - 1; i >= 0; --i) {
        // The index is taken from the current size, as it shrinks with each pass; after a removal,
        // i elements are left.
        handler->removeAt(handler->size() - 1);
        QCOMPARE(qlonglong(container.size()), i);
    }
    QVERIFY(handler->empty());
    // Built from empty: {1}, {1, 2}, {1, 2, 3}, then 0 in front, counting by index into values.
    // This needs at least four sample values. removeAt(1) then leaves 0, 2 and 3.
    handler->insert(0, &values[1]);
    handler->append(&values[2]);
    handler->insert(handler->size(), &values[3]);
    handler->prepend(&values[0]);
    QCOMPARE(contents(container), (QVector<E>{values[0], values[1], values[2], values[3]}));
    handler->removeAt(1);
    QCOMPARE(contents(container), (QVector<E>{values[0], values[2], values[3]}));

    handler->clear();
    QVERIFY(handler->empty());
    QVERIFY(container.empty());

    // Reserving must leave the size at zero, so that the appended values come first.
    handler->reserve(2 * n);
    for (const E &v : values)
        handler->append(&v);
    handler->resize(2 * n);
    QCOMPARE(handler->size(), resizes<C>() ? 2 * n : n);
    QCOMPARE(qlonglong(container.size()), handler->size());
    // Cuts the added elements off again where there were any, so the container equals values for
    // the checks that follow.
    handler->resize(n);

    const QString description = handler->description();
    // For a QVector<int> of four elements the prefix would be "QVector<int>*, size = 4, (". The
    // text between the brackets is checked in descriptionFormat().
    const QString prefix = QString::fromLatin1(QMetaType::typeName(qMetaTypeId<C *>()))
        + QStringLiteral(", size = %1, (").arg(n);
    QVERIFY2(description.startsWith(prefix), qPrintable(description));
    QVERIFY(description.endsWith(QLatin1Char(')')));

    // Two conversions of one variant give two handlers over the same container.
    const QVariant v = QVariant::fromValue(&container);
    QVERIFY(QMetaType::hasRegisteredConverterFunction(v.userType(), qMetaTypeId<Handler *>()));
    // Each conversion allocates a handler that belongs to the caller.
    std::unique_ptr<Handler> first(v.value<Handler *>());
    std::unique_ptr<Handler> second(v.value<Handler *>());
    QVERIFY(first && second && first != second);
    QCOMPARE(first->size(), n);
    // All three handlers are deleted before the last comparison, which shows that none of them
    // takes the container along.
    first.reset();
    second.reset();
    handler.reset();
    QCOMPARE(contents(container), values);
}

} // namespace

class tst_zebMetaContainerSequentialHandler : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void registeredNames_data();
    void registeredNames();
    void idIsCached();
    void stringListIsItsOwnType();
    void sharedDataMadePrivate();
    void arithmetic();
    void divisionCannotRaiseSignal();
    void descriptionFormat();
    void nullContainerGivesNoHandler();
};

void tst_zebMetaContainerSequentialHandler::operations_data()
{
    QTest::addColumn<Check>("check");
// Takes a variable number of arguments so that a comma inside a template type does not split it.
#define ROW(...) QTest::newRow(#__VA_ARGS__) << Check(&checkHandler<__VA_ARGS__>)
    ROW(QList<int>);
    ROW(QList<double>);
    ROW(QList<QString>);
    ROW(QStringList);
    ROW(QVector<int>);
    ROW(QVector<double>);
    ROW(QVector<QString>);
    ROW(QVector<qlonglong>);
    ROW(QVarLengthArray<int>);
    ROW(QVarLengthArray<double>);
    ROW(QVarLengthArray<QString>);
    ROW(std::list<int>);
    ROW(std::list<double>);
    ROW(std::list<QString>);
    ROW(std::vector<int>);
    ROW(std::vector<double>);
    ROW(std::vector<QString>);
    ROW(zebArray<int, 8>);
    ROW(zebArray<double, 8>);
    ROW(zebArray<double, 32>);
    ROW(zebArray<qlonglong, 8>);
    ROW(zebArray<QString, 8>);
#undef ROW
}

void tst_zebMetaContainerSequentialHandler::operations()
{
    QFETCH(Check, check);
    check();
}

void tst_zebMetaContainerSequentialHandler::registeredNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("name");
    // Calling qMetaTypeId() here also registers the type, so the lookup by name in
    // registeredNames() can find it. The container names are spelled without spaces, while the
    // handler's own name has one before the asterisk.
    QTest::newRow("QList<int>*") << qMetaTypeId<QList<int> *>() << QByteArray("QList<int>*");
    QTest::newRow("QVector<QString>*") << qMetaTypeId<QVector<QString> *>() << QByteArray("QVector<QString>*");
    QTest::newRow("QVector<qlonglong>*") << qMetaTypeId<QVector<qlonglong> *>() << QByteArray("QVector<qlonglong>*");
    QTest::newRow("QVarLengthArray<double>*") << qMetaTypeId<QVarLengthArray<double> *>()
                                              << QByteArray("QVarLengthArray<double>*");
    QTest::newRow("std::list<double>*") << qMetaTypeId<std::list<double> *>() << QByteArray("std::list<double>*");
    QTest::newRow("std::vector<double>*") << qMetaTypeId<std::vector<double> *>() << QByteArray("std::vector<double>*");
    QTest::newRow("QStringList*") << qMetaTypeId<QStringList *>() << QByteArray("QStringList*");
    QTest::newRow("nested") << qMetaTypeId<QList<QVector<int>> *>() << QByteArray("QList<QVector<int>>*");
    QTest::newRow("handler") << qMetaTypeId<zebMetaContainerSequentialHandler *>()
                             << QByteArray("zebMetaContainerSequentialHandler *");
}

void tst_zebMetaContainerSequentialHandler::registeredNames()
{
    QFETCH(int, id);
    QFETCH(QByteArray, name);
    QVERIFY(id >= QMetaType::User);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), name);
    QCOMPARE(QMetaType::type(name.constData()), id);
    QCOMPARE(QMetaType::sizeOf(id), int(sizeof(void *)));
    // These are plain pointers: movable in memory, with no constructor or destructor to run.
    QCOMPARE(int(QMetaType::typeFlags(id)), int(QMetaType::MovableType | QMetaType::WasDeclaredAsMetaType));
}

void tst_zebMetaContainerSequentialHandler::idIsCached()
{
    // No variant is created in this test, so when it runs alone, asking for the id must be enough
    // to register the converter as well.
    const int id = qMetaTypeId<std::vector<int> *>();
    QCOMPARE(qMetaTypeId<std::vector<int> *>(), id);
    QVERIFY(QMetaType::hasRegisteredConverterFunction(id, qMetaTypeId<zebMetaContainerSequentialHandler *>()));
    // Both spellings of the handler pointer's name find it.
    QCOMPARE(QMetaType::type("zebMetaContainerSequentialHandler*"), qMetaTypeId<zebMetaContainerSequentialHandler *>());
}

void tst_zebMetaContainerSequentialHandler::stringListIsItsOwnType()
{
    // QStringList derives from QList<QString>, yet pointers to the two must keep separate ids, or
    // a variant could be handed to the handler of the wrong type.
    QVERIFY(qMetaTypeId<QStringList *>() != qMetaTypeId<QList<QString> *>());
    QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<QList<QString> *>())), QByteArray("QList<QString>*"));
    QStringList list{QStringLiteral("a")};
    std::unique_ptr<zebMetaContainerSequentialHandler> handler(QVariant::fromValue(&list).value<zebMetaContainerSequentialHandler *>());
    QVERIFY(handler->description().startsWith(QLatin1String("QStringList*, size = 1")));
}

void tst_zebMetaContainerSequentialHandler::sharedDataMadePrivate()
{
    QVector<int> vector{1, 2, 3};
    // Shares its buffer with vector until one of them detaches. The checks use constData(), as
    // data() on vector would itself detach.
    const QVector<int> copy = vector;
    zebMetaContainerSequentialHandlerTemplate<QVector<int>> handler(&vector);
    QVariant var;
    // Reading into a variant copies the element, so the buffer must still be shared afterwards.
    // This has to be checked before at(), which ends the sharing.
    handler.variantAt(1, var);
    QVERIFY(vector.constData() == copy.constData());

    const zebMetaContainerSequentialHandler &readOnly = handler;
    // Although called on a const handler, at() detaches the vector first, so the address lies in a
    // buffer that copy does not use.
    const int *address = static_cast<const int *>(readOnly.at(1));
    QVERIFY(vector.constData() != copy.constData());
    QCOMPARE(address, vector.constData() + 1);
    const int seven = 7;
    // Only vector may change, to {1, 7, 3}.
    handler.setAt(1, &seven);
    QCOMPARE(copy, (QVector<int>{1, 2, 3}));
    QCOMPARE(vector, (QVector<int>{1, 7, 3}));
}

void tst_zebMetaContainerSequentialHandler::arithmetic()
{
    // Integer division truncates towards zero: 7 / 2 gives 3 and -7 / 2 gives -3. Then 9 - 2 gives
    // 7 and 3 * 2 gives 6.
    QVector<int> ints{7, -7, 9, 3};
    QVector<double> doubles{7.0};
    QStringList strings{QStringLiteral("ab")};
    zebMetaContainerSequentialHandlerTemplate<QVector<int>> intHandler(&ints);
    zebMetaContainerSequentialHandlerTemplate<QVector<double>> doubleHandler(&doubles);
    zebMetaContainerSequentialHandlerTemplate<QStringList> stringHandler(&strings);

    const int two = 2;
    std::unique_ptr<zebMetaContainerSequentialHandler::iterator> it(intHandler.begin());
    it->divAssign(&two);
    it->advance();
    it->divAssign(&two);
    it->advance();
    it->subAssign(&two);
    it->advance();
    it->mulAssign(&two);
    QCOMPARE(ints, (QVector<int>{3, -3, 7, 6}));

    const double four = 4.0;
    std::unique_ptr<zebMetaContainerSequentialHandler::iterator> dit(doubleHandler.begin());
    dit->divAssign(&four);
    QCOMPARE(doubles.first(), 1.75);

    // For strings only addition has a meaning and appends; the other three operations must leave
    // "abcd" as it is.
    const QString cd = QStringLiteral("cd");
    std::unique_ptr<zebMetaContainerSequentialHandler::iterator> sit(stringHandler.begin());
    sit->addAssign(&cd);
    sit->subAssign(&cd);
    sit->mulAssign(&cd);
    sit->divAssign(&cd);
    QCOMPARE(strings.first(), QStringLiteral("abcd"));
}

void tst_zebMetaContainerSequentialHandler::divisionCannotRaiseSignal()
{
    // The quotient of INT_MIN and -1 would be 2147483648, one more than an int can hold, and the
    // same goes for LLONG_MIN in 64 bits. Such divisions are undefined in C++, and so is division
    // by zero.
    std::vector<int> ints{5, INT_MIN};
    std::vector<qlonglong> longs{LLONG_MIN};
    zebMetaContainerSequentialHandlerTemplate<std::vector<int>> handler(&ints);
    zebMetaContainerSequentialHandlerTemplate<std::vector<qlonglong>> longHandler(&longs);
    const int zero = 0;
    const int minusOne = -1;
    const qlonglong longMinusOne = -1;
    std::unique_ptr<zebMetaContainerSequentialHandler::iterator> it(handler.begin());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("division by zero"));
    // Dividing by zero keeps the old value and prints a debug message, which the test has to
    // expect beforehand.
    it->divAssign(&zero);
    QCOMPARE(ints[0], 5);
    it->advance();
    // Here too the element keeps its value.
    it->divAssign(&minusOne);
    QCOMPARE(ints[1], INT_MIN);
    std::unique_ptr<zebMetaContainerSequentialHandler::iterator> lit(longHandler.begin());
    lit->divAssign(&longMinusOne);
    QCOMPARE(longs[0], LLONG_MIN);
}

void tst_zebMetaContainerSequentialHandler::descriptionFormat()
{
    QVector<double> vector{1, 2.5, 3};
    zebMetaContainerSequentialHandlerTemplate<QVector<double>> handler(&vector);
    QCOMPARE(handler.description(), QStringLiteral("QVector<double>*, size = 3, (1, 2.5, 3)"));
    // The vector is changed behind the handler's back; the next description must show it, so the
    // text is made from the container at the time of the call.
    vector.clear();
    QCOMPARE(handler.description(), QStringLiteral("QVector<double>*, size = 0, ()"));

    // Strings are printed in quotes with inner quotes escaped, so a"b appears as "a\"b", while
    // numbers stay bare.
    std::list<QString> strings{QStringLiteral("a\"b"), QStringLiteral("c")};
    zebMetaContainerSequentialHandlerTemplate<std::list<QString>> stringHandler(&strings);
    QCOMPARE(stringHandler.description(), QStringLiteral("std::list<QString>*, size = 2, (\"a\\\"b\", \"c\")"));
}

void tst_zebMetaContainerSequentialHandler::nullContainerGivesNoHandler()
{
    // The variant is valid but holds a null pointer. The conversion then yields a null handler
    // instead of one without a container, so callers have to check the result.
    QVector<int> *none = nullptr;
    const QVariant v = QVariant::fromValue(none);
    QCOMPARE(v.value<zebMetaContainerSequentialHandler *>(), static_cast<zebMetaContainerSequentialHandler *>(nullptr));
}

QTEST_GUILESS_MAIN(tst_zebMetaContainerSequentialHandler)
#include "tst_zebMetaContainerSequentialHandler.moc"
