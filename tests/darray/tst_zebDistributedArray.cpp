/*
 * Checks an array whose elements are split into blocks over several ranks, along with its mapper,
 * its read cache and a reduction item. RankRun runs one lambda on each rank, as threads in this
 * process, so captured data is shared while locals belong to the rank. Creating, remapping,
 * filling and destroying an array are collective: the ranks have to reach these calls together and
 * in the same order. Between them, barriers separate the writes of one rank from the reads of the
 * others. Failed checks are gathered per rank and reported by RANKS_OK after the run.
 */
#include "rankRun.h"

#include <qthDistributedBufferManager.h>
#include <zebDistributedArray.h>
#include <zebDistributedMapper.h>
#include <zebDistributedReductionItem.h>

#include <QtTest>

#include <numeric>
#include <vector>

using Array = zebDistributedArray<qlonglong>;

// A thread-based communicator whose buffer managers ask for the cache, so
// that the arrays' remote reads go through it.
class CachingBufferManager : public qthDistributedBufferManager
{
public:
    using qthDistributedBufferManager::qthDistributedBufferManager;
    // The argument is not looked at: caching is asked for in every case.
    bool shouldCache(const qint32 &) override { return true; }
};

class CachingCommunicator : public qthDistributedCommunicator
{
public:
    // Gives all ranks the same manager. Each rank has to call it, because of the barriers: the
    // first lines them up, rank 0 then creates the object, and the second holds the others back
    // until the pointer is set. Without the second one they could return the old value.
    zebDistributedBufferManager *createBufferManager() override
    {
        barrier();
        if (wid() == 0)
            m_manager = new CachingBufferManager(this);
        barrier();
        return m_manager;
    }

private:
    // Shared by the ranks, which are threads using this one communicator. It has no lock, as the
    // barriers around the write order the access.
    zebDistributedBufferManager *m_manager = nullptr;
};

// Each rank reads in turn while the others wait, as a reader would meet
// concurrent collective work otherwise.
template <typename F>
static void inTurn(zebDistributedCommunicator &c, int wid, int size, F f)
{
    // Each rank passes the barrier size times and runs f in round wid, so all ranks have to call
    // this together. f must not contain a collective call, since the other ranks are waiting at
    // the barrier and would not join it.
    for (int r = 0; r < size; ++r) {
        if (r == wid)
            f();
        c.barrier();
    }
}

class tst_zebDistributedArray : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void writes_data();
    void writes();
    void outOfRangeIdsRefused();
    void arithmetic_data();
    void arithmetic();
    void compareAndSwapClaims_data();
    void compareAndSwapClaims();
    void remap_data();
    void remap();
    void emptyRanks_data();
    void emptyRanks();
    void readEpoch_data();
    void readEpoch();
    void readEpochsAcrossRemaps_data();
    void readEpochsAcrossRemaps();
    void readEpochElementWidths_data();
    void readEpochElementWidths();
    void readersNeverSeeHalfWrites();
    void views_data();
    void views();
    void reduction_data();
    void reduction();
    void reductionOfLargeArray();
    void mapperLifetime();
    void cacheLines();
    void cacheSeesOwnWrites();
    void statsWithoutCache();
};

static void addRanks()
{
    // One rank covers the case without remote elements; the others divide the same data into ever
    // smaller blocks.
    QTest::addColumn<int>("ranks");
    for (int r : {1, 2, 4, 8})
        QTest::newRow(qPrintable(QStringLiteral("%1 ranks").arg(r))) << r;
}

void tst_zebDistributedArray::construction_data() { addRanks(); }

void tst_zebDistributedArray::construction()
{
    QFETCH(int, ranks);
    std::vector<qlonglong> input(268);
    std::iota(input.begin(), input.end(), 0);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        // All ranks pass the same input here. It holds 268 values, but the first 67 alone are
        // used.
        Array global(67, input.data());
        RCOMPARE(global.size(), 67LL);
        RCHECK(!global.empty());
        // Local initialisation: every rank passes its own slice.
        const qlonglong per = 67;
        std::vector<qlonglong> mine(static_cast<size_t>(per));
        std::iota(mine.begin(), mine.end(), per * wid);
        // With 4 ranks, rank 2 passes 134 .. 200 and the whole array holds 0 .. 267.
        Array local(per * size, mine.data(), mine.data() + per);
        Array value(67, 52687LL);
        Array copy(global);
        // A copy shares the mapper of its source instead of making another one.
        RCHECK(copy.mapper() == global.mapper());
        inTurn(c, wid, size, [&] {
            RCOMPARE(global.first(), 0LL);
            RCOMPARE(global.last(), 66LL);
            for (qlonglong j = 0; j < 67; ++j) {
                RCOMPARE(global.at(j), j);
                RCOMPARE(copy[j], j);
                RCOMPARE(value.at(j), 52687LL);
            }
            RCOMPARE(local.last(), per * size - 1);
            for (qlonglong j = 0; j < per * size; ++j)
                RCOMPARE(local.at(j), j);
        });
    }));
}

void tst_zebDistributedArray::writes_data() { addRanks(); }

void tst_zebDistributedArray::writes()
{
    QFETCH(int, ranks);
    std::vector<qlonglong> input(107);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = qlonglong(i * i) - 50;
    // The squares differ from one id to the next, so an element that lands in the wrong place is
    // noticed.
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        Array a(107);
        // Each rank overwrites all elements with values that carry its own number. Taking turns
        // lets it read them back before the next rank writes.
        inTurn(c, wid, size, [&] {
            for (qlonglong j = 0; j < 107; ++j)
                a.setAt(j, j * 10 + wid);
            for (qlonglong j = 0; j < 107; ++j)
                RCOMPARE(a.at(j), j * 10 + wid);
        });
        a.fill(0);
        // One range from rank 0 crosses every block boundary.
        if (wid == 0)
            a.setAt(0, input.data(), 107);
        // The other ranks must not read before rank 0 has finished its range.
        c.barrier();
        for (qlonglong j = 0; j < 107; ++j)
            RCOMPARE(a.at(j), input[size_t(j)]);
        // The ranks are still comparing above; the next write must wait until all of them are
        // done.
        c.barrier();
        // A range starting inside a block and ending inside a later one.
        if (wid == size - 1)
            a.addAssign(20, input.data(), 60);
        c.barrier();
        // The ids 20 .. 79 have been added to. For j = 25 that is input[25] + input[5] = 575 - 25
        // = 550.
        for (qlonglong j = 0; j < 107; ++j)
            RCOMPARE(a.at(j), input[size_t(j)] + (j >= 20 && j < 80 ? input[size_t(j - 20)] : 0));
        c.barrier();
        // Single writes inside a lock epoch go to local memory.
        a.wlock();
        const qlonglong first = a.mapper()->firstIndex(wid);
        // Each rank stays within its own block; lastIndex() is the last id itself, not one past
        // it.
        for (qlonglong j = first; j <= a.mapper()->lastIndex(wid); ++j) {
            a.setAt(j, -j);
            a.addAssign(j, 1LL);
        }
        // The epoch has to end before the barrier, since the other ranks read this block after it.
        a.unlock();
        c.barrier();
        for (qlonglong j = 0; j < 107; ++j)
            RCOMPARE(a.at(j), 1 - j);
    }));
}

void tst_zebDistributedArray::outOfRangeIdsRefused()
{
    // Ids past either end would address memory beyond a rank's buffer.
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &c, int, int, RankChecks &checks) {
        Array a(40, 5LL);
        qlonglong values[4] = {1, 2, 3, 4};
        a.setAt(40, 9LL);
        a.setAt(-1, 9LL);
        a.addAssign(1000, 9LL);
        // Covers 38 .. 41 and so begins inside the array. It is refused as a whole: 38 and 39 keep
        // their 5, as the loop below checks.
        a.setAt(38, values, 4);
        // Covers -2 .. 0; here too the valid id 0 stays untouched.
        a.addAssign(-2, values, 3);
        qlonglong v = 1, cmp = 5;
        RCHECK(!a.compareAndSwap(40, v, cmp));
        // A refused read gives the element type's zero instead of the fill value 5.
        RCOMPARE(a.at(40), 0LL);
        RCOMPARE(a.at(-7), 0LL);
        // The count goes in as the number wanted and comes back as the number copied, here none.
        qlonglong count = 3;
        a.copyIntoArray(41, values, count);
        RCOMPARE(count, 0LL);
        // Every rank has made its attempts by now, so the loop sees the effect of all of them.
        c.barrier();
        for (qlonglong j = 0; j < 40; ++j)
            RCOMPARE(a.at(j), 5LL);
        // An array without elements has no valid id, not even 0.
        Array none(0);
        RCOMPARE(none.at(0), 0LL);
        none.setAt(0, 1LL);
    }));
}

void tst_zebDistributedArray::arithmetic_data() { addRanks(); }

void tst_zebDistributedArray::arithmetic()
{
    QFETCH(int, ranks);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int, int, RankChecks &checks) {
        Array a(67, 52687LL);
        Array b(67, 52687LL);
        // All ranks call this together, yet each element is doubled once: 105374, however many
        // ranks there are. The reads follow without a barrier, so the operator must not return
        // before the other blocks are done as well.
        a += b;
        for (qlonglong j = 0; j < 67; ++j)
            RCOMPARE(a.at(j), 2 * 52687LL);
        b *= 45;
        for (qlonglong j = 0; j < 67; ++j)
            RCOMPARE(b.at(j), 45 * 52687LL);
        // Keeps fill() from changing elements that a slower rank is still comparing with the
        // product.
        c.barrier();
        b.fill(-3);
        for (qlonglong j = 0; j < 67; ++j)
            RCOMPARE(b.at(j), -3LL);
    }));
}

void tst_zebDistributedArray::compareAndSwapClaims_data() { addRanks(); }

void tst_zebDistributedArray::compareAndSwapClaims()
{
    QFETCH(int, ranks);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        // Four places for each rank, with -1 marking a free one.
        Array a(4 * size, -1LL);
        int claimed = 0;
        // Every rank starts at id 0, so they compete for the same places and move on when a swap
        // fails.
        for (qlonglong i = 0; i < a.size() && claimed < 4; ++i) {
            qlonglong value = wid + 42, compare = -1;
            if (a.compareAndSwap(i, value, compare))
                ++claimed;
        }
        // There is room for all: with 4 ranks and 16 places, the others take at most 12, which
        // leaves 4. Fewer claims would mean a lost place, and more in total would mean that two
        // ranks won the same one.
        RCOMPARE(claimed, 4);
        c.barrier();
        int mine = 0;
        for (qlonglong i = 0; i < a.size(); ++i) {
            RCHECK(a.at(i) != -1);
            // Adds 1 for each place that still carries this rank's number, so a claim overwritten
            // by another rank is missed in the sum.
            mine += a.at(i) == wid + 42;
        }
        RCOMPARE(mine, 4);
    }));
}

void tst_zebDistributedArray::remap_data()
{
    QTest::addColumn<int>("ranks");
    // Entry r is the first id of rank r, and its block ends where the next one begins. Equal
    // neighbours, or a first id of 200, give an empty rank: {0, 120, 120, 200} puts 0 .. 119 on
    // rank 0, 120 .. 199 on rank 2 and nothing on ranks 1 and 3.
    QTest::addColumn<QVector<qlonglong>>("firsts");
    QTest::newRow("4 ranks, uneven blocks") << 4 << QVector<qlonglong>{0, 50, 101, 153};
    QTest::newRow("4 ranks, rank 1 and 3 empty") << 4 << QVector<qlonglong>{0, 120, 120, 200};
    QTest::newRow("2 ranks, all on rank 1") << 2 << QVector<qlonglong>{0, 0};
    QTest::newRow("8 ranks, all on rank 0") << 8 << QVector<qlonglong>{0, 200, 200, 200, 200, 200, 200, 200};
    QTest::newRow("1 rank") << 1 << QVector<qlonglong>{0};
}

void tst_zebDistributedArray::remap()
{
    QFETCH(int, ranks);
    QFETCH(QVector<qlonglong>, firsts);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        std::vector<qlonglong> input(200);
        std::iota(input.begin(), input.end(), 1000);
        Array a(200, input.data());
        // Each rank makes its own mapper and hands it to the array; the test does not delete it.
        auto *m = new zebDistributedMapper;
        m->initMap(200, size);
        for (int r = 0; r < size; ++r)
            m->setMap(firsts.at(r), r);
        a.remap(m);
        RCHECK(a.mapper() == m);
        // begin() and end() span this rank's block alone, so the distance is 0 on an empty rank.
        RCOMPARE(qlonglong(a.end() - a.begin()), m->count(wid));
        for (qlonglong j = 0; j < 200; ++j)
            RCOMPARE(a.at(j), 1000 + j);
        // The last rank overwrites all elements next, so the comparison above has to be over on
        // every rank.
        c.barrier();
        // The array stays usable on the new mapping, empty ranks included.
        if (wid == size - 1)
            for (qlonglong j = 0; j < 200; ++j)
                a.setAt(j, -j);
        c.barrier();
        for (qlonglong j = 0; j < 200; ++j)
            RCOMPARE(a.at(j), -j);
        // Remapping onto the mapper already held keeps it alive.
        a.remap(a.mapper());
        RCOMPARE(a.at(199), -199LL);
    }));
}

void tst_zebDistributedArray::emptyRanks_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<qlonglong>("size");
    // Apart from the two empty arrays, the rows have fewer elements than ranks.
    QTest::newRow("size 0 on 4 ranks") << 4 << 0LL;
    QTest::newRow("3 elements on 4 ranks") << 4 << 3LL;
    QTest::newRow("7 elements on 8 ranks") << 8 << 7LL;
    QTest::newRow("size 0 on 1 rank") << 1 << 0LL;
}

void tst_zebDistributedArray::emptyRanks()
{
    QFETCH(int, ranks);
    QFETCH(qlonglong, size);
    // No rank may wait for another in the collective allocation, arithmetic
    // or release of an array without storage.
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &, int, int, RankChecks &checks) {
        Array a(size);
        Array b(size, 5LL);
        RCOMPARE(a.size(), size);
        RCOMPARE(a.empty(), size == 0);
        // Holds on every rank, even with 3 or 7 elements: an array with fewer elements than ranks
        // has no local storage, though size() still gives the number asked for.
        RCHECK(a.begin() == a.end());
        b *= 2;
        b.fill(1);
        a.clear();
        a.stats();
    }));
}

void tst_zebDistributedArray::readEpoch_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QVector<qlonglong>>("firsts");
    QTest::newRow("1 rank") << 1 << QVector<qlonglong>{0};
    QTest::newRow("2 ranks, even blocks") << 2 << QVector<qlonglong>{0, 100};
    QTest::newRow("4 ranks, rank 1 and 3 empty") << 4 << QVector<qlonglong>{0, 120, 120, 200};
    // The equal first ids leave rank 0 without a block, so id 0 belongs to rank 1. In the row
    // below, all ids go to the last rank in the same way.
    QTest::newRow("4 ranks, rank 0 empty") << 4 << QVector<qlonglong>{0, 0, 50, 151};
    QTest::newRow("8 ranks, all on rank 7") << 8 << QVector<qlonglong>{0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_zebDistributedArray::readEpoch()
{
    QFETCH(int, ranks);
    QFETCH(QVector<qlonglong>, firsts);
    // Inside a read epoch every id reads its owner's value, wherever it
    // lives; ids outside the array are still refused; after the epoch the
    // other ranks' writes are seen again.
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        std::vector<qlonglong> input(200);
        std::iota(input.begin(), input.end(), 1000);
        Array a(200, input.data());
        auto *m = new zebDistributedMapper;
        m->initMap(200, size);
        for (int r = 0; r < size; ++r)
            m->setMap(firsts.at(r), r);
        a.remap(m);
        // The first round reads 1000 + j and then lets the last rank write -j; the second opens a
        // new epoch, which has to show these new values.
        for (int round = 0; round < 2; ++round) {
            a.rlock();
            RCHECK(a.isLocked());
            for (qlonglong j = 199; j >= 0; --j)
                RCOMPARE(a.at(j), (round ? -j : 1000 + j));
            // Both ids lie just outside the array, where an unchecked lookup would leave the first
            // or last block.
            RCOMPARE(a.at(200), 0LL);
            RCOMPARE(a.at(-1), 0LL);
            a.unlock();
            RCHECK(!a.isLocked());
            // All ranks have left the epoch before the last rank begins to write.
            c.barrier();
            if (round == 0 && wid == size - 1)
                for (qlonglong j = 0; j < 200; ++j)
                    a.setAt(j, -j);
            c.barrier();
            for (qlonglong j = 0; j < 200; ++j)
                RCOMPARE(a.at(j), -j);
            // Keeps a fast rank from opening the next epoch while others still read outside one.
            c.barrier();
        }
    }));
}

void tst_zebDistributedArray::readEpochsAcrossRemaps_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QVector<qlonglong>>("before");
    QTest::addColumn<QVector<qlonglong>>("after");
    // The first list gives blocks of 1, 2, 3 and 194 elements, the second 50, 51, 52 and 47. Most
    // ids therefore change their owner.
    QTest::newRow("4 ranks, tiny blocks then uneven") << 4 << QVector<qlonglong>{0, 1, 3, 6} << QVector<qlonglong>{0, 50, 101, 153};
    QTest::newRow("4 ranks, uneven then tiny blocks") << 4 << QVector<qlonglong>{0, 50, 101, 153} << QVector<qlonglong>{0, 197, 198, 199};
    QTest::newRow("8 ranks, empty ranks moved") << 8 << QVector<qlonglong>{0, 0, 30, 30, 100, 100, 100, 199}
                                                << QVector<qlonglong>{0, 64, 64, 64, 128, 128, 130, 130};
    QTest::newRow("2 ranks, all on one then the other") << 2 << QVector<qlonglong>{0, 200} << QVector<qlonglong>{0, 0};
}

void tst_zebDistributedArray::readEpochsAcrossRemaps()
{
    // Read epochs before and after each remap: the reads of an epoch, and
    // the reads outside one, find every id on its new owner, never in the
    // blocks of the old mapping.
    QFETCH(int, ranks);
    QFETCH(QVector<qlonglong>, before);
    QFETCH(QVector<qlonglong>, after);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        std::vector<qlonglong> input(200);
        std::iota(input.begin(), input.end(), 1000);
        Array a(200, input.data());
        qlonglong expectedBase = 1000;
        // The first pass starts on the array's default mapping. Returning to "before" at the end
        // shows that nothing from the first use of that mapping is left over.
        for (const QVector<qlonglong> &firsts : {before, after, before}) {
            a.rlock();
            for (qlonglong j = 0; j < 200; ++j)
                RCOMPARE(a.at(j), expectedBase + j);
            // The epoch ends before the remap, which moves the elements to other ranks.
            a.unlock();
            auto *m = new zebDistributedMapper;
            m->initMap(200, size);
            for (int r = 0; r < size; ++r)
                m->setMap(firsts.at(r), r);
            a.remap(m);
            // New values on the new owners, written by the last rank.
            expectedBase += 1000;
            // All ranks have raised their own expectedBase above, so they agree on the values. A
            // read that still went to an old block would find a number from another round, 1000 or
            // more too low.
            if (wid == size - 1)
                for (qlonglong j = 0; j < 200; ++j)
                    a.setAt(j, expectedBase + j);
            c.barrier();
            for (qlonglong j = 0; j < 200; ++j)
                RCOMPARE(a.at(j), expectedBase + j);
            a.rlock();
            // The epoch after the remap is read downwards, the one before it upwards, so block
            // boundaries are crossed from both sides.
            for (qlonglong j = 199; j >= 0; --j)
                RCOMPARE(a.at(j), expectedBase + j);
            RCOMPARE(a.at(200), 0LL);
            a.unlock();
            c.barrier();
        }
    }));
}

// A distinct value per id and round, small enough for every element type.
template <typename T>
static T valueOf(qlonglong id, int round)
{
    // At most 20010 + 3 = 20013 for rounds 0 and 1, below the qint16 limit of 32767. Ids less than
    // 20011 apart get different values, because 7 and 20011 have no common factor.
    return T((id * 7) % 20011 + round * 3);
}

// Builds a new mapper from the first id of each rank, of which firsts needs at least as many as
// there are ranks. Every rank calls it for itself and passes the result to remap().
static zebDistributedMapper *mapperOf(qlonglong size, int ranks, const QVector<qlonglong> &firsts)
{
    auto *m = new zebDistributedMapper;
    m->initMap(size, ranks);
    for (int r = 0; r < ranks; ++r)
        m->setMap(firsts.at(r), r);
    return m;
}

// Runs the read epochs for one element type, before and after a remap. The failures go back to the
// test slot, because the check in RANKS_OK returns only from the function it stands in.
template <typename T>
static void readEpochOfWidth(int ranks, qlonglong size, const QVector<qlonglong> &firsts,
                             const QVector<qlonglong> &moved, QStringList &failures)
{
    failures = RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int n, RankChecks &checks) {
        std::vector<T> input(static_cast<size_t>(size));
        for (qlonglong j = 0; j < size; ++j)
            input[size_t(j)] = valueOf<T>(j, 0);
        zebDistributedArray<T> a(size, input.data());
        a.remap(mapperOf(size, n, firsts));
        for (int round = 0; round < 2; ++round) {
            a.rlock();
            for (qlonglong j = 0; j < size; ++j)
                RCOMPARE(a.at(j), valueOf<T>(j, round));
            // T() is the zero of the element type, returned for an id outside the array.
            RCOMPARE(a.at(size), T());
            RCOMPARE(a.at(-1), T());
            a.unlock();
            // The second round only reads; the remap and the new values below belong between the
            // two rounds.
            if (round == 1)
                break;
            // The next epoch's table is built on the moved blocks.
            a.remap(mapperOf(size, n, moved));
            // The new values are 3 higher than the old ones, so an element left from before the
            // remap is recognised.
            if (wid == n - 1)
                for (qlonglong j = 0; j < size; ++j)
                    a.setAt(j, valueOf<T>(j, 1));
            c.barrier();
        }
    });
}

void tst_zebDistributedArray::readEpochElementWidths_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<qlonglong>("size");
    QTest::addColumn<QVector<qlonglong>>("firsts");
    QTest::addColumn<QVector<qlonglong>>("moved");
    // Boundaries inside buckets, then one-element blocks (one id per bucket).
    for (const char *type : {"qint16", "double", "qlonglong"})
        QTest::newRow(qPrintable(QStringLiteral("%1, 4 ranks, boundaries inside buckets").arg(type)))
            << QString(type) << 4 << 1000LL << QVector<qlonglong>{0, 300, 555, 777} << QVector<qlonglong>{0, 1, 2, 3};
    // Ranks 0, 2 and 5 are empty in the first mapping and rank 7 holds the single id 4999; the
    // second gives all eight ranks 625 elements.
    QTest::newRow("qint16, 8 ranks, empty ranks") << QStringLiteral("qint16") << 8 << 5000LL
                                                  << QVector<qlonglong>{0, 0, 700, 700, 2100, 3333, 3333, 4999}
                                                  << QVector<qlonglong>{0, 625, 1250, 1875, 2500, 3125, 3750, 4375};
    QTest::newRow("double, 2 ranks, boundary at a bucket start") << QStringLiteral("double") << 2 << 1000LL
                                                                 << QVector<qlonglong>{0, 512} << QVector<qlonglong>{0, 999};
    // A one-element block among large ones: too many buckets, so the reads
    // search the blocks instead; then even blocks with a table again.
    QTest::newRow("qint16, 3 ranks, one tiny block") << QStringLiteral("qint16") << 3 << 100000LL
                                                     << QVector<qlonglong>{0, 1, 50000} << QVector<qlonglong>{0, 33333, 66666};
}

void tst_zebDistributedArray::readEpochElementWidths()
{
    // Inside a read epoch each id is found at its owner's address scaled by
    // the element's width, on both sides of every block boundary, and again
    // on the new owners after a remap; ids outside the array stay refused.
    QFETCH(QString, type);
    QFETCH(int, ranks);
    QFETCH(qlonglong, size);
    QFETCH(QVector<qlonglong>, firsts);
    QFETCH(QVector<qlonglong>, moved);
    QStringList failures;
    // A test row can carry only the type's name, so the matching template instance is chosen here;
    // the last branch takes qlonglong.
    if (type == QLatin1String("qint16"))
        readEpochOfWidth<qint16>(ranks, size, firsts, moved, failures);
    else if (type == QLatin1String("double"))
        readEpochOfWidth<double>(ranks, size, firsts, moved, failures);
    else
        readEpochOfWidth<qlonglong>(ranks, size, firsts, moved, failures);
    RANKS_OK(failures);
}

void tst_zebDistributedArray::readersNeverSeeHalfWrites()
{
    // Rank 0 keeps writing runs of equal values into the last rank's block
    // while the other ranks read the run outside any epoch: a read that
    // slipped past a writer would see its ends differ.
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        constexpr qlonglong Run = 512;
        constexpr qlonglong Rounds = 5000;
        // Four runs for four ranks, so the last rank's block is one run long and begins at 1536.
        Array a(4 * Run, 0LL);
        const qlonglong id = a.mapper()->firstIndex(size - 1);
        std::vector<qlonglong> run(static_cast<size_t>(Run));
        if (wid == 0) {
            for (qlonglong k = 1; k <= Rounds; ++k) {
                std::fill(run.begin(), run.end(), k);
                // The run is written by a single call, and it is this call that readers have to
                // see either whole or not at all.
                a.setAt(id, run.data(), Run);
            }
        } else {
            qlonglong last = 0;
            // A reader stops once it sees the final value 5000. The limit on the tries ends the
            // loop even if that value never arrives, so the barrier below is still reached.
            for (int i = 0; i < 200000 && last < Rounds; ++i) {
                // Set anew in each pass, because the call writes the number of copied elements
                // back into it.
                qlonglong n = Run;
                a.copyIntoArray(id, run.data(), n);
                RCOMPARE(n, Run);
                RCOMPARE(run.front(), run.back());
                // There is one writer and it counts upwards, so a smaller value than before would
                // be an outdated read.
                RCHECK(run.front() >= last);
                last = run.front();
            }
        }
        c.barrier();
        // All writes are over after the barrier, so the last element must hold 5000 for every
        // rank.
        RCOMPARE(a.at(id + Run - 1), Rounds);
    }));
}

void tst_zebDistributedArray::views_data() { addRanks(); }

void tst_zebDistributedArray::views()
{
    QFETCH(int, ranks);
    // 16257 is odd, so with 2, 4 or 8 ranks the blocks cannot all have the same size.
    std::vector<qlonglong> input(16257);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = qlonglong(i) * 3 + 1;
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        Array a(qlonglong(input.size()), input.data());
        zebDistributedMapper *m = a.mapper();
        qlonglong k = 0;
        // The iterators walk the local block; localToGlobal() turns the local position k into the
        // id that the input is indexed by.
        for (auto it = a.cbegin(); it != a.cend(); ++it, ++k)
            RCOMPARE(*it, input[size_t(m->localToGlobal(k, wid))]);
        RCOMPARE(k, m->count(wid));
        // The navigator over the own block agrees with the local iterators.
        zebDistributedNavigator<qlonglong> own(&a, m->firstIndex(wid), m->firstIndex(wid) + m->count(wid));
        const qlonglong *p = a.cbegin();
        for (auto it = own.begin(); it != own.end(); ++it, ++p)
            RCOMPARE(*it, *p);
        if (wid == 0) {
            qlonglong g = 0;
            // Without bounds the navigator covers the whole array, so rank 0 also reads the blocks
            // of the other ranks.
            for (qlonglong v : a.toNavigator())
                RCOMPARE(v, input[size_t(g++)]);
            RCOMPARE(g, a.size());
            for (int r = 0; r < size; ++r) {
                // Five more places than the block has. The copy has to stop at the end of the
                // block and report the smaller count, instead of going on into the next rank's
                // elements.
                std::vector<qlonglong> block(size_t(m->count(r) + 5));
                qlonglong count = qlonglong(block.size());
                a.copyIntoArray(m->firstIndex(r), block.data(), count);
                RCOMPARE(count, m->count(r));
                for (qlonglong j = 0; j < count; ++j)
                    RCOMPARE(block[size_t(j)], a.at(m->firstIndex(r) + j));
            }
        }
        // Rank 0 still reads foreign blocks above, and the loop below changes them in place
        // through plain pointers.
        c.barrier();
        k = 0;
        for (qlonglong *it = a.begin(); it != a.end(); ++it, ++k)
            *it += k;
        c.barrier();
        for (k = 0; k < m->count(wid); ++k)
            RCOMPARE(a.at(m->localToGlobal(k, wid)), input[size_t(m->localToGlobal(k, wid))] + k);
    }));
}

void tst_zebDistributedArray::reduction_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<bool>("product");
    // Every number of ranks is run once as a sum and once as a product.
    for (int r : {1, 2, 4, 8}) {
        QTest::newRow(qPrintable(QStringLiteral("sum, %1 ranks").arg(r))) << r << false;
        QTest::newRow(qPrintable(QStringLiteral("product, %1 ranks").arg(r))) << r << true;
    }
}

void tst_zebDistributedArray::reduction()
{
    QFETCH(int, ranks);
    QFETCH(bool, product);
    // Serial reference: rank w contributes w + 2, and rank 1 contributes
    // nothing at all (its item stays at the operation's neutral element).
    qlonglong expected = product ? 1 : 0;
    // With 4 ranks this gives 2 + 4 + 5 = 11 for the sum and 2 * 4 * 5 = 40 for the product.
    for (int w = 0; w < ranks; ++w) {
        if (w == 1)
            continue;
        expected = product ? expected * (w + 2) : expected + (w + 2);
    }
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        zebDistributedReductionItem<qlonglong> item(&c);
        RCOMPARE(*item, 0LL);
        // Every rank states the operation, so that all of them combine.
        if (product)
            item *= (wid == 1 ? 1 : wid + 2);
        else
            item += (wid == 1 ? 0 : wid + 2);
        RCOMPARE(*item, expected);
        // Reading again must not combine the ranks a second time.
        RCOMPARE(*item, expected);
        if (product)
            item *= 2;
        else
            item += 2;
        // After the read the combined value counts once, not once per rank, and each rank adds its
        // own 2. With 4 ranks that is 11 + 8 = 19, or 40 * 16 = 640 for the product.
        RCOMPARE(*item, product ? expected * (1LL << c.size()) : expected + 2 * c.size());
    }));
}

void tst_zebDistributedArray::reductionOfLargeArray()
{
    // An odd number, so the two ranks get blocks of different sizes; the sum also goes far beyond
    // 32 bits.
    const qlonglong n = 10000001;
    zebArray<qlonglong> input(n);
    std::iota(input.begin(), input.end(), 0);
    RANKS_OK(RankRun::exec(2, [&](zebDistributedCommunicator &c, int, int, RankChecks &checks) {
        Array a(input);
        RCOMPARE(a.size(), n);
        zebDistributedReductionItem<qlonglong> item(&c);
        // The loop covers this rank's block alone, and the reduction adds the two parts. If it ran
        // over the whole array, the result would be twice as large.
        for (qlonglong v : std::as_const(a))
            item += v;
        c.barrier();
        RCOMPARE(*item, n * (n - 1) / 2);
    }));
}

void tst_zebDistributedArray::mapperLifetime()
{
    // Becomes null when the mapper it points to is destroyed. Rank 0 alone sets and reads it, so
    // it follows the mapper of that rank.
    QPointer<zebDistributedMapper> watched;
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        auto *m = new zebDistributedMapper;
        if (wid == 0)
            watched = m;
        c.barrier();
        {
            // Two arrays share the mapper within this block. It has to outlive the first of them
            // to go and disappear with the second, without a delete in the test.
            Array a(21, m);
            RCHECK(a.mapper() == m);
            RCOMPARE(a.size(), 21LL);
            Array b(a);
            RCHECK(b.mapper() == m);
            RCOMPARE(b.size(), 21LL);
            RCHECK(!b.empty());
        }
        c.barrier();
        if (wid == 0)
            RCHECK(watched.isNull());
    }));
}

void tst_zebDistributedArray::cacheLines()
{
    // Four ranks over 400 ids: rank 1 owns 100 .. 199, rank 2 200 .. 299.
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        std::vector<qlonglong> input(400);
        std::iota(input.begin(), input.end(), 0);
        Array a(400, input.data());
        auto *m = new zebDistributedMapper;
        m->initMap(400, 4);
        // These first ids give rank 0 the ids 0 .. 99, rank 1 100 .. 299, rank 2 300 .. 349 and
        // rank 3 350 .. 399.
        m->setMap(0, 0);
        m->setMap(100, 1);
        m->setMap(300, 2);
        m->setMap(350, 3);
        a.remap(m);
        if (wid == 0) {
            zebDistributedArrayCache<qlonglong, 128, 32> cache(&a);
            RCOMPARE(*cache.value(100, 1), 100LL);
            RCOMPARE(cache.lineSize(0), 128);
            RCOMPARE(*cache.value(150, 1), 150LL);
            RCOMPARE(*cache.value(228, 1), 228LL);
            RCOMPARE(cache.lineId(1), 228LL);
            RCOMPARE(cache.lineSize(1), 72);
            RCOMPARE(*cache.value(299, 1), 299LL);
            // Two hits (150 and 299) in four reads.
            RCOMPARE(cache.hitrate(), 0.5);
            // A short block is fetched whole and nothing of the next rank.
            RCOMPARE(*cache.value(350, 3), 350LL);
            RCOMPARE(cache.lineSize(2), 50);
            // A lower miss opens a new line; the lower-numbered line answers.
            RCOMPARE(*cache.value(120, 1), 120LL);
            RCOMPARE(cache.lineId(0), 100LL);
            // Thirty-two misses wrap round to line 0.
            cache.clear();
            // clear() drops the lines but keeps the counters.
            RCOMPARE(cache.hits(), 3LL);
            for (int i = 0; i < 33; ++i)
                RCOMPARE(*cache.value(300 + i, 2), 300LL + i);
            RCOMPARE(cache.lineId(0), 300LL);
            // Lines 0 .. 31 hold one id each: 300 fills line 0 again (hits
            // are answered first by the lowest line that holds the id).
            cache.clear();
            RCOMPARE(*cache.value(100, 1), 100LL);
            RCOMPARE(*cache.value(300, 2), 300LL);
            RCOMPARE(*cache.value(100, 1), 100LL);
            RCOMPARE(*cache.value(350, 3), 350LL);
            RCOMPARE(cache.lineId(1), 350LL); // the line after the last one used (0) was overwritten
        }
        // The other ranks wait here with their arrays alive while rank 0 reads their blocks
        // through the cache.
        c.barrier();
    }));
}

void tst_zebDistributedArray::cacheSeesOwnWrites()
{
    // Passed to the run explicitly, since the shorter exec() would create a communicator without
    // the caching manager.
    CachingCommunicator communicator;
    communicator.initialize();
    RANKS_OK(RankRun::exec(communicator, 2, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        Array a(300, 7LL);
        // The ids are chosen so that each rank works in the other's half: rank 0 on 200 .. 204,
        // rank 1 on 10 .. 14. The two never touch the same element before the barrier.
        const qlonglong remote = wid == 0 ? 200 : 10;
        // This first read brings the line into the cache, which the writes below then have to keep
        // up to date.
        RCOMPARE(a.at(remote), 7LL);
        // Our own writes to a cached line show at once.
        a.setAt(remote, 11LL);
        RCOMPARE(a.at(remote), 11LL);
        RCOMPARE(a.at(remote + 1), 7LL);
        a.addAssign(remote + 1, 5LL);
        RCOMPARE(a.at(remote + 1), 12LL);
        std::vector<qlonglong> run{1, 2, 3};
        a.setAt(remote + 2, run.data(), 3);
        RCOMPARE(a.at(remote + 4), 3LL);
        // 12 is the value left by the addition above (7 + 5), so the swap has to succeed and its
        // result has to show in the cached line.
        qlonglong v = 99, cmp = 12;
        RCHECK(a.compareAndSwap(remote + 1, v, cmp));
        RCOMPARE(a.at(remote + 1), 99LL);
        c.barrier();
        // Other ranks' writes show after the cache is cleared.
        a.clearCache();
        // Each rank now reads the id that the other one wrote first.
        RCOMPARE(a.at(wid == 0 ? 10 : 200), 11LL);
        // A miss is counted when a read asks the cache, so this shows that the remote reads did go
        // through it.
        RCHECK(a.cache()->misses() > 0);
    }));
}

void tst_zebDistributedArray::statsWithoutCache()
{
    RANKS_OK(RankRun::exec(2, [&](zebDistributedCommunicator &, int, int, RankChecks &checks) {
        // An array of size 0 has no cache, and stats() has to cope with that.
        Array a(0);
        a.stats();
        RCHECK(!a.cache());
        Array b(10);
        RCHECK(b.cache());
        b.stats();
        // Neither building the array nor stats() itself may count as a read.
        RCOMPARE(b.cache()->hits() + b.cache()->misses(), 0LL);
    }));
}

// No widgets are used here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(tst_zebDistributedArray)
#include "tst_zebDistributedArray.moc"
