/*
 * Tests the header block that sits in front of an array's elements: how it is allocated, grown,
 * aligned and freed, and how its size is rounded. Qt Test calls a slot's _data partner first and
 * then runs the slot once per row, with QFETCH reading the columns. A plain request for zero
 * capacity yields a static header, while other successful requests yield a block that goes back
 * through deallocate() with the same object size and alignment. The growth rows and allocMore()
 * follow one sum: add the overhead, go up to a power of two, take the overhead off.
 */
#include <zebArrayData.h>

#include <QtTest>

#include <cstdint>
#include <cstring>
#include <limits>

// Test data columns need a registered meta type, and capacity_data() uses this flags type as a
// column.
Q_DECLARE_METATYPE(zebArrayData::AllocationOptions)

class tst_zebArrayData : public QObject
{
    Q_OBJECT

private slots:
    void emptyHeaders();
    void rawEmptyHeader();
    void capacity_data();
    void capacity();
    void elementAlignment_data();
    void elementAlignment();
    void hugeRequestsFail_data();
    void hugeRequestsFail();
    void roundUp32_data();
    void roundUp32();
    void roundUp64();
    void allocMore_data();
    void allocMore();
};

void tst_zebArrayData::emptyHeaders()
{
    // Equal requests for zero capacity must return the same header, and its count of -1 sets it
    // apart from counted blocks.
    zebArrayData *shared = zebArrayData::allocate(8, 8, 0);
    QCOMPARE(shared->ref.loadRelaxed(), -1);
    QCOMPARE(shared->size, qint64(0));
    QCOMPARE(shared->capacity(), qint64(0));
    QVERIFY(!shared->isCapacityReserved());
    QCOMPARE(zebArrayData::allocate(8, 8, 0), shared);
    QVERIFY(shared != &zebArrayData::shared_null);
    QCOMPARE(zebArrayData::shared_null.ref.loadRelaxed(), -1);
    QCOMPARE(zebArrayData::shared_null.offset, qptrdiff(sizeof(zebArrayData)));

    // The unsharable empty header is a second static object with a count of 0. Element size does
    // not matter to it: 4-byte and 8-byte requests give the same pointer.
    zebArrayData *unsharable = zebArrayData::allocate(8, 8, 0, zebArrayData::Unsharable);
    QCOMPARE(unsharable->ref.loadRelaxed(), 0);
    QCOMPARE(unsharable->capacity(), qint64(0));
    QCOMPARE(zebArrayData::allocate(4, 8, 0, zebArrayData::Unsharable), unsharable);
    QVERIFY(unsharable != shared);

    // Freeing a static header must leave it usable.
    zebArrayData::deallocate(unsharable, 8, 8);
    zebArrayData::deallocate(shared, 8, 8);
    zebArrayData::deallocate(nullptr, 8, 8);
    QCOMPARE(unsharable->ref.loadRelaxed(), 0);
    QCOMPARE(zebArrayData::allocate(8, 8, 0, zebArrayData::Unsharable), unsharable);
    QCOMPARE(shared->ref.loadRelaxed(), -1);
}

void tst_zebArrayData::rawEmptyHeader()
{
    // RawData gets a header of its own even at zero capacity. setData() changes where a header
    // points, and doing that to the static one would change it for other empty arrays too.
    zebArrayData *raw = zebArrayData::allocate(8, 8, 0, zebArrayData::RawData | zebArrayData::Unsharable);
    QVERIFY(raw);
    QVERIFY(raw != zebArrayData::allocate(8, 8, 0, zebArrayData::Unsharable));
    QCOMPARE(raw->ref.loadRelaxed(), 0);
    QCOMPARE(raw->size, qint64(0));
    QCOMPARE(raw->capacity(), qint64(0));
    // A header whose elements are to be null.
    raw->setData(nullptr);
    QVERIFY(!raw->data());
    zebArrayData::deallocate(raw, 8, 8);
}

void tst_zebArrayData::capacity_data()
{
    QTest::addColumn<int>("objectSize");
    QTest::addColumn<int>("request");
    QTest::addColumn<zebArrayData::AllocationOptions>("options");
    QTest::addColumn<qint64>("capacity");

    const zebArrayData::AllocationOptions none;
    QTest::newRow("exact") << 8 << 40 << none << qint64(40);
    QTest::newRow("exact reserved") << 8 << 40 << zebArrayData::AllocationOptions(zebArrayData::CapacityReserved) << qint64(40);
    // With Grow, the spare room from rounding becomes capacity. The expected numbers fit 32 bytes
    // of overhead: 8 * 1 + 32 = 40 goes to 64, and (64 - 32) / 8 = 4. A request of 13 is one more
    // than the 12 that fill 128 bytes, so it lands in 256 and gets 28.
    QTest::newRow("grow 8x1") << 8 << 1 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(4);
    QTest::newRow("grow 8x9") << 8 << 9 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(12);
    QTest::newRow("grow 8x13") << 8 << 13 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(28);
    QTest::newRow("grow 8x29") << 8 << 29 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(60);
    QTest::newRow("grow 8x61") << 8 << 61 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(124);
    QTest::newRow("grow 8x125") << 8 << 125 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(252);
    QTest::newRow("grow 4x9") << 4 << 9 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(24);
    QTest::newRow("grow 4x25") << 4 << 25 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(56);
    QTest::newRow("grow 4x57") << 4 << 57 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(120);
    // Here the element size does not divide the room evenly and the quotient is cut: 12 * 9 + 32 =
    // 140 goes to 256, and 224 / 12 gives 18.
    QTest::newRow("grow 12x9") << 12 << 9 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(18);
    QTest::newRow("grow 12x19") << 12 << 19 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(40);
    QTest::newRow("grow 12x41") << 12 << 41 << zebArrayData::AllocationOptions(zebArrayData::Grow) << qint64(82);
    QTest::newRow("unsharable") << 8 << 3 << zebArrayData::AllocationOptions(zebArrayData::Unsharable) << qint64(3);
}

void tst_zebArrayData::capacity()
{
    QFETCH(int, objectSize);
    QFETCH(int, request);
    QFETCH(zebArrayData::AllocationOptions, options);
    QFETCH(qint64, capacity);

    zebArrayData *x = zebArrayData::allocate(size_t(objectSize), 8, size_t(request), options);
    QVERIFY(x);
    QCOMPARE(x->capacity(), capacity);
    QCOMPARE(x->size, qint64(0));
    // A sharable block starts with one owner, whereas 0 marks one that must not be shared.
    QCOMPARE(x->ref.loadRelaxed(), (options & zebArrayData::Unsharable) ? 0 : 1);
    QCOMPARE(x->isCapacityReserved(), bool(options & zebArrayData::CapacityReserved));
    QCOMPARE(x->offset, qptrdiff(sizeof(zebArrayData)));
    // The whole block must be writable (the sanitizer build checks the bounds).
    std::memset(x->data(), 0xab, size_t(objectSize) * size_t(capacity));
    // Setting the flag leaves the capacity alone, and the other way round.
    x->capacityReserved = 1;
    QCOMPARE(x->capacity(), capacity);
    x->alloc = quint64(capacity) - 1;
    QVERIFY(x->isCapacityReserved());
    zebArrayData::deallocate(x, size_t(objectSize), 8);
}

void tst_zebArrayData::elementAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("8") << 8;
    QTest::newRow("16") << 16;
    QTest::newRow("64") << 64;
}

void tst_zebArrayData::elementAlignment()
{
    QFETCH(int, alignment);
    for (size_t capacity : { size_t(1), size_t(7), size_t(100) }) {
        zebArrayData *x = zebArrayData::allocate(16, size_t(alignment), capacity, zebArrayData::Grow);
        QVERIFY(x);
        // An alignment above the header's own can push the elements further back, so the start is
        // checked twice: it must be a multiple of the alignment and must not overlap the header.
        const quintptr p = reinterpret_cast<quintptr>(x->data());
        QCOMPARE(p % quintptr(alignment), quintptr(0));
        QVERIFY(p >= reinterpret_cast<quintptr>(x) + sizeof(zebArrayData));
        // Grow can give more than was asked for, so the write covers the capacity the header
        // claims.
        std::memset(x->data(), 0, 16 * size_t(x->capacity()));
        zebArrayData::deallocate(x, 16, size_t(alignment));
    }
}

void tst_zebArrayData::hugeRequestsFail_data()
{
    QTest::addColumn<quint64>("objectSize");
    QTest::addColumn<quint64>("capacity");
    QTest::addColumn<bool>("grow");

    const quint64 max = std::numeric_limits<size_t>::max();
    // With a 64-bit size_t, 8 * (2^62 - 1) wraps to 2^64 - 8, and adding a header would wrap again
    // to a tiny block with a huge claimed capacity.
    QTest::newRow("wraps size_t") << quint64(8) << max / 4 << false;
    QTest::newRow("wraps size_t, grow") << quint64(8) << max / 4 << true;
    // The byte count itself fits, but with the overhead added the next power of two is 2^63,
    // beyond a signed 64-bit size.
    QTest::newRow("rounds past the top bit") << quint64(1) << (quint64(1) << 63) - 64 << true;
    // 2^40 * 2^30 is 2^70, which is 0 in 64 bits.
    QTest::newRow("huge element") << (quint64(1) << 40) << (quint64(1) << 30) << false;
    QTest::newRow("largest size_t") << quint64(1) << max << true;
}

void tst_zebArrayData::hugeRequestsFail()
{
    QFETCH(quint64, objectSize);
    QFETCH(quint64, capacity);
    QFETCH(bool, grow);
    zebArrayData *x = zebArrayData::allocate(size_t(objectSize), 8, size_t(capacity),
                                             grow ? zebArrayData::Grow : zebArrayData::AllocationOptions());
    QVERIFY(!x);
}

void tst_zebArrayData::roundUp32_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("expected");
    // The result is strictly greater than the input, so 8 gives 16 and not 8. From 0x80000000 up
    // no greater power fits, and 0 stands for the overflow.
    QTest::newRow("0") << 0u << 1u;
    QTest::newRow("1") << 1u << 2u;
    QTest::newRow("5") << 5u << 8u;
    QTest::newRow("8") << 8u << 16u;
    QTest::newRow("0x7fffffff") << 0x7fffffffu << 0x80000000u;
    QTest::newRow("0x80000000") << 0x80000000u << 0u;
    QTest::newRow("0xffffffff") << 0xffffffffu << 0u;
}

void tst_zebArrayData::roundUp32()
{
    QFETCH(quint32, value);
    QFETCH(quint32, expected);
    zebRoundUpNextPowerOfTwo(value);
    QCOMPARE(value, expected);
}

void tst_zebArrayData::roundUp64()
{
    // The upper half must take part: 2^31 becomes 2^32 here but overflows to 0 in 32 bits.
    quint64 v = 0x80000000u;
    zebRoundUpNextPowerOfTwo(v);
    QCOMPARE(v, quint64(0x100000000ull));
    v = 0x7fffffffffffffffull;
    zebRoundUpNextPowerOfTwo(v);
    QCOMPARE(v, quint64(0x8000000000000000ull));
    v = 0x8000000000000000ull;
    zebRoundUpNextPowerOfTwo(v);
    QCOMPARE(v, quint64(0));
    v = 12;
    zebRoundUpNextPowerOfTwo(v);
    QCOMPARE(v, quint64(16));
}

void tst_zebArrayData::allocMore_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<qint64>("expected");
    // The second number is overhead, counted before rounding and taken off afterwards: 100 + 32 =
    // 132 goes to 256, leaving 224. 96 + 32 is exactly 128 and still moves on to 256.
    QTest::newRow("100+32") << qint64(100) << qint64(32) << qint64(224);
    QTest::newRow("96+32") << qint64(96) << qint64(32) << qint64(224);
    QTest::newRow("0+0") << qint64(0) << qint64(0) << qint64(1);
    QTest::newRow("beyond 32 bits") << qint64(0x100000000ll) << qint64(0) << qint64(0x200000000ll);
}

void tst_zebArrayData::allocMore()
{
    QFETCH(qint64, size);
    QFETCH(qint64, extra);
    QFETCH(qint64, expected);
    QCOMPARE(zebAllocMore(size, extra), expected);
}

QTEST_APPLESS_MAIN(tst_zebArrayData)
#include "tst_zebArrayData.moc"
