#pragma once

#include "zebDistributedBufferManager.h"
#include "zebDistributedMapper.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>

template <typename T> class zebDistributedArray;

// Copies of runs of another rank's elements, kept for one array on one rank
// so that reads of remote elements fetch a whole line per buffer-manager
// call. Lines are not coherent with other ranks' writes; the array drops the
// lines its own rank writes to.
template <typename T, int Prealloc = 128, int Length = 32>
class zebDistributedArrayCache
{
public:
    explicit zebDistributedArrayCache(zebDistributedArray<T> *array)
        : m_array(array)
    {
        for (int i = 0; i < Length; ++i) {
            m_lines[i].resize(Prealloc);
            m_ids[i] = EmptyId;
        }
    }

    virtual ~zebDistributedArrayCache() = default;

    // Address of the cached copy of element `id` owned by `owner`; valid
    // until the next value() or clear().
    T *value(const qlonglong &id, const int &owner)
    {
        for (int i = 0; i < Length; ++i) {
            if (m_ids[i] <= id && id < m_ids[i] + m_lines[i].size()) {
                ++m_hits;
                m_last = i;
                return m_lines[i].data() + (id - m_ids[i]);
            }
        }
        ++m_misses;
        const int line = (m_last + 1) % Length;
        zebDistributedMapper *mapper = m_array->mapper();
        const qlonglong n = std::min<qlonglong>(Prealloc, mapper->lastIndex(owner) - id + 1);
        m_ids[line] = id;
        m_lines[line].resize(int(n));
        m_array->bufferManager()->get(owner, mapper->globalToLocal(id, owner), m_lines[line].data(), n);
        m_last = line;
        return m_lines[line].data();
    }

    void clear()
    {
        for (int i = 0; i < Length; ++i) {
            m_ids[i] = EmptyId;
            m_lines[i].clear();
            m_lines[i].resize(Prealloc);
        }
        m_last = -1;
    }

    // Drops every line that holds an id of [first, first + count): after a
    // write of the own rank the next read fetches the new values.
    void invalidate(qlonglong first, qlonglong count)
    {
        const qlonglong end = first + count;
        for (int i = 0; i < Length; ++i) {
            if (m_ids[i] < end && first < m_ids[i] + m_lines[i].size()) {
                m_ids[i] = EmptyId;
                m_lines[i].resize(Prealloc);
            }
        }
    }

    double hitrate()
    {
        const qlonglong total = m_hits + m_misses;
        qDebug() << "misses:" << m_misses << "hits:" << m_hits;
        return total ? double(m_hits) / double(total) : 0.0;
    }

    qlonglong hits() const { return m_hits; }
    qlonglong misses() const { return m_misses; }
    // Global id of the first element of line i, -129 for an empty line.
    qlonglong lineId(int i) const { return m_ids[i]; }
    int lineSize(int i) const { return m_lines[i].size(); }

private:
    Q_DISABLE_COPY(zebDistributedArrayCache)
    // A range (-129 .. -2) that holds no valid id, whatever the line's size.
    static constexpr qlonglong EmptyId = -129;

    QVarLengthArray<T, Prealloc> m_lines[Length];
    qlonglong m_ids[Length];
    qlonglong m_hits = 0;
    qlonglong m_misses = 0;
    int m_last = -1;
    zebDistributedArray<T> *m_array;
};
