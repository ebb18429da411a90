#pragma once

#include "zebDistributedArrayCache.h"
#include "zebDistributedBufferManager.h"
#include "zebDistributedCommunicator.h"
#include "zebDistributedContainer.h"
#include "zebDistributedMapper.h"
#include "zebDistributedNavigator.h"

#include <zebArray.h>

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

// An array of fixed global size whose ids are split into one contiguous
// block per rank by its mapper. Each rank stores its own block in a buffer
// of a buffer manager made for this array; any rank reads and writes any
// element by global id without the owner taking part.
//
// Construction, destruction, clear(), remap(), fill(), the arithmetic and
// the lock epochs are collective. Every rank joins each collective, also a
// rank that owns no element: it holds a one-element stand-in buffer so that
// the collective allocation and release stay matched on all ranks.
template <typename T>
class zebDistributedArray : public zebDistributedContainer
{
    static_assert(std::is_trivially_copyable<T>::value, "elements travel as raw bytes");

public:
    using Cache = zebDistributedArrayCache<T, 128, 32>;

    explicit zebDistributedArray(const qlonglong &size)
        : zebDistributedContainer(size)
    {
        blockMap();
        init();
    }

    zebDistributedArray(const qlonglong &size, zebDistributedMapper *mapper)
        : zebDistributedContainer(size, mapper)
    {
        if (m_mapper->count() == 0)
            blockMap();
        init();
    }

    zebDistributedArray(const zebDistributedArray &other)
        : zebDistributedContainer(other)
    {
        init();
        if (m_local && other.m_local)
            std::memcpy(m_local, other.m_local, size_t(std::min(m_localCount, other.m_localCount)) * sizeof(T));
        barrier();
    }

    zebDistributedArray(const qlonglong &size, const T &value)
        : zebDistributedContainer(size)
    {
        blockMap();
        init();
        fill(value);
    }

    zebDistributedArray(const qlonglong &size, const T *array)
        : zebDistributedContainer(size)
    {
        blockMap();
        init();
        if (array && m_local)
            std::memcpy(m_local, array + m_firstId, size_t(m_localCount) * sizeof(T));
        barrier();
    }

    zebDistributedArray(const qlonglong &size, const T *begin, const T *end)
        : zebDistributedContainer(size)
    {
        blockMap();
        init();
        if (begin && m_local && end > begin)
            std::memcpy(m_local, begin, size_t(std::min<qlonglong>(end - begin, m_localCount)) * sizeof(T));
        barrier();
    }

    // Global order over the elements of a zebArray, the same on every rank.
    template <qint64 Prealloc>
    explicit zebDistributedArray(const zebArray<T, Prealloc> &array)
        : zebDistributedArray(array.size(), array.constData())
    {
    }

    ~zebDistributedArray() override { clear(); }

    // Collective: releases the storage and the cache; size and mapper stay.
    void clear()
    {
        barrier();
        release(m_bufferManager, m_local, m_localCount);
        delete m_cache;
        m_cache = nullptr;
    }

    // Collective: moves the elements onto `mapper`, which the array then
    // holds. The mapper must map size() ids.
    void remap(zebDistributedMapper *mapper)
    {
        if (!mapper || mapper->count() != m_size) {
            qWarning() << Q_FUNC_INFO << "refused: the new mapper maps"
                       << (mapper ? mapper->count() : -1) << "ids, the array has" << m_size;
            return;
        }
        zebDistributedBufferManager *newManager = nullptr;
        T *newLocal = nullptr;
        qlonglong newCount = 0;
        allocate(mapper, newManager, newLocal, newCount);
        // One buffer-manager call per old block the new block overlaps.
        for (qlonglong i = 0; i < newCount;) {
            qlonglong n = newCount - i;
            copyIntoArray(mapper->localToGlobal(i, m_wid), newLocal + i, n);
            if (n <= 0)
                break;
            i += n;
        }
        barrier();
        setMapper(mapper);
        if (m_cache)
            m_cache->clear();
        release(m_bufferManager, m_local, m_localCount);
        m_bufferManager = newManager;
        m_local = newLocal;
        m_localCount = newCount;
        m_firstId = m_mapper->firstIndex(m_wid);
        // The epoch, if any, was taken on the old buffers: remote reads go
        // through the buffer manager again.
        m_remote.clear();
        refreshFastPath();
        barrier();
    }

    void rlock()
    {
        if (m_bufferManager)
            m_bufferManager->rlock();
        m_locked = true;
        // Every rank now holds its read lock until the collective unlock(),
        // so no rank's block changes before then: remote reads may load
        // straight from the owners' memory where the manager shares it.
        collectRemoteBlocks();
        refreshFastPath();
    }

    void wlock()
    {
        if (m_bufferManager)
            m_bufferManager->wlock();
        m_locked = true;
        m_remote.clear();
        refreshFastPath();
    }

    void unlock()
    {
        m_remote.clear();
        if (m_bufferManager)
            m_bufferManager->unlock();
        m_locked = false;
        refreshFastPath();
    }

    bool isLocked() const { return m_locked; }

    void clearCache()
    {
        if (m_cache)
            m_cache->clear();
    }

    T at(const qlonglong &index) const
    {
        // The own block inside any lock epoch: one compare and one load, so
        // that a loop over the own block stays a plain load stream.
        const qlonglong local = index - m_firstId;
        if (Q_LIKELY(quint64(local) < quint64(m_fastCount)))
            return m_fastBase[local];
        // Inside a read epoch with every block in reach, every id is a load:
        // its bucket holds the owners' blocks as addresses biased by their
        // first ids, and one compare selects between the two blocks a bucket
        // may span. No branch depends on the owner, so the misses of
        // successive reads overlap.
        if (Q_LIKELY(quint64(index) < quint64(m_epochSize)))
            return epochAt(index);
        return slowAt(index);
    }

    T operator[](const qlonglong &index) const { return at(index); }
    T first() const { return at(0); }
    T last() const { return at(m_size - 1); }

    void setAt(const qlonglong &index, const T &value)
    {
        const qlonglong local = index - m_firstId;
        if (quint64(local) < quint64(m_fastCount)) {
            m_fastBase[local] = value;
            return;
        }
        if (quint64(local) < quint64(m_localCount)) {
            if (m_locked)
                m_local[local] = value;
            else
                m_bufferManager->put(m_wid, local, const_cast<T *>(&value), 1);
            return;
        }
        if (!valid(index, 1, "setAt"))
            return;
        const qlonglong owner = m_mapper->owner(index);
        m_bufferManager->put(qint32(owner), m_mapper->globalToLocal(index, owner), const_cast<T *>(&value), 1);
        forget(index, 1);
    }

    void setAt(const qlonglong &index, T *values, const qlonglong &count)
    {
        splitRange(index, values, count, [this](qint32 owner, qlonglong position, T *v, qlonglong n) {
            m_bufferManager->put(owner, position, v, n);
        });
        forget(index, count);
    }

    void addAssign(const qlonglong &index, const T &value)
    {
        const qlonglong local = index - m_firstId;
        if (quint64(local) < quint64(m_localCount)) {
            if (m_locked)
                m_local[local] += value;
            else
                m_bufferManager->addAssign(m_wid, local, const_cast<T *>(&value), 1);
            return;
        }
        if (!valid(index, 1, "addAssign"))
            return;
        const qlonglong owner = m_mapper->owner(index);
        m_bufferManager->addAssign(qint32(owner), m_mapper->globalToLocal(index, owner), const_cast<T *>(&value), 1);
        forget(index, 1);
    }

    void addAssign(const qlonglong &index, T *values, const qlonglong &count)
    {
        splitRange(index, values, count, [this](qint32 owner, qlonglong position, T *v, qlonglong n) {
            m_bufferManager->addAssign(owner, position, v, n);
        });
        forget(index, count);
    }

    bool compareAndSwap(const qlonglong &index, T &value, T &compare)
    {
        if (!valid(index, 1, "compareAndSwap"))
            return false;
        const qlonglong owner = m_mapper->owner(index);
        const bool swapped = m_bufferManager->compareAndSwap(qint32(owner), m_mapper->globalToLocal(index, owner),
                                                             &value, &compare);
        if (swapped)
            forget(index, 1);
        return swapped;
    }

    // Copies up to `count` elements from global id `from`, never past the
    // end of from's block; `count` becomes the number copied.
    void copyIntoArray(const qlonglong &from, T *array, qlonglong &count) const
    {
        if (!valid(from, 1, "copyIntoArray")) {
            count = 0;
            return;
        }
        const qlonglong owner = m_mapper->owner(from);
        const qlonglong n = std::max<qlonglong>(0, std::min(count, m_mapper->lastIndex(owner) - from + 1));
        if (n > 0)
            m_bufferManager->get(qint32(owner), m_mapper->globalToLocal(from, owner), array, n);
        count = n;
    }

    void fill(const T &value)
    {
        std::fill(m_local, m_local + m_localCount, value);
        clearCache();
        barrier();
    }

    zebDistributedArray &operator*=(const T &value)
    {
        for (qlonglong i = 0; i < m_localCount; ++i)
            m_local[i] *= value;
        clearCache();
        barrier();
        return *this;
    }

    // Collective; `other` has the array's distribution.
    zebDistributedArray &operator+=(const zebDistributedArray &other)
    {
        barrier();
        wlock();
        if (m_localCount > 0 && other.m_local)
            m_bufferManager->addAssign(m_wid, 0, other.m_local, std::min(m_localCount, other.m_localCount));
        unlock();
        barrier();
        return *this;
    }

    T *begin() { return m_local; }
    T *end() { return m_local + m_localCount; }
    const T *cbegin() const { return m_local; }
    const T *cend() const { return m_local + m_localCount; }
    const T *begin() const { return m_local; }
    const T *end() const { return m_local + m_localCount; }

    zebDistributedNavigator<T> toNavigator() const { return zebDistributedNavigator<T>(this, 0, m_size); }

    void stats() const
    {
        const int rank = m_comm ? m_comm->wid() : m_wid;
        const double rate = m_cache ? m_cache->hitrate() : noCacheHitrate();
        qDebug() << rank << "cache hitrate:" << rate;
    }

    // The rank's own block and the buffer manager behind it, for the code
    // that builds on the array (graph topology).
    zebDistributedBufferManager *bufferManager() const { return m_bufferManager; }
    T *localData() { return m_local; }
    const T *localData() const { return m_local; }
    qlonglong localCount() const { return m_localCount; }
    qlonglong firstId() const { return m_firstId; }
    Cache *cache() const { return m_cache; }

private:
    zebDistributedArray &operator=(const zebDistributedArray &) = delete;

    // One bucket of the read-epoch table: the ids from its first up to
    // `split` lie in the block whose base, moved back by that block's first
    // id, is `low`; the rest in the block of `high`. Kept as addresses, so
    // that id * sizeof(T) added to either is the element's address.
    struct alignas(32) EpochBucket
    {
        qlonglong split;
        quintptr low;
        quintptr high;
    };

    T epochAt(qlonglong index) const
    {
        const EpochBucket &bucket = m_epochTable[quint64(index) >> m_epochShift];
        const quintptr base = index < bucket.split ? bucket.low : bucket.high;
        return *reinterpret_cast<const T *>(base + quintptr(index) * sizeof(T));
    }

    // One rank's block for the direct reads of a read epoch.
    struct RemoteBlock
    {
        qlonglong first;
        qlonglong count;
        const T *base;
    };

    Q_NEVER_INLINE T slowAt(qlonglong index) const
    {
        const qlonglong local = index - m_firstId;
        if (quint64(local) < quint64(m_localCount)) {
            if (m_locked)
                return m_local[local];
            m_bufferManager->get(m_wid, local, &m_readValue, 1);
            return m_readValue;
        }
        if (!m_remote.empty() && quint64(index) < quint64(m_size)) {
            // Blocks ordered by first id; empty ranks repeat the next first
            // id, and upper_bound lands past them on the rank that owns it.
            auto it = std::upper_bound(m_remote.begin(), m_remote.end(), index,
                                       [](qlonglong id, const RemoteBlock &b) { return id < b.first; });
            if (it != m_remote.begin()) {
                const RemoteBlock &b = *(it - 1);
                const qlonglong position = index - b.first;
                if (quint64(position) < quint64(b.count))
                    return b.base[position];
            }
        }
        return remoteAt(index);
    }

    // Direct addresses of all ranks' blocks, or none where one rank's block
    // is out of reach (the manager does not share its memory).
    void collectRemoteBlocks()
    {
        m_remote.clear();
        if (!m_bufferManager || !m_comm)
            return;
        const int ranks = int(m_mapper->rankCount());
        m_remote.reserve(size_t(ranks));
        for (int r = 0; r < ranks; ++r) {
            const qlonglong count = r == m_wid ? m_localCount : m_mapper->count(r);
            const T *base = static_cast<const T *>(m_bufferManager->directBuffer(qint32(r)));
            if (count > 0 && !base) {
                m_remote.clear();
                return;
            }
            m_remote.push_back({m_mapper->firstIndex(r), count > 0 ? count : 0, base});
        }
    }

    // The inline path of at() and setAt() sees the own block only inside an
    // epoch; outside, its count is zero and every access takes the slow path.
    void refreshFastPath()
    {
        m_fastBase = m_locked ? m_local : nullptr;
        m_fastCount = m_locked && m_local ? m_localCount : 0;
        buildEpochTable();
    }

    // The bucket table of the inline epoch reads, from the blocks of
    // m_remote; none (m_epochSize 0) outside a read epoch, or where buckets
    // narrow enough to span at most two blocks would outnumber the ids by
    // far (a tiny block among large ones): slowAt() searches then.
    void buildEpochTable()
    {
        m_epochSize = 0;
        m_epochShift = 0;
        m_epochTable = nullptr;
        m_epochBuckets.clear();
        if (m_remote.empty() || m_size <= 0)
            return;
        std::vector<const RemoteBlock *> blocks;
        qlonglong smallest = m_size;
        for (const RemoteBlock &b : m_remote) {
            if (b.count > 0) {
                blocks.push_back(&b);
                smallest = std::min(smallest, b.count);
            }
        }
        if (blocks.empty())
            return;
        // Buckets no wider than the smallest block: one holds at most one
        // block boundary.
        int shift = 0;
        while (shift < 62 && (qlonglong(2) << shift) <= smallest)
            ++shift;
        const qlonglong buckets = ((m_size - 1) >> shift) + 1;
        if (buckets > 1024 && buckets > m_size / 64)
            return;
        const auto biased = [](const RemoteBlock *b) {
            return quintptr(b->base) - quintptr(b->first) * sizeof(T);
        };
        m_epochBuckets.resize(size_t(buckets));
        size_t k = 0;
        for (qlonglong bucket = 0; bucket < buckets; ++bucket) {
            const qlonglong id = bucket << shift;
            while (k + 1 < blocks.size() && blocks[k + 1]->first <= id)
                ++k;
            EpochBucket &e = m_epochBuckets[size_t(bucket)];
            e.low = biased(blocks[k]);
            e.split = std::min(id + (qlonglong(1) << shift), m_size);
            e.high = e.low;
            if (k + 1 < blocks.size() && blocks[k + 1]->first < e.split) {
                e.split = blocks[k + 1]->first;
                e.high = biased(blocks[k + 1]);
            }
        }
        m_epochTable = m_epochBuckets.data();
        m_epochShift = shift;
        m_epochSize = m_size;
    }

    T remoteAt(qlonglong index) const
    {
        if (!valid(index, 1, "at"))
            return T();
        const qlonglong owner = m_mapper->owner(index);
        if (m_cache && m_bufferManager->shouldCache(qint32(owner)))
            return *m_cache->value(index, int(owner));
        m_bufferManager->get(qint32(owner), m_mapper->globalToLocal(index, owner), &m_readValue, 1);
        return m_readValue;
    }

    static double noCacheHitrate()
    {
        qDebug() << "misses:" << 0 << "hits:" << 0;
        return 0.0;
    }

    void barrier()
    {
        if (m_comm)
            m_comm->barrier();
    }

    void blockMap()
    {
        if (m_size > 0 && m_comm)
            m_mapper->setMapping(m_size, m_comm->size());
    }

    void init()
    {
        // A second allocation releases the first instead of leaking it.
        release(m_bufferManager, m_local, m_localCount);
        allocate(m_mapper, m_bufferManager, m_local, m_localCount);
        m_firstId = m_mapper->firstIndex(m_wid);
        refreshFastPath();
    }

    // Whether the mapping places ids at all; the same answer on every rank,
    // which decides whether the collective allocation takes place.
    bool storable(const zebDistributedMapper *mapper) const
    {
        if (!m_comm || mapper->count() <= 0)
            return false;
        if (mapper->rankCount() != m_comm->size() || mapper->offsetCount() != mapper->rankCount() + 1) {
            qWarning() << "zebDistributedArray: no mapping of" << mapper->count() << "ids over"
                       << m_comm->size() << "ranks; the array holds no storage";
            return false;
        }
        return true;
    }

    // A rank without elements still takes a one-element buffer: its block
    // is empty (count 0), but it joins the collective allocation and release
    // like every other rank.
    void allocate(const zebDistributedMapper *mapper, zebDistributedBufferManager *&bufferManager, T *&local,
                  qlonglong &count)
    {
        const bool store = storable(mapper);
        count = store ? mapper->count(m_wid) : 0;
        if (count < 1)
            qWarning() << "allocation with size == 0 !" << (m_comm ? m_comm->wid() : m_wid);
        if (!store)
            return;
        bufferManager = m_comm->createBufferManager();
        if (!m_cache && count > 0)
            m_cache = new Cache(this);
        local = bufferManager->template allocate<T>(std::max<qlonglong>(count, 1));
        if (!local) {
            qCritical() << "zebDistributedArray: cannot allocate" << count << "elements on rank" << m_wid;
            count = 0;
        }
    }

    void release(zebDistributedBufferManager *&bufferManager, T *&local, qlonglong &count)
    {
        if (bufferManager) {
            bufferManager->template deallocate<T>(local);
            m_comm->destroyBufferManager(bufferManager);
        }
        bufferManager = nullptr;
        local = nullptr;
        count = 0;
        if (&local == &m_local) {
            m_remote.clear();
            refreshFastPath();
        }
    }

    // Ids and ranges outside the array would reach past a rank's buffer:
    // they are refused on the paths that leave the own block.
    bool valid(qlonglong index, qlonglong count, const char *what) const
    {
        if (m_bufferManager && index >= 0 && count >= 0 && index <= m_size - count)
            return true;
        qWarning("zebDistributedArray::%s: ids %lld .. %lld outside the array of %lld%s", what, index,
                 index + count - 1, m_size, m_bufferManager ? "" : " (no storage)");
        return false;
    }

    template <typename Op>
    void splitRange(qlonglong index, T *values, qlonglong count, Op op)
    {
        if (!valid(index, count, "range") || count == 0)
            return;
        do {
            const qlonglong owner = m_mapper->owner(index);
            const qlonglong position = m_mapper->globalToLocal(index, owner);
            const qlonglong room = m_mapper->lastIndex(owner) - index + 1;
            if (count > room && owner + 1 < m_mapper->rankCount()) {
                op(qint32(owner), position, values, room);
                index += room;
                values += room;
                count -= room;
                continue;
            }
            op(qint32(owner), position, values, std::min(count, std::max<qlonglong>(room, 0)));
            return;
        } while (true);
    }

    // Keeps the cache from answering with values from before our own write.
    void forget(qlonglong index, qlonglong count)
    {
        if (m_cache)
            m_cache->invalidate(index, count);
    }

    // Read by every at(): first, next to each other.
    T *m_fastBase = nullptr;
    qlonglong m_fastCount = 0;
    qlonglong m_firstId = 0;
    qlonglong m_epochSize = 0;
    const EpochBucket *m_epochTable = nullptr;
    int m_epochShift = 0;
    T *m_local = nullptr;
    qlonglong m_localCount = 0;
    mutable T m_readValue = T();
    Cache *m_cache = nullptr;
    zebDistributedBufferManager *m_bufferManager = nullptr;
    bool m_locked = false;
    std::vector<RemoteBlock> m_remote;
    std::vector<EpochBucket> m_epochBuckets;
};
