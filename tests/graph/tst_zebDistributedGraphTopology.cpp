/*
 * Checks a graph topology spread over several ranks against results worked out without the
 * distribution. Most tests prepare their edges, text or file once, then hand a lambda to
 * RankRun::exec, which gets the rank number and a RankChecks object to report to; the captured
 * inputs are shared and not changed there. Inside it a graph is filled by addEdge() and
 * assemble(), or by one of the read calls, and its counts, rows and decomposition tables are
 * compared with a sorted serial build, a single reader, hand-written tables or a snapshot.
 * Building and reading are collective, so every rank has to make these calls in the same order,
 * even one that adds no edge.
 */
#include "rankRun.h"

#include <zebDistributedGraphReader.h>
#include <zebDistributedGraphTopology.h>
#include <zebDistributedGraphWriter.h>
#include <zebDistributedMapper.h>
#include <zebIOCompressor.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>
#include <map>
#include <set>
#include <vector>

using Graph = zebDistributedGraphTopology;
using Edges = std::vector<std::pair<qlonglong, qlonglong>>;

// The serial reference: compressed rows by sorting and a prefix sum.
struct Serial
{
    qlonglong n = 0;
    // Holds n + 1 entries: row v covers positions offsets[v] up to, but not including, offsets[v +
    // 1], and the last entry is the total number of edges.
    std::vector<qlonglong> offsets;
    std::vector<qlonglong> neighbours;

    // Takes the edges by value, because sorting and merging them must not disturb the caller's
    // list, which the ranks go on to feed to the graph. Both ends of an edge must lie in 0 to
    // vertices - 1, as the first end is used as an index unchecked.
    Serial(qlonglong vertices, Edges edges) : n(vertices)
    {
        // Sorting by pair puts equal edges next to each other, which unique() needs, and also
        // leaves each row's neighbours in ascending order.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Counts go one slot to the right so that the running sum turns them into row starts. For
        // two vertices and edges (0,1), (0,1), (1,0) the repeat is dropped, the counts are 0, 1, 1
        // and the offsets become 0, 1, 2.
        offsets.assign(size_t(n) + 1, 0);
        for (const auto &e : edges)
            ++offsets[size_t(e.first) + 1];
        for (qlonglong v = 0; v < n; ++v)
            offsets[size_t(v) + 1] += offsets[size_t(v)];
        for (const auto &e : edges)
            neighbours.push_back(e.second);
    }
    // Valid for v from 0 to n - 1; v = n would read past the end of offsets.
    qlonglong degree(qlonglong v) const { return offsets[size_t(v) + 1] - offsets[size_t(v)]; }
};

// Draws a reproducible edge list: the same arguments give the same edges. The result can be
// shorter than count since self-loops are dropped, or up to twice as long when symmetric, and it
// may contain repeats. The bound is cast to int, so n has to fit in one and be positive.
static Edges randomEdges(qlonglong n, int count, quint32 seed, bool symmetric)
{
    QRandomGenerator rng(seed);
    Edges edges;
    for (int i = 0; i < count; ++i) {
        const qlonglong a = rng.bounded(int(n)), b = rng.bounded(int(n));
        if (a == b)
            continue;
        edges.emplace_back(a, b);
        if (symmetric)
            edges.emplace_back(b, a);
    }
    return edges;
}

// Compares every rank's view of the topology with the serial build.
static void compareWithSerial(const Graph &g, const Serial &s, int wid, int size, RankChecks &checks)
{
    RCHECK(g.isAssembled());
    RCOMPARE(g.vertexCount(), s.n);
    RCOMPARE(g.edgeCount(), qlonglong(s.neighbours.size()));
    // The per-rank counts have to add up to the global one, with each rank able to ask for the
    // count of any other.
    qlonglong sum = 0;
    for (int r = 0; r < size; ++r)
        sum += g.edgeCount(r);
    RCOMPARE(sum, g.edgeCount());
    // Any vertex, read from any rank.
    for (qlonglong v = 0; v < s.n; v += std::max<qlonglong>(1, s.n / 50)) {
        // The stride keeps the number of remote reads down: 200 vertices are sampled in steps of
        // 4, while 97 or fewer give a step of 1 and are all visited.
        RCOMPARE(g.neighbourCount(v), s.degree(v));
        RCOMPARE(g[v].startIndex(), s.offsets[size_t(v)]);
    }
    // Index n is one past the last vertex; the array carries this extra entry so that the last row
    // has an end as well.
    RCOMPARE(g.vertexToEdge()->at(s.n), qlonglong(s.neighbours.size()));
    // The own vertices, with sorted lists, and the rank's edge count.
    zebDistributedMapper *m = g.mapper();
    // lastIndex() is inclusive, hence the + 1 to reach the end of the rank's last row.
    RCOMPARE(g.edgeCount(wid), s.offsets[size_t(m->lastIndex(wid)) + 1] - s.offsets[size_t(m->firstIndex(wid))]);
    for (auto it = g.cbegin(); it != g.cend(); ++it) {
        const qlonglong v = it.id();
        std::vector<qlonglong> got;
        for (qlonglong u : *it)
            got.push_back(u);
        // The comparison of vectors depends on order and length, so a neighbour list that is
        // unsorted or keeps a repeated edge fails here.
        const std::vector<qlonglong> want(s.neighbours.begin() + s.offsets[size_t(v)],
                                          s.neighbours.begin() + s.offsets[size_t(v) + 1]);
        RCHECK(got == want);
    }
}

// Qt Test calls the private slots in turn. A slot ending in _data fills the table of rows for the
// slot of the same name without the ending, which then runs once per row and picks up its values
// with QFETCH.
class tst_zebDistributedGraphTopology : public QObject
{
    Q_OBJECT

private slots:
    void lifecycle();
    void assembleRandom_data();
    void assembleRandom();
    void ranksWithoutEdges();
    void readFixtures_data();
    void readFixtures();
    void readWithValues();
    void refusedFilesFailEverywhere_data();
    void refusedFilesFailEverywhere();
    void decompositionOfAPath();
    void decompositionInvariants_data();
    void decompositionInvariants();
    void decompositionMatchesTwoStepBuild_data();
    void decompositionMatchesTwoStepBuild();
    void partsReadLikeOneReader_data();
    void partsReadLikeOneReader();
    void vertexCursorAndLock();
    void sortListUsingMap();
};

// Takes a topology through empty, sized, cleared and sized again without adding an edge, and
// checks that the queries answer zero in each of these states instead of failing.
void tst_zebDistributedGraphTopology::lifecycle()
{
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &, int wid, int, RankChecks &checks) {
        Graph empty;
        RCHECK(empty.empty() && !empty.isAssembled());
        // One sum stands for five checks: with counts that cannot be negative, it is zero only if
        // each of them is.
        RCOMPARE(empty.size() + empty.vertexCount() + empty.edgeCount() + empty.vertexCount(wid) + empty.edgeCount(wid), 0LL);
        Graph g(101);
        RCHECK(!g.empty() && !g.isAssembled());
        RCOMPARE(g.vertexCount(), 101LL);
        RCOMPARE(g.edgeCount() + g.vertexCount(wid) + g.edgeCount(wid), 0LL);
        // Before assembly the views are empty rather than unusable.
        RCOMPARE(g[5].size(), 0LL);
        RCHECK(g[5].begin() == g[5].end());
        RCOMPARE(empty.neighbourCount(0), 0LL);
        g.rlock();
        g.unlock();
        // Vertex 0 exists in g, but there are no rows before assembly, so a cursor on it has to
        // report no neighbours on every rank, its owner included.
        zebDistributedGraphTopologyVertex nowhere(&g, 0);
        RCOMPARE(nowhere.neighbourCount(), 0LL);
        // The pointer is kept to show that resizing to the current vertex count leaves the
        // existing arrays in place rather than allocating new ones.
        const auto *arrays = g.neighbourCounts();
        g.resize(101);
        RCHECK(g.neighbourCounts() == arrays);
        g.clear();
        RCHECK(g.empty() && !g.isAssembled());
        RCOMPARE(g.size() + g.edgeCount() + g.vertexCount(wid), 0LL);
        // A cleared topology can be sized again and is then back in the state that the constructor
        // gave it.
        g.resize(101);
        RCHECK(!g.empty() && !g.isAssembled());
        RCOMPARE(g.vertexCount(), 101LL);
        // Fewer vertices than ranks cannot be spread: an empty topology on
        // every rank, no rank left waiting.
        Graph tiny(3);
        RCHECK(tiny.empty());
        tiny.assemble();
    }));
}

void tst_zebDistributedGraphTopology::assembleRandom_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<qlonglong>("vertices");
    QTest::addColumn<int>("edges");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<bool>("explicitMapping");
    for (int r : {1, 2, 3, 4, 8}) {
        // Symmetric rows record both directions of each draw. The directed rows use 97 vertices, a
        // prime, so with more than one rank the blocks cannot all have the same size.
        QTest::newRow(qPrintable(QStringLiteral("%1 ranks, symmetric").arg(r))) << r << 200LL << 700 << true << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 ranks, directed").arg(r))) << r << 97LL << 900 << false << false;
    }
    // This row fits the table of four block starts in assembleRandom(); another rank count or
    // vertex count would need another table.
    QTest::newRow("4 ranks, uneven explicit blocks") << 4 << 23LL << 60 << true << true;
    // 3000 draws from 40 * 40 = 1600 possible pairs must repeat some, which puts weight on the
    // merging of equal edges.
    QTest::newRow("4 ranks, dense") << 4 << 40LL << 3000 << false << false;
}

void tst_zebDistributedGraphTopology::assembleRandom()
{
    QFETCH(int, ranks);
    QFETCH(qlonglong, vertices);
    QFETCH(int, edges);
    QFETCH(bool, symmetric);
    QFETCH(bool, explicitMapping);
    // Built once, outside the ranks, so that all of them walk the same list in the same order. The
    // seed follows the row: 200 vertices, 700 edges and 1 rank give 6200 + 700 + 1 = 6901.
    const Edges all = randomEdges(vertices, edges, quint32(vertices * 31 + edges + ranks), symmetric);
    const Serial serial(vertices, all);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &, int wid, int size, RankChecks &checks) {
        zebDistributedMapper *m = new zebDistributedMapper;
        if (explicitMapping) {
            m->initMap(vertices, size);
            // First vertex of each block: with 23 vertices the ranks own 0-8, 9-14, 15-19 and
            // 20-22, that is 9, 6, 5 and 3 vertices.
            const qlonglong firsts[] = {0, 9, 15, 20};
            for (int r = 0; r < size; ++r)
                m->setMap(firsts[r], r);
        } else {
            m->setMapping(vertices, size);
        }
        Graph g(vertices, m);
        // Every edge is recorded once by one of its owners (chosen by the
        // edge), and some are repeated by a rank that owns neither end;
        // every fifth edge owned by two ranks is left to such a rank alone.
        qlonglong k = 0;
        for (const auto &e : all) {
            // The owners of both ends decide who records the edge. No message is needed for this,
            // since each rank can ask the mapper for the owner of any vertex.
            const qlonglong a = m->owner(e.first), b = m->owner(e.second);
            // Picks the rank after the higher owner, or -1 when the owners are adjacent ranks. On
            // four ranks, owners 0 and 2 give 3 and owners 1 and 1 give 2, while 0 and 3 wrap
            // round to 0, which is an owner and is ruled out by the tests that follow.
            const qlonglong third = (a + 1 == b || b + 1 == a) ? -1 : (std::max(a, b) + 1) % size;
            const bool foreignOnly = third >= 0 && third != a && third != b && k % 5 == 0;
            // Odd edges go to the owner of the first end and even ones to the owner of the second,
            // so assemble() also has to move edges to the rank that holds their row. With owners 0
            // and 2 on four ranks, edge 5 is recorded by rank 3 alone.
            const qlonglong recorder = foreignOnly ? third : (k % 2 ? a : b);
            if (recorder == wid)
                g.addEdge(e.first, e.second);
            // Adds a second copy from a rank that owns neither end. With owners 0 and 2 on four
            // ranks, edge 3 is recorded by rank 0 and again by rank 3, and must still count once,
            // as the serial build merges repeats.
            if (!foreignOnly && k % 3 == 0 && third >= 0 && third != a && third != b && third == wid)
                g.addEdge(e.first, e.second);
            // Advances for every edge on every rank, recorded or not; otherwise the ranks would
            // disagree on who records the next one and edges would be lost.
            ++k;
        }
        g.assemble();
        compareWithSerial(g, serial, wid, size, checks);
    }));
}

void tst_zebDistributedGraphTopology::ranksWithoutEdges()
{
    // All edges lie among rank 0's vertices; the other ranks hold empty
    // edge blocks and still take part in every collective step.
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &, int wid, int size, RankChecks &checks) {
        Graph g(40);
        Edges edges{{0, 1}, {1, 0}, {2, 9}, {9, 2}};
        if (wid == 0)
            for (const auto &e : edges)
                g.addEdge(e.first, e.second);
        g.assemble();
        compareWithSerial(g, Serial(40, edges), wid, size, checks);
        // Asked on all four ranks, so an empty block has to be reported correctly to the others as
        // well as to rank 3 itself.
        RCOMPARE(g.edgeCount(3), 0LL);
        // And a graph without a single edge.
        Graph none(40);
        none.assemble();
        RCHECK(none.isAssembled());
        RCOMPARE(none.edgeCount(), 0LL);
        RCOMPARE(none.neighbourCount(39), 0LL);
        // Each rank looks at its own first vertex here; the vertex exists, but its list is empty.
        RCOMPARE((*none.cbegin()).size(), 0LL);
    }));
}

void tst_zebDistributedGraphTopology::readFixtures_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    // Three rank counts with four files make twelve rows. The test expects the same vertex and
    // entry counts from all four files, whatever the format or compression.
    for (int r : {1, 2, 4}) {
        for (const char *f : {"grid12.graph", "grid12.graph.gz"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 ranks").arg(f).arg(r))) << r << QString(f) << int(Graph::UndirectedMetis);
        for (const char *f : {"grid12.mtx", "grid12.mtx.gz"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 ranks").arg(f).arg(r))) << r << QString(f) << int(Graph::MatrixMarketCoordinate);
    }
}

void tst_zebDistributedGraphTopology::readFixtures()
{
    QFETCH(int, ranks);
    QFETCH(QString, file);
    QFETCH(int, format);
    const QString path = QStringLiteral(ZEB_GRAPH_FIXTURES "/") + file;
    zebDistributedGraphReader reference;
    // A single reader parses the file before the ranks start, and its offsets and neighbours serve
    // as the expected rows. The false leaves out the values, which this test does not use.
    QVERIFY(reference.readFile(path, format, false));
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &, int wid, int size, RankChecks &checks) {
        Graph g;
        RCHECK(g.read(path, Graph::GraphFile(format)));
        RCHECK(g.isAssembled());
        RCOMPARE(g.vertexCount(), 12LL);
        RCOMPARE(g.edgeCount(), 40LL);
        zebDistributedMapper *m = g.mapper();
        const auto &off = reference.offsets();
        // Offsets of the reference count through the whole file, so the difference between the end
        // of the last own row and the start of the first gives the rank's share.
        RCOMPARE(g.edgeCount(wid), off[size_t(m->lastIndex(wid) + 1)] - off[size_t(m->firstIndex(wid))]);
        // The entries a rank holds are exactly those of its vertices, in file order.
        const auto *etv = g.edgeToVertex();
        RCOMPARE(etv->localCount(), g.edgeCount(wid));
        for (qlonglong v = 0; v < 12; ++v) {
            RCOMPARE(g.neighbourCount(v), off[size_t(v) + 1] - off[size_t(v)]);
            // Walks the reference in step with the row, so the neighbours must match in the order
            // of the file, not just as a set.
            qlonglong p = off[size_t(v)];
            for (qlonglong u : g[v])
                RCOMPARE(u, reference.neighbours()[size_t(p++)]);
        }
        // An entry without a number holds a negative value. Each comparison adds 0 or 1, so the
        // sum reaches 40 only if every entry was given a number.
        qlonglong numbered = 0;
        for (qlonglong p = 0; p < g.edgeCount(); ++p)
            numbered += g.dd().entry_numbers->at(p) >= 0;
        RCOMPARE(numbered, 40LL);
        Q_UNUSED(size);
    }));
}

void tst_zebDistributedGraphTopology::readWithValues()
{
    const QString path = QStringLiteral(ZEB_GRAPH_FIXTURES "/grid12.mtx");
    zebDistributedGraphReader reference;
    QVERIFY(reference.readFile(path, zebDistributedGraphReader::MatrixMarketCoordinate, true));
    RANKS_OK(RankRun::exec(4, [&](zebDistributedCommunicator &, int, int, RankChecks &checks) {
        Graph g;
        // Starts with the wrong size and a filler of 3, so the checks show that reading resizes
        // the array to one value per entry and overwrites what was there.
        auto *values = new zebDistributedArray<qlonglong>(8, 3LL);
        RCHECK(g.readWithValues(path, Graph::MatrixMarketCoordinate, values));
        RCOMPARE(values->size(), 40LL);
        // The reader keeps its values in a form that is cast to integers here; position p means
        // the same entry in both arrays.
        for (qlonglong p = 0; p < 40; ++p)
            RCOMPARE(values->at(p), qlonglong(reference.values()[size_t(p)]));
        delete values;
        // The same graph object is read again, this time into an array of doubles that starts out
        // empty. The test creates and deletes each of these arrays itself.
        auto *doubles = new zebDistributedArray<double>(0);
        RCHECK(g.readWithValues(path, Graph::MatrixMarketCoordinate, doubles));
        RCHECK(doubles->at(39) == reference.values()[39]);
        delete doubles;
        // METIS carries no values: the array comes back sized and zeroed.
        auto *none = new zebDistributedArray<qlonglong>(4, 1LL);
        RCHECK(g.readWithValues(QStringLiteral(ZEB_GRAPH_FIXTURES "/grid12.graph"), Graph::UndirectedMetis, none));
        RCOMPARE(none->size(), 40LL);
        for (qlonglong p = 0; p < 40; ++p)
            RCOMPARE(none->at(p), 0LL);
        delete none;
    }));
}

void tst_zebDistributedGraphTopology::refusedFilesFailEverywhere_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    // The rows below pass the format as a plain number: 0 goes with the METIS texts, 2 with the
    // Matrix Market one, and 9 is the unknown format.
    const QByteArray mm("%%MatrixMarket matrix coordinate real general\n");
    for (int r : {1, 4}) {
        const QString s = QStringLiteral(", %1 ranks").arg(r);
        // The header announces four vertices, but five lines follow.
        QTest::newRow(qPrintable("more lines than vertices" + s)) << r << QByteArray("4 2\n2\n1\n4\n3\n2\n") << 0;
        QTest::newRow(qPrintable("bad header" + s)) << r << QByteArray("0 10\n") << 0;
        // An undirected METIS header counts each edge once, so 1 edge allows two entries, while
        // the lists hold four.
        QTest::newRow(qPrintable("more entries than announced" + s)) << r << QByteArray("4 1\n2 3\n1\n1\n\n") << 0;
        // Entries exist for rows 1, 2 and 4, which leaves row 3 without any.
        QTest::newRow(qPrintable("empty row" + s)) << r << mm + "4 4 3\n1 1 1\n2 2 1\n4 4 1\n" << 2;
        QTest::newRow(qPrintable("unknown format" + s)) << r << QByteArray("4 2\n2\n1\n4\n3\n") << 9;
        // Without text the test writes no file at all, so the path does not exist. This is also
        // why the empty file further down consists of a line break.
        QTest::newRow(qPrintable("missing file" + s)) << r << QByteArray() << 0;
        QTest::newRow(qPrintable("weights" + s)) << r << QByteArray("4 2 011\n2 1 5\n1 1 5\n4 1 5\n3 1 5\n") << 0;
        QTest::newRow(qPrintable("not an id" + s)) << r << QByteArray("4 2\n2\n1\n4x\n3\n") << 0;
        // The header asks for six vertices and only four lines follow; the row after this one has
        // enough lines, but four entries where 3 edges call for six.
        QTest::newRow(qPrintable("fewer lines than vertices" + s)) << r << QByteArray("6 2\n2\n1\n4\n3\n") << 0;
        QTest::newRow(qPrintable("fewer entries than announced" + s)) << r << QByteArray("4 3\n2\n1\n4\n3\n") << 0;
        QTest::newRow(qPrintable("empty file" + s)) << r << QByteArray("\n") << 0;
    }
    // The text is consistent in itself, but three vertices cannot be spread over four ranks, so
    // this row is not repeated for one rank.
    QTest::newRow("fewer vertices than ranks") << 4 << QByteArray("3 1\n2\n1\n\n") << 0;
}

void tst_zebDistributedGraphTopology::refusedFilesFailEverywhere()
{
    QFETCH(int, ranks);
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QTemporaryDir dir;
    QString path = dir.filePath("bad.graph");
    if (!text.isEmpty()) {
        // The file object goes out of scope at the end of this block and closes the file, so the
        // text is complete before any rank opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &, int, int, RankChecks &checks) {
        // The graph starts with 40 vertices to show that a refused read does not leave an
        // assembled topology behind, whatever the object held before.
        Graph g(40);
        // All ranks have to return false together. If one of them carried on, it would wait in a
        // collective step that the others do not enter.
        RCHECK(!g.read(path, Graph::GraphFile(format)));
        RCHECK(!g.isAssembled());
        RCOMPARE(g.edgeCount(), 0LL);
        // The topology stays usable: a good file reads afterwards.
        RCHECK(g.read(QStringLiteral(ZEB_GRAPH_FIXTURES "/grid12.graph")));
        RCOMPARE(g.edgeCount(), 40LL);
    }));
}

void tst_zebDistributedGraphTopology::decompositionOfAPath()
{
    // The path 0 - 1 - 2 - 3 on two ranks, once read and once assembled:
    // both give the same tables, and building them again changes nothing.
    QTemporaryDir dir;
    // Rows of the path: vertex 1 owns positions 1 and 2, which hold its neighbours 0 and 2. Each
    // of the three edges appears in both directions, giving six entries.
    const qlonglong offsets[] = {0, 1, 3, 5, 6};
    const qlonglong neighbours[] = {1, 0, 2, 1, 3, 2};
    const QString path = dir.filePath("path.graph");
    QVERIFY(zebDistributedGraphWriter::writeMetis(path, 4, offsets, neighbours));
    RANKS_OK(RankRun::exec(2, [&](zebDistributedCommunicator &, int wid, int, RankChecks &checks) {
        Graph read;
        RCHECK(read.read(path));
        Graph built(4);
        for (qlonglong v = 0; v < 4; ++v)
            for (qlonglong p = offsets[v]; p < offsets[v + 1]; ++p)
                if (built.mapper()->owner(v) == wid)
                    built.addEdge(v, neighbours[p]);
        built.assemble();
        // The first pass checks the tables left by read() and assemble(), the second those left by
        // the rebuild at the end of the first pass.
        for (int pass = 0; pass < 2; ++pass) {
            for (Graph *g : {&read, &built}) {
                const Graph::DDData &dd = g->dd();
                // Rank 0 owns 0 and 1, rank 1 owns 2 and 3. Vertex 1 has a neighbour on the later
                // rank, so it comes after the interior rows on rank 0 and appears once more on
                // rank 1, behind that rank's own rows.
                const std::vector<qlonglong> ids = wid == 0 ? std::vector<qlonglong>{0, 1} : std::vector<qlonglong>{2, 3, 1};
                const std::vector<qlonglong> rowOffsets = wid == 0 ? std::vector<qlonglong>{0, 1, 2} : std::vector<qlonglong>{0, 2, 3, 4};
                // The row of vertex 1 is split: rank 0 keeps its entry for 0 and rank 1 gets its
                // entry for 2. Rank 1 therefore lists 1, 3 for vertex 2, then 2 for vertex 3, then
                // 2 for vertex 1.
                const std::vector<qlonglong> entries = wid == 0 ? std::vector<qlonglong>{1, 0} : std::vector<qlonglong>{1, 3, 2, 2};
                RCHECK(std::vector<qlonglong>(dd.row_ids.begin(), dd.row_ids.end()) == ids);
                RCHECK(std::vector<qlonglong>(dd.row_offsets.begin(), dd.row_offsets.end()) == rowOffsets);
                RCHECK(std::vector<qlonglong>(dd.row_entries.begin(), dd.row_entries.end()) == entries);
                RCOMPARE(dd.own_count, wid == 0 ? 1LL : 2LL);
                RCOMPARE(dd.cross_count, 1LL);
                RCOMPARE(dd.rank_map.value(0).size(), size_t(1));
                RCOMPARE(dd.rank_map.value(1).size(), size_t(wid == 0 ? 1 : 0));
                RCHECK(dd.foreign_map.isEmpty());
                RCOMPARE(dd.entry_mapper->count(), 6LL);
                RCOMPARE(dd.interface_total, 1LL);
                // Indexed by position in the global rows, while the numbers follow the decomposed
                // rows, rank 0's before rank 1's. Rank 0 has two entries, numbered 0 and 1, and
                // rank 1 has 2 to 5. Position 2, the entry from 1 to 2, is the last one on rank 1
                // and so gets 5.
                const qlonglong numbers[] = {0, 1, 5, 2, 3, 4};
                for (qlonglong p = 0; p < 6; ++p)
                    RCOMPARE(dd.entry_numbers->at(p), numbers[p]);
                // Both ranks rebuild the two graphs in the same order, as the loop visits them
                // alike everywhere.
                g->assembleDomainDecompositionFeatures();
            }
        }
    }));
}

void tst_zebDistributedGraphTopology::decompositionInvariants_data()
{
    QTest::addColumn<int>("ranks");
    for (int r : {1, 2, 4, 8})
        QTest::newRow(qPrintable(QStringLiteral("%1 ranks").arg(r))) << r;
}

// Checks rules that must hold for a random symmetric graph on any of the rank counts, where the
// tables are too large to write out by hand.
void tst_zebDistributedGraphTopology::decompositionInvariants()
{
    QFETCH(int, ranks);
    const qlonglong n = 120;
    const Edges all = randomEdges(n, 400, 77, true);
    const Serial serial(n, all);
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int size, RankChecks &checks) {
        Graph g(n);
        for (const auto &e : all)
            if (g.mapper()->owner(e.first) == wid)
                g.addEdge(e.first, e.second);
        g.assemble();
        const Graph::DDData &dd = g.dd();
        const qlonglong first = g.mapper()->firstIndex(wid), last = g.mapper()->lastIndex(wid);
        // Interior rows are own vertices without a later-rank neighbour.
        for (qlonglong i = 0; i < dd.own_count; ++i) {
            // The first own_count rows are the interior ones, so the index i runs over them
            // without looking at the cross rows behind.
            const qlonglong v = dd.row_ids[i];
            RCHECK(v >= first && v <= last);
            for (qlonglong u : g[v])
                RCHECK(u <= last);
        }
        // With one rank there is no other rank to share an interface with, so all rows are
        // interior.
        if (size == 1) {
            RCOMPARE(dd.cross_count, 0LL);
            RCHECK(dd.rank_map.isEmpty());
        }
        if (wid == 0)
            RCHECK(dd.foreign_map.isEmpty());
        // No rank comes after the last one, so none of its vertices can have a later-rank
        // neighbour, and it has no entry under its own number.
        if (wid == size - 1)
            RCHECK(!dd.rank_map.contains(wid));
        c.barrier();
        // A symmetric graph: every position is numbered exactly once.
        if (wid == 0) {
            // Rank 0 gathers the numbers of all positions, including those held by other ranks,
            // because a repeat across two ranks would not show in either block alone.
            std::vector<qlonglong> numbers;
            for (qlonglong p = 0; p < g.edgeCount(); ++p)
                numbers.push_back(dd.entry_numbers->at(p));
            RCHECK(std::find(numbers.begin(), numbers.end(), -1) == numbers.end());
            // adjacent_find() compares neighbouring elements only, so the numbers have to be
            // sorted for it to catch every repeat.
            std::sort(numbers.begin(), numbers.end());
            RCHECK(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
            RCOMPARE(qlonglong(numbers.size()), qlonglong(serial.neighbours.size()));
        }
    }));
}

// Everything the decomposition leaves behind, as seen from one rank.
struct Decomposition
{
    // Ordered copies of the four id tables, so that two snapshots can be compared by key without
    // depending on the graph, which may be rebuilt in between.
    std::map<qlonglong, std::set<qlonglong>> own, cross, foreign, ranks;
    qlonglong ownCount = 0, crossCount = 0, interfaceTotal = 0, entryCount = 0, entryFirst = 0;
    std::vector<qlonglong> rowOffsets, rowEntries, rowIds, numbers;
    std::map<qlonglong, qlonglong> rowOfVertex;

    // Copies the tables of the calling rank and, in addition, the entry numbers of all ranks. It
    // needs an assembled graph whose decomposition no rank is changing at the time, which is what
    // the barriers around its use are for.
    Decomposition(const Graph &g, int wid)
    {
        const Graph::DDData &dd = g.dd();
        const std::pair<std::map<qlonglong, std::set<qlonglong>> *, const Graph::IdMap *> tables[] = {
            {&own, &dd.own_map}, {&cross, &dd.cross_map}, {&foreign, &dd.foreign_map}, {&ranks, &dd.rank_map}};
        for (const auto &table : tables)
            for (auto it = table.second->cbegin(); it != table.second->cend(); ++it)
                (*table.first)[it.key()] = it.value();
        ownCount = dd.own_count;
        crossCount = dd.cross_count;
        interfaceTotal = dd.interface_total;
        // A missing entry mapper is recorded as -1, which no real count or first index can equal,
        // so it differs from a mapper that is present but empty.
        entryCount = dd.entry_mapper ? dd.entry_mapper->count() : -1;
        entryFirst = dd.entry_mapper ? dd.entry_mapper->firstIndex(wid) : -1;
        rowOffsets.assign(dd.row_offsets.begin(), dd.row_offsets.end());
        rowEntries.assign(dd.row_entries.begin(), dd.row_entries.end());
        rowIds.assign(dd.row_ids.begin(), dd.row_ids.end());
        for (auto it = dd.row_of_vertex.cbegin(); it != dd.row_of_vertex.cend(); ++it)
            rowOfVertex[it.key()] = it.value();
        for (qlonglong p = 0; p < g.edgeCount(); ++p)
            numbers.push_back(dd.entry_numbers->at(p));
    }
    // The row arrays are compared element by element, so two decompositions with the same rows in
    // another order count as different.
    bool operator==(const Decomposition &o) const
    {
        return own == o.own && cross == o.cross && foreign == o.foreign && ranks == o.ranks && ownCount == o.ownCount
            && crossCount == o.crossCount && interfaceTotal == o.interfaceTotal && entryCount == o.entryCount
            && entryFirst == o.entryFirst && rowOffsets == o.rowOffsets && rowEntries == o.rowEntries
            && rowIds == o.rowIds && numbers == o.numbers && rowOfVertex == o.rowOfVertex;
    }
};

void tst_zebDistributedGraphTopology::decompositionMatchesTwoStepBuild_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<int>("vertices");
    // Five rank counts, two sources and two kinds of graph make twenty small rows. 90 vertices do
    // not divide evenly by 4 or 7, which adds blocks of unequal size.
    for (int r : {1, 2, 3, 4, 7})
        for (bool file : {false, true})
            for (bool sym : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 ranks, %2, %3").arg(r)
                                             .arg(file ? "read" : "assembled", sym ? "symmetric" : "directed")))
                    << r << file << sym << 90;
    // Enough rows for the row index to be built beside the other tables.
    for (int r : {1, 2})
        for (bool file : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 ranks, %2, large").arg(r).arg(file ? "read" : "assembled")))
                << r << file << true << 12000;
}

// The decomposition built at the end of read() and assemble() equals the
// public two-step build run afterwards on the same rows, table for table and
// entry number for entry number. Files keep their rows unsorted, with
// repeated ids and self-loops; assembled graphs get self-loops too.
void tst_zebDistributedGraphTopology::decompositionMatchesTwoStepBuild()
{
    QFETCH(int, ranks);
    QFETCH(bool, fromFile);
    QFETCH(bool, symmetric);
    QFETCH(int, vertices);
    const qlonglong n = vertices;
    Edges all = randomEdges(n, vertices * 3, 1234u + quint32(symmetric), symmetric);
    // randomEdges() leaves self-loops out, so every seventh vertex is given one here.
    for (qlonglong v = 0; v < n; v += 7)
        all.emplace_back(v, v);
    QTemporaryDir dir;
    const QString path = dir.filePath("unsorted.graph");
    if (fromFile) {
        // Every vertex gets a row, written in shuffled order with a repeat.
        std::vector<std::vector<qlonglong>> rows(static_cast<size_t>(n));
        for (const auto &e : all)
            rows[size_t(e.first)].push_back(e.second);
        QRandomGenerator rng(99);
        qlonglong entries = 0;
        for (qlonglong v = 0; v < n; ++v) {
            auto &r = rows[size_t(v)];
            // Gives each row at least one entry, even for a vertex that no random edge starts
            // from. With 90 vertices, vertex 10 gets 135 % 90 = 45.
            r.push_back((v * 13 + 5) % n);
            // The row cannot be empty at this point because of the entry just added, so front() is
            // valid.
            if (v % 5 == 0)
                r.push_back(r.front());
            // The generators start from a fixed seed, so the shuffled rows do not change from one
            // run to the next.
            std::shuffle(r.begin(), r.end(), std::mt19937(rng.generate()));
            entries += qlonglong(r.size());
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is read as directed, so the header announces the entries as they are written
        // and not half of them.
        QByteArray text = QByteArray::number(n) + ' ' + QByteArray::number(entries) + '\n';
        for (const auto &r : rows) {
            // METIS numbers vertices from 1, the rows here from 0.
            for (size_t i = 0; i < r.size(); ++i)
                text += (i ? " " : "") + QByteArray::number(r[i] + 1);
            text += '\n';
        }
        f.write(text);
    }
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        // When reading, the graph starts without vertices and takes its size from the file.
        Graph g(fromFile ? 0 : n);
        if (fromFile) {
            RCHECK(g.read(path, Graph::DirectedMetis));
        } else {
            // Besides the owner's edges, every rank records all those whose ends add up to a
            // multiple of 3. Edge (1, 2) thus arrives once from each rank and has to be merged
            // into one.
            for (const auto &e : all)
                if (g.mapper()->owner(e.first) == wid || (e.first + e.second) % 3 == 0)
                    g.addEdge(e.first, e.second);
            g.assemble();
        }
        RCHECK(g.isAssembled());
        c.barrier();
        // The snapshot reads entry numbers held by other ranks. Without the barrier after it, a
        // faster rank could start the rebuild while a slower one is still copying.
        const Decomposition fused(g, wid);
        c.barrier();
        // The maps come first, followed by the data, and all ranks make both calls.
        g.buildDomainDecompositionMaps();
        g.buildDomainDecompositionData();
        c.barrier();
        const Decomposition twoStep(g, wid);
        RCHECK(fused == twoStep);
        // The intermediate own and cross maps must be left empty. As the snapshots are equal, this
        // holds after the two-step build too.
        RCHECK(fused.own.empty() && fused.cross.empty());
        RCOMPARE(fused.ownCount + fused.crossCount, qlonglong(fused.rowIds.size()));
    }));
}

// Writes a text as it is, or gzip-compressed for a name ending in ".gz".
static bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!path.endsWith(QLatin1String(".gz")))
        return file.write(text) == text.size();
    // The compressor writes into the open file, so the file must outlive it. The stream format is
    // set before open() so that the output is gzip from its first byte.
    zebIOCompressor gzip(&file, 6, 65500);
    gzip.setStreamFormat(zebIOCompressor::GzipStream);
    if (!gzip.open(QIODevice::WriteOnly))
        return false;
    // The result is compared with the uncompressed length, the number of bytes handed in, not with
    // what ends up in the file.
    const bool ok = gzip.write(text) == text.size();
    gzip.close();
    return ok;
}

// A METIS text of a random graph whose vertex lines are all `width` bytes
// long (ids zero-padded), so that byte ranges of equal share begin exactly
// at line starts when the line count is a multiple of the ranks.
static QByteArray fixedWidthText(qlonglong n, int perLine, int width, const QByteArray &eol)
{
    QRandomGenerator rng(quint32(n * 7 + perLine));
    QByteArray body;
    for (qlonglong v = 0; v < n; ++v) {
        QByteArray line;
        // Three ids take 3 * 6 + 2 = 20 bytes, and padding fills the line to 24 with its line end
        // included. leftJustified() does not shorten a line, so width has to leave room for all
        // ids and eol.
        for (int k = 0; k < perLine; ++k)
            line += (k ? " " : "") + QByteArray::number(qlonglong(rng.bounded(int(n))) + 1).rightJustified(6, '0');
        body += line.leftJustified(width - eol.size(), ' ') + eol;
    }
    // The header lies outside the fixed width. It announces n * perLine entries, the count for a
    // directed file.
    return QByteArray::number(n) + ' ' + QByteArray::number(n * perLine) + eol + body;
}

// A random graph with comments, blank and indented lines, vertices
// without neighbours and trailing blank lines, as METIS allows them.
static QByteArray untidyText(qlonglong n, quint32 seed, const QByteArray &eol, bool badIds)
{
    QRandomGenerator rng(seed);
    QByteArray body;
    qlonglong fields = 0;
    for (qlonglong v = 0; v < n; ++v) {
        if (rng.bounded(6) == 0)
            body += (rng.bounded(2) ? "% a comment" : "# another one") + eol;
        // About one vertex in five gets no neighbours and becomes a blank line, which still counts
        // as a vertex line. The others get 1 to 12 ids, or up to n in a smaller graph.
        const int degree = rng.bounded(5) == 0 ? 0 : 1 + rng.bounded(int(std::min<qlonglong>(n, 12)));
        QByteArray line = rng.bounded(4) == 0 ? "  \t" : "";
        for (int k = 0; k < degree; ++k) {
            qlonglong id = rng.bounded(int(n)) + 1;
            // Valid ids are 1 to n, so both 0 and n + 3 lie outside. The tests expect such a file
            // to be read, with the same result from every way of reading it.
            if (badIds && rng.bounded(9) == 0)
                id = rng.bounded(2) ? 0 : n + 3;
            line += (k ? (rng.bounded(5) == 0 ? "  " : " ") : "") + QByteArray::number(id);
        }
        // Counts each id as written, bad ones included, to keep the header in line with the text.
        fields += degree;
        body += line + (rng.bounded(4) == 0 ? " \t" : "") + eol;
    }
    // These blank lines come after the n vertex lines and must not be taken for further vertices.
    body += eol + "   " + eol;
    return "% made by hand" + eol + QByteArray::number(n) + ' ' + QByteArray::number(fields) + eol + body;
}

void tst_zebDistributedGraphTopology::partsReadLikeOneReader_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QByteArray>("text");
    for (int r : {1, 2, 3, 4, 8}) {
        const QString s = QStringLiteral(", %1 ranks").arg(r);
        QTest::newRow(qPrintable("comments and blank lines" + s)) << r << untidyText(150, 11u + quint32(r), "\n", false);
        QTest::newRow(qPrintable("CRLF" + s)) << r << untidyText(150, 23u + quint32(r), "\r\n", false);
        QTest::newRow(qPrintable("ids out of range" + s)) << r << untidyText(120, 37u, "\n", true);
        // Every range begins exactly at a line start, or one byte after one.
        QTest::newRow(qPrintable("ranges at line starts" + s)) << r << fixedWidthText(r * 9, 3, 24, "\n");
        // With 4 ranks, 36 lines of 24 bytes make 864 bytes, or 216 for each rank, which is nine
        // whole lines.
        QTest::newRow(qPrintable("ranges at line starts, CRLF" + s)) << r << fixedWidthText(r * 9, 3, 24, "\r\n");
        QTest::newRow(qPrintable("ranges one byte into a line" + s)) << r << QByteArray(" ") + fixedWidthText(r * 9, 3, 24, "\n");
        // Removing the last byte leaves the final line open, so the end of the text has to close
        // the last row.
        QTest::newRow(qPrintable("no line break at the end" + s)) << r << fixedWidthText(r * 5, 2, 17, "\n").chopped(1);
    }
    // Blocks large enough for the row index to be drafted while the file
    // is parsed, with vertices that turn out to have no row.
    for (int r : {1, 2})
        QTest::newRow(qPrintable(QStringLiteral("large, %1 ranks").arg(r))) << r << untidyText(9000, 5u + quint32(r), "\n", false);
    // One line holds nearly all bytes: most ranks find no line start in
    // their range and parse nothing.
    QByteArray longLine = "9 60\n";
    for (int k = 0; k < 50; ++k)
        longLine += (k ? " " : "") + QByteArray::number(k % 9 + 1);
    // The first line holds 50 entries and the eight lines here hold 10 more, which gives the 9
    // vertices and 60 entries of the header.
    longLine += "\n1\n2\n3\n4\n5 6\n7\n8 9\n9\n";
    // Starts at two ranks, since a single one would have the whole text as its range.
    for (int r : {2, 4, 8})
        QTest::newRow(qPrintable(QStringLiteral("ranks without a line, %1 ranks").arg(r))) << r << longLine;
}

// A plain METIS file, parsed by every rank in parts, reads to exactly the
// topology and decomposition that one reader gives for the same text
// compressed (a stream that only rank 0 parses).
void tst_zebDistributedGraphTopology::partsReadLikeOneReader()
{
    QFETCH(int, ranks);
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString plain = dir.filePath("g.graph"), packed = dir.filePath("g.graph.gz");
    QVERIFY(writeText(plain, text));
    QVERIFY(writeText(packed, text));
    // A third result, parsed from memory without any ranks, guards against both distributed reads
    // being wrong in the same way.
    zebDistributedGraphReader reference;
    QVERIFY2(reference.parse(text.constData(), text.size(), zebDistributedGraphReader::DirectedMetis, false, "text"),
             qPrintable(reference.errorString()));
    const qlonglong n = reference.vertexCount();
    RANKS_OK(RankRun::exec(ranks, [&](zebDistributedCommunicator &c, int wid, int, RankChecks &checks) {
        // Both graphs live side by side on each rank, so their local blocks can be compared
        // directly, without moving data between ranks.
        Graph parts, one;
        RCHECK(parts.read(plain, Graph::DirectedMetis));
        RCHECK(one.read(packed, Graph::DirectedMetis));
        RCOMPARE(parts.vertexCount(), n);
        RCOMPARE(parts.edgeCount(), reference.entryCount());
        // The rows each rank holds, block for block.
        const std::pair<const zebDistributedArray<qlonglong> *, const zebDistributedArray<qlonglong> *> arrays[] = {
            {parts.neighbourCounts(), one.neighbourCounts()}, {parts.vertexToEdge(), one.vertexToEdge()},
            {parts.edgeToVertex(), one.edgeToVertex()}, {parts.edgeCounts(), one.edgeCounts()}};
        for (const auto &a : arrays) {
            RCOMPARE(a.first->localCount(), a.second->localCount());
            // equal() takes its length from the first array alone, so it may run only when the
            // second block is just as long.
            if (a.first->localCount() == a.second->localCount())
                RCHECK(std::equal(a.first->localData(), a.first->localData() + a.first->localCount(), a.second->localData()));
        }
        // Each rank checks all vertices and entries, those held by others included, so the remote
        // reads are covered along with the local ones.
        for (qlonglong v = 0; v < n; ++v) {
            RCOMPARE(parts.neighbourCount(v), reference.offsets()[size_t(v) + 1] - reference.offsets()[size_t(v)]);
            RCOMPARE(parts[v].startIndex(), reference.offsets()[size_t(v)]);
        }
        for (qlonglong p = 0; p < parts.edgeCount(); ++p)
            RCOMPARE(parts.edgeToVertex()->at(p), reference.neighbours()[size_t(p)]);
        c.barrier();
        RCHECK(Decomposition(parts, wid) == Decomposition(one, wid));
    }));
}

void tst_zebDistributedGraphTopology::vertexCursorAndLock()
{
    const QString path = QStringLiteral(ZEB_GRAPH_FIXTURES "/grid12.graph.gz");
    RANKS_OK(RankRun::exec(3, [&](zebDistributedCommunicator &, int wid, int, RankChecks &checks) {
        Graph g;
        RCHECK(g.read(path));
        // The same walk over the own vertices is done without and with the read lock; holding the
        // lock must not change what the iterators deliver. Each rlock() is paired with an
        // unlock().
        std::vector<qlonglong> plain, locked;
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            for (qlonglong u : *it)
                plain.push_back(u);
        g.rlock();
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            for (qlonglong u : *it)
                locked.push_back(u);
        g.unlock();
        RCHECK(plain == locked);
        const qlonglong v = g.mapper()->firstIndex(wid);
        zebDistributedGraphTopologyVertex cursor(&g, v);
        RCOMPARE(cursor.neighbourCount(), g.neighbourCount(v));
        RCOMPARE(cursor.startIndex(), g[v].startIndex());
        // The walk above started at the rank's first vertex, so its first neighbour is also the
        // first one the cursor points to.
        RCOMPARE(*cursor.neighbours(), plain.front());
        RCOMPARE(cursor.firstEdge(), g.edgeToVertex()->mapper()->firstIndex(wid));
        // A vertex of another rank has no cursor here.
        zebDistributedGraphTopologyVertex foreign(&g, (g.mapper()->lastIndex(wid) + 1) % 12);
        // The vertex after the rank's last one belongs to the next rank. On the last rank 11 + 1
        // wraps to 0, a vertex of rank 0, so no rank picks one of its own.
        RCOMPARE(foreign.neighbourCount(), 0LL);
    }));
}

void tst_zebDistributedGraphTopology::sortListUsingMap()
{
    // The list starts with an unrelated element to show that the result replaces its content
    // instead of being added to it.
    QList<qlonglong> list{9};
    // Sorts the ids by the value the map gives them. Id 2 has 1 and id 1 has 5; id 3 is not in the
    // map and sorts ahead of both, giving 3, 2, 1.
    zebDistributedSortListUsingMap({1, 2, 3}, {{1, 5}, {2, 1}}, list);
    QCOMPARE(list, (QList<qlonglong>{3, 2, 1}));
    // With an empty map no id has a value to sort by, and the given order is kept.
    zebDistributedSortListUsingMap({1, 2, 3}, {}, list);
    QCOMPARE(list, (QList<qlonglong>{1, 2, 3}));
    QMap<qlonglong, std::set<qlonglong>> map;
    // Returns true for a new key and, in the next call, for a new value under a key that exists.
    // The values end up in a set, so the order of insertion, 2 before 1, leaves no trace.
    QVERIFY(zebDistributedGraphTopologyPopulateMap(map, 4, 2));
    QVERIFY(zebDistributedGraphTopologyPopulateMap(map, 4, 1));
    QCOMPARE(map.value(4), (std::set<qlonglong>{1, 2}));
}

// Supplies a main() that runs the slots without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_zebDistributedGraphTopology)
#include "tst_zebDistributedGraphTopology.moc"
