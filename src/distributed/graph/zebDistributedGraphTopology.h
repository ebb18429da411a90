#pragma once

#include "zebDistributedArray.h"
#include "zebDistributedContainer.h"
#include "zebDistributedExport.h"
#include "zebDistributedGraphReader.h"

#include <zebArray.h>

#include <QList>
#include <QMap>
#include <QString>

#include <set>
#include <type_traits>
#include <vector>

class QElapsedTimer;
class QFile;

// A directed graph over the vertex ids 0 .. size()-1 spread over the ranks:
// each rank holds the compressed rows (neighbour counts, first-neighbour
// positions, neighbour ids) of its own vertex block in distributed arrays,
// so any rank can read any vertex's neighbours.
//
// Fill it by recording edges on any rank (addEdge) and assembling them
// collectively, or by reading a graph file; both leave the neighbour lists
// of a rank's vertices in its own blocks and build the domain decomposition
// tables (interior, interface and halo of every rank).
class ZEBDISTRIBUTED_EXPORT zebDistributedGraphTopology : public zebDistributedContainer
{
public:
    enum GraphFile {
        UndirectedMetis = zebDistributedGraphReader::UndirectedMetis,
        DirectedMetis = zebDistributedGraphReader::DirectedMetis,
        MatrixMarketCoordinate = zebDistributedGraphReader::MatrixMarketCoordinate
    };

    using IdMap = QMap<qlonglong, std::set<qlonglong>>;

    // The recorded edges before assembly, the decomposition tables after.
    struct DDData
    {
        IdMap own_map;
        IdMap cross_map;
        IdMap foreign_map;
        IdMap rank_map;
        qlonglong own_count = 0;
        qlonglong cross_count = 0;
        qlonglong interface_total = 0;
        zebDistributedMapper *entry_mapper = nullptr;
        zebDistributedArray<qlonglong> *entry_numbers = nullptr;
        zebArray<qlonglong, 0> row_offsets;
        zebArray<qlonglong, 0> row_entries;
        QMap<qlonglong, qlonglong> row_of_vertex;
        zebArray<qlonglong, 0> row_ids;
    };

    class Neighbours
    {
    public:
        class iterator
        {
        public:
            iterator(const zebDistributedArray<qlonglong> *edges, qlonglong position) : m_edges(edges), m_position(position) {}
            qlonglong operator*() const { return m_edges->at(m_position); }
            iterator &operator++() { ++m_position; return *this; }
            bool operator==(const iterator &o) const { return m_position == o.m_position; }
            bool operator!=(const iterator &o) const { return m_position != o.m_position; }

        private:
            const zebDistributedArray<qlonglong> *m_edges;
            qlonglong m_position;
        };

        // Before assembly there are no lists: the view is empty.
        Neighbours(const zebDistributedGraphTopology *graph, qlonglong v)
            : m_edges(graph->m_edge_to_vertex),
              m_size(graph->m_assembled ? graph->m_neighbour_count->at(v) : 0),
              m_start(graph->m_assembled ? graph->m_vertex_to_edge->at(v) : 0)
        {
        }

        qlonglong size() const { return m_size; }
        qlonglong startIndex() const { return m_start; }
        iterator begin() const { return iterator(m_edges, m_start); }
        iterator end() const { return iterator(m_edges, m_start + m_size); }

    private:
        const zebDistributedArray<qlonglong> *m_edges;
        qlonglong m_size;
        qlonglong m_start;
    };

    class VertexIterator
    {
    public:
        VertexIterator(const zebDistributedGraphTopology *graph, qlonglong id) : m_graph(graph), m_id(id) {}
        qlonglong id() const { return m_id; }
        Neighbours operator*() const { return Neighbours(m_graph, m_id); }
        VertexIterator &operator++() { ++m_id; return *this; }
        bool operator==(const VertexIterator &o) const { return m_id == o.m_id; }
        bool operator!=(const VertexIterator &o) const { return m_id != o.m_id; }

    private:
        const zebDistributedGraphTopology *m_graph;
        qlonglong m_id;
    };

    zebDistributedGraphTopology();
    explicit zebDistributedGraphTopology(const qlonglong &size);
    zebDistributedGraphTopology(const qlonglong &size, zebDistributedMapper *mapper);
    ~zebDistributedGraphTopology() override;

    void initialize();
    void clear();
    void resize(qlonglong size);

    void addEdge(qlonglong from, qlonglong to);
    void assemble();

    void buildDomainDecompositionMaps();
    void buildDomainDecompositionData();
    void assembleDomainDecompositionFeatures();

    template <typename T>
    bool readWithValues(const QString &filename, GraphFile format, zebDistributedArray<T> *&values);
    bool read(const QString &filename, GraphFile format = UndirectedMetis);

    bool isAssembled() const { return m_assembled; }
    qlonglong vertexCount() const { return size(); }
    qlonglong vertexCount(const qlonglong &wid) const
    {
        return m_assembled && m_vertex_to_edge ? m_vertex_to_edge->mapper()->count(wid) : 0;
    }
    qlonglong edgeCount() const { return m_assembled && m_edge_to_vertex ? m_edge_to_vertex->size() : 0; }
    qlonglong edgeCount(const qlonglong &wid) const
    {
        return m_assembled && m_edge_count ? m_edge_count->at(wid) : 0;
    }
    qlonglong neighbourCount(const qlonglong &v) const { return m_neighbour_count ? m_neighbour_count->at(v) : 0; }
    Neighbours operator[](qlonglong v) const { return Neighbours(this, v); }
    VertexIterator cbegin() const { return VertexIterator(this, m_mapper->firstIndex(m_wid)); }
    VertexIterator cend() const { return VertexIterator(this, m_mapper->lastIndex(m_wid) + 1); }

    void rlock();
    void unlock();
    void stats() const;

    const DDData &dd() const { return m_dd; }
    const zebDistributedArray<qlonglong> *neighbourCounts() const { return m_neighbour_count; }
    const zebDistributedArray<qlonglong> *vertexToEdge() const { return m_vertex_to_edge; }
    const zebDistributedArray<qlonglong> *edgeToVertex() const { return m_edge_to_vertex; }
    const zebDistributedArray<qlonglong> *edgeCounts() const { return m_edge_count; }

private:
    // A copy would have to duplicate every rank's share collectively; no
    // caller needs one, so the topology cannot be copied.
    zebDistributedGraphTopology(const zebDistributedGraphTopology &) = delete;
    zebDistributedGraphTopology &operator=(const zebDistributedGraphTopology &) = delete;

    void barrier();
    // The collective part of a read shared by every value type: rank 0
    // parses, every rank learns the sizes and rank 0 writes the rows. False
    // on every rank when the file is refused.
    bool readRows(const QString &filename, GraphFile format, bool withValues, zebDistributedGraphReader &reader);
    bool readParts(QFile &file, const char *text, qlonglong n, qlonglong announced, qlonglong bodyStart,
                   qlonglong bodyLine, qlonglong size, QElapsedTimer &timer);
    void finishRead();
    // The decomposition tables in one pass over the compressed rows, leaving
    // them as the two-step build (maps, then data) leaves them.
    void buildDomainDecomposition();
    zebDistributedMapper *newEdgeMapper(const std::vector<qlonglong> &perRank) const;
    qlonglong startEntryNumbering(qlonglong total);

    // The vertex-to-row index of a read, drafted while the file is parsed.
    struct RowIndexDraft;
    void startRowIndexDraft(qlonglong first, qlonglong last);
    void cancelRowIndexDraft();

    bool m_assembled = false;
    zebDistributedArray<qlonglong> *m_edge_count = nullptr;
    zebDistributedArray<qlonglong> *m_neighbour_count = nullptr;
    zebDistributedArray<qlonglong> *m_vertex_to_edge = nullptr;
    zebDistributedArray<qlonglong> *m_edge_to_vertex = nullptr;
    DDData m_dd;
    RowIndexDraft *m_rowDraft = nullptr;

    friend class zebDistributedGraphTopologyVertex;
};

// A cursor on one own vertex of an assembled topology, reading the rank's
// local blocks directly.
class ZEBDISTRIBUTED_EXPORT zebDistributedGraphTopologyVertex
{
public:
    zebDistributedGraphTopologyVertex(const zebDistributedGraphTopology *graph, qlonglong id);

    qlonglong id() const { return m_id; }
    qlonglong neighbourCount() const { return *m_count; }
    qlonglong startIndex() const { return *m_start; }
    const qlonglong *neighbours() const { return m_neighbours; }
    const qlonglong *count() const { return m_count; }
    const qlonglong *start() const { return m_start; }
    qlonglong firstEdge() const { return m_first_edge; }

private:
    // The graph the cursor belongs to; its reads go straight to the blocks below.
    [[maybe_unused]] const zebDistributedGraphTopology *m_graph;
    qlonglong m_id;
    const qlonglong *m_counts;
    const qlonglong *m_count;
    const qlonglong *m_start;
    const qlonglong *m_neighbours;
    qlonglong m_first_edge;
};

ZEBDISTRIBUTED_EXPORT bool zebDistributedGraphTopologyPopulateMap(QMap<qlonglong, std::set<qlonglong>> &map,
                                                                  qlonglong key, qlonglong value);
ZEBDISTRIBUTED_EXPORT void zebDistributedOrderingListInsertion(std::set<qlonglong> &set, qlonglong value);
ZEBDISTRIBUTED_EXPORT void zebDistributedSortListUsingMap(const std::set<qlonglong> &set,
                                                          const QMap<qlonglong, qlonglong> &map,
                                                          QList<qlonglong> &list);

template <typename T>
bool zebDistributedGraphTopology::readWithValues(const QString &filename, GraphFile format,
                                                 zebDistributedArray<T> *&values)
{
    const bool withValues = values != nullptr;
    zebDistributedGraphReader reader;
    if (!readRows(filename, format, withValues, reader))
        return false;
    if (withValues) {
        zebLogTrace() << "init values vector";
        delete values;
        const qlonglong e = m_edge_to_vertex->size();
        values = e > 0 ? new zebDistributedArray<T>(e, m_edge_to_vertex->mapper()) : new zebDistributedArray<T>(0);
        if (m_wid == 0 && e > 0) {
            std::vector<T> block(static_cast<size_t>(e), T());
            const std::vector<double> &read = reader.values();
            for (size_t i = 0; i < read.size() && i < block.size(); ++i)
                block[i] = static_cast<T>(read[i]);
            values->setAt(0, block.data(), e);
        }
        barrier();
    }
    finishRead();
    return true;
}
