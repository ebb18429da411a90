/*
 * Checks the storage behaviour of zebMathArray: when elements sit inside the array object, when
 * they move to a block, when blocks are shared between arrays and when a write takes a private
 * copy. The element types at the top count, track or interrupt their own copying, so a test can
 * see a leak, a double destruction or a byte-wise move that plain values would hide. Their
 * bookkeeping is static and outlives a test, so tests reset it or compare against a figure taken
 * beforehand. Balances are compared after the scope holding the arrays has closed.
 */
#include <zebMathArray.h>

#include <QtTest>
#include <QVector3D>

#include <atomic>
#include <limits>
#include <memory>
#include <set>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Some rows ask for blocks no machine has; the sanitizer's allocator is to
// fail them as malloc does (null) instead of stopping the program.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    // The sanitizer runtime finds this function by its name at startup, hence the C linkage; the
    // attributes keep it visible and stop it from being dropped as uncalled. In a build without
    // that sanitizer nothing calls it.
    return "allocator_may_return_null=1";
}

extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

// Counts every construction, copy and destruction of its kind.
struct Counted
{
    // Atomic because sharedBlocksAcrossThreads constructs and destroys elements on several threads
    // at once.
    static std::atomic<int> constructions;
    static std::atomic<int> destructions;
    static std::atomic<int> copies;
    // Call it only when the objects still alive will not be destroyed before the counts are
    // compared, otherwise destructions runs ahead of constructions.
    static void reset() { constructions = destructions = copies = 0; }

    int value = 0;
    Counted(int v = 0) : value(v) { ++constructions; }
    Counted(const Counted &o) : value(o.value) { ++constructions; ++copies; }
    // Assignment starts and ends no object, so it leaves the counters alone and the balance of
    // constructions and destructions holds.
    Counted &operator=(const Counted &o) = default;
    ~Counted() { ++destructions; }
};
std::atomic<int> Counted::constructions { 0 };
std::atomic<int> Counted::destructions { 0 };
std::atomic<int> Counted::copies { 0 };

// Throws from its copy constructor once the countdown reaches zero.
struct Fragile
{
    // A negative value switches the throwing off. A value of n lets n copies succeed and fails the
    // next one: with 5, five copies pass and the sixth throws.
    static int countdown;
    static int alive;
    int value = 0;
    Fragile(int v = 0) : value(v) { ++alive; }
    Fragile(const Fragile &o) : value(o.value)
    {
        // The decrement also happens on the throwing copy, which takes the countdown from 0 to -1
        // and so disarms it until a test sets it again.
        if (countdown >= 0 && countdown-- == 0)
            throw std::runtime_error("copy failed");
        // Counted only after the possible throw: an object whose constructor throws never gets its
        // destructor run, so counting it earlier would leave the total too high.
        ++alive;
    }
    Fragile &operator=(const Fragile &o) = default;
    ~Fragile() { --alive; }
};
int Fragile::countdown = -1;
int Fragile::alive = 0;

// Knows which of its kind are alive, so a test can tell whether an array's
// elements are still objects or what a destruction left behind.
struct Tracked
{
    // Objects are registered by address, so an element moved as raw bytes to another place would
    // be missing there. The set has no lock and serves tests on a single thread only.
    static std::set<const Tracked *> &alive()
    {
        static std::set<const Tracked *> objects;
        return objects;
    }

    int value = 0;
    Tracked(int v = 0) : value(v) { alive().insert(this); }
    Tracked(const Tracked &o) : value(o.value) { alive().insert(this); }
    Tracked &operator=(const Tracked &o) = default;
    ~Tracked() { alive().erase(this); }
};

// Compares byte addresses: true when the first element lies within the array object's own bytes,
// false for a block or for outside data.
template <typename Array>
bool storedInside(const Array &array)
{
    const char *object = reinterpret_cast<const char *>(&array);
    const char *data = reinterpret_cast<const char *>(array.constRawData());
    return data >= object && data < object + sizeof(Array);
}

// 2^63 - 1, so adding a single element to it no longer fits a qint64.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

} // namespace

// Qt Test runs the private slots in order of declaration and calls a test once for each row of the
// slot with the same name plus _data.
class tst_zebMathArray : public QObject
{
    Q_OBJECT

private slots:
    void defaultArray();
    void appendStaysInline();
    void filledArrays();
    void allocMore_data();
    void allocMore();
    void overflowingGrowLeavesArrayUnchanged();
    void copiesAndDestructions();
    void copyOnWrite_data();
    void copyOnWrite();
    void inlineCopiesElements();
    void outsideData();
    void assignOverOwnElements_data();
    void assignOverOwnElements();
    void selfAppend_data();
    void selfAppend();
    void throwingCopy();
    void sharedBlocksAcrossThreads();
};

void tst_zebMathArray::defaultArray()
{
    zebMathArray<double> array;
    QVERIFY(array.isEmpty());
    QCOMPARE(array.count(), 0);
    QCOMPARE(array.size(), 0);
    QCOMPARE(array.capacity(), 8);
    // An empty array still has a non-null data pointer, because it points at the inline slots.
    QVERIFY(array.constRawData());
    QVERIFY(storedInside(array));
    const zebMathArray<double> &constant = array;
    QCOMPARE(constant.rawData(), array.constRawData());
    // The non-const call is the one that may have to take a private copy; with nothing shared it
    // must return the address unchanged.
    QCOMPARE(static_cast<const double *>(array.rawData()), array.constRawData());
}

void tst_zebMathArray::appendStaysInline()
{
    zebMathArray<double> array;
    array.append(1.0);
    QVERIFY(!array.isEmpty());
    QCOMPARE(array.count(), 1);
    QCOMPARE(array.size(), 1);
    QCOMPARE(array.capacity(), 8);
    QVERIFY(storedInside(array));
    QCOMPARE(array.at(0), 1.0);
    // Fills the remaining seven inline slots; the array must not leave its inline storage while
    // they suffice.
    for (int i = 1; i < 8; ++i)
        array.append(i);
    QVERIFY(storedInside(array));
    // The ninth double needs 72 bytes, which is rounded up to 128, giving room for 16.
    array.append(8);
    QVERIFY(!storedInside(array));
    QCOMPARE(array.capacity(), 16);
    for (int i = 1; i < 9; ++i)
        QCOMPARE(array.at(i), double(i));
}

void tst_zebMathArray::filledArrays()
{
    const zebMathArray<QVector3D> vectors(100, QVector3D(1, 2, 3));
    // The capacity expected below rests on this size: 100 elements take 1200 bytes, rounded up to
    // 2048, and 2048 / 12 gives 170 whole elements.
    QCOMPARE(sizeof(QVector3D), size_t(12));
    QCOMPARE(vectors.count(), 100);
    QCOMPARE(vectors.size(), 100);
    QCOMPARE(vectors.capacity(), 170);
    for (qint64 i = 0; i < vectors.size(); ++i)
        QCOMPARE(vectors.at(i), QVector3D(1, 2, 3));
    zebMathArray<QVector3D> owned(100, QVector3D(1, 2, 3));
    QCOMPARE(static_cast<const QVector3D *>(owned.rawData()), owned.constRawData());

    // Exactly as many elements as fit inline, so the filling constructor must not allocate a
    // block.
    const zebMathArray<double> eight(8, 42.5);
    QCOMPARE(eight.size(), 8);
    QCOMPARE(eight.capacity(), 8);
    QVERIFY(storedInside(eight));
    for (qint64 i = 0; i < 8; ++i)
        QCOMPARE(eight.at(i), 42.5);
}

// Each row gives the element count, the extra elements wanted and the element size, then the
// expected capacity in elements, not bytes. Where fails is set, expected is a filler that
// allocMore does not compare.
void tst_zebMathArray::allocMore_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<qint64>("elementSize");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("fails");

    QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(8) << qint64(0) << false;
    // Even a single element of 8 bytes gets 64 bytes, hence 8 elements.
    QTest::newRow("first element") << qint64(0) << qint64(1) << qint64(8) << qint64(8) << false;
    QTest::newRow("72 bytes") << qint64(8) << qint64(1) << qint64(8) << qint64(16) << false;
    QTest::newRow("1200 bytes") << qint64(100) << qint64(0) << qint64(12) << qint64(170) << false;
    // 512 * 8 is already a power of two and stays as it is, while the 4104 bytes of the next row
    // go up to 8192, which is 1024 elements.
    QTest::newRow("exactly 4096 bytes") << qint64(512) << qint64(0) << qint64(8) << qint64(512) << false;
    QTest::newRow("past 4096 bytes") << qint64(513) << qint64(0) << qint64(8) << qint64(1024) << false;
    // One byte count below the point where doubling stops: this rounds up to 2^62, and one byte
    // more yields the largest qint64 instead of a power of two.
    QTest::newRow("at the doubling bound") << qint64(0x3FFFFFFFFFFFFFFEll) << qint64(0) << qint64(1) << qint64(0x4000000000000000ll) << false;
    QTest::newRow("past the doubling bound") << qint64(0x3FFFFFFFFFFFFFFFll) << qint64(0) << qint64(1) << largest << false;
    QTest::newRow("largest bytes") << largest / 8 << qint64(0) << qint64(8) << largest / 8 << false;
    // largest / 8 + 1 is 2^60, and times 8 that is 2^63, one more than a qint64 can hold.
    QTest::newRow("bytes overflow") << (largest / 8 + 1) << qint64(0) << qint64(8) << qint64(0) << true;
    // (2^61 + 1) * 8 is 2^64 + 8, which cut to 64 bits would look like a harmless 8 bytes. A check
    // made on the product alone would miss it.
    QTest::newRow("bytes wrap to small") << qint64(0x2000000000000001ll) << qint64(0) << qint64(8) << qint64(0) << true;
    QTest::newRow("count plus extra overflows") << largest << qint64(1) << qint64(1) << qint64(0) << true;
    QTest::newRow("negative count") << qint64(-1) << qint64(0) << qint64(8) << qint64(0) << true;
}

void tst_zebMathArray::allocMore()
{
    QFETCH(qint64, count);
    QFETCH(qint64, extra);
    QFETCH(qint64, elementSize);
    QFETCH(qint64, expected);
    QFETCH(bool, fails);

    bool failed = false;
    // No row expects -1, so a result that was never set cannot pass for a right one.
    qint64 result = -1;
    try {
        result = zebMathArrayAllocMore(count, extra, elementSize);
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    // Compared before the result, which has no meaning when the call threw.
    QCOMPARE(failed, fails);
    if (!fails)
        QCOMPARE(result, expected);
}

void tst_zebMathArray::overflowingGrowLeavesArrayUnchanged()
{
    // Three elements stay inline and twenty need a block, so a failed growth is tried from both
    // kinds of storage.
    for (qint64 start : { qint64(3), qint64(20) }) {
        zebMathArray<double> array;
        for (qint64 i = 0; i < start; ++i)
            array.append(double(i));
        const double *data = array.constRawData();
        const qint64 capacity = array.capacity();
        // The requests fail in different places. Added to the size, largest overflows the element
        // count. largest / 8 - 10 overflows the byte count from 20 elements, but from 3 it gives
        // 2^63 - 64 bytes, which still fit. largest / 16 needs about 2^62 bytes, so there the
        // allocator has to refuse.
        for (qint64 extra : { largest, largest / 8 - 10, largest / 16 }) {
            bool failed = false;
            try {
                array.grow(extra);
            } catch (const std::bad_alloc &) {
                failed = true;
            }
            QVERIFY(failed);
            QCOMPARE(array.size(), start);
            QCOMPARE(array.capacity(), capacity);
            QCOMPARE(array.constRawData(), data);
            for (qint64 i = 0; i < start; ++i)
                QCOMPARE(array.at(i), double(i));
        }
        // After the failures the array must still take elements, not merely look unchanged.
        array.append(99);
        QCOMPARE(array.at(start), 99.0);
    }
}

void tst_zebMathArray::copiesAndDestructions()
{
    // Built before the reset and destroyed after the last comparison, so these three stay out of
    // both counts.
    const Counted values[3] = { 1, 2, 3 };
    Counted::reset();
    {
        zebMathArray<Counted> array;
        for (const Counted &value : values)
            array.append(value);
        // Three elements fit inline, so there is one copy for each append and none from growth.
        QCOMPARE(Counted::copies.load(), 3);
        int sum = 0;
        for (qint64 i = 0; i < array.size(); ++i)
            sum += array[i].value;
        QCOMPARE(sum, 6);
        // Indexing a non-const array that shares nothing must not copy its elements.
        QCOMPARE(Counted::copies.load(), 3);
        const int destroyed = Counted::destructions;
        {
            zebMathArray<Counted> gone;
            for (const Counted &value : values)
                gone.append(value);
        }
        // An array that never left its inline storage destroys its three elements, and none of the
        // unused slots.
        QCOMPARE(Counted::destructions - destroyed, 3);
        // Through a block, a shared copy and its first write.
        for (int i = 0; i < 20; ++i)
            array.append(Counted(i));
        zebMathArray<Counted> copy(array);
        copy[0].value = 42;
        // The write to the copy must not show through the array it was made from.
        QCOMPARE(array.at(0).value, 1);
        // Starts empty, takes hold of one array's block, then lets go of it for the other's, so
        // that both steps enter the final balance.
        zebMathArray<Counted> assigned;
        assigned = copy;
        assigned = array;
    }
    // All arrays are gone here; a difference would mean elements leaked or were destroyed twice.
    QCOMPARE(Counted::constructions.load(), Counted::destructions.load());
}

void tst_zebMathArray::copyOnWrite_data()
{
    QTest::addColumn<bool>("assign");
    QTest::newRow("copy construction") << false;
    QTest::newRow("assignment") << true;
}

void tst_zebMathArray::copyOnWrite()
{
    QFETCH(bool, assign);

    // Twenty elements are more than fit inline, so the copy can share a block instead of copying
    // the elements.
    zebMathArray<QString> original;
    for (int i = 0; i < 20; ++i)
        original.append(QString::number(i));
    std::unique_ptr<zebMathArray<QString>> holder;
    if (assign) {
        holder.reset(new zebMathArray<QString>);
        // Gives the assignment an old element to dispose of; the array must end up with the same
        // contents as a copy-constructed one.
        holder->append(QStringLiteral("replaced"));
        *holder = original;
    } else {
        holder.reset(new zebMathArray<QString>(original));
    }
    zebMathArray<QString> &copy = *holder;
    QCOMPARE(copy.constRawData(), original.constRawData());
    QCOMPARE(copy.size(), 20);

    // The first write of either side takes a private copy.
    copy[0] = QStringLiteral("copy");
    QVERIFY(copy.constRawData() != original.constRawData());
    QCOMPARE(original.at(0), QStringLiteral("0"));
    QCOMPARE(copy.at(0), QStringLiteral("copy"));
    // The last element shows that the private copy took in the whole block and not just the
    // element written.
    QCOMPARE(copy.at(19), QStringLiteral("19"));

    // The original is alone with its block now: it writes in place.
    const QString *before = original.constRawData();
    original[1] = QStringLiteral("original");
    QCOMPARE(original.constRawData(), before);
    QCOMPARE(copy.at(1), QStringLiteral("1"));

    // Appending to a shared array grows it away from the other.
    zebMathArray<QString> third(original);
    third.append(QStringLiteral("appended"));
    QCOMPARE(third.size(), 21);
    QCOMPARE(original.size(), 20);
    // The append may not write into the block that original still reads, so the two must have
    // parted.
    QVERIFY(third.constRawData() != original.constRawData());
    QCOMPARE(third.at(1), QStringLiteral("original"));
}

// Elements kept inside the object cannot be shared, so copying and assigning such an array copies
// them one by one, and the copies are independent from the start.
void tst_zebMathArray::inlineCopiesElements()
{
    zebMathArray<double> small;
    small.append(1);
    small.append(2);
    zebMathArray<double> copy(small);
    QVERIFY(storedInside(copy));
    QCOMPARE(copy.size(), 2);
    copy[0] = 5;
    QCOMPARE(small.at(0), 1.0);
    // Begins with a block of thirty elements; assigning a small array must give that up and return
    // to inline storage.
    zebMathArray<double> assigned(30, 7.0);
    assigned = small;
    QVERIFY(storedInside(assigned));
    QCOMPARE(assigned.size(), 2);
    QCOMPARE(assigned.at(1), 2.0);
}

// fromRawData refers to the caller's memory without copying it. Reading and copying keep that
// pointer, while the first write or append moves the elements to storage of the array's own, so
// the const values stay untouched.
void tst_zebMathArray::outsideData()
{
    const double values[] = { 1, 2, 3, 4 };
    zebMathArray<double> array = zebMathArray<double>::fromRawData(values, 4);
    QCOMPARE(array.constRawData(), values);
    // The capacity equals the count, leaving no spare slot that an append could write to past the
    // caller's data.
    QCOMPARE(array.capacity(), 4);
    zebMathArray<double> copy(array);
    QCOMPARE(copy.constRawData(), values);
    copy[2] = 30;
    QVERIFY(copy.constRawData() != values);
    QCOMPARE(values[2], 3.0);
    QCOMPARE(copy.at(2), 30.0);
    array.append(5);
    QCOMPARE(array.size(), 5);
    QCOMPARE(array.at(3), 4.0);
    QCOMPARE(array.at(4), 5.0);
    QCOMPARE(values[3], 4.0);
}

void tst_zebMathArray::assignOverOwnElements_data()
{
    QTest::addColumn<int>("fill");   // elements of the target
    QTest::addColumn<int>("first");  // the source's range of them
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shared"); // the target is the last other holder of a shared block
    QTest::newRow("all of an owned block") << 20 << 0 << 20 << false;
    QTest::newRow("part of an owned block") << 20 << 5 << 4 << false;
    QTest::newRow("inline elements") << 3 << 0 << 3 << false;
    QTest::newRow("shared block, its last other holder") << 20 << 0 << 20 << true;
    // The range 12 to 19 ends with the block's last element.
    QTest::newRow("part of a shared block, its last other holder") << 20 << 12 << 8 << true;
}

// The source is outside data over the very storage the assignment releases:
// the target must end up with live copies, not with what it freed.
void tst_zebMathArray::assignOverOwnElements()
{
    QFETCH(int, fill);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(bool, shared);

    // The final check compares with this count, so objects left by something else do not disturb
    // it.
    const size_t before = Tracked::alive().size();
    {
        zebMathArray<Tracked> target;
        for (int i = 0; i < fill; ++i)
            target.append(Tracked(i));
        std::unique_ptr<zebMathArray<Tracked>> other;
        if (shared) {
            other.reset(new zebMathArray<Tracked>(target));
            QCOMPARE(other->constRawData(), target.constRawData());
        }
        // Points into target's storage without keeping it alive, and constRawData leaves the
        // sharing as it is.
        const zebMathArray<Tracked> source = zebMathArray<Tracked>::fromRawData(target.constRawData() + first, count);
        // Dropped only now, so that target is the last holder of the block when the assignment
        // lets go of it. In the rows without sharing this does nothing.
        other.reset();

        // The elements have to be copied before the old storage is released; the other order would
        // read destroyed objects.
        target = source;
        QCOMPARE(target.size(), qint64(count));
        for (qint64 i = 0; i < target.size(); ++i)
            QCOMPARE(target.at(i).value, first + int(i));
        // A destroyed element may still show its old value, so the comparison above is not enough;
        // the lookup by address tells whether a live object is there.
        for (qint64 i = 0; i < target.size(); ++i)
            QVERIFY2(Tracked::alive().count(&target.at(i)), "an element of the target was destroyed");
        target[0].value = -1;
        QCOMPARE(target.at(0).value, -1);
    }
    QCOMPARE(Tracked::alive().size(), before);
}

// The fills of 8 and 16 match the capacity exactly, so the next append has to move the storage;
// with 2 there is room and nothing moves.
void tst_zebMathArray::selfAppend_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("index");
    QTest::newRow("inline, no growth") << 2 << 0;
    QTest::newRow("inline to block") << 8 << 3;
    QTest::newRow("block to larger block") << 16 << 15;
    QTest::newRow("block to larger block, first") << 16 << 0;
}

// The value appended is one of the array's own elements while the storage
// moves; short strings point into themselves, so std::string cannot move
// as bytes.
void tst_zebMathArray::selfAppend()
{
    QFETCH(int, fill);
    QFETCH(int, index);

    zebMathArray<QString> strings;
    zebMathArray<std::string> standard;
    for (int i = 0; i < fill; ++i) {
        strings.append(QStringLiteral("value %1").arg(i));
        standard.append("value " + std::to_string(i));
    }
    // Makes sure the array is as full as the row intends; with a larger capacity the append below
    // would not move anything.
    QCOMPARE(strings.capacity(), qint64(fill <= 8 ? 8 : 16));
    // The argument refers into the storage being replaced, so its value must be taken before the
    // old elements go. With 8 elements and index 3, "value 3" must arrive at position 8.
    strings.append(strings.at(index));
    standard.append(standard.at(index));
    QCOMPARE(strings.size(), qint64(fill + 1));
    QCOMPARE(strings.at(fill), QStringLiteral("value %1").arg(index));
    QCOMPARE(standard.at(fill), "value " + std::to_string(index));
    for (int i = 0; i < fill; ++i) {
        QCOMPARE(strings.at(i), QStringLiteral("value %1").arg(i));
        QCOMPARE(standard.at(i), "value " + std::to_string(i));
    }

    zebMathArray<QString> foo;
    foo.append(QStringLiteral("foo"));
    foo.append(QStringLiteral("bar"));
    foo.append(foo.at(0));
    QCOMPARE(foo.at(0), QStringLiteral("foo"));
    QCOMPARE(foo.at(1), QStringLiteral("bar"));
    QCOMPARE(foo.at(2), QStringLiteral("foo"));
}

void tst_zebMathArray::throwingCopy()
{
    // Static, so anything an earlier test left behind is cleared.
    Fragile::alive = 0;
    {
        zebMathArray<Fragile> array;
        for (int i = 0; i < 12; ++i)
            array.append(Fragile(i));
        const int alive = Fragile::alive;
        // The temporaries handed to append are gone, and the move from inline storage to a block
        // at the ninth element left no duplicates.
        QCOMPARE(alive, 12);

        // The first five copies succeed and the sixth throws, so copyData has to destroy those
        // five for the count to return to twelve.
        Fragile::countdown = 5;
        QVERIFY_EXCEPTION_THROWN(zebMathArray<Fragile>::copyData(array.constRawData(), array.size(), 16), std::runtime_error);
        QCOMPARE(Fragile::alive, alive);

        // A failed first write leaves both arrays sharing, unchanged.
        zebMathArray<Fragile> copy(array);
        // The write has to copy the shared block first and fails at the fourth element; the three
        // already made must be destroyed again.
        Fragile::countdown = 3;
        QVERIFY_EXCEPTION_THROWN(copy[0].value = 100, std::runtime_error);
        Fragile::countdown = -1;
        QCOMPARE(Fragile::alive, alive);
        QCOMPARE(copy.constRawData(), array.constRawData());
        // The same write succeeds once copying works, and only then do the arrays part.
        copy[0].value = 100;
        QCOMPARE(array.at(0).value, 0);
        QCOMPARE(copy.at(0).value, 100);
    }
    QCOMPARE(Fragile::alive, 0);
}

// Arrays that share a block grow and die on different threads; whoever
// drops the last reference frees the block (ASan and the counts see a leak).
void tst_zebMathArray::sharedBlocksAcrossThreads()
{
    Counted::reset();
    // Repeated because the threads meet in a different order from round to round.
    for (int round = 0; round < 200; ++round) {
        // On the heap, so that each array can be deleted on the thread that uses it.
        auto *first = new zebMathArray<Counted>;
        for (int i = 0; i < 20; ++i)
            first->append(Counted(i));
        // All three arrays hold the same block of twenty elements before a thread starts. From
        // then on each thread touches only its own array object, and the block is what they have
        // in common.
        auto *second = new zebMathArray<Counted>(*first);
        auto *third = new zebMathArray<Counted>(*second);
        std::thread grower([first] {
            first->append(Counted(99));
            delete first;
        });
        std::thread writer([second] {
            (*second)[0].value = 7;
            delete second;
        });
        // Runs here while the other two may still be reading or releasing the same block.
        third->grow(100);
        delete third;
        // A std::thread destroyed while joinable ends the program, and the counters are final only
        // when both threads are done.
        grower.join();
        writer.join();
    }
    QCOMPARE(Counted::constructions.load(), Counted::destructions.load());
}

QTEST_GUILESS_MAIN(tst_zebMathArray)
#include "tst_zebMathArray.moc"
