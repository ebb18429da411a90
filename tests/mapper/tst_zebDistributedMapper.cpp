/*
 * Exercises a mapper that splits a run of global ids into contiguous blocks, one per rank. The
 * split lives in an offsets table with one entry more than there are ranks: rank r holds the ids
 * from entry r up to, but not including, entry r + 1. Tests fill the table either evenly with
 * setMapping() or by hand with initMap() followed by setMap(), then query it by id or by rank.
 * Several tests reuse one mapper for many lookups, because an answer must not depend on the lookup
 * or mapping that came before it.
 */
#include <zebDistributedMapper.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QtTest>

#include <memory>

using Offsets = QVector<qlonglong>;

// Copies the table into a value that QCOMPARE can compare whole. With an offsetCount() of 0 the
// loop never touches offsets().
static Offsets offsetsOf(const zebDistributedMapper &m)
{
    Offsets out;
    for (qlonglong k = 0; k < m.offsetCount(); ++k)
        out << m.offsets()[k];
    return out;
}

class tst_zebDistributedMapper : public QObject
{
    Q_OBJECT

private slots:
    void blockMapping_data();
    void blockMapping();
    void fewerIdsThanRanks();
    void lookups();
    void ownerWalksBothWays_data();
    void ownerWalksBothWays();
    void explicitMapping();
    void emptyRanksInExplicitMapping();
    void checkReportsEmptyRank();
    void scaledClone();
    void copyAndRefCount();
    void remapWithFewerRanksKeepsSearchInside();
    void debugOutput();
};

void tst_zebDistributedMapper::blockMapping_data()
{
    QTest::addColumn<qlonglong>("ids");
    QTest::addColumn<qlonglong>("ranks");
    QTest::addColumn<Offsets>("offsets");
    QTest::addColumn<qlonglong>("countMax");

    // The remainder goes to the lowest ranks: 16 = 7 * 2 + 2, so ranks 0 and 1 take 3 ids and the
    // other five take 2.
    QTest::newRow("16 over 7") << 16LL << 7LL << Offsets{0, 3, 6, 8, 10, 12, 14, 16} << 3LL;
    QTest::newRow("10 over 4") << 10LL << 4LL << Offsets{0, 3, 6, 8, 10} << 3LL;
    QTest::newRow("12 over 4") << 12LL << 4LL << Offsets{0, 3, 6, 9, 12} << 3LL;
    // No ids still gives a two-entry table, so rank 0 exists with firstIndex 0 and lastIndex -1.
    QTest::newRow("0 over 1") << 0LL << 1LL << Offsets{0, 0} << 0LL;
    QTest::newRow("7 over 1") << 7LL << 1LL << Offsets{0, 7} << 7LL;
    QTest::newRow("8 over 8") << 8LL << 8LL << Offsets{0, 1, 2, 3, 4, 5, 6, 7, 8} << 1LL;
    QTest::newRow("9 ranks, beyond the inline storage") << 20LL << 9LL
                                                        << Offsets{0, 3, 6, 8, 10, 12, 14, 16, 18, 20} << 3LL;
}

void tst_zebDistributedMapper::blockMapping()
{
    QFETCH(qlonglong, ids);
    QFETCH(qlonglong, ranks);
    QFETCH(Offsets, offsets);
    QFETCH(qlonglong, countMax);

    zebDistributedMapper m;
    m.setMapping(ids, ranks);
    QCOMPARE(offsetsOf(m), offsets);
    QCOMPARE(m.count(), ids);
    QCOMPARE(m.countMax(), countMax);
    qlonglong total = 0;
    for (qlonglong r = 0; r < ranks; ++r) {
        QCOMPARE(m.firstIndex(r), offsets[int(r)]);
        QCOMPARE(m.lastIndex(r), offsets[int(r + 1)] - 1);
        total += m.count(r);
    }
    QCOMPARE(total, ids);
    // Every id is found on the rank whose block holds it, walking up then down.
    for (qlonglong id = 0; id < ids; ++id) {
        const qlonglong o = m.owner(id);
        QVERIFY(m.firstIndex(o) <= id && id <= m.lastIndex(o));
    }
    // A local index repeats on every non-empty rank, so the way back needs the owner too. With 16
    // over 7, id 7 is local 1 on rank 2, and 6 + 1 gives 7 again.
    for (qlonglong id = ids - 1; id >= 0; --id)
        QCOMPARE(m.localToGlobal(m.globalToLocal(id), m.owner(id)), id);
}

void tst_zebDistributedMapper::fewerIdsThanRanks()
{
    zebDistributedMapper m;
    // Must be registered before the call that logs it; QTest fails the test if the message never
    // arrives.
    QTest::ignoreMessage(QtDebugMsg, "Number of ids less than process count: NOT YET IMPLEMENTED");
    m.setMapping(5, 7);
    // The total and the table disagree here: count() keeps the requested 5 while no rank holds an
    // id.
    QCOMPARE(m.offsetCount(), 0LL);
    QCOMPARE(m.count(), 5LL);
    // Without offsets every lookup stays inside the (empty) table.
    for (qlonglong r = -1; r <= 8; ++r)
        QCOMPARE(m.count(r), 0LL);
    QCOMPARE(m.countMax(), 0LL);
    QCOMPARE(m.owner(3), 0LL);
    QCOMPARE(m.owner(-4), 0LL);
    QCOMPARE(m.owner(1000), 0LL);
    // A later block mapping makes the mapper usable again.
    m.setMapping(14, 7);
    QCOMPARE(m.count(6), 2LL);
    QCOMPARE(m.owner(13), 6LL);
}

void tst_zebDistributedMapper::lookups()
{
    zebDistributedMapper m;
    m.setMapping(10, 4);
    QCOMPARE(m.owner(0), 0LL);
    QCOMPARE(m.owner(3), 1LL);
    QCOMPARE(m.owner(9), 3LL);
    QCOMPARE(m.owner(0), 0LL);
    // Rank 2 starts at 6, so id 7 is local 1. The second form is handed the rank instead of
    // finding it.
    QCOMPARE(m.globalToLocal(7), 1LL);
    QCOMPARE(m.globalToLocal(7, 2), 1LL);
    QCOMPARE(m.localToGlobal(1, 2), 7LL);
    QCOMPARE(m.firstIndex(2), 6LL);
    QCOMPARE(m.lastIndex(2), 7LL);
    // Ids and ranks outside the mapping neither crash nor read past it.
    QCOMPARE(m.owner(-1), 0LL);
    // Ids past the end clamp to the last rank. 1LL << 40 also catches narrowing: cut to 32 bits it
    // would be 0 and land on rank 0.
    QCOMPARE(m.owner(10), 3LL);
    QCOMPARE(m.owner(1LL << 40), 3LL);
    QCOMPARE(m.count(4), 0LL);
    QCOMPARE(m.count(-1), 0LL);
    QCOMPARE(m.firstIndex(17), 10LL);
}

void tst_zebDistributedMapper::ownerWalksBothWays_data()
{
    QTest::addColumn<QVector<qlonglong>>("ids");
    QTest::addColumn<QVector<qlonglong>>("owners");
    // The blocks are 0-2, 3-5, 6-7 and 8-9, so these ids jump across several ranks in both
    // directions.
    QTest::newRow("up then down") << QVector<qlonglong>{9, 0, 5, 2, 8}
                                  << QVector<qlonglong>{3, 0, 1, 0, 3};
    QTest::newRow("same block") << QVector<qlonglong>{6, 7, 6} << QVector<qlonglong>{2, 2, 2};
}

void tst_zebDistributedMapper::ownerWalksBothWays()
{
    QFETCH(QVector<qlonglong>, ids);
    QFETCH(QVector<qlonglong>, owners);
    zebDistributedMapper m;
    m.setMapping(10, 4);
    for (int k = 0; k < ids.size(); ++k)
        QCOMPARE(m.owner(ids[k]), owners[k]);
}

void tst_zebDistributedMapper::explicitMapping()
{
    zebDistributedMapper m;
    m.initMap(10, 4);
    // initMap() gives every id to the last rank; each setMap(first, rank) then moves the start of
    // one rank, which also ends the rank before it.
    QCOMPARE(offsetsOf(m), (Offsets{0, 0, 0, 0, 10}));
    m.setMap(3, 1);
    m.setMap(6, 2);
    m.setMap(8, 3);
    zebDistributedMapper block;
    block.setMapping(10, 4);
    QCOMPARE(offsetsOf(m), offsetsOf(block));
    // Rank 4 equals the number of ranks, so this moves the closing entry: the total grows to 11
    // and rank 3 now spans 8 to 10.
    m.setMap(11, 4);
    QCOMPARE(m.count(), 11LL);
    QCOMPARE(m.count(3), 3LL);
    // A rank past the table is refused instead of written.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setMap: rank 9 outside"));
    m.setMap(5, 9);
    QCOMPARE(m.count(), 11LL);
}

void tst_zebDistributedMapper::emptyRanksInExplicitMapping()
{
    zebDistributedMapper m;
    m.initMap(10, 4);
    m.setMap(0, 1); // rank 0 empty
    m.setMap(6, 2);
    m.setMap(6, 3); // rank 2 empty
    QCOMPARE(m.count(0), 0LL);
    QCOMPARE(m.count(2), 0LL);
    // The table is 0, 0, 6, 6, 10. Ranks 2 and 3 both start at 6, and the lookup has to pick the
    // one that holds ids.
    for (qlonglong id : {0LL, 5LL, 6LL, 9LL, 0LL, 7LL, 3LL})
        QCOMPARE(m.owner(id), id < 6 ? 1LL : 3LL);
}

void tst_zebDistributedMapper::checkReportsEmptyRank()
{
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebDistributedMapper m;
    m.initMap(10, 4);
    m.setMap(3, 1);
    m.setMap(6, 2);
    m.setMap(6, 3);
    QVERIFY(!m.check());
    // The logger is a shared instance, so the local model is detached before its rows are
    // examined.
    zebLogger::instance().detachModel(&model);
    QCOMPARE(model.rowCount(), 1);
    const QString line = model.index(0).data().toString().trimmed();
    QVERIFY2(line.startsWith("ERROR") && line.endsWith("Bad mapper: wid 2 has no values"), qPrintable(line));

    zebDistributedMapper ok;
    ok.setMapping(4, 4);
    QVERIFY(ok.check());
}

void tst_zebDistributedMapper::scaledClone()
{
    zebDistributedMapper m;
    m.setMapping(10, 4);
    std::unique_ptr<zebDistributedMapper> c(m.scaledClone(3));
    QCOMPARE(offsetsOf(*c), (Offsets{0, 9, 18, 24, 30}));
    QCOMPARE(c->count(), 30LL);
    QCOMPARE(offsetsOf(m), (Offsets{0, 3, 6, 8, 10}));
    // deref() returns false when the last holder leaves but does not delete; the unique_ptr still
    // owns the clone.
    QVERIFY(c->ref());
    QVERIFY(!c->deref());
}

void tst_zebDistributedMapper::copyAndRefCount()
{
    zebDistributedMapper m;
    QVERIFY(m.ref());
    QVERIFY(!m.deref());

    m.setMapping(16, 7);
    // Holding m while it is copied exposes a copied count: the copy's deref() below would then
    // return true.
    m.ref();
    zebDistributedMapper copy(m);
    // The copy is independent and starts with no holder.
    QVERIFY(copy.ref());
    QVERIFY(!copy.deref());
    copy.setMap(17, 7);
    QCOMPARE(copy.count(), 17LL);
    QCOMPARE(m.count(), 16LL);
    QCOMPARE(copy.count(6), 3LL);
    QVERIFY(!m.deref());
}

void tst_zebDistributedMapper::remapWithFewerRanksKeepsSearchInside()
{
    zebDistributedMapper m;
    m.setMapping(100, 8);
    QCOMPARE(m.owner(99), 7LL);
    // The table shrinks to 0, 50, 100. A search position kept from rank 7 would now lie outside
    // it.
    m.setMapping(100, 2);
    QCOMPARE(m.owner(10), 0LL);
    QCOMPARE(m.owner(60), 1LL);
    // Called only to leave the search on the last rank before the table shrinks to one rank.
    m.owner(99);
    m.initMap(10, 1);
    QCOMPARE(m.owner(5), 0LL);
}

void tst_zebDistributedMapper::debugOutput()
{
    zebDistributedMapper m;
    m.setMapping(16, 7);
    QString text;
    QDebug(&text) << m;
    QCOMPARE(text, QStringLiteral("zebArray(0, 3, 6, 8, 10, 12, 14, 16) "));
    text.clear();
    // Streaming a pointer prints the table as well, not the address.
    QDebug(&text) << &m;
    QCOMPARE(text, QStringLiteral("zebArray(0, 3, 6, 8, 10, 12, 14, 16) "));
}

QTEST_GUILESS_MAIN(tst_zebDistributedMapper)
#include "tst_zebDistributedMapper.moc"
