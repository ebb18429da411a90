// Reading and assembling graphs against their floors: a minimal reader over
// the whole file in memory with std::from_chars, and a serial build of the
// compressed rows by sorting and a prefix sum.
#include "rankBench.h"

#include <zebDistributedGraphReader.h>
#include <zebDistributedGraphTopology.h>
#include <zebDistributedGraphWriter.h>
#include <zebDistributedMapper.h>
#include <zebIOCompressor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr qlonglong Side = 1000;          // the read cases: a 10^6-vertex grid
constexpr qlonglong Vertices = 1000000;   // the assembly cases: 10^6 vertices
constexpr qlonglong Band = 5;             // ... each joined to 2 x 5 neighbours: 10^7 entries

// One grid graph stored as plain text, as gzip and as many gzip members. The constructor writes
// all three, and the temporary folder is removed with the object. `bytes` is the size of the plain
// text, which every read case uses for its throughput, so compressed and plain rows compare
// directly.
struct Files
{
    QTemporaryDir dir;
    QString plain, gz, members;
    qint64 bytes = 0;

    Files()
    {
        // Compressed rows: the neighbours of v are the entries from offsets[v] up to, not
        // including, offsets[v + 1], hence one offset more than there are vertices.
        std::vector<qlonglong> offsets(size_t(Side * Side) + 1, 0), neighbours;
        for (qlonglong y = 0; y < Side; ++y)
            for (qlonglong x = 0; x < Side; ++x) {
                // Vertices are numbered row by row, and the four tests below push neighbours in
                // ascending order. Vertex 0 gets 1 and 1000, so offsets[1] is 2. The tests on x
                // stop a row from wrapping: without them vertex 999 would be joined to 1000, the
                // start of the next row.
                const qlonglong v = y * Side + x;
                if (y > 0) neighbours.push_back(v - Side);
                if (x > 0) neighbours.push_back(v - 1);
                if (x + 1 < Side) neighbours.push_back(v + 1);
                if (y + 1 < Side) neighbours.push_back(v + Side);
                offsets[size_t(v) + 1] = qlonglong(neighbours.size());
            }
        plain = QDir(dir.path()).filePath("grid.graph");
        gz = plain + ".gz";
        zebDistributedGraphWriter::writeMetis(plain, Side * Side, offsets.data(), neighbours.data());
        zebDistributedGraphWriter::writeMetis(gz, Side * Side, offsets.data(), neighbours.data());
        bytes = QFileInfo(plain).size();
        // The same text as gzip members of 64 KiB each, as block-compressing
        // tools write it.
        members = plain + ".members.gz";
        QFile text(plain);
        QFile out(members);
        text.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        for (QByteArray block = text.read(1 << 16); !block.isEmpty(); block = text.read(1 << 16)) {
            // A fresh compressor for each block makes each block a complete gzip member, and
            // members written one after another form a valid gzip file. `out` stays open across
            // them.
            zebIOCompressor member(&out);
            member.setStreamFormat(zebIOCompressor::GzipStream);
            member.open(QIODevice::WriteOnly);
            member.write(block);
            member.close();
        }
    }
};

// Built on the first call and kept until exit. The benchmarks call it before their loops, so
// writing the files is not timed.
Files &files()
{
    static Files f;
    return f;
}

// The floor: the whole file in memory, one pass of from_chars.
void BM_FromCharsFloor(benchmark::State &state)
{
    const QString path = files().plain;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        const char *p = all.constData(), *end = p + all.size();
        // The header line starts with the vertex count. from_chars stops at the first character
        // that is not a digit, so the rest of the line is ignored.
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        qlonglong n = 0;
        std::from_chars(p, nl, n);
        p = nl + 1;
        std::vector<qlonglong> offsets, neighbours;
        offsets.reserve(size_t(n) + 1);
        // An upper bound: each id takes at least one digit and one separator, so there are at most
        // size / 2 of them and the vector does not reallocate.
        neighbours.reserve(size_t(all.size() / 2));
        offsets.push_back(0);
        while (p < end) {
            // One line per vertex. An empty line adds no neighbours but still pushes an offset,
            // which keeps vertex numbers in step with lines.
            while (p < end && *p != '\n') {
                qlonglong id = 0;
                auto r = std::from_chars(p, end, id);
                // Ids in the file count from 1, those in memory from 0.
                neighbours.push_back(id - 1);
                p = r.ptr;
                // from_chars does not skip blanks, so the next id must start exactly at p.
                while (p < end && *p == ' ')
                    ++p;
            }
            offsets.push_back(qlonglong(neighbours.size()));
            ++p;
        }
        benchmark::DoNotOptimize(neighbours.data());
    }
    state.SetBytesProcessed(state.iterations() * files().bytes);
}

void BM_ReaderParse(benchmark::State &state)
{
    // Argument 0 reads the plain file, 1 the gzip file and 2 the file of many members.
    const QString path = state.range(0) == 2 ? files().members : state.range(0) ? files().gz : files().plain;
    for (auto _ : state) {
        zebDistributedGraphReader reader;
        benchmark::DoNotOptimize(reader.readFile(path, zebDistributedGraphReader::UndirectedMetis, false));
    }
    state.SetBytesProcessed(state.iterations() * files().bytes);
}

// Carries a rank's graph from the set-up callback through the timed one to the clean-up. Being
// thread_local it is separate for each thread, so the three callbacks of one rank have to run on
// the same thread.
thread_local zebDistributedGraphTopology *t_graph = nullptr;

void BM_Read(benchmark::State &state)
{
    // The first argument picks plain (0) or gzip (1), the second the number of ranks.
    const QString path = state.range(0) ? files().gz : files().plain;
    const int ranks = int(state.range(1));
    RankBench::loop(state, ranks, [](zebDistributedCommunicator &, int) { t_graph = new zebDistributedGraphTopology; },
        [&](zebDistributedCommunicator &, int) { t_graph->read(path); },
        [](zebDistributedCommunicator &, int) { delete t_graph; t_graph = nullptr; });
    state.SetBytesProcessed(state.iterations() * files().bytes);
}

// The public vertex-to-row index of the decomposition on its own: every rank
// fills a QMap with one node per own vertex of the grid, in key order with an
// end hint (the cheapest way the type offers), as read() must.
void BM_RowOfVertexAlone(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    // thread_local gives it static storage, so the lambdas name it without capturing it and each
    // thread reaches its own map.
    thread_local QMap<qlonglong, qlonglong> *rows = nullptr;
    RankBench::loop(state, ranks, [](zebDistributedCommunicator &, int) { rows = new QMap<qlonglong, qlonglong>; },
        [&](zebDistributedCommunicator &, int wid) {
            zebDistributedMapper m;
            m.setMapping(Side * Side, ranks);
            qlonglong row = 0;
            // lastIndex() is inclusive. Rows count from 0 on every rank, while v is the global
            // number.
            for (qlonglong v = m.firstIndex(wid); v <= m.lastIndex(wid); ++v)
                rows->insert(rows->cend(), v, row++);
        },
        [](zebDistributedCommunicator &, int) { delete rows; rows = nullptr; });
}

// The band graph: v joined to v - 5 .. v + 5.
template <typename F>
void forEachEdge(qlonglong first, qlonglong last, F f)
{
    // Visits each edge from both ends and skips v itself. Near the ends the range is cut: v = 2
    // yields 0, 1, 3, 4, 5, 6 and 7.
    for (qlonglong v = first; v <= last; ++v)
        for (qlonglong k = -Band; k <= Band; ++k)
            if (k != 0 && v + k >= 0 && v + k < Vertices)
                f(v, v + k);
}

void BM_SerialBuild(benchmark::State &state)
{
    std::vector<std::pair<qlonglong, qlonglong>> edges;
    forEachEdge(0, Vertices - 1, [&](qlonglong a, qlonglong b) { edges.emplace_back(a, b); });
    // Shuffled so that the sort has real work to do; the fixed seed repeats the same order on
    // every run.
    std::shuffle(edges.begin(), edges.end(), std::mt19937_64(7));
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs its own shuffled copy. The copy is part
        // of the measured time.
        std::vector<std::pair<qlonglong, qlonglong>> e = edges;
        // Pairs sort by vertex, then by neighbour. That puts duplicates side by side for unique()
        // and leaves the second members already in row order.
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
        std::vector<qlonglong> offsets(size_t(Vertices) + 1, 0), neighbours(e.size());
        // Counts go one place to the right so that the running sum turns them into row starts.
        // Edges (0,1), (0,2), (1,0) give counts 0, 2, 1 and then offsets 0, 2, 3.
        for (const auto &x : e)
            ++offsets[size_t(x.first) + 1];
        for (qlonglong v = 0; v < Vertices; ++v)
            offsets[size_t(v) + 1] += offsets[size_t(v)];
        for (size_t i = 0; i < e.size(); ++i)
            neighbours[i] = e[i].second;
        benchmark::DoNotOptimize(neighbours.data());
    }
    state.SetItemsProcessed(state.iterations() * qlonglong(edges.size()));
}

void BM_Assemble(benchmark::State &state)
{
    const int ranks = int(state.range(0));
    RankBench::loop(state, ranks,
        [](zebDistributedCommunicator &c, int wid) {
            t_graph = new zebDistributedGraphTopology(Vertices);
            zebDistributedMapper *m = t_graph->mapper();
            // Each edge between two ranks is recorded by one of its owners.
            forEachEdge(m->firstIndex(wid), m->lastIndex(wid), [&](qlonglong a, qlonglong b) {
                // Entries inside the rank are all added here. Of those crossing ranks, the owner
                // of a adds (a, b) when a + b is odd, and the loop below lets the owner of b add
                // it when the sum is even: (4, 7) comes from the owner of 4, (4, 6) from the owner
                // of 6. Each entry is thus added once, some of them by a rank that does not own
                // the row.
                const qlonglong ob = m->owner(b);
                if (ob == wid || ((a + b) & 1))
                    t_graph->addEdge(a, b);
            });
            // Only vertices within Band of the rank's range can have an edge into it, so the scan
            // widens by 5 on each side, clamped to the graph.
            forEachEdge(std::max<qlonglong>(0, m->firstIndex(wid) - Band), std::min(Vertices - 1, m->lastIndex(wid) + Band),
                        [&](qlonglong a, qlonglong b) {
                            if (m->owner(a) != wid && m->owner(b) == wid && !((a + b) & 1))
                                t_graph->addEdge(a, b);
                        });
            Q_UNUSED(c);
        },
        [](zebDistributedCommunicator &, int) { t_graph->assemble(); },
        [](zebDistributedCommunicator &, int) { delete t_graph; t_graph = nullptr; });
    // The entries in the whole graph: 10 per vertex, less the 5 + 4 + 3 + 2 + 1 = 15 missing at
    // each end, which makes 9999970.
    state.SetItemsProcessed(state.iterations() * (Vertices * 2 * Band - Band * (Band + 1)));
}

} // namespace

BENCHMARK(BM_FromCharsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Args({0, 1})->Args({1, 1})->Args({0, 4})->Args({1, 4})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowOfVertexAlone)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Assemble)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
