/*
 * Splits the ids 0 .. n-1 into one contiguous block per rank, stored as running offsets, and
 * answers owner, count and index conversions from them. A mapping comes either from setMapping(),
 * which spreads the ids evenly, or from initMap() followed by setMap() for the single offsets.
 * owner() writes the cached rank even in a const call, so threads sharing a mapper need a lock of
 * their own around lookups.
 */
#include "zebDistributedMapper.h"

#include <zebArray.h>
#include <zebLog.h>

#include <QAtomicInt>

#include <algorithm>

// Lookups outside the mapping are clamped rather than trusted: a mapper is
// queried with ids coming from files and from other ranks, and an unchecked
// walk of the cached rank would read past the offsets.
class zebDistributedMapperPrivate
{
public:
    // Starts at 0, in a copy too: a mapper has no holder until ref() is called.
    QAtomicInt refCount = 0;
    qlonglong idCount = 0;
    qlonglong rankCount = 0;
    // The rank found by the last owner() call, where the next search starts, so runs of nearby ids
    // need few comparisons.
    mutable qlonglong cachedRank = 0;
    zebArray<qlonglong> offsets;

    // p ranks need p + 1 offsets, the last being the end of rank p - 1; owner() and count() read
    // offsets[r + 1] and rely on this test.
    bool complete() const { return rankCount > 0 && offsets.size() == rankCount + 1; }

    void setMapping(qlonglong n, qlonglong p)
    {
        offsets.clear();
        idCount = n;
        rankCount = p;
        if (p < 1) {
            qWarning() << "zebDistributedMapper::setMapping: rank count" << p << "is below 1";
            rankCount = 0;
            cachedRank = 0;
            return;
        }
        offsets.reserve(p + 1);
        if (p == 1) {
            offsets.append(0);
            offsets.append(n);
            cachedRank = 0;
            return;
        }
        if (n < p) {
            // The offsets stay empty: every lookup then answers as for a
            // mapping without ids, and each rank counts no local element.
            qDebug() << "Number of ids less than process count: NOT YET IMPLEMENTED";
            cachedRank = 0;
            return;
        }
        const qlonglong step = n / p;
        const qlonglong rem = n % p;
        // The first rem ranks take one id more. For n = 10 and p = 4, step and rem are 2: this
        // loop gives 0, 3, 6, the next one 8 and the final append 10, so the ranks hold 3, 3, 2
        // and 2 ids.
        for (qlonglong k = 0; k <= rem; ++k)
            offsets.append(k * (step + 1));
        for (qlonglong k = rem + 1; k < p; ++k)
            offsets.append(rem * (step + 1) + (k - rem) * step);
        offsets.append(n);
        fixCachedRank();
    }

    void initMap(qlonglong n, qlonglong p)
    {
        if (p < 0) {
            qWarning() << "zebDistributedMapper::initMap: rank count" << p << "is below 0";
            p = 0;
        }
        idCount = n;
        rankCount = p;
        const qlonglong old = offsets.size();
        offsets.resize(p + 1);
        // Entries already present keep their values and the added ones start at 0; the starts of
        // the ranks are then set through setMap().
        for (qlonglong k = old; k < offsets.size(); ++k)
            offsets[k] = 0;
        offsets[p] = n;
        fixCachedRank();
    }

    void fixCachedRank() const
    {
        if (cachedRank < 0 || cachedRank >= rankCount)
            cachedRank = 0;
    }

    bool validRank(qlonglong r) const { return r >= 0 && r < rankCount && complete(); }

    qlonglong owner(qlonglong id) const
    {
        if (!complete())
            return 0;
        // Ids outside 0 .. count()-1 land on the first or last rank instead
        // of walking off the offsets.
        qlonglong c = cachedRank;
        if (c < 0 || c >= rankCount)
            c = 0;
        // The walk goes one way from the cached rank. With offsets 0, 3, 6, 8, 10 and c = 0, id 7
        // passes 3 and 6 and stops at rank 2, since 7 < 8.
        if (id >= offsets[c + 1]) {
            while (c + 1 < rankCount && id >= offsets[c + 1])
                ++c;
        } else if (id < offsets[c]) {
            while (c > 0 && id < offsets[c])
                --c;
        }
        cachedRank = c;
        return c;
    }

    qlonglong offset(qlonglong r) const
    {
        if (r < 0 || r >= offsets.size())
            return idCount;
        return offsets[r];
    }

    qlonglong count(qlonglong r) const { return validRank(r) ? offsets[r + 1] - offsets[r] : 0; }
};

zebDistributedMapper::zebDistributedMapper()
    : QObject(nullptr), d(new zebDistributedMapperPrivate)
{
}

zebDistributedMapper::zebDistributedMapper(const zebDistributedMapper &other)
    : QObject(nullptr), d(new zebDistributedMapperPrivate)
{
    d->idCount = other.d->idCount;
    d->rankCount = other.d->rankCount;
    d->cachedRank = other.d->cachedRank;
    d->offsets = other.d->offsets;
}

zebDistributedMapper::~zebDistributedMapper()
{
    delete d;
}

void zebDistributedMapper::setMapping(const qlonglong &idCount, const qlonglong &rankCount)
{
    d->setMapping(idCount, rankCount);
}

void zebDistributedMapper::initMap(const qlonglong &idCount, const qlonglong &rankCount)
{
    d->initMap(idCount, rankCount);
}

void zebDistributedMapper::setMap(const qlonglong &offset, const qlonglong &rank)
{
    if (rank < 0 || rank >= d->offsets.size()) {
        qWarning() << "zebDistributedMapper::setMap: rank" << rank << "outside the mapping of"
                   << d->rankCount << "ranks";
        return;
    }
    d->offsets[rank] = offset;
    // The entry after the last rank is the total, so writing it also changes count().
    if (rank == d->rankCount)
        d->idCount = offset;
}

void zebDistributedMapper::clear()
{
    d->idCount = 0;
    d->rankCount = 0;
    d->cachedRank = 0;
    d->offsets.clear();
}

qlonglong zebDistributedMapper::count() const
{
    return d->idCount;
}

qlonglong zebDistributedMapper::count(const qlonglong &rank) const
{
    return d->count(rank);
}

qlonglong zebDistributedMapper::countMax() const
{
    qlonglong best = 0;
    for (qlonglong k = 0; k + 1 < d->offsets.size(); ++k)
        best = std::max(best, d->offsets[k + 1] - d->offsets[k]);
    return best;
}

qlonglong zebDistributedMapper::rankCount() const
{
    return d->rankCount;
}

qlonglong zebDistributedMapper::firstIndex(const qlonglong &rank) const
{
    return d->offset(rank);
}

qlonglong zebDistributedMapper::lastIndex(const qlonglong &rank) const
{
    // An empty rank gives a last index one below its first: offsets 3, 3 give first 3 and last 2.
    return d->offset(rank + 1) - 1;
}

qlonglong zebDistributedMapper::localToGlobal(const qlonglong &localId, const qlonglong &rank) const
{
    return d->offset(rank) + localId;
}

qlonglong zebDistributedMapper::globalToLocal(const qlonglong &globalId, const qlonglong &rank) const
{
    return globalId - d->offset(rank);
}

qlonglong zebDistributedMapper::globalToLocal(const qlonglong &globalId) const
{
    // With offsets 0, 3, 6, 8, 10, id 7 belongs to rank 2 and becomes local id 1.
    return globalId - d->offset(d->owner(globalId));
}

qlonglong zebDistributedMapper::owner(const qlonglong &globalId) const
{
    return d->owner(globalId);
}

// Each id becomes `factor` consecutive ids on the same rank: offsets 0, 3, 5 times 3 give 0, 9,
// 15. The clone has no holder yet and belongs to the caller.
zebDistributedMapper *zebDistributedMapper::scaledClone(qlonglong factor) const
{
    zebDistributedMapper *m = new zebDistributedMapper;
    m->d->idCount = d->idCount * factor;
    m->d->rankCount = d->rankCount;
    m->d->offsets.resize(d->offsets.size());
    for (qlonglong k = 0; k < d->offsets.size(); ++k)
        m->d->offsets[k] = d->offsets[k] * factor;
    if (d->offsets.size() == d->rankCount + 1)
        m->d->offsets[d->rankCount] = d->idCount * factor;
    return m;
}

// Without offsets, offset() gives idCount on both sides, so a mapping with fewer ids than ranks
// fails at rank 0; one without ranks passes.
bool zebDistributedMapper::check()
{
    for (qlonglong r = 0; r < d->rankCount; ++r) {
        if (d->offset(r) >= d->offset(r + 1)) {
            zebLogError() << "Bad mapper: wid" << r << "has no values";
            return false;
        }
    }
    return true;
}

bool zebDistributedMapper::ref()
{
    return d->refCount.ref();
}

// False once the count has reached 0, which tells the caller to delete the mapper.
bool zebDistributedMapper::deref()
{
    return d->refCount.deref();
}

const qlonglong *zebDistributedMapper::offsets() const
{
    return d->offsets.constData();
}

qlonglong zebDistributedMapper::offsetCount() const
{
    return d->offsets.size();
}

QDebug operator<<(QDebug dbg, const zebDistributedMapper &mapper)
{
    return dbg << mapper.d->offsets;
}

QDebug operator<<(QDebug dbg, const zebDistributedMapper *mapper)
{
    if (!mapper)
        return dbg << "zebDistributedMapper(0x0)";
    return dbg << *mapper;
}
