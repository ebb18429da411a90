#include "zebDistributedGraphTopology.h"

#include "zebDistributedBufferManager.h"
#include "zebDistributedCommunicator.h"
#include "zebDistributedGraphMetisPart_p.h"
#include "zebDistributedMapper.h"

#include <zebLog.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using LongArray = zebDistributedArray<qlonglong>;

namespace {
// Below this many own vertices the vertex-to-row index is built in line.
constexpr qlonglong ThreadedRows = 4096;
} // namespace

// A read knows a rank's vertex block before it parses: a helper thread puts
// one node per own vertex into the index meanwhile, and the decomposition
// later hands it the rule (rows and their numbers) to correct it by, in one
// ordered walk that also drops the vertices without neighbours.
struct zebDistributedGraphTopology::RowIndexDraft
{
    qlonglong first = 0;
    qlonglong last = -1;
    QMap<qlonglong, qlonglong> map;
    std::mutex mutex;
    std::condition_variable decided;
    bool ready = false;
    std::atomic<bool> cancelled{false};
    std::function<void(QMap<qlonglong, qlonglong> &)> finish;
    std::thread thread;
};

void zebDistributedGraphTopology::startRowIndexDraft(qlonglong first, qlonglong last)
{
    cancelRowIndexDraft();
    auto *draft = new RowIndexDraft;
    draft->first = first;
    draft->last = last;
    draft->thread = std::thread([draft] {
        for (qlonglong v = draft->first; v <= draft->last; ++v) {
            draft->map.insert(draft->map.cend(), v, v - draft->first);
            if ((v & 4095) == 0 && draft->cancelled.load(std::memory_order_relaxed))
                return;
        }
        std::unique_lock<std::mutex> lock(draft->mutex);
        draft->decided.wait(lock, [draft] { return draft->ready; });
        auto finish = std::move(draft->finish);
        lock.unlock();
        if (finish)
            finish(draft->map);
    });
    m_rowDraft = draft;
}

void zebDistributedGraphTopology::cancelRowIndexDraft()
{
    RowIndexDraft *draft = m_rowDraft;
    if (!draft)
        return;
    m_rowDraft = nullptr;
    draft->cancelled = true;
    {
        std::lock_guard<std::mutex> lock(draft->mutex);
        draft->finish = nullptr;
        draft->ready = true;
    }
    draft->decided.notify_one();
    draft->thread.join();
    delete draft;
}

zebDistributedGraphTopology::zebDistributedGraphTopology()
    : zebDistributedContainer(0)
{
    barrier();
}

zebDistributedGraphTopology::zebDistributedGraphTopology(const qlonglong &size)
    : zebDistributedContainer(size)
{
    if (size > 0 && m_comm)
        m_mapper->setMapping(size, m_comm->size());
    initialize();
    barrier();
}

zebDistributedGraphTopology::zebDistributedGraphTopology(const qlonglong &size, zebDistributedMapper *mapper)
    : zebDistributedContainer(size, mapper)
{
    initialize();
    barrier();
}

zebDistributedGraphTopology::~zebDistributedGraphTopology()
{
    clear();
}

void zebDistributedGraphTopology::barrier()
{
    if (m_comm)
        m_comm->barrier();
}

void zebDistributedGraphTopology::initialize()
{
    if (zebLogger::isEnabled(zebLog::Debug))
        zebLogDebug() << "initialize graph with" << size() << "vertexes, rank =" << m_wid;
    const int ranks = m_comm ? m_comm->size() : 1;
    // Without a mapping of every vertex the arrays would have no blocks to
    // follow: such a topology stays empty on every rank alike.
    if (size() <= 0 || m_mapper->rankCount() != ranks || m_mapper->offsetCount() != ranks + 1) {
        if (size() > 0)
            qWarning() << "zebDistributedGraphTopology::initialize:" << size()
                       << "vertices cannot be spread over" << ranks << "ranks; the topology stays empty";
        m_size = 0;
        return;
    }
    auto *offsets = new zebDistributedMapper(*m_mapper);
    offsets->setMap(size() + 1, ranks);
    m_vertex_to_edge = new LongArray(size() + 1, offsets);
    m_vertex_to_edge->fill(0);
    m_neighbour_count = new LongArray(size() + 1, offsets);
    m_neighbour_count->fill(0);
    m_edge_count = new LongArray(ranks);
    m_edge_count->fill(0);
}

void zebDistributedGraphTopology::clear()
{
    cancelRowIndexDraft();
    barrier();
    m_size = 0;
    m_assembled = false;
    m_mapper->clear();
    delete m_neighbour_count;
    delete m_edge_count;
    delete m_vertex_to_edge;
    delete m_edge_to_vertex;
    releaseMapper(m_dd.entry_mapper);
    delete m_dd.entry_numbers;
    m_neighbour_count = m_edge_count = m_vertex_to_edge = m_edge_to_vertex = nullptr;
    m_dd.entry_numbers = nullptr;
    // Edges recorded before belong to the graph being cleared.
    m_dd.own_map.clear();
    m_dd.cross_map.clear();
    m_dd.foreign_map.clear();
    barrier();
}

void zebDistributedGraphTopology::resize(qlonglong size)
{
    if (size == this->size() && (m_neighbour_count || size == 0))
        return;
    clear();
    m_size = size;
    if (size > 0 && m_comm)
        m_mapper->setMapping(size, m_comm->size());
    initialize();
}

void zebDistributedGraphTopology::addEdge(qlonglong from, qlonglong to)
{
    if (from < 0 || from >= size() || to < 0 || to >= size()) {
        qWarning() << "zebDistributedGraphTopology::addEdge(" << from << "," << to
                   << "): vertex outside 0 .." << size() - 1;
        return;
    }
    if (m_mapper->owner(from) == m_wid)
        m_dd.own_map[from].insert(to);
    else if (m_mapper->owner(to) == m_wid)
        m_dd.cross_map[from].insert(to);
    else
        m_dd.foreign_map[from].insert(to);
}

// Collective: every rank tells how many row entries it has, the entry mapper
// gives each rank its block of numbers, and the entry-number array starts
// with -1 everywhere. Returns the first number of the calling rank.
qlonglong zebDistributedGraphTopology::startEntryNumbering(qlonglong total)
{
    DDData &dd = m_dd;
    std::vector<qlonglong> totals(size_t(m_comm->size()), 0);
    m_comm->gather(&total, totals.data(), 1, 0, true);
    releaseMapper(dd.entry_mapper);
    dd.entry_mapper = newEdgeMapper(totals);
    dd.entry_mapper->ref();

    delete dd.entry_numbers;
    const qlonglong e = m_edge_to_vertex->size();
    dd.entry_numbers = e > 0 ? new LongArray(e, m_edge_to_vertex->mapper()) : new LongArray(0);
    dd.entry_numbers->fill(-1);
    return dd.entry_mapper->firstIndex(m_wid);
}

zebDistributedMapper *zebDistributedGraphTopology::newEdgeMapper(const std::vector<qlonglong> &perRank) const
{
    const int ranks = int(perRank.size());
    qlonglong total = 0;
    for (qlonglong c : perRank)
        total += c;
    auto *m = new zebDistributedMapper;
    m->initMap(total, ranks);
    qlonglong offset = 0;
    for (int r = 0; r < ranks; ++r) {
        m->setMap(offset, r);
        offset += perRank[size_t(r)];
    }
    return m;
}

// Assembly in four steps separated by barriers: the ranks add the sizes of
// the lists they recorded for other ranks' vertices into the owners' counts;
// each owner lays out provisional slots and copies its own lists there; the
// others claim slots with compare-and-swap; each owner then sorts and merges
// its slots locally and lays out the exact arrays. Every recorded edge thus
// reaches its owner, duplicates included, and is merged there.
void zebDistributedGraphTopology::assemble()
{
    if (!m_neighbour_count || !m_comm) {
        qWarning() << "zebDistributedGraphTopology::assemble: the topology has no vertices";
        return;
    }
    const int ranks = m_comm->size();
    const qlonglong first = m_mapper->firstIndex(m_wid);
    const qlonglong ownCount = m_mapper->count(m_wid);

    // Edges of other ranks' vertices, by source, duplicates removed.
    IdMap remote = m_dd.cross_map;
    for (auto it = m_dd.foreign_map.cbegin(); it != m_dd.foreign_map.cend(); ++it)
        remote[it.key()].insert(it.value().begin(), it.value().end());

    barrier();
    m_neighbour_count->fill(0);

    // Count reports, in runs of consecutive ids with short gaps as zeros.
    {
        constexpr int Run = 510;
        qlonglong buffer[Run + 2];
        qlonglong start = -1, prev = -1;
        int b = 0;
        for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
            const qlonglong k = it.key();
            const qlonglong z = qlonglong(it.value().size());
            if (start < 0) {
                start = prev = k;
            } else {
                const qlonglong gap = k - prev;
                if (b + gap >= Run) {
                    m_neighbour_count->addAssign(start, buffer, b);
                    start = k;
                    b = 0;
                } else {
                    for (qlonglong g = 1; g < gap; ++g)
                        buffer[b++] = 0;
                }
            }
            buffer[b++] = z;
            prev = k;
        }
        if (b > 0)
            m_neighbour_count->addAssign(start, buffer, b);
    }
    barrier();

    // Provisional slots: reported counts plus the own lists.
    qlonglong *nc = m_neighbour_count->localData();
    qlonglong *vte = m_vertex_to_edge->localData();
    for (auto it = m_dd.own_map.cbegin(); it != m_dd.own_map.cend(); ++it)
        nc[it.key() - first] += qlonglong(it.value().size());
    qlonglong provisionalCount = 0;
    for (qlonglong k = 0; k < ownCount; ++k)
        provisionalCount += nc[k];
    std::vector<qlonglong> perRank(size_t(ranks), 0);
    m_comm->gather(&provisionalCount, perRank.data(), 1, 0, true);
    zebDistributedMapper *provisionalMapper = newEdgeMapper(perRank);
    const qlonglong provisionalFirst = provisionalMapper->firstIndex(m_wid);
    {
        qlonglong cur = provisionalFirst;
        for (qlonglong k = 0; k < ownCount; ++k) {
            vte[k] = cur;
            cur += nc[k];
        }
    }
    LongArray *provisional = new LongArray(provisionalMapper->count(), provisionalMapper);
    provisional->fill(-1);
    qlonglong *slotsOf = provisional->localData();
    for (auto it = m_dd.own_map.cbegin(); it != m_dd.own_map.cend(); ++it) {
        const qlonglong k = it.key() - first;
        qlonglong *out = slotsOf + (vte[k] - provisionalFirst);
        for (qlonglong t : it.value())
            *out++ = t;
    }
    m_vertex_to_edge->clearCache();
    m_neighbour_count->clearCache();
    barrier();

    // Claims: every remote list goes into its owner's free slots.
    zebDistributedMapper *pm = provisional->mapper();
    qlonglong unplaced = 0;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        const qlonglong s = m_vertex_to_edge->at(it.key());
        const qlonglong c = m_neighbour_count->at(it.key());
        qlonglong p = s;
        for (qlonglong t : it.value()) {
            bool placed = false;
            for (; p < s + c && !placed; ++p) {
                qlonglong value = t, compare = -1;
                const qlonglong owner = pm->owner(p);
                placed = provisional->bufferManager()->compareAndSwap(qint32(owner), pm->globalToLocal(p, owner),
                                                                      &value, &compare);
            }
            if (!placed)
                ++unplaced;
        }
    }
    if (unplaced)
        qWarning() << "zebDistributedGraphTopology::assemble:" << unplaced << "edges found no slot on rank" << m_wid;
    barrier();

    // Local merge: sorted lists without duplicates, exact counts.
    std::vector<qlonglong> merged;
    merged.reserve(size_t(provisionalCount));
    std::vector<qlonglong> counts(size_t(ownCount), 0);
    for (qlonglong k = 0; k < ownCount; ++k) {
        qlonglong *b = slotsOf + (vte[k] - provisionalFirst);
        qlonglong *e = b + nc[k];
        // Unclaimed slots hold -1 and sort to the front.
        std::sort(b, e);
        qlonglong *keep = std::lower_bound(b, e, 0LL);
        const size_t before = merged.size();
        std::unique_copy(keep, e, std::back_inserter(merged));
        counts[size_t(k)] = qlonglong(merged.size() - before);
    }
    qlonglong exact = qlonglong(merged.size());
    m_comm->gather(&exact, perRank.data(), 1, 0, true);
    delete provisional;
    zebDistributedMapper *edgeMapper = newEdgeMapper(perRank);
    delete m_edge_to_vertex;
    m_edge_to_vertex = new LongArray(edgeMapper->count(), edgeMapper);
    {
        qlonglong cur = edgeMapper->firstIndex(m_wid);
        for (qlonglong k = 0; k < ownCount; ++k) {
            nc[k] = counts[size_t(k)];
            vte[k] = cur;
            cur += counts[size_t(k)];
        }
        // The closing element of the last rank: no neighbours, the total.
        if (m_wid == ranks - 1) {
            nc[ownCount] = 0;
            vte[ownCount] = edgeMapper->count();
        }
    }
    if (!merged.empty())
        std::copy(merged.begin(), merged.end(), m_edge_to_vertex->localData());
    m_edge_count->localData()[0] = exact;
    m_neighbour_count->clearCache();
    m_vertex_to_edge->clearCache();
    m_edge_count->clearCache();
    // The recorded edges are spent. Releasing their nodes costs as much as
    // the decomposition build on few ranks, so a large set of them is
    // released beside it.
    IdMap spent[3];
    spent[0].swap(m_dd.own_map);
    spent[1].swap(m_dd.cross_map);
    spent[2].swap(m_dd.foreign_map);
    constexpr int ThreadedKeys = 4096;
    std::thread releaser;
    if (spent[0].size() + spent[1].size() + spent[2].size() >= ThreadedKeys)
        releaser = std::thread([&spent] {
            for (IdMap &m : spent)
                m.clear();
        });
    else
        for (IdMap &m : spent)
            m.clear();
    m_assembled = true;
    barrier();
    assembleDomainDecompositionFeatures();
    if (releaser.joinable())
        releaser.join();
}

void zebDistributedGraphTopology::rlock()
{
    if (!m_assembled)
        return;
    m_neighbour_count->rlock();
    m_vertex_to_edge->rlock();
    m_edge_to_vertex->rlock();
}

void zebDistributedGraphTopology::unlock()
{
    if (!m_assembled)
        return;
    m_neighbour_count->unlock();
    m_vertex_to_edge->unlock();
    m_edge_to_vertex->unlock();
}

void zebDistributedGraphTopology::stats() const
{
    qDebug() << m_wid << "m_vertex_to_edge stats:";
    if (m_vertex_to_edge)
        m_vertex_to_edge->stats();
    qDebug() << m_wid << "m_edge_to_vertex stats:";
    if (m_edge_to_vertex)
        m_edge_to_vertex->stats();
}

void zebDistributedGraphTopology::buildDomainDecompositionMaps()
{
    if (!m_assembled)
        return;
    DDData &dd = m_dd;
    dd.own_map.clear();
    dd.cross_map.clear();
    dd.foreign_map.clear();
    // Each build describes the current graph alone.
    dd.rank_map.clear();
    std::set<qlonglong> halo;
    const qlonglong first = m_mapper->firstIndex(m_wid);
    const qlonglong last = m_mapper->lastIndex(m_wid);
    const qlonglong *nc = m_neighbour_count->localData();
    const qlonglong *etv = m_edge_to_vertex->localData();
    qlonglong pos = 0;
    // Own vertices come in ascending order, after every halo key: their rows
    // go in at the end of the maps.
    for (qlonglong v = first; v <= last; ++v) {
        const qlonglong c = nc[v - first];
        if (c == 0)
            continue;
        const qlonglong *list = etv + pos;
        pos += c;
        bool interface = false;
        std::set<qlonglong> row;
        for (qlonglong i = 0; i < c; ++i) {
            const qlonglong u = list[i];
            if (u < first) {
                row.insert(u);
                dd.cross_map[u].insert(v);
                halo.insert(u);
            } else if (u <= last) {
                row.insert(u);
            } else {
                interface = true;
            }
        }
        IdMap &target = interface ? dd.cross_map : dd.own_map;
        target.insert(target.cend(), v, std::move(row));
    }
    dd.own_count = dd.own_map.size();
    dd.cross_count = dd.cross_map.size();

    for (auto it = dd.cross_map.cbegin(); it != dd.cross_map.cend(); ++it) {
        const qlonglong v = it.key();
        const qlonglong o = m_mapper->owner(v);
        if (o == m_wid)
            dd.rank_map[m_wid].insert(v);
        const qlonglong s = m_vertex_to_edge->at(v);
        const qlonglong c = m_neighbour_count->at(v);
        for (qlonglong p = s; p < s + c; ++p) {
            const qlonglong ou = m_mapper->owner(m_edge_to_vertex->at(p));
            if (ou != m_wid && o <= ou)
                dd.rank_map[ou].insert(v);
        }
    }

    m_neighbour_count->rlock();
    m_vertex_to_edge->rlock();
    m_edge_to_vertex->rlock();
    for (qlonglong u : halo) {
        const qlonglong s = m_vertex_to_edge->at(u);
        const qlonglong c = m_neighbour_count->at(u);
        for (qlonglong p = s; p < s + c; ++p) {
            const qlonglong w = m_edge_to_vertex->at(p);
            if (halo.count(w))
                dd.foreign_map[u].insert(w);
        }
    }
    m_neighbour_count->unlock();
    m_vertex_to_edge->unlock();
    m_edge_to_vertex->unlock();
    barrier();
}

void zebDistributedGraphTopology::buildDomainDecompositionData()
{
    if (!m_assembled)
        return;
    DDData &dd = m_dd;

    for (auto it = dd.foreign_map.begin(); it != dd.foreign_map.end();) {
        if (!dd.cross_map.contains(it.key())) {
            it = dd.foreign_map.erase(it);
            continue;
        }
        std::set<qlonglong> &set = it.value();
        for (auto s = set.begin(); s != set.end();) {
            if (*s == it.key() || !dd.cross_map.contains(*s))
                s = set.erase(s);
            else
                ++s;
        }
        ++it;
    }

    // The tables describe this build alone.
    dd.row_offsets.clear();
    dd.row_entries.clear();
    dd.row_of_vertex.clear();
    dd.row_ids.clear();
    dd.row_offsets.reserve(dd.own_map.size() + dd.cross_map.size() + dd.foreign_map.size() + 1);
    qlonglong row = 0, off = 0;
    for (const IdMap *map : {&dd.own_map, &dd.cross_map}) {
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            dd.row_of_vertex.insert(dd.row_of_vertex.cend(), it.key(), row++);
            dd.row_ids.append(it.key());
            dd.row_offsets.append(off);
            off += qlonglong(it.value().size());
        }
    }
    dd.row_offsets.append(off);
    for (auto it = dd.foreign_map.cbegin(); it != dd.foreign_map.cend(); ++it) {
        if (dd.row_of_vertex.contains(it.key()))
            continue;
        dd.row_of_vertex[it.key()] = row++;
        dd.row_ids.append(it.key());
        dd.row_offsets.append(dd.row_offsets.last());
    }
    qlonglong total = 0;
    for (const IdMap *map : {&dd.own_map, &dd.cross_map, &dd.foreign_map})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            total += qlonglong(it.value().size());
    dd.row_entries.reserve(total);
    for (const IdMap *map : {&dd.own_map, &dd.cross_map, &dd.foreign_map})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            for (qlonglong u : it.value())
                dd.row_entries.append(u);

    qlonglong next = startEntryNumbering(total);

    m_neighbour_count->rlock();
    m_vertex_to_edge->rlock();
    m_edge_to_vertex->rlock();
    for (qlonglong i = 0; i + 1 < dd.row_offsets.size(); ++i) {
        const qlonglong v = dd.row_ids[i];
        const qlonglong count = dd.row_offsets[i + 1] - dd.row_offsets[i];
        const qlonglong s = m_vertex_to_edge->at(v);
        const qlonglong c = m_neighbour_count->at(v);
        if (count <= 0 || c <= 0)
            continue;
        for (qlonglong j = 0; j < count; ++j) {
            const qlonglong u = dd.row_entries[dd.row_offsets[i] + j];
            for (qlonglong p = s; p < s + c; ++p) {
                if (m_edge_to_vertex->at(p) == u) {
                    dd.entry_numbers->setAt(p, next++);
                    break;
                }
            }
        }
    }
    m_neighbour_count->unlock();
    m_vertex_to_edge->unlock();
    m_edge_to_vertex->unlock();
    dd.own_map.clear();
    dd.cross_map.clear();
    barrier();
}

namespace {

using IdVector = std::vector<qlonglong>;

// Copies the concatenation of runs into a table in one allocation.
void fillTable(zebArray<qlonglong, 0> &table, std::initializer_list<const IdVector *> runs)
{
    qlonglong total = 0;
    for (const IdVector *r : runs)
        total += qlonglong(r->size());
    table.clear();
    table.resize(total);
    if (total == 0)
        return;
    qlonglong *out = table.data();
    for (const IdVector *r : runs) {
        if (!r->empty())
            std::memcpy(out, r->data(), r->size() * sizeof(qlonglong));
        out += r->size();
    }
}

bool strictlyAscending(const qlonglong *b, const qlonglong *e)
{
    return std::adjacent_find(b, e, [](qlonglong x, qlonglong y) { return x >= y; }) == e;
}

} // namespace

// The tables of buildDomainDecompositionMaps() followed by
// buildDomainDecompositionData(), produced straight from the compressed rows:
// the interior and interface rows never pass through ordered maps of ordered
// sets, which were built only to be flattened and released. The rows keep the
// two-step order: interior vertices, halo vertices, interface vertices, then
// the halo-to-halo entries.
void zebDistributedGraphTopology::buildDomainDecomposition()
{
    if (!m_assembled)
        return;
    DDData &dd = m_dd;
    const int ranks = m_comm->size();
    dd.own_map.clear();
    dd.cross_map.clear();
    dd.foreign_map.clear();
    dd.rank_map.clear();
    const qlonglong first = m_mapper->firstIndex(m_wid);
    const qlonglong last = m_mapper->lastIndex(m_wid);
    const qlonglong *nc = m_neighbour_count->localData();
    const qlonglong *etv = m_edge_to_vertex->localData();

    // Rows by vertex, in key order: the halo, then the own vertices. A node
    // per row makes it the costliest table, and its own rows follow from the
    // local lists alone (a vertex with neighbours is a row, an interior one
    // when none of them lies after the block): a large one is built on a
    // helper thread from the start, which adds the halo rows once they are
    // known, while the rest of the tables are laid out here.
    QMap<qlonglong, qlonglong> rowOfVertex;
    std::vector<QMap<qlonglong, qlonglong>::iterator> interfaceRows;
    qlonglong interiorRows = 0;
    auto ownRowsOfVertex = [&] {
        qlonglong at = 0;
        for (qlonglong v = first; v <= last; ++v) {
            const qlonglong c = nc[v - first];
            if (c <= 0)
                continue;
            const qlonglong *list = etv + at;
            at += c;
            const bool interface = std::any_of(list, list + c, [last](qlonglong u) { return u > last; });
            auto it = rowOfVertex.insert(rowOfVertex.cend(), v, interface ? -1 : interiorRows++);
            if (interface)
                interfaceRows.push_back(it);
        }
    };
    const IdVector *haloHanded = nullptr; // handed over with the number of interior rows
    qlonglong handedOwnRows = -1;
    auto haloRowsOfVertex = [&] {
        const qlonglong ownRows = handedOwnRows;
        const auto firstOwn = rowOfVertex.cbegin();
        for (size_t h = 0; h < haloHanded->size(); ++h)
            rowOfVertex.insert(firstOwn, (*haloHanded)[h], ownRows + qlonglong(h));
        const qlonglong interfaceBase = ownRows + qlonglong(haloHanded->size());
        for (size_t b = 0; b < interfaceRows.size(); ++b)
            interfaceRows[b].value() = interfaceBase + qlonglong(b);
    };
    std::mutex handOver;
    std::condition_variable haloKnown;
    RowIndexDraft *draft = m_rowDraft;
    m_rowDraft = nullptr;
    if (draft && (draft->first != first || draft->last != last)) {
        m_rowDraft = draft;
        cancelRowIndexDraft();
        draft = nullptr;
    }
    std::thread rowOfVertexBuilder;
    if (!draft && last - first + 1 >= ThreadedRows) {
        rowOfVertexBuilder = std::thread([&] {
            ownRowsOfVertex();
            std::unique_lock<std::mutex> lock(handOver);
            haloKnown.wait(lock, [&] { return haloHanded != nullptr; });
            lock.unlock();
            haloRowsOfVertex();
        });
    }

    // Own rows: the entries up to the block's end. An ascending list keeps a
    // prefix of itself, so a row is its list position and length; other
    // lists are sorted into a side buffer with the position of each id's
    // first occurrence (its entry number follows), and the row points there
    // with a negative start.
    struct Rows
    {
        IdVector ids, start, length, listStart;
        qlonglong entries = 0;
        void add(qlonglong v, qlonglong s, qlonglong n, qlonglong list)
        {
            ids.push_back(v);
            start.push_back(s);
            length.push_back(n);
            listStart.push_back(list);
            entries += n;
        }
    } own, iface;
    own.ids.reserve(size_t(std::max<qlonglong>(0, last - first + 1)));
    own.start.reserve(own.ids.capacity());
    own.length.reserve(own.ids.capacity());
    IdVector sideValues, sidePos;
    std::vector<std::pair<qlonglong, qlonglong>> haloPairs; // (halo vertex, own vertex)
    std::vector<std::pair<qlonglong, qlonglong>> scratch;
    qlonglong pos = 0;
    for (qlonglong v = first; v <= last; ++v) {
        const qlonglong c = nc[v - first];
        if (c <= 0)
            continue;
        const qlonglong *list = etv + pos;
        const qlonglong listStart = pos;
        pos += c;
        if (strictlyAscending(list, list + c)) {
            const qlonglong kept = std::upper_bound(list, list + c, last) - list;
            for (const qlonglong *u = list; u != list + kept && *u < first; ++u)
                haloPairs.emplace_back(*u, v);
            if (kept < c)
                iface.add(v, listStart, kept, listStart);
            else
                own.add(v, listStart, kept, listStart);
            continue;
        }
        scratch.clear();
        bool interface = false;
        for (qlonglong i = 0; i < c; ++i) {
            if (list[i] <= last)
                scratch.emplace_back(list[i], listStart + i);
            else
                interface = true;
        }
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end(),
                                  [](const auto &x, const auto &y) { return x.first == y.first; }),
                      scratch.end());
        const qlonglong side = -1 - qlonglong(sideValues.size());
        for (const auto &x : scratch) {
            sideValues.push_back(x.first);
            sidePos.push_back(x.second);
            if (x.first < first)
                haloPairs.emplace_back(x.first, v);
        }
        (interface ? iface : own).add(v, side, qlonglong(scratch.size()), listStart);
    }
    const IdVector &ownIds = own.ids;
    const IdVector &ifaceIds = iface.ids;

    // Halo rows: for each earlier-rank neighbour, the own vertices joined to it.
    std::sort(haloPairs.begin(), haloPairs.end());
    IdVector haloIds, haloOffsets, haloEntries;
    haloEntries.reserve(haloPairs.size());
    for (const auto &x : haloPairs) {
        if (haloIds.empty() || haloIds.back() != x.first) {
            haloIds.push_back(x.first);
            haloOffsets.push_back(qlonglong(haloEntries.size()));
        }
        haloEntries.push_back(x.second);
    }
    haloPairs = {};

    const qlonglong ownRows = qlonglong(ownIds.size());
    const qlonglong haloRows = qlonglong(haloIds.size());
    {
        std::lock_guard<std::mutex> lock(handOver);
        handedOwnRows = ownRows;
        haloHanded = &haloIds;
    }
    haloKnown.notify_one();
    if (draft) {
        // Every own vertex is a key of the draft, numbered as if each were
        // an interior row: up to the first vertex that is not, that holds;
        // from there on keep those with a row and give them their row. Then
        // put the halo in front.
        auto correct = [&, ownRows, haloRows](QMap<qlonglong, qlonglong> &map) {
            const qlonglong unbroken = std::partition_point(ownIds.begin(), ownIds.end(), [&](const qlonglong &v) {
                                           return v - first == qlonglong(&v - ownIds.data());
                                       }) - ownIds.begin();
            size_t a = size_t(unbroken), b = 0;
            const qlonglong interfaceBase = ownRows + haloRows;
            for (auto it = map.lowerBound(first + unbroken); it != map.end();) {
                const qlonglong v = it.key();
                if (a < ownIds.size() && ownIds[a] == v) {
                    it.value() = qlonglong(a++);
                    ++it;
                } else if (b < ifaceIds.size() && ifaceIds[b] == v) {
                    it.value() = interfaceBase + qlonglong(b++);
                    ++it;
                } else {
                    it = map.erase(it);
                }
            }
            interiorRows = qlonglong(a);
            const auto firstOwn = map.cbegin();
            for (size_t h = 0; h < haloIds.size(); ++h)
                map.insert(firstOwn, haloIds[h], ownRows + qlonglong(h));
        };
        {
            std::lock_guard<std::mutex> lock(draft->mutex);
            draft->finish = correct;
            draft->ready = true;
        }
        draft->decided.notify_one();
    } else if (!rowOfVertexBuilder.joinable()) {
        ownRowsOfVertex();
        haloRowsOfVertex();
    }

    // The halo vertices' lists live on other ranks: fetch each once and derive
    // from it the ranks sharing the vertex, its halo-to-halo entries and the
    // positions of the own vertices in it.
    std::vector<IdVector> rankLists(static_cast<size_t>(ranks));
    IdVector haloPos(haloEntries.size(), -1), foreignEntries, buffer, halo;
    m_neighbour_count->rlock();
    m_vertex_to_edge->rlock();
    m_edge_to_vertex->rlock();
    for (size_t h = 0; h < haloIds.size(); ++h) {
        const qlonglong u = haloIds[h];
        const qlonglong o = m_mapper->owner(u);
        const qlonglong s = m_vertex_to_edge->at(u);
        qlonglong c = m_neighbour_count->at(u);
        buffer.resize(size_t(std::max<qlonglong>(0, c)));
        if (c > 0)
            m_edge_to_vertex->copyIntoArray(s, buffer.data(), c);
        buffer.resize(size_t(std::max<qlonglong>(0, c)));
        bool inHalo = false;
        halo.clear();
        for (qlonglong w : buffer) {
            const qlonglong ou = w >= first && w <= last ? m_wid : m_mapper->owner(w);
            if (ou != m_wid && o <= ou && (rankLists[size_t(ou)].empty() || rankLists[size_t(ou)].back() != u))
                rankLists[size_t(ou)].push_back(u);
            if (w < first && std::binary_search(haloIds.begin(), haloIds.end(), w)) {
                inHalo = true;
                if (w != u)
                    halo.push_back(w);
            }
        }
        if (inHalo) {
            std::sort(halo.begin(), halo.end());
            halo.erase(std::unique(halo.begin(), halo.end()), halo.end());
            foreignEntries.insert(foreignEntries.end(), halo.begin(), halo.end());
            auto it = dd.foreign_map.insert(dd.foreign_map.end(), u, std::set<qlonglong>());
            it.value().insert(halo.begin(), halo.end());
        }
        const size_t rowEnd = h + 1 < haloIds.size() ? size_t(haloOffsets[h + 1]) : haloEntries.size();
        const bool ascending = strictlyAscending(buffer.data(), buffer.data() + buffer.size());
        for (size_t j = size_t(haloOffsets[h]); j < rowEnd; ++j) {
            const qlonglong v = haloEntries[j];
            auto at = ascending ? std::lower_bound(buffer.begin(), buffer.end(), v) : std::find(buffer.begin(), buffer.end(), v);
            if (at != buffer.end() && *at == v)
                haloPos[j] = s + qlonglong(at - buffer.begin());
        }
    }
    m_neighbour_count->unlock();
    m_vertex_to_edge->unlock();
    m_edge_to_vertex->unlock();

    // Interface vertices are shared with their own rank and every later rank
    // they reach.
    for (size_t i = 0; i < ifaceIds.size(); ++i) {
        const qlonglong v = ifaceIds[i];
        const qlonglong *list = etv + iface.listStart[i];
        const qlonglong c = nc[v - first];
        for (qlonglong j = 0; j < c; ++j) {
            const qlonglong w = list[j];
            if (w <= last)
                continue;
            IdVector &l = rankLists[size_t(m_mapper->owner(w))];
            if (l.empty() || l.back() != v)
                l.push_back(v);
        }
    }
    for (int r = 0; r < ranks; ++r) {
        if (r == m_wid) {
            if (!ifaceIds.empty())
                dd.rank_map[r] = std::set<qlonglong>(ifaceIds.begin(), ifaceIds.end());
        } else if (!rankLists[size_t(r)].empty()) {
            dd.rank_map[r] = std::set<qlonglong>(rankLists[size_t(r)].begin(), rankLists[size_t(r)].end());
        }
    }

    dd.own_count = ownRows;
    dd.cross_count = haloRows + qlonglong(ifaceIds.size());

    // The tables in row order: interior, halo, interface rows, then the
    // halo-to-halo entries after the last offset.
    const qlonglong rows = ownRows + haloRows + qlonglong(ifaceIds.size());
    const qlonglong haloBase = own.entries;
    const qlonglong ifaceBase = haloBase + qlonglong(haloEntries.size());
    dd.row_offsets.clear();
    dd.row_offsets.resize(rows + 1);
    dd.row_entries.clear();
    dd.row_entries.resize(ifaceBase + iface.entries + qlonglong(foreignEntries.size()));
    qlonglong *offsets = dd.row_offsets.data();
    qlonglong *entries = dd.row_entries.data();
    qlonglong off = 0;
    auto layOut = [&](const Rows &r) {
        // Rows that follow each other in the lists are copied as one run.
        const qlonglong *run = nullptr;
        qlonglong runLength = 0, runAt = off;
        auto flush = [&] {
            if (runLength > 0)
                std::memcpy(entries + runAt, run, size_t(runLength) * sizeof(qlonglong));
        };
        for (size_t i = 0; i < r.ids.size(); ++i) {
            *offsets++ = off;
            const qlonglong n = r.length[i], st = r.start[i];
            const qlonglong *from = st >= 0 ? etv + st : sideValues.data() + (-1 - st);
            if (n > 0) {
                if (from != run + runLength) {
                    flush();
                    run = from;
                    runLength = 0;
                    runAt = off;
                }
                runLength += n;
            }
            off += n;
        }
        flush();
    };
    layOut(own);
    for (size_t h = 0; h < haloIds.size(); ++h)
        *offsets++ = haloBase + haloOffsets[h];
    if (!haloEntries.empty())
        std::memcpy(entries + haloBase, haloEntries.data(), haloEntries.size() * sizeof(qlonglong));
    off = ifaceBase;
    layOut(iface);
    *offsets = off;
    if (!foreignEntries.empty())
        std::memcpy(entries + off, foreignEntries.data(), foreignEntries.size() * sizeof(qlonglong));
    fillTable(dd.row_ids, {&ownIds, &haloIds, &ifaceIds});
    qlonglong total = dd.row_entries.size();

    qlonglong next = startEntryNumbering(total);
    // Own positions are written in place; other ranks write only into the
    // lists of their halo vertices, which are other positions.
    qlonglong *numbers = dd.entry_numbers->localData();
    auto number = [&](const Rows &r) {
        for (size_t i = 0; i < r.ids.size(); ++i) {
            const qlonglong n = r.length[i], st = r.start[i];
            if (st >= 0) {
                for (qlonglong j = 0; j < n; ++j)
                    numbers[st + j] = next++;
            } else {
                const qlonglong *p = sidePos.data() + (-1 - st);
                for (qlonglong j = 0; j < n; ++j)
                    numbers[p[j]] = next++;
            }
        }
    };
    number(own);
    for (qlonglong p : haloPos)
        if (p >= 0)
            dd.entry_numbers->setAt(p, next++);
    number(iface);
    if (rowOfVertexBuilder.joinable())
        rowOfVertexBuilder.join();
    if (draft) {
        draft->thread.join();
        rowOfVertex.swap(draft->map);
        delete draft;
    }
    // Both walks classify by the same rule; the index must say so.
    Q_ASSERT(interiorRows == ownRows && rowOfVertex.size() == ownRows + haloRows + qlonglong(ifaceIds.size()));
    dd.row_of_vertex.swap(rowOfVertex);
    barrier();
}

void zebDistributedGraphTopology::assembleDomainDecompositionFeatures()
{
    buildDomainDecomposition();
    // Interface vertices over all ranks.
    if (m_assembled) {
        qlonglong mine = m_dd.rank_map.value(m_wid).size();
        qlonglong sum = 0;
        m_comm->reduce(&mine, &sum, 1, zebDistributedCommunicator::Sum, 0, true);
        m_dd.interface_total = sum;
    }
}

bool zebDistributedGraphTopology::read(const QString &filename, GraphFile format)
{
    zebDistributedArray<qlonglong> *none = nullptr;
    return readWithValues<qlonglong>(filename, format, none);
}

bool zebDistributedGraphTopology::readRows(const QString &filename, GraphFile format, bool withValues,
                                           zebDistributedGraphReader &reader)
{
    clear();
    if (!m_comm)
        return false;
    const int ranks = m_comm->size();
    QElapsedTimer timer;
    // Rank 0 looks at the file first. A plain METIS file is read by all ranks,
    // each parsing one byte range of it; anything else (a compressed stream,
    // which cannot be entered in the middle, or Matrix Market, whose rows
    // run over several lines) is parsed by rank 0 alone.
    enum Plan { Refused = -1, Serial = 0, Parts = 1 };
    qlonglong plan[6] = {Serial, 0, 0, 0, 0, 0}; // plan, n, e, body start, body line, file size
    QFile file(filename);
    const char *text = nullptr;
    if (m_wid == 0) {
        timer.start();
        if ((format == UndirectedMetis || format == DirectedMetis) && !filename.isEmpty()
            && QFileInfo(filename).suffix() != QLatin1String("gz") && file.open(QIODevice::ReadOnly)) {
            const qlonglong size = file.size();
            text = size > 0 ? reinterpret_cast<const char *>(file.map(0, size)) : nullptr;
            if (text) {
                plan[0] = Parts;
                plan[5] = size;
                if (!zebDistributedGraphMetisPart::parseHeader(text, size, format == DirectedMetis, filename, plan[1],
                                                               plan[2], plan[3], plan[4])) {
                    plan[0] = Refused;
                } else if (plan[1] < ranks) {
                    qWarning().noquote() << "zebDistributedGraphTopology::read:" << filename << "holds" << plan[1]
                                         << "vertices, fewer than the" << ranks << "ranks";
                    plan[0] = Refused;
                }
            }
        }
    }
    m_comm->broadcast(plan, 6, 0);
    if (plan[0] == Refused)
        return false;
    if (plan[0] == Parts)
        return readParts(file, text, plan[1], plan[2], plan[3], plan[4], plan[5], timer);
    file.close();

    // n, then e, then the neighbour entries of every rank; n = -1 tells the
    // other ranks that rank 0 refused the file.
    std::vector<qlonglong> header(size_t(ranks) + 2, 0);
    if (m_wid == 0) {
        bool ok = reader.readFile(filename, int(format), withValues);
        const qlonglong n = reader.vertexCount();
        if (ok && n < ranks) {
            qWarning().noquote() << "zebDistributedGraphTopology::read:" << filename << "holds" << n
                                 << "vertices, fewer than the" << ranks << "ranks";
            ok = false;
        }
        if (ok) {
            zebDistributedMapper vertices;
            vertices.setMapping(n, ranks);
            header[0] = n;
            header[1] = reader.entryCount();
            const std::vector<qlonglong> &offsets = reader.offsets();
            for (int r = 0; r < ranks; ++r)
                header[size_t(r) + 2] = offsets[size_t(vertices.lastIndex(r) + 1)] - offsets[size_t(vertices.firstIndex(r))];
        } else {
            header[0] = -1;
        }
    }
    m_comm->broadcast(header.data(), qlonglong(header.size()), 0);
    const qlonglong n = header[0];
    const qlonglong e = header[1];
    if (n < 0)
        return false;
    zebLogTrace() << "Matrix size" << n << "edges count" << e << m_wid;
    resize(n);
    barrier();
    m_edge_to_vertex = new LongArray(e, e > 0 ? newEdgeMapper(std::vector<qlonglong>(header.begin() + 2, header.end())) : nullptr);

    if (m_wid == 0) {
        std::vector<qlonglong> counts(size_t(n) + 1, 0);
        const std::vector<qlonglong> &offsets = reader.offsets();
        for (qlonglong v = 0; v < n; ++v)
            counts[size_t(v)] = offsets[size_t(v + 1)] - offsets[size_t(v)];
        m_neighbour_count->setAt(0, counts.data(), n + 1);
        m_vertex_to_edge->setAt(0, const_cast<qlonglong *>(offsets.data()), n + 1);
        if (e > 0)
            m_edge_to_vertex->setAt(0, const_cast<qlonglong *>(reader.neighbours().data()), e);
        m_edge_count->setAt(0, header.data() + 2, ranks);
    }
    barrier();
    if (m_wid == 0) {
        qDebug() << "read done in " << timer.restart() << "ms";
    }
    return true;
}

// Every rank parses the lines that begin in its share of the body's bytes.
// Their vertex numbers and entry positions follow from the line and entry
// counts of the ranks before, which an all-gather of the part summaries
// gives every rank; each rank then writes its rows where they belong.
bool zebDistributedGraphTopology::readParts(QFile &file, const char *text, qlonglong n, qlonglong announced,
                                            qlonglong bodyStart, qlonglong bodyLine, qlonglong size,
                                            QElapsedTimer &timer)
{
    const int ranks = m_comm->size();
    const QString name = file.fileName();
    zebLogTrace() << "Matrix size" << n << "edges count" << announced << m_wid;
    resize(n);
    const qlonglong first = m_mapper->firstIndex(m_wid), last = m_mapper->lastIndex(m_wid);
    if (last - first + 1 >= ThreadedRows)
        startRowIndexDraft(first, last);
    zebDistributedGraphMetisPart part;
    QString mapError;
    if (!text) {
        if (file.open(QIODevice::ReadOnly) && file.size() == size)
            text = reinterpret_cast<const char *>(file.map(0, size));
        if (!text)
            mapError = QStringLiteral("cannot map: %1").arg(file.errorString());
    }
    if (text) {
        const qlonglong body = size - bodyStart;
        // body * r / ranks without overflow, for any file size.
        auto nominal = [&](int r) { return bodyStart + body / ranks * r + body % ranks * r / ranks; };
        const qlonglong begin = zebDistributedGraphMetisPart::lineStart(text, size, bodyStart, nominal(m_wid));
        const qlonglong end = m_wid + 1 == ranks ? size
                                                 : zebDistributedGraphMetisPart::lineStart(text, size, bodyStart, nominal(m_wid + 1));
        part.parse(text, begin, std::max(begin, end), n, announced);
        file.unmap(reinterpret_cast<uchar *>(const_cast<char *>(text)));
    } else {
        part.error = mapError;
    }
    file.close();

    std::vector<qlonglong> summaries(size_t(ranks) * zebDistributedGraphMetisPart::SummarySize);
    std::vector<qlonglong> own = part.summary();
    m_comm->gather(own.data(), summaries.data(), qlonglong(own.size()), 0, true);
    zebDistributedGraphMetisPart::Place place;
    QString error;
    if (!zebDistributedGraphMetisPart::join(summaries, m_wid, n, announced, bodyLine, name, m_wid == 0, part.error,
                                            place, error)) {
        cancelRowIndexDraft();
        return false;
    }
    part.padTo(place.vertexCount);
    const qlonglong e = place.storedTotal;

    // The entry position of every rank's first vertex comes from the part
    // that holds that vertex.
    std::vector<qlonglong> firsts(size_t(ranks), 0), starts(size_t(ranks), 0);
    const qlonglong v0 = place.firstVertex, count = place.vertexCount;
    for (int r = 0; r < ranks; ++r) {
        const qlonglong f = m_mapper->firstIndex(r);
        if (f >= v0 && f < v0 + count)
            firsts[size_t(r)] = place.firstEntry + part.offsets[size_t(f - v0)];
    }
    m_comm->reduce(firsts.data(), starts.data(), ranks, zebDistributedCommunicator::Sum, 0, true);
    std::vector<qlonglong> perRank(size_t(ranks), 0);
    for (int r = 0; r < ranks; ++r)
        perRank[size_t(r)] = (r + 1 < ranks ? starts[size_t(r) + 1] : e) - starts[size_t(r)];
    m_edge_to_vertex = new LongArray(e, e > 0 ? newEdgeMapper(perRank) : nullptr);

    if (count > 0) {
        std::vector<qlonglong> counts(static_cast<size_t>(count)), offsets(static_cast<size_t>(count));
        for (qlonglong v = 0; v < count; ++v) {
            counts[size_t(v)] = part.offsets[size_t(v) + 1] - part.offsets[size_t(v)];
            offsets[size_t(v)] = place.firstEntry + part.offsets[size_t(v)];
        }
        m_neighbour_count->setAt(v0, counts.data(), count);
        m_vertex_to_edge->setAt(v0, offsets.data(), count);
        const qlonglong stored = qlonglong(part.neighbours.size());
        if (stored > 0)
            m_edge_to_vertex->setAt(place.firstEntry, part.neighbours.data(), stored);
    }
    if (m_wid + 1 == ranks)
        m_vertex_to_edge->setAt(n, e);
    m_edge_count->setAt(m_wid, perRank[size_t(m_wid)]);
    barrier();
    if (m_wid == 0)
        qDebug() << "read done in " << timer.restart() << "ms";
    return true;
}

void zebDistributedGraphTopology::finishRead()
{
    m_assembled = true;
    barrier();
    assembleDomainDecompositionFeatures();
}

zebDistributedGraphTopologyVertex::zebDistributedGraphTopologyVertex(const zebDistributedGraphTopology *graph,
                                                                     qlonglong id)
    : m_graph(graph), m_id(id)
{
    static const qlonglong none = 0;
    const qlonglong local = graph && graph->m_assembled ? graph->m_vertex_to_edge->mapper()->globalToLocal(id, graph->wid()) : -1;
    if (local < 0 || local >= graph->m_vertex_to_edge->localCount()) {
        // Not an own vertex of an assembled graph: a cursor on nothing.
        qWarning() << "zebDistributedGraphTopologyVertex: vertex" << id << "is not an own vertex of an assembled graph";
        m_counts = m_count = m_start = m_neighbours = &none;
        m_first_edge = 0;
        return;
    }
    const LongArray *vte = graph->m_vertex_to_edge;
    const LongArray *etv = graph->m_edge_to_vertex;
    const qlonglong l = vte->mapper()->globalToLocal(id, graph->wid());
    m_counts = graph->m_neighbour_count->localData();
    m_count = m_counts + l;
    m_start = vte->localData() + l;
    zebDistributedMapper *edges = etv->mapper();
    if (l == vte->localCount())
        m_neighbours = etv->localData() + etv->localCount();
    else
        m_neighbours = etv->localData() + edges->globalToLocal(*m_start, graph->wid());
    m_first_edge = edges->firstIndex(graph->wid());
}

bool zebDistributedGraphTopologyPopulateMap(QMap<qlonglong, std::set<qlonglong>> &map, qlonglong key, qlonglong value)
{
    map[key].insert(value);
    return true;
}

void zebDistributedOrderingListInsertion(std::set<qlonglong> &set, qlonglong value)
{
    set.insert(value);
}

void zebDistributedSortListUsingMap(const std::set<qlonglong> &set, const QMap<qlonglong, qlonglong> &map,
                                    QList<qlonglong> &list)
{
    list.clear();
    list.reserve(int(set.size()));
    for (qlonglong x : set) {
        const qlonglong k = map.value(x, 0);
        auto at = std::find_if(list.begin(), list.end(), [&](qlonglong y) { return map.value(y, 0) > k; });
        list.insert(at, x);
    }
}
