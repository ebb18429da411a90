/*
 * Checks zebStaticArray, an array whose length and alignment are template arguments, partly while
 * compiling and partly at run time. The static assertions cover which brace lists are accepted and
 * how the type is laid out. The slots then cover access, copying, filling, iteration and
 * comparison, mostly on the eleven values 0.1 to 1.1 that eleven() builds anew on each call, so
 * that one test's changes do not reach another.
 */
#include <zebStaticArray.h>

#include <QtTest>

#include <type_traits>
#include <vector>

// Whether a brace list of N doubles initialises A.
template <typename A, typename = void>
struct takesFour : std::false_type {};
// The specialisation is chosen only if the braced expression is well formed. If it is not,
// substitution fails quietly and the primary template answers false.
template <typename A>
struct takesFour<A, decltype(void(A { 1.0, 2.0, 3.0, 4.0 }))> : std::true_type {};

static_assert(takesFour<zebStaticArray<double, 4>>::value, "a full list initialises the array");
static_assert(takesFour<zebStaticArray<double, 6>>::value, "a shorter list initialises the array");
static_assert(!takesFour<zebStaticArray<double, 3>>::value, "a longer list is refused at compile time");
static_assert(alignof(zebStaticArray<double, 3>) == 8, "the element's alignment by default");
// The third argument is in bytes: 2 * 8 = 16.
static_assert(alignof(zebStaticArray<double, 3, 2 * sizeof(double)>) == 16, "a raised alignment");
// The length belongs to the type and takes no storage, so 101 doubles take 808 bytes.
static_assert(sizeof(zebStaticArray<double, 101>) == 101 * sizeof(double), "nothing but the elements");

using Eleven = zebStaticArray<double, 11>;

class tst_zebStaticArray : public QObject
{
    Q_OBJECT

private slots:
    void sizes();
    void fromList();
    void copies();
    void fillAndSet();
    void iteration();
    void comparison();
};

static Eleven eleven()
{
    return Eleven { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1 };
}

void tst_zebStaticArray::sizes()
{
    zebStaticArray<double, 0> none;
    QVERIFY(none.empty());
    QCOMPARE(none.size(), 0);
    // Without elements data() is null, so begin() and end() are equal and a loop does not run.
    QVERIFY(!none.data());
    QVERIFY(none.begin() == none.end());

    zebStaticArray<double, 101> many;
    QVERIFY(!many.empty());
    QCOMPARE(many.size(), 101);
    QCOMPARE(many.count(), 101);
    QVERIFY(many.data());

    zebStaticArray<double, 5, 64> wide;
    QCOMPARE(reinterpret_cast<quintptr>(wide.data()) % 64, quintptr(0));
}

void tst_zebStaticArray::fromList()
{
    Eleven a = eleven();
    // The const reference selects the const overloads.
    const Eleven &ca = a;
    for (int i = 0; i < 11; ++i) {
        const double expected = 0.1 * (i + 1);
        // QCOMPARE compares doubles with a small tolerance, which is needed here: 0.1 * 3 is not
        // exactly the literal 0.3.
        QCOMPARE(a.data()[i], expected);
        QCOMPARE(a.at(i), expected);
        QCOMPARE(a[i], expected);
        QCOMPARE(ca[i], expected);
    }
    QCOMPARE(a.first(), 0.1);
    QCOMPARE(a.front(), 0.1);
    QCOMPARE(ca.last(), 1.1);
    QCOMPARE(ca.back(), 1.1);
    // first() and back() return references, so assigning through them changes the array.
    a.first() = 5.0;
    a.back() = 6.0;
    QCOMPARE(a.at(0), 5.0);
    QCOMPARE(a.at(10), 6.0);

    zebStaticArray<int, 4> shorter = { 1, 2 };
    QCOMPARE(shorter.at(1), 2);
    // Elements beyond the list are set to zero, not left undefined.
    QCOMPARE(shorter.at(3), 0);
}

void tst_zebStaticArray::copies()
{
    const Eleven a = eleven();
    Eleven b(a);
    Eleven c;
    c = a;
    QCOMPARE(b.size(), a.size());
    QCOMPARE(c.size(), a.size());
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(b.at(i), a.at(i));
        QCOMPARE(c.at(i), a.at(i));
    }
    // The elements live inside the object, so a copy has storage of its own.
    QVERIFY(b.data() != a.data());
}

void tst_zebStaticArray::fillAndSet()
{
    zebStaticArray<double, 101> a;
    a.fill(3.14159);
    for (double v : a)
        QCOMPARE(v, 3.14159);
    for (qlonglong i = 0; i < a.size(); ++i)
        a.setAt(i, 3.14159 * i);
    for (qlonglong i = 0; i < a.size(); ++i)
        QCOMPARE(a.at(i), 3.14159 * i);
}

void tst_zebStaticArray::iteration()
{
    Eleven a = eleven();
    const Eleven &ca = a;
    const std::vector<double> forward(a.begin(), a.end());
    const std::vector<double> constForward(ca.begin(), ca.end());
    const std::vector<double> backward(a.rbegin(), a.rend());
    const std::vector<double> constBackward(ca.rbegin(), ca.rend());
    QCOMPARE(forward.size(), size_t(11));
    QCOMPARE(backward.size(), size_t(11));
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(forward[i], 0.1 * (i + 1));
        QCOMPARE(constForward[i], forward[i]);
        // Reverse order maps index i to 10 - i, so backward[0] is 1.1.
        QCOMPARE(backward[i], forward[10 - i]);
        QCOMPARE(constBackward[i], forward[10 - i]);
    }
    for (double &v : a)
        v = -v;
    QCOMPARE(a.at(3), -0.4);
    std::sort(a.begin(), a.end());
    // After the sign change the largest value has become the smallest, and ascending order puts
    // -1.1 first.
    QCOMPARE(a.first(), -1.1);
}

void tst_zebStaticArray::comparison()
{
    QVERIFY(eleven() == eleven());
    Eleven b = eleven();
    // The first five elements stay equal, so the order is decided at index 5, where 0.0 is less
    // than 0.6.
    b[5] = 0.0;
    QVERIFY(eleven() != b);
    QVERIFY(b < eleven());
    QVERIFY(!(eleven() < b));
    QVERIFY(!(eleven() < eleven()));
    // The inner parentheses keep the commas in the template arguments from splitting the macro's
    // argument.
    QVERIFY((zebStaticArray<int, 0>() == zebStaticArray<int, 0>()));
}

QTEST_APPLESS_MAIN(tst_zebStaticArray)
#include "tst_zebStaticArray.moc"
