/*
 * Exercises the zebArray container through Qt Test: inline and heap storage, sharing between
 * copies, growth, element lifetimes, editing, searching, and views over a caller's buffer. Helper
 * element types record what happens to elements by counting constructions and copies, by throwing
 * from a chosen copy, or by owning an array of their own kind. A slot with a _data partner runs
 * once per row and reads its columns with QFETCH, and helper templates turn run-time columns into
 * template arguments. The counters are static, so a test that reads them resets them before it
 * creates elements.
 */
#include <zebArray.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QtTest>
#include <QVector3D>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

// Counts every construction and destruction of its kind, and how many copies
// separate a value from the one the test made.
template <int Tag>
struct Counted
{
    // Static members of a template exist once per Tag, so Counted<0> and Counted<1> keep separate
    // totals. They are plain ints without locking, which limits their use to tests that stay on
    // one thread.
    static int constructions;
    static int destructions;
    static int copies;
    // Call this while no object of the kind is alive: an object that outlives the reset still
    // counts its destruction, and alive() would then end at -1 instead of 0.
    static void reset() { constructions = destructions = copies = 0; }
    static int alive() { return constructions - destructions; }

    int value = 0;
    // Number of copy steps from the original: 0 for a value the test made, 1 once it has been
    // copied into an array, 2 after a growth has copied it again.
    int generation = 0;
    Counted() { ++constructions; }
    Counted(int v) : value(v) { ++constructions; }
    // A user-declared copy constructor suppresses the implicit move constructor, so constructing
    // from a temporary or from std::move lands here too and is counted as a copy.
    Counted(const Counted &o) : value(o.value), generation(o.generation + 1) { ++constructions; ++copies; }
    // Assignment creates no object, so it leaves constructions and copies alone. It still raises
    // generation, which lets a test tell an assigned element from one left at its default.
    Counted &operator=(const Counted &o) { value = o.value; generation = o.generation + 1; return *this; }
    ~Counted() { ++destructions; }
    // Generation is left out of the comparison, so an array of copies compares equal to the array
    // it was copied from.
    bool operator==(const Counted &o) const { return value == o.value; }
};
template <int Tag> int Counted<Tag>::constructions = 0;
template <int Tag> int Counted<Tag>::destructions = 0;
template <int Tag> int Counted<Tag>::copies = 0;

// Never moved as bytes.
using Complex = Counted<0>;
// Moved as bytes, but constructed and destroyed.
using Movable = Counted<1>;
// This specialises Qt's type traits, so it has to stand before the first use that instantiates
// them for Movable. Complex gets no such declaration, which makes the two kinds differ in this
// trait alone.
Q_DECLARE_TYPEINFO(Movable, Q_MOVABLE_TYPE);

// Throws from its copy constructor once the countdown reaches zero.
struct Fragile
{
    // Number of copies that still succeed before one throws; -1 switches the throwing off. With 0
    // the first copy throws, with 3 the fourth.
    static int countdown;
    // Objects currently alive. Unlike the totals in Counted this is a running balance, so it can
    // be compared before and after a failed operation.
    static int alive;
    int value = 0;
    Fragile(int v = 0) : value(v) { ++alive; }
    Fragile(const Fragile &o) : value(o.value)
    {
        // The first test stops the decrement at -1. The copy that finds 0 lowers the countdown to
        // -1 as it throws, so one setting causes one exception and the copies after it succeed.
        if (countdown >= 0 && countdown-- == 0)
            throw std::runtime_error("copy failed");
        // Counted after the throw on purpose: C++ runs no destructor for an object whose
        // constructor threw, so counting it earlier would leave alive one too high.
        ++alive;
    }
    // Assignment neither throws nor touches the balance, because the number of objects stays the
    // same.
    Fragile &operator=(const Fragile &o) = default;
    ~Fragile() { --alive; }
};
// Starts disabled, so Fragile copies behave normally until throwingCopies sets a countdown.
int Fragile::countdown = -1;
int Fragile::alive = 0;

// An element type that owns an array of its own kind.
struct Tree
{
    int id = 0;
    // The inline capacity has to be 0 here: Tree is still incomplete at this point, and an object
    // cannot hold room for objects of its own type. With 0 the children live in a separate block.
    zebArray<Tree, 0> children;
};

// Qt Test calls the private slots in the order they are declared, and skips the _data ones as
// tests of their own. A new test needs its declaration here, and its data function must carry the
// same name plus _data. The templates below are ordinary private members that the slots call.
class tst_zebArray : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void preallocZero();
    void construction();
    void growth_data();
    void growth();
    void capacityRules_data();
    void capacityRules();
    void resizeSequence();
    void sharingAcrossPreallocSizes();
    void copyOnWriteAppend();
    void appendFromEveryStorage_data();
    void appendFromEveryStorage();
    void writesAfterSharing_data();
    void writesAfterSharing();
    void writesAfterCopiesInThreads();
    void assignInlineCopies();
    void moveAndSwap();
    void detachLogsOnce();
    void countedLifetimes_data();
    void countedLifetimes();
    void growthCopiesComplex();
    void appendCountsTemporaries();
    void appendVariants();
    void appendArrays();
    void insert();
    void insertShared();
    void setAt();
    void removing();
    void fill();
    void aliasingAppend();
    void aliasingInsertAndSet();
    void assignFromOwnElement();
    void access();
    void search();
    void equality();
    void subArrays();
    void midOutOfRange_data();
    void midOutOfRange();
    void reverse();
    void iteration();
    void debugOutput();
    void rawReadOnly();
    void rawReadOnlyStrings();
    void rawWritable();
    void rawSetters();
    void rawCopies();
    void rawLifetimes();
    void sharedAcrossThreads();
    void exhaustedMemory();
    void throwingCopies_data();
    void throwingCopies();

private:
    template <typename T, qint64 P>
    QList<qlonglong> growthSequence(int appends);
    template <typename T, qint64 P>
    void runCapacityScript(const QString &script, qlonglong capacity, qlonglong size, bool inlineStorage);
    template <typename C>
    void exerciseAll();
};

// ---------------------------------------------------------------------------
// Storage

void tst_zebArray::defaults()
{
    zebArray<double> a;
    QVERIFY(a.isEmpty());
    QCOMPARE(a.size(), 0);
    QCOMPARE(a.count(), 0);
    QCOMPARE(a.capacity(), 8);
    QCOMPARE(a.preallocatedCapacity(), 8);
    QVERIFY(a.usePreallocation());
    QVERIFY(a.isDetached());
    // The element pointer must fall inside the bytes of the array object itself, which shows that
    // the first 8 elements need no heap block.
    const char *self = reinterpret_cast<const char *>(&a);
    const char *p = reinterpret_cast<const char *>(a.constData());
    QVERIFY(p >= self && p < self + sizeof(a));
    // The const overload of data() is picked by the cast, the other one by the plain call below.
    // For an array with nothing to separate from, both must give the same address as constData().
    QCOMPARE(static_cast<const zebArray<double> &>(a).data(), a.constData());
    QCOMPARE(a.data(), a.constData());

    a.append(1.0);
    QCOMPARE(a.size(), 1);
    QCOMPARE(a.capacity(), 8);
    QVERIFY(a.usePreallocation());

    // 100 elements do not fit inline. A constructor given a size allocates exactly that many
    // places, here 100, without the rounding that growth by appending applies.
    zebArray<QVector3D> v(100, QVector3D(1, 2, 3));
    QCOMPARE(v.capacity(), 100);
    QVERIFY(!v.usePreallocation());
    for (qlonglong i = 0; i < v.size(); ++i)
        QCOMPARE(v.at(i), QVector3D(1, 2, 3));

    // The boundary case: 8 elements still fit the 8 inline places, so no block is allocated.
    zebArray<double> e(8, 42.5);
    QVERIFY(e.usePreallocation());
    QCOMPARE(e.capacity(), 8);
    QCOMPARE(e.at(7), 42.5);
}

void tst_zebArray::preallocZero()
{
    // With 0 inline places the object must not carry a buffer, not even for one element.
    QVERIFY(sizeof(zebArray<double, 0>) < sizeof(zebArray<double, 1>));
    zebArray<double, 0> a;
    QVERIFY(a.isEmpty());
    QCOMPARE(a.capacity(), 0);
    QCOMPARE(a.preallocatedCapacity(), 0);
    QVERIFY(!a.usePreallocation());
    // No inline buffer and no block means that there is no address to give, so both accessors
    // return null for an empty array of this kind.
    QVERIFY(!a.constData());
    QVERIFY(!a.data());

    a.append(1.0);
    QCOMPARE(a.size(), 1);
    // One double needs 32 header bytes plus 8, that is 40; rounded up to 64 this leaves 32 bytes,
    // or 4 elements.
    QCOMPARE(a.capacity(), 4);
    zebArray<double, 0> b(a);
    // Copies of a block share it, so the addresses agree until one side writes. The write through
    // a[0] then gives a its own elements, and b keeps the old value 1.0.
    QCOMPARE(b.constData(), a.constData());
    QVERIFY(b.isSharedWith(a));
    a[0] = 2.0;
    QVERIFY(!b.isSharedWith(a));
    QCOMPARE(b.at(0), 1.0);
    QCOMPARE(a.at(0), 2.0);

    zebArray<double, 0> c(100, 3.0);
    QCOMPARE(c.count(3.0), 100);
    c.clear();
    QVERIFY(c.isEmpty());
    // Clearing gives the block up: the capacity falls back to the inline capacity, which is 0 for
    // this type.
    QCOMPARE(c.capacity(), 0);

    // Copies of an empty default array share its header; writing separates them.
    zebArray<double, 0> d1;
    zebArray<double, 0> d2(d1);
    QVERIFY(d2.isSharedWith(d1));
    d2.append(5.0);
    QVERIFY(d1.isEmpty());
    QCOMPARE(d2.at(0), 5.0);
}

void tst_zebArray::construction()
{
    // A size without a value yields value-initialised elements, so ints read as 0 rather than as
    // whatever the memory held.
    zebArray<int> zeros(20);
    QCOMPARE(zeros.size(), 20);
    QCOMPARE(zeros.capacity(), 20);
    QCOMPARE(zeros.count(0), 20);

    const QString values[] = { "a", "b", "c" };
    zebArray<QString> strings(values, 3);
    QCOMPARE(strings.size(), 3);
    QVERIFY(strings.usePreallocation());
    QCOMPARE(strings.at(2), QStringLiteral("c"));

    // A negative size is treated as 0 instead of being converted to a huge unsigned count.
    zebArray<int> negative(-5);
    QVERIFY(negative.isEmpty());
    zebArray<int, 0> none(0);
    QVERIFY(none.isEmpty());
    QVERIFY(none.isDetached());
}

// Appends default values one at a time and records the capacity whenever it changes, beginning
// with that of the fresh array. It returns the list instead of checking it because QCOMPARE
// contains a plain return, which does not fit a function with a result.
template <typename T, qint64 P>
QList<qlonglong> tst_zebArray::growthSequence(int appends)
{
    zebArray<T, P> a;
    QList<qlonglong> capacities { a.capacity() };
    for (int i = 0; i < appends; ++i) {
        a.append(T());
        if (a.capacity() != capacities.last())
            capacities << a.capacity();
    }
    return capacities;
}

void tst_zebArray::growth_data()
{
    QTest::addColumn<int>("elementSize");
    QTest::addColumn<int>("prealloc");
    QTest::addColumn<int>("appends");
    QTest::addColumn<QList<qlonglong>>("capacities");

    // Expected capacities follow (power of two - 32) / element size. For 8-byte elements the ninth
    // append needs 32 + 72 = 104 bytes, rounded to 128, which leaves 96 / 8 = 12 places. The
    // thirteenth needs 136, rounded to 256, which leaves 28. The append count equals the last
    // capacity, so the final block is filled but not outgrown.
    QTest::newRow("8 bytes, inline 8") << 8 << 8 << 252 << QList<qlonglong> { 8, 12, 28, 60, 124, 252 };
    QTest::newRow("4 bytes, inline 8") << 4 << 8 << 120 << QList<qlonglong> { 8, 24, 56, 120 };
    // The division drops the remainder when 12 does not divide the space: 256 - 32 = 224 bytes
    // hold 18 elements, with 8 bytes left over.
    QTest::newRow("12 bytes, inline 8") << 12 << 8 << 82 << QList<qlonglong> { 8, 18, 40, 82 };
    QTest::newRow("8 bytes, inline 0") << 8 << 0 << 60 << QList<qlonglong> { 0, 4, 12, 28, 60 };
    QTest::newRow("4 bytes, inline 0") << 4 << 0 << 56 << QList<qlonglong> { 0, 8, 24, 56 };
    // The first append needs 32 + 12 = 44 bytes, rounded to 64; the 32 bytes left hold 2 elements.
    // The third append asks for 68 bytes, gets 128, and so reaches 8.
    QTest::newRow("12 bytes, inline 0") << 12 << 0 << 40 << QList<qlonglong> { 0, 2, 8, 18, 40 };
}

void tst_zebArray::growth()
{
    QFETCH(int, elementSize);
    QFETCH(int, prealloc);
    QFETCH(int, appends);
    QFETCH(QList<qlonglong>, capacities);

    // Element type and inline capacity are template arguments, so each pair of columns is mapped
    // by hand to an instantiation: double for 8 bytes, int for 4 and QVector3D, three floats, for
    // 12. A new size in the table needs a branch here.
    QList<qlonglong> seen;
    if (elementSize == 8)
        seen = prealloc ? growthSequence<double, 8>(appends) : growthSequence<double, 0>(appends);
    else if (elementSize == 4)
        seen = prealloc ? growthSequence<int, 8>(appends) : growthSequence<int, 0>(appends);
    else
        seen = prealloc ? growthSequence<QVector3D, 8>(appends) : growthSequence<QVector3D, 0>(appends);
    QCOMPARE(seen, capacities);
}

// A script of storage operations: "aN" appends N values, "rN" reserves N,
// "zN" resizes to N, "q" squeezes, "c" clears, "k" keeps a copy alive
// (so the next operation meets a shared header).
template <typename T, qint64 P>
void tst_zebArray::runCapacityScript(const QString &script, qlonglong capacity, qlonglong size, bool inlineStorage)
{
    zebArray<T, P> a;
    // Holds the copy made by "k". It is declared outside the loop so that the sharing lasts
    // through the following operations.
    zebArray<T, P> keep;
    // One operation per word: the first letter selects it and the rest is its number. For "q", "c"
    // and "k" the rest is empty and n becomes 0, which those cases ignore.
    for (const QString &op : script.split(' ', Qt::SkipEmptyParts)) {
        const qlonglong n = op.mid(1).toLongLong();
        switch (op.at(0).toLatin1()) {
        case 'a': for (qlonglong i = 0; i < n; ++i) a.append(T()); break;
        case 'r': a.reserve(n); break;
        case 'z': a.resize(n); break;
        case 'q': a.squeeze(); break;
        case 'c': a.clear(); break;
        case 'k': keep = a; break;
        default: QFAIL("bad script");
        }
        // Checked after each operation, so a script that breaks the rule midway fails there even
        // if a later step would repair it.
        QVERIFY(a.size() <= a.capacity());
    }
    QCOMPARE(a.capacity(), capacity);
    QCOMPARE(a.size(), size);
    QCOMPARE(a.usePreallocation(), inlineStorage);
    // A script with "k" passes only if a later operation has separated the array from keep, so "k"
    // cannot be the last word when the array is in a block.
    QVERIFY(a.isDetached());
}

void tst_zebArray::capacityRules_data()
{
    QTest::addColumn<int>("elementSize");
    QTest::addColumn<int>("prealloc");
    QTest::addColumn<QString>("script");
    QTest::addColumn<qlonglong>("capacity");
    QTest::addColumn<qlonglong>("size");
    QTest::addColumn<bool>("inlineStorage");

    // Two inline capacities and three element sizes run the same eleven scripts, and each inline
    // capacity adds one more row for doubles: 68 rows in all.
    for (int prealloc : { 8, 0 }) {
        const bool in = prealloc > 0;
        const qlonglong pre = prealloc;
        for (int size : { 4, 8, 12 }) {
            const QByteArray tag = QByteArray::number(size) + "B/" + QByteArray::number(prealloc) + ": ";
            // Writes the name and the first two columns and returns the row, so that each line
            // below supplies the remaining four: script, capacity, size and inlineStorage. The tag
            // keeps row names unique across the loops.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((tag + name).constData()) << size << prealloc; };
            row("reserve exact") << "r1000 a1000" << qlonglong(1000) << qlonglong(1000) << false;
            // A reserve below the present capacity does nothing; it is no request to shrink.
            row("reserve smaller keeps") << "r1000 r50" << qlonglong(1000) << qlonglong(0) << false;
            // With 8 inline places a request for 3 is already met and the array stays inline.
            // Without them a block of exactly 3 is allocated.
            row("reserve within inline") << "r3" << (in ? pre : qlonglong(3)) << qlonglong(0) << in;
            // The second reserve copies into 400 places, and squeezing then returns to the size,
            // exactly 100 and not rounded up.
            row("squeeze after reserve") << "r100 a100 r400 q" << qlonglong(100) << qlonglong(100) << false;
            row("squeeze small") << "a3 q" << (in ? pre : qlonglong(3)) << qlonglong(3) << in;
            // The capacity already equals the size, so squeezing has nothing to trim, yet the
            // array must still end up separate from the kept copy.
            row("squeeze shared") << "r100 a100 k q" << qlonglong(100) << qlonglong(100) << false;
            // Resizing to 0 and squeezing leaves no elements to store, so the array returns to its
            // inline places, or to no storage where there are none.
            row("squeeze empty") << "a20 z0 q" << pre << qlonglong(0) << in;
            // 10 is far below half of 200, but an explicit reserve marks the capacity as wanted,
            // and the resize keeps it.
            row("reserved never shrinks") << "r200 a150 z10" << qlonglong(200) << qlonglong(10) << false;
            row("clear returns inline") << "a100 c" << pre << qlonglong(0) << in;
            // Squeezing drops the mark that reserve set, so the resize to 10 may shrink the block.
            // The result depends on the element size: 12 places for 8 bytes, 24 for 4 and 18 for
            // 12. The -1 leaves that calculation to capacityRules().
            row("reserve then squeeze clears flag") << "r200 a150 q z10" << qlonglong(-1) << qlonglong(10) << false;
            row("resize 0 of fresh") << "z0" << pre << qlonglong(0) << in;
        }
        // Shrinking by more than half reallocates, unless the flag that an
        // array inherits from its inline header forbids it.
        QTest::newRow(qPrintable(QString("8B/%1: shrink after resize").arg(prealloc)))
            << 8 << prealloc << "z100 z10" << qlonglong(in ? 124 : 12) << qlonglong(10) << false;
    }
}

void tst_zebArray::capacityRules()
{
    QFETCH(int, elementSize);
    QFETCH(int, prealloc);
    QFETCH(QString, script);
    QFETCH(qlonglong, capacity);
    QFETCH(qlonglong, size);
    QFETCH(bool, inlineStorage);

    // -1: the capacity that growth rounding gives for the size.
    if (capacity == -1) {
        // Must agree with the header size that zebArray puts before its elements. For 8-byte
        // elements and size 10: 32 + 80 = 112 bytes, rounded to 128, gives (128 - 32) / 8 = 12.
        const qlonglong header = 32;
        quint64 bytes = quint64(header + elementSize * size);
        zebRoundUpNextPowerOfTwo(bytes);
        capacity = (qlonglong(bytes) - header) / elementSize;
    }
    // The script runner takes its type and inline capacity at compile time, so the columns select
    // one of six instantiations, as in growth().
    if (elementSize == 8)
        prealloc ? runCapacityScript<double, 8>(script, capacity, size, inlineStorage)
                 : runCapacityScript<double, 0>(script, capacity, size, inlineStorage);
    else if (elementSize == 4)
        prealloc ? runCapacityScript<int, 8>(script, capacity, size, inlineStorage)
                 : runCapacityScript<int, 0>(script, capacity, size, inlineStorage);
    else
        prealloc ? runCapacityScript<QVector3D, 8>(script, capacity, size, inlineStorage)
                 : runCapacityScript<QVector3D, 0>(script, capacity, size, inlineStorage);
}

void tst_zebArray::resizeSequence()
{
    zebArray<int> a;
    a.resize(0);
    QCOMPARE(a.capacity(), 8);
    const int *inlineData = a.constData();
    a.resize(8);
    QCOMPARE(a.constData(), inlineData);
    QCOMPARE(a.count(0), 8);
    // The ninth int leaves the inline buffer: 32 + 36 = 68 bytes, rounded to 128, makes room for
    // 96 / 4 = 24.
    a.append(1);
    QCOMPARE(a.capacity(), 24);
    a.resize(100);
    // 32 + 400 = 432 bytes are rounded to 512, and 480 / 4 gives 120. The element appended before
    // must survive at index 8, while the new places are filled with zeros, which makes 99 of them.
    QCOMPARE(a.capacity(), 120);
    QCOMPARE(a.at(8), 1);
    QCOMPARE(a.count(0), 99);
    a.resize(50);
    QCOMPARE(a.capacity(), 120);  // the flag inherited from the inline header
    zebArray<int> copy(a);
    // A shared array cannot be shortened in place, because the copy still reads 50 elements. It
    // moves to a block of its own, and the inherited mark keeps that block at 120 places.
    a.resize(40);
    QVERIFY(!a.isSharedWith(copy));
    QCOMPARE(a.capacity(), 120);
    QCOMPARE(a.size(), 40);
    QCOMPARE(copy.size(), 50);
    const int *copyData = copy.constData();
    // The copy became the sole holder when a moved away, so its resize works in the block it
    // already has and the address stays the same.
    copy.resize(20);
    QCOMPARE(copy.constData(), copyData);
    const int *data = a.constData();
    // Shortening to 0 keeps the block of a marked array; clear() below is what gives it up and
    // returns to the inline places.
    a.resize(0);
    QCOMPARE(a.constData(), data);
    QCOMPARE(a.capacity(), 120);
    a.clear();
    QCOMPARE(a.capacity(), 8);
    QVERIFY(a.usePreallocation());

    // An array built with its size directly in a block carries no mark from an inline header.
    // Resizing 100 to 10 therefore reallocates to 12 places, and resizing to 0 goes back to the
    // inline buffer.
    zebArray<double> b(100);
    b.resize(10);
    QCOMPARE(b.capacity(), 12);
    b.resize(0);
    QVERIFY(b.usePreallocation());
    QCOMPARE(b.capacity(), 8);

    // A resize to the same size still separates a shared array.
    zebArray<double> c(50, 1.0);
    zebArray<double> d(c);
    c.resize(50);
    QVERIFY(!c.isSharedWith(d));
    QVERIFY(c.isDetached() && d.isDetached());
}

void tst_zebArray::sharingAcrossPreallocSizes()
{
    zebArray<double, 8> a(40, 2.5);
    QCOMPARE(a.capacity(), 40);
    zebArray<double, 8> b8(a);
    // A block holds its elements independently of the inline capacity in the array's type, so
    // arrays with different inline capacities can share one. Copy construction and assignment are
    // both covered.
    zebArray<double, 16> b16(a);
    zebArray<double, 24> b24;
    zebArray<double, 32> b32;
    b24 = a;
    b32 = a;
    QVERIFY(a.isSharedWith(b8) && a.isSharedWith(b16) && a.isSharedWith(b24) && a.isSharedWith(b32));
    QVERIFY(b16.isSharedWith(b32));
    QVERIFY(!a.isDetached() && !b8.isDetached() && !b16.isDetached() && !b24.isDetached() && !b32.isDetached());
    QCOMPARE(b32.at(39), 2.5);
    QVERIFY(a == b32);

    // 40 elements do not fit the 24 inline places, so the write moves b24 to a block of the same
    // capacity. The other four holders go on sharing the old one.
    b24[0] = 7.0;
    QCOMPARE(b24.size(), 40);
    QCOMPARE(b24.capacity(), 40);
    QVERIFY(!b24.isSharedWith(a));
    QVERIFY(a.isSharedWith(b8) && a.isSharedWith(b16) && a.isSharedWith(b32));
    QCOMPARE(a.at(0), 2.5);

    // After clearing, each array falls back to the inline capacity of its own type, which shows
    // that nothing of the type of the first owner came along with the block.
    a.clear();
    b8.clear();
    b16.clear();
    b24.clear();
    b32.clear();
    QVERIFY(a.isDetached() && b8.isDetached() && b16.isDetached() && b24.isDetached() && b32.isDetached());
    QCOMPARE(a.capacity(), 8);
    QCOMPARE(b8.capacity(), 8);
    QCOMPARE(b16.capacity(), 16);
    QCOMPARE(b24.capacity(), 24);
    QCOMPARE(b32.capacity(), 32);

    // Inline elements go to the target's inline buffer, or to a reserved block.
    zebArray<double, 8> small(5, 1.0);
    zebArray<double, 16> wide(small);
    QVERIFY(wide.usePreallocation());
    QCOMPARE(wide.capacity(), 16);
    // The target has no inline places, so the 5 elements go to a block with the 8 places the
    // source had. That block counts as reserved, which is why the resize to 1 leaves it at 8.
    zebArray<double, 0> none(small);
    QCOMPARE(none.capacity(), 8);
    QCOMPARE(none.size(), 5);
    none.resize(1);  // reserved: no shrink
    QCOMPARE(none.capacity(), 8);
}

void tst_zebArray::copyOnWriteAppend()
{
    zebArray<double> a;
    const double *inlineData = a.constData();
    for (int i = 0; i < 8; ++i) {
        a.append(i);
        QCOMPARE(a.constData(), inlineData);
    }
    QCOMPARE(a.capacity(), 8);
    // The ninth element is the first that needs a block. With the thousand that follow the size
    // reaches 9 + 1000 = 1009.
    a.append(1000.0);
    QCOMPARE(a.count(), 9);
    QVERIFY(a.capacity() > 8);
    for (int i = 0; i < 1000; ++i)
        a.append(i);
    QCOMPARE(a.size(), 1009);

    zebArray<double> a2(a);
    zebArray<double> a3 = a;
    QVERIFY(!a.isDetached() && !a2.isDetached() && !a3.isDetached());
    const double *shared = a.constData();
    // The append must not touch the block that a2 and a3 still read: a receives new storage, and
    // the other two keep the old address and the old size.
    a.append(1500.0);
    QCOMPARE(a.size(), 1010);
    QVERIFY(a.constData() != shared);
    QCOMPARE(a2.constData(), shared);
    QCOMPARE(a3.constData(), shared);
    QVERIFY(a2.isSharedWith(a3));
    QCOMPARE(a2.size(), 1009);
    // Once a3 has left too, a2 is the last holder. It then counts as detached without having
    // copied anything, so its address is still the original one.
    a3.append(1.0);
    QVERIFY(a3.isDetached());
    QVERIFY(a2.isDetached());
    QCOMPARE(a2.constData(), shared);
    QCOMPARE(a2.last(), 999.0);

    zebArray<QString> s;
    for (int i = 0; i < 1000; ++i)
        s.append(QString::number(i));
    zebArray<QString> t(s);
    t.append(QString::number(1000));
    QCOMPARE(t.size(), 1001);
    QCOMPARE(t.last(), QStringLiteral("1000"));
    QCOMPARE(s.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(s.at(i), QString::number(i));
}

// Appends that start in each kind of storage and run on through growths:
// every append lands behind the last element of the array's current
// storage, and no other holder of the storage it started in sees a change.
void tst_zebArray::appendFromEveryStorage_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("size");
    QTest::newRow("inline, room") << "inline" << 3;
    QTest::newRow("inline, full") << "inline" << 8;
    QTest::newRow("block, room") << "reserved" << 50;
    // 12 is the capacity after the first growth for doubles, so the array starts with a block that
    // has no free place.
    QTest::newRow("block, full") << "block" << 12;
    QTest::newRow("shared block, room") << "shared reserved" << 50;
    QTest::newRow("shared block, full") << "shared block" << 12;
    QTest::newRow("moved from") << "moved from" << 0;
    QTest::newRow("read-only buffer") << "read-only" << 6;
    QTest::newRow("writable buffer, full") << "writable" << 6;
    QTest::newRow("writable buffer, room") << "writable, last removed" << 6;
}

void tst_zebArray::appendFromEveryStorage()
{
    QFETCH(QString, start);
    QFETCH(int, size);
    std::vector<double> buffer(static_cast<size_t>(size));
    // Values from 100 upwards stay clear of the 0 to 39 appended later, so an append that hits the
    // wrong place changes a value visibly.
    for (int i = 0; i < size; ++i)
        buffer[size_t(i)] = 100.0 + i;
    const std::vector<double> original = buffer;

    zebArray<double> a;
    zebArray<double> other;
    if (start == "moved from") {
        // The move empties source first; a then takes over from an array that has already been
        // moved from, so the appends begin without inline places or a block.
        zebArray<double> source(100, 1.0);
        zebArray<double> taken(std::move(source));
        a = std::move(source);
    } else if (start == "read-only") {
        a = zebArray<double>::fromRawData(buffer.data(), size);
    } else if (start.startsWith("writable")) {
        a = zebArray<double>::fromWritableRawData(buffer.data(), size);
        // Removing the last element leaves 5 in use of 6 places, so the next append still fits the
        // caller's buffer and the one after it does not.
        if (start.endsWith("removed"))
            a.removeLast();
    } else {
        // 100 places take the 50 starting elements and the 40 appended ones, so this start runs
        // without a growth. The other block start has to grow at once.
        if (start.contains("reserved"))
            a.reserve(100);
        for (int i = 0; i < size; ++i)
            a.append(100.0 + i);
        // Written through once, so that the array holds its bounds.
        a[0] = 100.0;
        if (start.startsWith("shared"))
            other = a;
    }
    // Read through const iterators, which do not separate the array from other. Using begin() here
    // would end the sharing before the appends that are meant to meet it.
    std::vector<double> expected(a.constBegin(), a.constEnd());
    const std::vector<double> otherBefore(other.constBegin(), other.constEnd());

    // Through the growth from 12 to 28 places and on with room to spare.
    for (int i = 0; i < 40; ++i) {
        a.append(double(i));
        expected.push_back(double(i));
        QCOMPARE(a.size(), qlonglong(expected.size()));
        QCOMPARE(a.last(), double(i));
    }
    QCOMPARE(std::vector<double>(a.constBegin(), a.constEnd()), expected);
    QVERIFY(a.isDetached());
    QVERIFY(a.size() <= a.capacity());

    // Where nothing was shared, other is empty and this holds trivially. For the shared starts it
    // proves that the appends went to separate storage.
    QCOMPARE(other.size(), qlonglong(otherBefore.size()));
    QCOMPARE(std::vector<double>(other.constBegin(), other.constEnd()), otherBefore);
    // Here the first append, with value 0.0, overwrites the last element of the buffer, while the
    // places before it keep their original values. In the other cases the whole buffer must be
    // unchanged.
    if (start == "writable, last removed") {
        // The room left in the caller's buffer took the first append.
        QCOMPARE(buffer[size_t(size) - 1], 0.0);
        QCOMPARE(std::vector<double>(buffer.begin(), buffer.end() - 1),
                 std::vector<double>(original.begin(), original.end() - 1));
    } else {
        QCOMPARE(buffer, original);
    }
}

// An array that has written in place keeps no right to do so once another
// array may share its elements, however that sharing starts, and wins it back
// once it is alone again.
void tst_zebArray::writesAfterSharing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("size");
    // One more element is appended before the sharing, giving 5 or 21. Both leave free places, 8
    // inline or 28 in the block, so a later append has room to write in place and must notice the
    // sharing by itself.
    for (int size : { 4, 20 }) {
        const QByteArray tail = size <= 8 ? " (inline)" : " (block)";
        for (const char *how : { "copy", "copy to prealloc 0", "assign", "assign to prealloc 0", "swap",
                                 "copy of a copy", "writable raw copy" })
            QTest::newRow(QByteArray(how) + tail) << QString::fromLatin1(how) << size;
    }
}

void tst_zebArray::writesAfterSharing()
{
    QFETCH(QString, how);
    QFETCH(int, size);
    std::vector<double> buffer(size_t(size), 0.0);
    zebArray<double> a;
    if (how == "writable raw copy") {
        a = zebArray<double>::fromWritableRawData(buffer.data(), size);
    } else {
        for (int i = 0; i < size; ++i)
            a.append(0.0);
    }
    // Both writing paths run first, so that the array writes in place.
    a[0] = 1.0;
    // The raw view is already full, and an append would move it off the caller's buffer before the
    // copy is taken. That case therefore goes through the index write alone.
    if (how != "writable raw copy")
        a.append(2.0);
    const qlonglong n = a.size();

    zebArray<double> other;
    zebArray<double, 0> other0;
    zebArray<double> middle;
    // The cast selects the copy from a const array, the way a function that receives a const
    // reference would take it. The array must lose its right to write in place even though the
    // copying side could not alter it.
    if (how == "copy" || how == "writable raw copy") {
        other = zebArray<double>(static_cast<const zebArray<double> &>(a));
    } else if (how == "copy to prealloc 0") {
        other0 = zebArray<double, 0>(static_cast<const zebArray<double> &>(a));
    } else if (how == "assign") {
        other = a;
    } else if (how == "assign to prealloc 0") {
        other0 = a;
    } else if (how == "swap") {
        // keep and other join a in one block, and the swap then exchanges two headers that refer
        // to the same elements. keep leaves at the end of the scope, while a and other still
        // share.
        zebArray<double> keep(a);
        other = keep;
        a.swap(other);
    } else if (how == "copy of a copy") {
        // The array in the middle is replaced after the second copy, so a and other share without
        // ever having been copied directly from one another.
        middle = a;
        other = middle;
        middle = zebArray<double>();
    }
    // One more holder that is never written. It keeps the state from before the writes, even after
    // other or other0 has gone its own way below.
    const zebArray<double> shared = how.contains("prealloc 0") ? zebArray<double>(other0) : other;

    // Both writing paths again, now with the elements possibly shared. Either of them writing in
    // place would show up in the values or the size seen through shared.
    a[0] = 5.0;
    a.append(6.0);
    QCOMPARE(a.at(0), 5.0);
    QCOMPARE(a.size(), n + 1);
    QCOMPARE(a.last(), 6.0);
    QCOMPARE(shared.size(), n);
    QCOMPARE(shared.at(0), 1.0);
    if (how != "writable raw copy")
        QCOMPARE(shared.last(), 2.0);
    QCOMPARE(how.contains("prealloc 0") ? other0.at(0) : other.at(0), 1.0);
    // The copy still views the caller's buffer, so a has to leave it before writing: the buffer
    // keeps the 1.0 from before the copy and does not receive the 5.0.
    if (how == "writable raw copy")
        QCOMPARE(buffer[0], 1.0);

    // The other side writes too, and the first array sees none of it.
    if (how.contains("prealloc 0")) {
        other0[0] = 7.0;
        other0.append(8.0);
    } else {
        other[0] = 7.0;
        other.append(8.0);
    }
    QCOMPARE(a.at(0), 5.0);
    QCOMPARE(a.size(), n + 1);

    // Alone again: writes land in the array's own storage, visible through it.
    a[1] = 9.0;
    // Read back through the const operator, which does not separate anything, so it shows the
    // element where the writing operator put it.
    QCOMPARE(static_cast<const zebArray<double> &>(a)[1], 9.0);
    QVERIFY(a.isDetached());
}

// Copies taken at once by several threads from one const array; then the
// owner writes, and none of the copies sees it.
void tst_zebArray::writesAfterCopiesInThreads()
{
    zebArray<double> owner;
    for (int i = 0; i < 100; ++i)
        owner.append(double(i));
    // A write before the copies start puts the array into the state where it writes in place. The
    // copies then have to take that right away again.
    owner[0] = -1.0;
    const zebArray<double> &source = owner;
    // Sized before the threads start and not resized later, so the references to the slots stay
    // valid. Each thread assigns to its own slot, and the one thing they have in common is source.
    std::vector<zebArray<double>> copies(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < copies.size(); ++t)
        threads.emplace_back([&copies, &source, t] {
            for (int round = 0; round < 50; ++round)
                copies[t] = source;
        });
    // The joins come before the owner's writes, so those writes cannot overlap with a copy still
    // being taken.
    for (std::thread &t : threads)
        t.join();
    owner[0] = 42.0;
    owner.append(100.0);
    for (const zebArray<double> &c : copies) {
        QCOMPARE(c.size(), 100);
        QCOMPARE(c.at(0), -1.0);
        QCOMPARE(c.at(99), 99.0);
    }
    QCOMPARE(owner.at(0), 42.0);
    QCOMPARE(owner.size(), 101);
}

void tst_zebArray::assignInlineCopies()
{
    zebArray<double> two;
    two.append(1.0, 2.0);
    zebArray<double> target;
    target = two;
    QCOMPARE(target.size(), 2);
    // Inline elements live inside the array object and cannot be shared, so even a plain
    // assignment copies them to another address.
    QVERIFY(target.constData() != two.constData());
    QVERIFY(target.usePreallocation());
    target = zebArray<double>();
    QVERIFY(target.isEmpty());
    zebArray<double> copy(two);
    QVERIFY(copy.usePreallocation());
    copy.append(3.0);
    QCOMPARE(two.size(), 2);
    QCOMPARE(copy.size(), 3);

    // Self-assignment, with and without a shared header (through a
    // reference, as self-assignment happens in real code).
    const zebArray<double> &self = copy;
    copy = self;
    QCOMPARE(copy.size(), 3);
    zebArray<QString> big(20, QStringLiteral("x"));
    const zebArray<QString> &alias = big;
    big = alias;
    QCOMPARE(big.size(), 20);
    QCOMPARE(big.at(19), QStringLiteral("x"));
}

void tst_zebArray::moveAndSwap()
{
    zebArray<double> block(100, 1.0);
    const double *data = block.constData();
    zebArray<double> moved(std::move(block));
    QCOMPARE(moved.constData(), data);
    QVERIFY(block.isEmpty());
    // A moved-from array reports capacity 0, not its 8 inline places; it gets storage again with
    // the next append.
    QCOMPARE(block.capacity(), 0);
    block.append(2.0);  // a moved-from array is usable
    QCOMPARE(block.size(), 1);

    zebArray<QString> small;
    small.append(QStringLiteral("a"), QStringLiteral("b"));
    // Inline elements cannot be handed over by passing on a pointer, so they move to the inline
    // buffer of the target, and the source is left without capacity here as well.
    zebArray<QString> movedSmall(std::move(small));
    QCOMPARE(movedSmall.size(), 2);
    QVERIFY(movedSmall.usePreallocation());
    QCOMPARE(movedSmall.at(1), QStringLiteral("b"));
    QCOMPARE(small.capacity(), 0);

    zebArray<double> x(50, 1.0), y(60, 2.0);
    const double *xd = x.constData(), *yd = y.constData();
    x.swap(y);
    // Two blocks are swapped by exchanging the pointers; the elements stay where they are.
    QCOMPARE(x.constData(), yd);
    QCOMPARE(y.constData(), xd);
    QCOMPARE(x.size(), 60);

    zebArray<double> inl(3, 9.0);
    // One side is inline and the other a block: 3 elements have to move between the objects, while
    // the 60 change hands with their block.
    x.swap(inl);
    QCOMPARE(x.size(), 3);
    QCOMPARE(x.at(0), 9.0);
    QCOMPARE(inl.size(), 60);
    QCOMPARE(inl.at(59), 2.0);

    zebArray<double> assigned;
    assigned = std::move(inl);
    QCOMPARE(assigned.size(), 60);
    QVERIFY(inl.isEmpty());
}

void tst_zebArray::detachLogsOnce()
{
    // The logger is one instance for the whole process, so the level found here is noted and put
    // back at the end.
    zebLogger &logger = zebLogger::instance();
    const zebLog::Level before = logger.level();
    zebLogModel model;
    logger.attachModel(&model);

    for (zebLog::Level level : { zebLog::Trace, zebLog::Debug, zebLog::Info }) {
        logger.setLevel(level);
        // The model goes on collecting across the loop, so the checks compare the rows added since
        // this point and not the total.
        const int rows = model.rowCount();
        zebArray<double> a(20, 1.0);
        zebArray<double> b(a);
        // The one step in the loop that should log: writing to a shared, non-empty array. The line
        // has Debug level, so it appears at Trace and Debug and is filtered out at Info.
        a[3] = 2.0;
        const int expected = level <= zebLog::Debug ? 1 : 0;
        QCOMPARE(model.rowCount() - rows, expected);
        if (expected) {
            const QString line = model.data(model.index(model.rowCount() - 1)).toString();
            QVERIFY2(line.contains("detach()") && line.contains("detaching array of size ") && line.contains("20"), qPrintable(line));
        }
        // Growth of a shared array and detaching an empty one log nothing.
        zebArray<double> c(a);
        // The copy has to be separated and enlarged in one step, from 20 to 21 elements, and that
        // goes through the growth path, which is silent.
        c.append(1.0);
        zebArray<double> e = zebArray<double>::fromRawData(nullptr, 0);
        e.detach();
        QCOMPARE(model.rowCount() - rows, expected);
    }
    logger.detachModel(&model);
    logger.setLevel(before);
}

// ---------------------------------------------------------------------------
// Element lifetimes

template <typename C>
void tst_zebArray::exerciseAll()
{
    C::reset();
    {
        zebArray<C> a;
        for (int i = 0; i < 30; ++i)
            a.append(C(i));
        zebArray<C> b(a);
        // b still shares the block of a here, so this first append has to separate as well as add.
        // The calls after it work on storage of b's own.
        b.append(C(1), C(2));
        b.append(C(1), C(2), C(3));
        b.append(C(1), C(2), C(3), C(4));
        // The source of the next three calls lies in the array itself, so a growth must not
        // destroy those elements before they have been read.
        b.append(b);
        b.append(b.constData() + 2, 5);
        b.append(b.at(0));
        b.insert(b.begin() + 3, 4, C(7));
        b.insert(b.begin(), b.at(5));
        b.setAt(1, C(9));
        // Starts two elements before the end and writes six, so two are assigned and four
        // constructed: 89 elements become 93.
        b.setAt(b.size() - 2, b.constData(), 6);
        b.remove(2, 5);
        b.removeFirst();
        b.removeLast();
        b.erase(b.begin() + 1);
        zebArray<C> c = b.mid(3, 10);
        c.reverse();
        zebArray<C> r = c.reversed();
        // A fill that lengthens the array, then one that shortens it: the first has to construct
        // new elements, the second has to destroy the surplus.
        c.fill(C(5), 40);
        c.fill(C(6), 3);
        c.resize(100);
        c.resize(2);
        c.reserve(300);
        c.squeeze();
        zebArray<C, 0> z(c);
        z.append(C(1));
        zebArray<C, 16> w;
        w = c;
        w.append(C(2));
        c.swap(b);
        zebArray<C> m(std::move(c));
        c = m;
        m.clear();
        zebArray<C> n(5, C(3));
        n = zebArray<C>(20, C(4));
        zebArray<C> o(n.constData(), n.size());
        C raw[3] = { C(1), C(2), C(3) };
        zebArray<C> ro = zebArray<C>::fromRawData(raw, 3);
        zebArray<C> roCopy(ro);
        ro.append(C(4));
        ro[0] = C(0);
        zebArray<C> wr = zebArray<C>::fromWritableRawData(raw, 3);
        wr[1] = C(8);
        wr.removeLast();
        wr.append(C(1));
        // The write by index goes through to the caller's element. Removing and appending do not:
        // an array may not destroy objects it does not own, so raw[2] keeps its 3.
        QCOMPARE(raw[1].value, 8);
        QCOMPARE(raw[2].value, 3);
        Q_UNUSED(r);
    }
    // Placed after the block on purpose, since the arrays, raw and the temporaries have to be gone
    // before the totals can match.
    QCOMPARE(C::constructions, C::destructions);
}

void tst_zebArray::countedLifetimes_data()
{
    QTest::addColumn<bool>("relocatable");
    QTest::newRow("complex") << false;
    QTest::newRow("relocatable") << true;
}

void tst_zebArray::countedLifetimes()
{
    QFETCH(bool, relocatable);
    // The column is a run-time value and the element type a template argument, hence the branch.
    if (relocatable)
        exerciseAll<Movable>();
    else
        exerciseAll<Complex>();
}

void tst_zebArray::growthCopiesComplex()
{
    Complex::reset();
    {
        zebArray<Complex> a;
        for (int i = 0; i < 8; ++i) {
            a.append(Complex(i));
            // With room in the inline buffer, an append constructs the element in place, and the
            // temporary argument is the one object destroyed per call.
            QCOMPARE(Complex::destructions, i + 1);  // the temporaries only
        }
        int before = Complex::destructions;
        a.append(Complex(8));
        // Growth copies the eight elements and destroys the originals, 8, and the argument dies at
        // the end of the statement, 1. A larger number would mean an extra hidden copy.
        QCOMPARE(Complex::destructions - before, 8 + 1);  // the eight old elements and the temporary
        for (int i = 0; i < 8; ++i)
            QCOMPARE(a.at(i).generation, 2);
        QCOMPARE(a.at(8).generation, 1);

        // Fills the block to the last place, so that the next append is certain to grow it
        // whatever the exact capacity is.
        while (a.size() < a.capacity())
            a.append(Complex(0));
        const qlonglong full = a.capacity();
        before = Complex::destructions;
        a.append(Complex(1));
        QCOMPARE(Complex::destructions - before, int(full) + 1);
        QCOMPARE(a.last().generation, 1);

        zebArray<Complex> copy(a);
        zebArray<Complex> assigned;
        assigned = a;
        copy.append(Complex(77));
        assigned.append(Complex(78));
        QCOMPARE(a.size(), full + 1);
        QCOMPARE(copy.last().value, 77);
        QCOMPARE(assigned.last().value, 78);
        // a holds full + 1 elements, and the append to the assigned copy adds one. The size of a
        // itself stays as it was.
        QCOMPARE(assigned.size(), full + 2);
    }
    QCOMPARE(Complex::alive(), 0);
}

void tst_zebArray::appendCountsTemporaries()
{
    Complex::reset();
    {
        zebArray<Complex> a;
        a.append(Complex(1));
        a.append(Complex(2));
        a.append(Complex(3));
        // One copy per append, and three temporaries destroyed. When the array goes out of scope
        // its own three elements follow, which makes six.
        QCOMPARE(Complex::copies, 3);
        QCOMPARE(Complex::destructions, 3);
    }
    QCOMPARE(Complex::destructions, 6);
}

// ---------------------------------------------------------------------------
// Modification

void tst_zebArray::appendVariants()
{
    zebArray<double> a;
    a.append(1.0, 2.0);
    a.append(3.0, 4.0);
    QCOMPARE(a.count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(a.at(i), double(i + 1));

    // 1000 calls with two, three or four values cross several growths, and since the group size
    // does not always divide the capacity, some calls meet a block with too little room for the
    // whole group.
    zebArray<QString> two, three, four;
    for (int i = 0; i < 1000; ++i) {
        two.append(QString::number(i), QString::number(i + 1));
        three.append(QString::number(i), QString::number(i + 1), QString::number(i + 2));
        four.append(QString::number(i), QString::number(i + 1), QString::number(i + 2), QString::number(i + 3));
    }
    QCOMPARE(two.size(), 2000);
    QCOMPARE(three.size(), 3000);
    QCOMPARE(four.size(), 4000);
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(two.at(2 * i + 1), QString::number(i + 1));
        QCOMPARE(three.at(3 * i + 2), QString::number(i + 2));
        QCOMPARE(four.at(4 * i + 3), QString::number(i + 3));
        QCOMPARE(four.at(4 * i), QString::number(i));
    }

    zebArray<Complex> c;
    for (int i = 0; i < 100; ++i)
        c.append(Complex(i), Complex(i + 1), Complex(i + 2));
    QCOMPARE(c.size(), 300);
    // The last call has i = 99 and appends 99, 100 and 101.
    QCOMPARE(c.at(299).value, 101);
}

void tst_zebArray::appendArrays()
{
    zebArray<double> up, down;
    for (int i = 0; i < 1000; ++i) {
        up.append(i);
        down.append(1000 - i);
    }
    zebArray<double> joined(up);
    joined.append(down);
    QCOMPARE(joined.size(), 2000);
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(joined.at(i), double(i));
        QCOMPARE(joined.at(1000 + i), double(1000 - i));
    }
    // Source and target are the same array, so the number of elements to append has to be settled
    // before the size changes. The second half must repeat the first.
    down.append(down);
    QCOMPARE(down.size(), 2000);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(down.at(1000 + i), down.at(i));
    const double *before = up.constData();
    // Appending an empty array is no write: size and address stay the same.
    up.append(zebArray<double>());
    QCOMPARE(up.size(), 1000);
    QCOMPARE(up.constData(), before);
    zebArray<double> empty;
    // The elements are copied even into an empty target, so the result equals joined but does not
    // share its block.
    empty.append(joined);
    QVERIFY(empty == joined);
    QVERIFY(!empty.isSharedWith(joined));

    // Self-append of a full inline array of strings.
    zebArray<QString> s;
    for (int i = 0; i < 8; ++i)
        s.append(QString::number(i));
    // All 8 inline places are taken, so this append has to leave the buffer it is reading from.
    s.append(s);
    QCOMPARE(s.size(), 16);
    QCOMPARE(s.at(15), QStringLiteral("7"));
}

void tst_zebArray::insert()
{
    zebArray<double> a;
    zebArray<QString> s;
    zebArray<Complex> c;
    for (int i = 0; i < 10; ++i) {
        a.append(i);
        s.append(QString::number(i));
        c.append(Complex(i));
    }
    a.insert(a.begin(), -1.0);
    QCOMPARE(a.size(), 11);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(a.at(i), double(i - 1));
    a.insert(a.end(), 10.0);
    // The returned iterator points at the inserted element in the current storage. The one passed
    // in may refer to storage that the insert has replaced.
    auto it = a.insert(a.begin() + 1, 0.5);
    QCOMPARE(*it, 0.5);
    QCOMPARE(a.size(), 13);
    QCOMPARE(a.at(1), 0.5);
    QCOMPARE(a.at(12), 10.0);
    // Before this call a holds -1, 0.5, 0, 1 and so on up to 10, so index 9 is 7 and index 10 is
    // 8. Four copies of 7.5 push the 8 to index 14.
    a.insert(a.begin() + 10, 4, 7.5);
    QCOMPARE(a.size(), 17);
    QCOMPARE(a.at(9), 7.0);
    for (int i = 10; i < 14; ++i)
        QCOMPARE(a.at(i), 7.5);
    QCOMPARE(a.at(14), 8.0);
    QCOMPARE(a.at(16), 10.0);
    // A count of 0 or less inserts nothing and leaves the size alone; the returned iterator still
    // marks the requested position.
    auto same = a.insert(a.begin() + 3, 0, 1.0);
    QCOMPARE(same - a.begin(), qptrdiff(3));
    a.insert(a.begin() + 3, -2, 1.0);
    QCOMPARE(a.size(), 17);

    s.insert(s.begin() + 5, 3, QStringLiteral("x"));
    QCOMPARE(s.size(), 13);
    QCOMPARE(s.at(4), QStringLiteral("4"));
    QCOMPARE(s.at(7), QStringLiteral("x"));
    QCOMPARE(s.at(8), QStringLiteral("5"));

    // With spare room the elements shift within the block. Part of the gap is then constructed and
    // part assigned, and the generation check catches an element that was merely
    // default-constructed.
    c.reserve(20);
    c.insert(c.begin(), Complex(-1));
    QCOMPARE(c.size(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(c.at(i).value, i - 1);
        QVERIFY(c.at(i).generation >= 1);  // set by assignment or copy, never left default
    }
}

void tst_zebArray::insertShared()
{
    zebArray<double> a;
    a.reserve(1000);
    for (int i = 0; i < 10; ++i)
        a.append(i);
    zebArray<double> inserted(a), appended(a);
    // A position formed without the detaching begin(): the insert itself separates the copy.
    inserted.insert(zebArray<double>::iterator(const_cast<double *>(inserted.constData())), 42.0);
    QCOMPARE(inserted.capacity(), 12);
    appended.append(42.0);
    QCOMPARE(appended.capacity(), 1000);
    QCOMPARE(a.size(), 10);
    QCOMPARE(a.at(0), 0.0);
}

void tst_zebArray::setAt()
{
    zebArray<double> a;
    a.append(1.0);
    a.setAt(0, 6.0);
    QCOMPARE(a.size(), 1);
    QCOMPARE(a.at(0), 6.0);

    zebArray<double> b, buffer;
    for (int i = 0; i < 1000; ++i) {
        b.append(i);
        buffer.append(1000 - i);
    }
    for (int i = 0; i < 1000; ++i)
        b.setAt(i, i + 1000.0);
    QCOMPARE(b.at(999), 1999.0);
    for (int i = 0; i < 1000; ++i)
        b.setAt(i, double(i));
    // The run ends exactly at the end of the array, so nothing is added. buffer counts down from
    // 1000, which puts 1000 at index 500 and 501 at index 999.
    b.setAt(500, buffer.constData(), 500);
    QCOMPARE(b.size(), 1000);
    QCOMPARE(b.at(499), 499.0);
    QCOMPARE(b.at(500), 1000.0);
    QCOMPARE(b.at(999), 501.0);
    // 900 + 500 = 1400: the first hundred values overwrite, the other four hundred lengthen the
    // array.
    b.setAt(900, buffer.constData(), 500);
    QCOMPARE(b.size(), 1400);
    QCOMPARE(b.at(900), 1000.0);
    QCOMPARE(b.at(1399), 501.0);
    const double four[] = { 1.0, 2.0, 3.0, 4.0 };
    // Starts two places behind the end at 1400. The gap at 1400 and 1401 is filled with default
    // values, and the four elements follow up to 1405.
    b.setAt(1402, four, 4);
    QCOMPARE(b.size(), 1406);
    QCOMPARE(b.at(1400), 0.0);
    QCOMPARE(b.at(1401), 0.0);
    QCOMPARE(b.at(1405), 4.0);

    zebArray<Complex> c(1000), other;
    for (int i = 0; i < 1000; ++i)
        other.append(Complex(i * 3));
    c.setAt(0, other.constData(), other.size());
    QVERIFY(c == other);

    zebArray<double> shared(b);
    // A run of length 0 is no write, so the array goes on sharing its block.
    b.setAt(3, four, 0);
    QVERIFY(shared.isSharedWith(b));
}

void tst_zebArray::removing()
{
    zebArray<double> a;
    for (int i = 0; i < 100; ++i)
        a.append(i);
    // Takes out the values 10 to 29, so 30 moves up to index 10 and 80 elements remain.
    a.remove(10, 20);
    QCOMPARE(a.size(), 80);
    QCOMPARE(a.at(9), 9.0);
    QCOMPARE(a.at(10), 30.0);
    zebArray<double> copy(a);
    // These run on a copy that shares its block with a: the copy separates, and a keeps 80
    // elements. After the first call the copy holds 30 to 99; the second takes out 90 to 99, which
    // leaves 89 as the last.
    copy.remove(0, 10);
    copy.remove(60, 10);
    QCOMPARE(copy.size(), 60);
    QCOMPARE(copy.first(), 30.0);
    QCOMPARE(copy.last(), 89.0);
    QCOMPARE(a.size(), 80);
    a.remove(0, 10);
    QCOMPARE(a.size(), 70);
    QCOMPARE(a.first(), 30.0);
    a.remove(0, a.count());
    QVERIFY(a.isEmpty());

    zebArray<QString> s;
    zebArray<Complex> c;
    for (int i = 0; i < 100; ++i) {
        s.append(QString::number(i));
        c.append(Complex(i));
    }
    // From 0 to 98 after this call, then 1 to 98 after removeFirst() and 1 to 97 after
    // removeLast(), which is 97 strings.
    s.erase(s.end() - 1);
    c.erase(c.begin() + 10, c.begin() + 30);
    QCOMPARE(s.size(), 99);
    QCOMPARE(c.size(), 80);
    QCOMPARE(c.at(10).value, 30);
    s.removeFirst();
    QCOMPARE(s.at(0), QStringLiteral("1"));
    s.removeLast();
    QCOMPARE(s.size(), 97);
    QCOMPARE(s.last(), QStringLiteral("97"));
    s.erase(s.begin(), s.end());
    QVERIFY(s.isEmpty());

    zebArray<double> b(50, 1.0);
    zebArray<double> bs(b);
    bs.removeLast();
    QCOMPARE(bs.size(), 49);
    QCOMPARE(b.size(), 50);
    QVERIFY(bs.isDetached() && b.isDetached());

    zebArray<double> keep(b);
    // Removing nothing must not separate the array from its sharer.
    b.remove(3, 0);
    QVERIFY(b.isSharedWith(keep));
    zebArray<double> moved(std::move(keep));
    // A moved-from array has no elements, so an empty removal and an empty range must be accepted
    // there as well.
    keep.remove(0, 0);
    keep.erase(keep.begin(), keep.begin());
    QVERIFY(keep.isEmpty());
}

void tst_zebArray::fill()
{
    zebArray<double> a;
    // Without a size, fill() keeps the present one, so an empty array stays empty.
    a.fill(1.0);
    QVERIFY(a.isEmpty());
    a.fill(1.0, 100);
    QCOMPARE(a.count(1.0), 100);
    a.fill(2.0);
    QCOMPARE(a.count(2.0), 100);
    a.fill(3.0, 20);
    QCOMPARE(a.size(), 20);
    QCOMPARE(a.count(3.0), 20);
    // The value is a reference into the elements being overwritten, so it has to be copied before
    // the fill disturbs it.
    a.fill(a.at(3), 50);  // an element of the array itself
    QCOMPARE(a.count(3.0), 50);
}

// ---------------------------------------------------------------------------
// Values that live inside the array's own storage

void tst_zebArray::aliasingAppend()
{
    // A full array: the growth replaces the storage the value is read from.
    zebArray<QString> s;
    // Strings of this length keep their characters on the heap, so reading one after its storage
    // has been released shows up as a memory error rather than passing by luck.
    for (int i = 0; i < 8; ++i)
        s.append(QString::number(i) + QStringLiteral(" long enough to own heap memory"));
    s.append(s.at(2));
    QCOMPARE(s.last(), s.at(2));
    while (s.size() < s.capacity())
        s.append(QStringLiteral("fill"));
    // Four references into a full block at once: the growth may not destroy the old elements until
    // the last of the four has been copied.
    s.append(s.first(), s.at(1), s.at(2), s.at(3));
    QCOMPARE(s.at(s.size() - 4), s.at(0));
    QCOMPARE(s.last(), s.at(3));

    zebArray<double> d;
    for (int i = 0; i < 8; ++i)
        d.append(i);
    // 8 + 6 = 14 elements exceed the inline buffer from which the run is read, so the source has
    // to outlast the growth.
    d.append(d.constData() + 2, 6);
    QCOMPARE(d.size(), 14);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(d.at(8 + i), double(i + 2));

    zebArray<Complex> c;
    for (int i = 0; i < 8; ++i)
        c.append(Complex(i));
    c.append(c.constData(), 8);
    QCOMPARE(c.size(), 16);
    QCOMPARE(c.at(15).value, 7);

    // A shared array appending a value from its own (shared) storage.
    zebArray<QString> t(s);
    t.append(t.at(0));
    QCOMPARE(t.last(), s.at(0));
}

void tst_zebArray::aliasingInsertAndSet()
{
    zebArray<QString> s;
    for (int i = 0; i < 8; ++i)
        s.append(QString::number(i) + QStringLiteral(" long enough to own heap memory"));
    const QString last = s.last();
    // The value is the last element of the array. Opening the gap at the front moves it, and the
    // growth from 8 to 11 replaces its storage, so neither may happen before the value is secured.
    s.insert(s.begin(), 3, s.last());
    QCOMPARE(s.size(), 11);
    QCOMPARE(s.at(0), last);
    QCOMPARE(s.at(2), last);

    zebArray<double> d;
    for (int i = 0; i < 8; ++i)
        d.append(i);
    // A run read from the array itself that lengthens it past its capacity.
    d.setAt(6, d.constData(), 8);
    QCOMPARE(d.size(), 14);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(d.at(i), double(i));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(d.at(6 + i), double(i));

    // Overlapping runs in both directions, for elements copied one by one.
    zebArray<QString> up, down;
    for (int i = 0; i < 10; ++i) {
        up.append(QString::number(i));
        down.append(QString::number(i));
    }
    // The target lies behind the source, so copying has to go from back to front: a forward copy
    // would put 0 at index 2 and later read that 0 for index 4. The call below has the opposite
    // overlap and needs the forward direction.
    up.setAt(2, up.constData(), 6);
    down.setAt(0, down.constData() + 2, 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(up.at(2 + i), QString::number(i));
        QCOMPARE(down.at(i), QString::number(i + 2));
    }
    QCOMPARE(up.at(1), QStringLiteral("1"));
    QCOMPARE(down.at(9), QStringLiteral("9"));
}

void tst_zebArray::assignFromOwnElement()
{
    // The old storage owns the array being assigned; it must outlive the copy.
    auto makeRoot = [](int grandchildren) {
        Tree root;
        Tree child;
        child.id = 1;
        for (int i = 0; i < grandchildren; ++i) {
            Tree leaf;
            leaf.id = 100 + i;
            child.children.append(leaf);
        }
        root.children.append(child);
        return root;  // the grandchildren now live only inside root
    };
    // No grandchildren, one, and enough to outgrow several blocks, so the assigned array is tried
    // both with and without storage of its own.
    for (int grandchildren : { 0, 1, 30 }) {
        Tree root = makeRoot(grandchildren);
        root.children = root.children.at(0).children;
        QCOMPARE(root.children.size(), qlonglong(grandchildren));
        if (grandchildren)
            QCOMPARE(root.children.at(0).id, 100);

        Tree other = makeRoot(grandchildren);
        // The same with a move. The non-const index may separate the block first, and the move
        // then takes the children out of an element that goes away with the old storage.
        other.children = std::move(other.children[0].children);
        QCOMPARE(other.children.size(), qlonglong(grandchildren));
        if (grandchildren)
            QCOMPARE(other.children.last().id, 100 + grandchildren - 1);
    }
}

// ---------------------------------------------------------------------------
// Access and search

void tst_zebArray::access()
{
    zebArray<double> a;
    for (int i = 0; i < 1000; ++i)
        a.append(i);
    zebArray<double> b(a);
    // A const reference selects the reading overloads. On a non-const array operator[], first()
    // and last() return writable references and would end the sharing that is checked below.
    const zebArray<double> &cb = b;
    QCOMPARE(b.at(10), 10.0);
    QCOMPARE(cb[11], 11.0);
    QCOMPARE(cb.first(), 0.0);
    QCOMPARE(cb.last(), 999.0);
    QCOMPARE(b.constData(), a.constData());
    b[12] = 5.0;
    QVERIFY(b.constData() != a.constData());
    QCOMPARE(a.at(12), 12.0);

    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(a.value(i), double(i));
        QCOMPARE(a.value(i, 10001.0), double(i));
    }
    QCOMPARE(a.value(-1), 0.0);
    QCOMPARE(a.value(1000), 0.0);
    QCOMPARE(a.value(-1, 10001.0), 10001.0);
    QCOMPARE(a.value(1000, 10001.0), 10001.0);
    // The smallest possible index checks that the range test does no arithmetic that overflows
    // before it rejects the index.
    QCOMPARE(a.value(std::numeric_limits<qlonglong>::min(), 3.0), 3.0);
    QVERIFY(!a.isSharedWith(b));
}

void tst_zebArray::search()
{
    zebArray<double> a;
    for (int i = 0; i < 1000; ++i)
        a.append(i);
    // A negative start counts from the end: with 1000 elements, -1 means index 999 and -2 means
    // 998. Starts outside the array are limited, so indexOf() from -2000 searches from the front,
    // while lastIndexOf() from 2000 searches from the back.
    const struct { double value; qlonglong from; qlonglong index; qlonglong last; } cases[] = {
        { 0.0, 0, 0, -1 }, { 10.0, 0, 10, -1 }, { 999.0, 0, 999, -1 }, { 1000.0, 0, -1, -1 },
        { 10.0, 9, 10, -1 }, { 10.0, 10, 10, 10 }, { 10.0, 11, -1, 10 }, { 999.0, -1, 999, 999 },
        { 998.0, -1, -1, 998 }, { 998.0, -2, 998, 998 }, { 998.0, -3, 998, -1 }, { 998.0, -2000, 998, -1 },
        { 998.0, 2000, -1, 998 },
    };
    for (const auto &c : cases) {
        QCOMPARE(a.indexOf(c.value, c.from), c.index);
        // The rows that start at 0 carry -1 in the last column as a filler, so the backward search
        // is left out for them.
        if (c.from != 0)
            QCOMPARE(a.lastIndexOf(c.value, c.from), c.last);
    }
    QCOMPARE(a.lastIndexOf(0.0), 0);
    QCOMPARE(a.lastIndexOf(10.0), 10);
    QCOMPARE(a.lastIndexOf(999.0), 999);
    QCOMPARE(a.lastIndexOf(1000.0), -1);
    QCOMPARE(a.lastIndexOf(10.0, 9), -1);
    QVERIFY(a.contains(0.0) && a.contains(10.0) && a.contains(999.0));
    QVERIFY(!a.contains(1000.0) && !a.contains(-1.0));
    a.append(500.0);
    QCOMPARE(a.count(0.0), 1);
    QCOMPARE(a.count(500.0), 2);
    QCOMPARE(a.count(1000.0), 0);
    QVERIFY(a.startsWith(0.0) && !a.startsWith(1.0));
    QVERIFY(a.endsWith(500.0) && !a.endsWith(1.0));
    QCOMPARE(a.first(), 0.0);
    QCOMPARE(a.last(), 500.0);

    const zebArray<double> empty;
    QVERIFY(!empty.startsWith(0.0) && !empty.endsWith(0.0) && !empty.contains(0.0));
    QCOMPARE(empty.indexOf(0.0), -1);
    QCOMPARE(empty.lastIndexOf(0.0), -1);
}

void tst_zebArray::equality()
{
    zebArray<double> a(20, 1.0);
    const zebArray<double> copy(a);
    QVERIFY(a == a);
    QVERIFY(a == copy);
    QVERIFY(zebArray<double>() == zebArray<double>());
    QVERIFY(a != zebArray<double>());
    QVERIFY(zebArray<double>() != a);
    zebArray<double> b(20, 1.0);
    QVERIFY(a == b);
    b[19] = 2.0;
    QVERIFY(a != b);

    zebArray<double> nan(20, std::nan(""));
    zebArray<double> nanShared(nan);
    zebArray<double> nanOwn(nan.constData(), nan.size());
    // NaN differs from itself, so these two comparisons can succeed only if arrays with the same
    // storage count as equal without a look at the elements. The array with its own copies is
    // compared element by element and differs.
    QVERIFY(nan == nan);
    QVERIFY(nan == nanShared);
    QVERIFY(nan != nanOwn);
}

void tst_zebArray::subArrays()
{
    zebArray<double> a;
    for (int i = 0; i < 1024; ++i)
        a.append(i);
    // The whole range as a sub-array shares the block instead of copying it; a real part, as
    // below, gets its own storage.
    const zebArray<double> all = a.mid(0);
    QCOMPARE(all.size(), 1024);
    QCOMPARE(all.constData(), a.constData());
    const zebArray<double> m = a.mid(500, 20);
    QCOMPARE(m.size(), 20);
    QCOMPARE(m.first(), 500.0);
    QCOMPARE(m.last(), 519.0);
    QVERIFY(m.isDetached());
    // 20 doubles and the header take 192 bytes, rounded to 256, and (256 - 32) / 8 gives 28.
    QCOMPARE(m.capacity(), 28);
    QVERIFY(m == a.mid(500, 20));
    QVERIFY(m != a.mid(500, 21));
    QVERIFY(m != a.mid(400, 20));
    QVERIFY(a.mid(500, 0).isEmpty());
    // 30 elements are asked for from index 1000, but the array ends at 1023, so the length is cut
    // to 24.
    const zebArray<double> tail = a.mid(1000, 30);
    QCOMPARE(tail.size(), 24);
    QCOMPARE(tail.last(), 1023.0);

    // A negative length means the whole array for left() and right() alike, and a length beyond
    // the size is limited to it.
    QVERIFY(a.left(-1) == a);
    QVERIFY(a.left(0).isEmpty());
    QVERIFY(a.left(500) == a.mid(0, 500));
    QCOMPARE(a.left(500).size(), 500);
    QVERIFY(a.left(2048) == a);
    QVERIFY(a.right(-1) == a);
    QVERIFY(a.right(0).isEmpty());
    QVERIFY(a.right(500) == a.mid(524, 500));
    QVERIFY(a.right(2048) == a);

    zebArray<double> small(3, 1.0);
    zebArray<double> whole = small.mid(0);
    QVERIFY(whole.constData() != small.constData());  // inline elements are copied
    QVERIFY(whole == small);
}

void tst_zebArray::midOutOfRange_data()
{
    QTest::addColumn<qlonglong>("index");
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<qlonglong>("size");
    QTest::addColumn<double>("first");

    QTest::newRow("past the end, to the end") << qlonglong(20) << qlonglong(-1) << qlonglong(0) << 0.0;
    QTest::newRow("past the end, with a length") << qlonglong(20) << qlonglong(5) << qlonglong(0) << 0.0;
    QTest::newRow("at the end") << qlonglong(10) << qlonglong(-1) << qlonglong(0) << 0.0;
    // Index plus length would overflow here. The length has to be compared with what is left after
    // the index, 10 - 4 = 6.
    QTest::newRow("huge length") << qlonglong(4) << std::numeric_limits<qlonglong>::max() << qlonglong(6) << 4.0;
    QTest::newRow("huge index") << std::numeric_limits<qlonglong>::max() << qlonglong(3) << qlonglong(0) << 0.0;
    // The range covers positions -2 to 2. The part before the start is cut off, so 0, 1 and 2
    // remain, 3 elements and not 5.
    QTest::newRow("negative index") << qlonglong(-2) << qlonglong(5) << qlonglong(3) << 0.0;
}

void tst_zebArray::midOutOfRange()
{
    QFETCH(qlonglong, index);
    QFETCH(qlonglong, length);
    QFETCH(qlonglong, size);
    QFETCH(double, first);
    zebArray<double> a;
    for (int i = 0; i < 10; ++i)
        a.append(i);
    const zebArray<double> m = a.mid(index, length);
    QCOMPARE(m.size(), size);
    QVERIFY(m.size() <= m.capacity());
    // An empty result has no first element to read, so the column is unused in those rows.
    if (size)
        QCOMPARE(m.first(), first);
    QCOMPARE(a.right(100).size(), 10);
}

void tst_zebArray::reverse()
{
    zebArray<double> a;
    a.reverse();
    QVERIFY(a.isEmpty());
    QVERIFY(a.reversed().isEmpty());
    a.append(1.0);
    a.reverse();
    QCOMPARE(a.size(), 1);
    QCOMPARE(a.at(0), 1.0);
    QVERIFY(a.reversed() == a);
    // An odd and an even length: with 5 the middle element stays in place, with 6 the two middle
    // ones trade places.
    for (int n : { 5, 6 }) {
        zebArray<double> b;
        for (int i = 1; i <= n; ++i)
            b.append(i);
        const zebArray<double> r = b.reversed();
        b.reverse();
        for (int i = 0; i < n; ++i) {
            QCOMPARE(b.at(i), double(n - i));
            QCOMPARE(r.at(i), double(n - i));
        }
        QVERIFY(r.reversed() != r);
    }
    zebArray<QString> s;
    for (const char *w : { "zero", "one", "two", "three", "four", "five" })
        s.append(QString::fromLatin1(w));
    // Shares the inline-sized list's values before the reversal, so a reversal that reached the
    // copy would change its first word.
    const zebArray<QString> original(s);
    s.reverse();
    QCOMPARE(s.first(), QStringLiteral("five"));
    QCOMPARE(s.at(2), QStringLiteral("three"));
    QCOMPARE(s.last(), QStringLiteral("zero"));
    QCOMPARE(original.first(), QStringLiteral("zero"));

    zebArray<QVector3D> v;
    for (int i = 0; i < 6; ++i)
        v.append(QVector3D(i, 0, 0));
    const zebArray<QVector3D> rv = v.reversed();
    QCOMPARE(rv.first(), QVector3D(5, 0, 0));
    QCOMPARE(rv.last(), QVector3D(0, 0, 0));
    QCOMPARE(v.first(), QVector3D(0, 0, 0));
}

void tst_zebArray::iteration()
{
    zebArray<double> a;
    for (int i = 0; i < 1024; ++i)
        a.append(i);
    zebArray<double> shared(a);
    qlonglong k = 0;
    // The loop starts with begin(), which separates the array, so the end() called in the
    // condition already belongs to the new storage.
    for (auto it = a.begin(); it != a.end(); ++it, ++k)
        QCOMPARE(*it, double(k));
    QCOMPARE(k, 1024);
    QVERIFY(!a.isSharedWith(shared));  // the non-const begin detached
    const zebArray<double> &ca = a;
    k = 0;
    for (double v : ca)
        QCOMPARE(v, double(k++));
    k = 0;
    for (auto it = a.begin(); it != a.end(); ++it, ++k)
        *it = 1024 - k;
    k = 0;
    for (auto it = ca.begin(); it != ca.end(); ++it, ++k) {
        QCOMPARE(*it, double(1024 - k));
        QCOMPARE(a[k], double(1024 - k));
    }
    // Standard algorithms work on the positions.
    std::sort(a.begin(), a.end());
    QCOMPARE(a.first(), 1.0);
    // The sorted values run from 1 to 1024, so 512 is at index 511.
    QCOMPARE(std::find(ca.begin(), ca.end(), 512.0) - ca.begin(), qptrdiff(511));
}

void tst_zebArray::debugOutput()
{
    QString text;
    {
        QDebug dbg(&text);
        dbg << zebArray<qlonglong>();
    }
    QCOMPARE(text, QStringLiteral("zebArray() "));
    text.clear();
    zebArray<qlonglong> a;
    a.append(1, 2, 3);
    {
        QDebug dbg(&text);
        dbg.nospace() << a;
        // Printing inserts its own separators, so it has to change the spacing for a while and put
        // the caller's setting back. The check with spaces further down covers the other setting.
        QVERIFY(!dbg.autoInsertSpaces());
    }
    QCOMPARE(text, QStringLiteral("zebArray(1, 2, 3)"));
    text.clear();
    {
        QDebug dbg(&text);
        dbg << a << "next";
        QVERIFY(dbg.autoInsertSpaces());
    }
    QCOMPARE(text, QStringLiteral("zebArray(1, 2, 3) next "));
}

// ---------------------------------------------------------------------------
// Arrays over a caller's buffer

void tst_zebArray::rawReadOnly()
{
    double buf[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const double original[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

    // A view of length 0 still counts as not detached, because it is marked read-only, and has no
    // capacity, so the first append must allocate.
    zebArray<double> empty = zebArray<double>::fromRawData(buf, 0);
    QCOMPARE(empty.size(), 0);
    QCOMPARE(empty.capacity(), 0);
    QVERIFY(!empty.isDetached());
    empty.append(1.0);
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty.capacity() > 0);
    QCOMPARE(empty.at(0), 1.0);
    QVERIFY(empty.isDetached());

    zebArray<double> six = zebArray<double>::fromRawData(buf, 6);
    QCOMPARE(six.size(), 6);
    QCOMPARE(six.capacity(), 6);
    QCOMPARE(six.constData(), static_cast<const double *>(buf));
    // Not detached although nobody else holds it: a read-only view has to copy before any write,
    // and this is how it tells.
    QVERIFY(!six.isDetached());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(six.at(i), buf[i]);
    // The write moves the six elements out of the caller's buffer. They fit the 8 inline places,
    // which explains the capacity of 8.
    six[3] = 42.0;
    QVERIFY(six.isDetached());
    QCOMPARE(buf[3], 4.0);
    QCOMPARE(six.size(), 6);
    QCOMPARE(six.capacity(), 8);
    QCOMPARE(six.at(3), 42.0);
    QCOMPARE(six.at(5), 6.0);
    QVERIFY(six.constData() != static_cast<const double *>(buf));

    zebArray<double> twelve = zebArray<double>::fromRawData(buf, 12);
    QCOMPARE(twelve.size(), 12);
    QCOMPARE(twelve.capacity(), 12);
    QCOMPARE(twelve.constData(), static_cast<const double *>(buf));

    // No writing operation may reach the caller's buffer.
    const auto writes = {
        +[](zebArray<double> &a) { a.setAt(0, 9.0); },
        +[](zebArray<double> &a) { a.data()[1] = 9.0; },
        +[](zebArray<double> &a) { *a.begin() = 9.0; },
        +[](zebArray<double> &a) { a.remove(0, 2); },
        +[](zebArray<double> &a) { a.removeLast(); },
        +[](zebArray<double> &a) { a.removeFirst(); },
        +[](zebArray<double> &a) { a.resize(3); },
        +[](zebArray<double> &a) { a.fill(9.0); },
        +[](zebArray<double> &a) { a.reverse(); },
        +[](zebArray<double> &a) { a.insert(a.begin(), 9.0); },
        +[](zebArray<double> &a) { const double v[] = { 9, 9 }; a.setAt(1, v, 2); },
        +[](zebArray<double> &a) { a.first() = 9.0; },
        +[](zebArray<double> &a) { a.squeeze(); a.last() = 9.0; },
    };
    for (auto write : writes) {
        zebArray<double> a = zebArray<double>::fromRawData(buf, 12);
        // A second view on the same buffer. It must still read from there after the write, which
        // shows that the writer left the buffer and did not take its sharer along.
        zebArray<double> b(a);
        write(a);
        QVERIFY(std::equal(buf, buf + 12, original));
        QCOMPARE(b.constData(), static_cast<const double *>(buf));
    }
}

void tst_zebArray::rawReadOnlyStrings()
{
    QString strings[2] = { QStringLiteral("foo"), QStringLiteral("bar") };
    zebArray<QString> a = zebArray<QString>::fromRawData(strings, 2);
    QCOMPARE(a.size(), 2);
    QCOMPARE(a.capacity(), 2);
    QCOMPARE(a.at(0), QStringLiteral("foo"));
    QCOMPARE(a.constData(), static_cast<const QString *>(strings));
    a[1] = QStringLiteral("baz");
    QCOMPARE(a.size(), 2);
    QVERIFY(a.capacity() > 2);
    QCOMPARE(a.at(0), QStringLiteral("foo"));
    QCOMPARE(a.at(1), QStringLiteral("baz"));
    QVERIFY(a.constData() != static_cast<const QString *>(strings));
    QCOMPARE(strings[0], QStringLiteral("foo"));
    QCOMPARE(strings[1], QStringLiteral("bar"));

    zebArray<QString> b;
    b.setRawData(strings, 2);
    b[1] = QStringLiteral("baz");
    QCOMPARE(strings[1], QStringLiteral("bar"));

    zebArray<QString> w;
    w.setWritableRawData(strings, 2);
    QCOMPARE(w.size(), 2);
    QCOMPARE(w.capacity(), 2);
    // A writable view held by one array counts as detached, in contrast to the read-only one
    // above, because it may write where it is.
    QVERIFY(w.isDetached());
    w[1] = QStringLiteral("baz");
    QCOMPARE(strings[1], QStringLiteral("baz"));
    QCOMPARE(w.constData(), static_cast<const QString *>(strings));
    // Length changes of strings leave the buffer's objects alone.
    w.removeLast();
    w.append(QStringLiteral("qux"));
    QCOMPARE(strings[1], QStringLiteral("baz"));
    QCOMPARE(w.at(1), QStringLiteral("qux"));
    QVERIFY(w.constData() != static_cast<const QString *>(strings));
}

void tst_zebArray::rawWritable()
{
    double buf[6] = { 1, 2, 3, 4, 5, 6 };

    zebArray<double> empty = zebArray<double>::fromWritableRawData(buf, 0);
    QCOMPARE(empty.size(), 0);
    QCOMPARE(empty.capacity(), 0);
    empty.append(0.0);
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty.capacity() > 0);
    QCOMPARE(buf[0], 1.0);

    {
        zebArray<double> a = zebArray<double>::fromWritableRawData(buf, 6);
        QCOMPARE(a.size(), 6);
        QCOMPARE(a.capacity(), 6);
        QCOMPARE(a.constData(), static_cast<const double *>(buf));
        QVERIFY(a.isDetached());
        a[3] = 42.0;
        QCOMPARE(buf[3], 42.0);
        QCOMPARE(a.constData(), static_cast<const double *>(buf));
        // The buffer has six places and all are in use, so the seventh element forces a move to
        // own storage. From then on writes no longer reach the buffer.
        a.append(53.0);
        QVERIFY(a.constData() != static_cast<const double *>(buf));
        const double expected[] = { 1, 2, 3, 42, 5, 6, 53 };
        QVERIFY(std::equal(a.begin(), a.end(), expected));
        a[0] = -1.0;
        QCOMPARE(buf[0], 1.0);
    }
    {
        zebArray<double> a = zebArray<double>::fromWritableRawData(buf, 6);
        a.resize(6);
        QCOMPARE(a.size(), 6);
        // Shortening a view of doubles keeps it on the buffer with one free place, and the next
        // append uses that place. The string test above expects the opposite, since there the
        // buffer holds objects that the array does not own.
        a.resize(5);
        QCOMPARE(a.size(), 5);
        QCOMPARE(a.constData(), static_cast<const double *>(buf));
        a.append(6.0);
        QCOMPARE(a.constData(), static_cast<const double *>(buf));
        QCOMPARE(buf[5], 6.0);
        // The remaining five elements shift down inside the caller's buffer, so buf[0] receives
        // the former second value.
        a.remove(0, 1);
        QCOMPARE(a.constData(), static_cast<const double *>(buf));
        QCOMPARE(buf[0], 2.0);
        QCOMPARE(a.size(), 5);
    }
    double fresh[6] = { 1, 2, 3, 4, 5, 6 };
    {
        zebArray<double> a = zebArray<double>::fromWritableRawData(fresh, 6);
        a.resize(7);
        QVERIFY(a.constData() != static_cast<const double *>(fresh));
        QVERIFY(std::equal(fresh, fresh + 6, a.constData()));
        QCOMPARE(a.at(6), 0.0);
    }
    {
        zebArray<double> a = zebArray<double>::fromWritableRawData(fresh, 6);
        // A reserve beyond the buffer's length leaves it at once, even though no element is added.
        a.reserve(7);
        QCOMPARE(a.size(), 6);
        QVERIFY(a.capacity() >= 7);
        QVERIFY(a.constData() != static_cast<const double *>(fresh));
        QVERIFY(std::equal(fresh, fresh + 6, a.constData()));
    }
}

void tst_zebArray::rawSetters()
{
    double buf[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    zebArray<double> a;
    a.setRawData(buf, 0);
    QCOMPARE(a.size(), 0);
    QCOMPARE(a.capacity(), 0);
    // Here an empty view set on an existing array counts as detached, unlike the empty array that
    // fromRawData() returns in rawReadOnly().
    QVERIFY(a.isDetached());
    a.append(1.0);
    QCOMPARE(a.size(), 1);
    QVERIFY(a.capacity() > 0);
    QCOMPARE(a.at(0), 1.0);
    QVERIFY(a.isDetached());

    // The same array is pointed at the buffer as read-only, then writable, then read-only with
    // another length, so each call has to replace the storage and the mode left by the one before.
    a.setRawData(buf, 6);
    QCOMPARE(a.size(), 6);
    QCOMPARE(a.capacity(), 6);
    QCOMPARE(a.constData(), static_cast<const double *>(buf));
    QVERIFY(!a.isDetached());
    a[3] = 42.0;
    QVERIFY(a.isDetached());
    QCOMPARE(buf[3], 4.0);
    QVERIFY(a.capacity() > 6);
    QVERIFY(a.constData() != static_cast<const double *>(buf));

    a.setWritableRawData(buf, 8);
    QCOMPARE(a.size(), 8);
    QCOMPARE(a.capacity(), 8);
    QVERIFY(a.isDetached());
    a[3] = 42.0;
    QCOMPARE(buf[3], 42.0);
    QCOMPARE(a.constData(), static_cast<const double *>(buf));
    a.setRawData(buf, 12);
    QCOMPARE(a.size(), 12);
    QCOMPARE(a.capacity(), 12);
    // The value 42 was written through the writable view and is now read from the buffer by the
    // new one.
    QCOMPARE(a.at(3), 42.0);
    QCOMPARE(a.at(11), 12.0);

    // Replacing an array's own storage by a view frees the old elements.
    zebArray<QString> s(30, QStringLiteral("long enough to own heap memory"));
    QString strings[1] = { QStringLiteral("x") };
    s.setRawData(strings, 1);
    QCOMPARE(s.size(), 1);
    s.setWritableRawData(strings, 0);
    QVERIFY(s.isEmpty());
    QCOMPARE(strings[0], QStringLiteral("x"));
}

void tst_zebArray::rawCopies()
{
    double buf[6] = { 1, 2, 3, 4, 5, 6 };
    zebArray<double> a = zebArray<double>::fromWritableRawData(buf, 6);
    zebArray<double> b(a);
    // A writable view that is shared loses the right to write in place, otherwise b would see the
    // change. When b has copied its elements out, a is alone and writes to the buffer again.
    QVERIFY(!a.isDetached());
    b[0] = 10.0;
    QCOMPARE(buf[0], 1.0);
    QVERIFY(a.isDetached());
    a[0] = 20.0;
    QCOMPARE(buf[0], 20.0);
    QCOMPARE(a.constData(), static_cast<const double *>(buf));
    QCOMPARE(b.at(0), 10.0);

    // Swapping moves the view with the header.
    zebArray<double> c(40, 0.0);
    a.swap(c);
    QCOMPARE(c.constData(), static_cast<const double *>(buf));
    c[1] = 21.0;
    QCOMPARE(buf[1], 21.0);
    // Clearing drops the view and returns to the inline places; the caller's values stay as they
    // are.
    c.clear();
    QVERIFY(c.usePreallocation());
    QCOMPARE(buf[1], 21.0);
}

void tst_zebArray::rawLifetimes()
{
    // Elements in a caller's buffer are never destroyed by an array, and
    // every header is freed once (the sanitizer build reports the rest).
    Complex::reset();
    {
        Complex buf[4] = { Complex(1), Complex(2), Complex(3), Complex(4) };
        {
            zebArray<Complex> ro = zebArray<Complex>::fromRawData(buf, 4);
            zebArray<Complex> ro2(ro);
            zebArray<Complex> ro3;
            ro3 = ro2;
            zebArray<Complex> wr = zebArray<Complex>::fromWritableRawData(buf, 4);
            zebArray<Complex> wr2(wr);
            zebArray<Complex> other;
            other.setRawData(buf, 2);
            other.setWritableRawData(buf, 3);
            other.setRawData(buf, 4);
            ro2.detach();
            wr2.append(Complex(5));
            zebArray<Complex> moved(std::move(ro3));
            // 4 in buf, 4 copies that ro2 made by detaching, and 5 in wr2, its 4 copies and the
            // appended one. The remaining arrays look at buf and add none.
            QCOMPARE(Complex::alive(), 4 + 4 + 5);
        }
        // The arrays are gone, and with them their 9 own elements; the 4 in the buffer belong to
        // the test and must still be alive.
        QCOMPARE(Complex::alive(), 4);
        QCOMPARE(buf[3].value, 4);
    }
    QCOMPARE(Complex::alive(), 0);
}

// ---------------------------------------------------------------------------
// Threads

void tst_zebArray::sharedAcrossThreads()
{
    // Copies that share one header live on different threads: each reads the
    // shared elements, then writes its own copy while the others still read
    // or let go of theirs.
    zebArray<double> source;
    for (int i = 0; i < 1000; ++i)
        source.append(i);
    const double expectedSum = 999.0 * 1000.0 / 2.0;
    double buffer[64];
    for (int i = 0; i < 64; ++i)
        buffer[i] = i;
    const zebArray<double> view = zebArray<double>::fromRawData(buffer, 64);

    // Constructed with their size and not copied, so the index writes in the threads find nothing
    // to separate from, and each thread writes to its own position.
    QVector<double> sums(8, 0.0);
    QVector<double> lasts(8, 0.0);
    // std::thread rather than QThread: its join is visible to ThreadSanitizer.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        zebArray<double> copy(source);
        zebArray<double> viewCopy(view);
        // The captures are by value, so each thread owns its copies, and mutable allows it to
        // write to them. The copies are made on this thread, before the new one starts.
        threads.emplace_back([t, copy, viewCopy, &sums, &lasts]() mutable {
            double s = 0;
            for (qlonglong i = 0; i < copy.size(); ++i)
                s += copy.at(i);
            for (int round = 0; round < 50; ++round) {
                // A new sharer in every round: its write has to separate it from copy, and it
                // releases its storage at the end of the round while other threads work on theirs.
                zebArray<double> local(copy);
                local[0] = t;
                local.append(double(round));
                viewCopy[1] = t;
            }
            copy[0] = -1.0;
            copy.append(double(t));
            sums[t] = s;
            lasts[t] = copy.last() + viewCopy.at(1);
        });
    }
    // The threads may still be running, so this drops one holder while others read. The elements
    // have to live until the last of them lets go.
    source.clear();
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t) {
        QCOMPARE(sums.at(t), expectedSum);
        // The last appended value is t, and viewCopy holds t at index 1, so the sum is 2t.
        // buffer[1] keeps its 1.0 because viewCopy wrote to its own storage.
        QCOMPARE(lasts.at(t), 2.0 * t);
    }
    QCOMPARE(buffer[1], 1.0);
}

// ---------------------------------------------------------------------------
// Failures

void tst_zebArray::exhaustedMemory()
{
    // Requests too large for the address space fail before any allocation.
    zebArray<double> a(20, 1.0);
    const double *data = a.constData();
    // 2^60 doubles take 2^63 bytes, one more than a signed 64-bit size can express, so the request
    // has to be refused by calculation.
    QVERIFY_EXCEPTION_THROWN(a.reserve(qlonglong(1) << 60), std::bad_alloc);
    QVERIFY_EXCEPTION_THROWN(a.resize(std::numeric_limits<qlonglong>::max() / 2), std::bad_alloc);
    // Both failures must leave the array as it was: same size, same address, same values.
    QCOMPARE(a.size(), 20);
    QCOMPARE(a.constData(), data);
    QCOMPARE(a.count(1.0), 20);
    // 2^61 doubles take 2^64 bytes, which wraps to 0 in 64 bits. Unchecked, the request would look
    // like a tiny one.
    QVERIFY_EXCEPTION_THROWN(zebArray<double>(qlonglong(1) << 61), std::bad_alloc);
    QVERIFY_EXCEPTION_THROWN((zebArray<QString>(qlonglong(1) << 61, QString())), std::bad_alloc);
}

void tst_zebArray::throwingCopies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("failAt");
    for (const char *op : { "grow", "detach", "copy inline", "assign inline", "insert", "reserve", "append array" }) {
        // A failure at the first copy finds nothing built yet. One at the fourth finds three
        // elements finished, which have to be destroyed again.
        for (int failAt : { 0, 3 })
            QTest::newRow(qPrintable(QString("%1, copy %2").arg(op).arg(failAt))) << QString(op) << failAt;
    }
}

void tst_zebArray::throwingCopies()
{
    QFETCH(QString, operation);
    QFETCH(int, failAt);
    Fragile::countdown = -1;
    Fragile::alive = 0;
    {
        zebArray<Fragile> small;
        for (int i = 0; i < 8; ++i)
            small.append(Fragile(i));
        zebArray<Fragile> big;
        for (int i = 0; i < 20; ++i)
            big.append(Fragile(i));
        // Shares the block of big, so a write through sharer has to copy 20 elements, and an
        // append to big has to leave the shared block.
        zebArray<Fragile> sharer(big);
        // 28 objects: 8 in small and 20 in the block that big and sharer have in common.
        const int aliveBefore = Fragile::alive;

        // Set after the arrays have been filled, since the copies made while filling them would
        // use up the countdown.
        Fragile::countdown = failAt;
        bool thrown = false;
        try {
            if (operation == "grow") {
                small.append(Fragile(99));
            } else if (operation == "detach") {
                sharer[0].value = 5;
            } else if (operation == "copy inline") {
                zebArray<Fragile> copy(small);
            } else if (operation == "assign inline") {
                zebArray<Fragile> target;
                // This append already takes one copy off the countdown, so with failAt 3 the
                // exception comes at the third element copied from small.
                target.append(Fragile(1));
                target = small;
            } else if (operation == "insert") {
                small.insert(small.begin() + 2, Fragile(7));
            } else if (operation == "reserve") {
                small.reserve(100);
            } else {
                big.append(small);
            }
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        // Switched off again before the checks and the destruction of the arrays, in case the
        // operation finished without using up the countdown.
        Fragile::countdown = -1;
        QVERIFY(thrown);
        // Nothing half-built is left behind, and the arrays read as before.
        QCOMPARE(Fragile::alive, aliveBefore);
        QCOMPARE(small.size(), 8);
        QCOMPARE(big.size(), 20);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(small.at(i).value, i);
        QCOMPARE(sharer.at(0).value, 0);
        QCOMPARE(big.at(19).value, 19);
    }
    QCOMPARE(Fragile::alive, 0);
}

// Generates main() with a core application, without the need for a display. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_zebArray)
#include "tst_zebArray.moc"
