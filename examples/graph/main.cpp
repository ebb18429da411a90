// zebGraphDemo: writes a 2-D grid mesh as a gzip METIS file (or takes one
// with --graph), reads it on the thread-based ranks, assembles it again from
// edges recorded on the ranks, and prints the graph's counts, its degree
// statistics, every rank's interior, interface and halo, and the time of
// each phase.
#include "zebExampleCommandLine.h"

#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedGraphTopology.h>
#include <zebDistributedGraphWriter.h>
#include <zebDistributedMapper.h>
#include <zebDistributedPolicy.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRunnable>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

// The order named here is shared by the array each rank gathers from and the table main() prints;
// change all three together.
constexpr int PerRank = 6; // vertices, entries, interior, interface, halo, rows

// Carries the results from the ranks back to main(). Rank 0 alone fills it, and ok turns true as
// its last step, so a run that stops early leaves it false.
struct Report
{
    int ranks = 0;
    qlonglong vertices = 0, entries = 0, minDegree = 0, maxDegree = 0, mismatches = 0;
    double readMs = 0, assembleMs = 0, decompositionMs = 0;
    // One flat block of PerRank numbers per rank, in rank order: rank 2's halo is at 2 * 6 + 4 =
    // 16.
    std::vector<qlonglong> perRank;
    bool ok = false;
};

// The ranks share this one object, so run() keeps its working data in locals and only rank 0
// writes through m_report. Auto-deletion is off because main() holds the object on its stack.
class GraphRunnable : public QRunnable
{
public:
    GraphRunnable(const QString &file, Report &report) : m_file(file), m_report(report) { setAutoDelete(false); }

    void run() override
    {
        zebDistributedCommunicator *comm = zebDistributed::communicator::instance();
        const int wid = comm->wid();
        QElapsedTimer timer;
        timer.start();

        zebDistributedGraphTopology graph;
        qlonglong ok = graph.read(m_file) ? 1 : 0;
        // Waits for all ranks, so the read time covers the slowest one and not just rank 0's own
        // share.
        comm->barrier();
        const double readMs = timer.nsecsElapsed() / 1e6;
        // Returning here leaves the report's ok false, which makes main() end with 1.
        if (!ok) {
            if (wid == 0)
                std::fprintf(stderr, "zebGraphDemo: cannot read %s\n", qPrintable(m_file));
            return;
        }

        // The same graph again, from the edges each rank records for its
        // own vertices, through the collective assembly.
        timer.restart();
        zebDistributedMapper *m = graph.mapper();
        zebDistributedGraphTopology assembled(graph.size());
        graph.rlock();
        for (auto it = graph.cbegin(); it != graph.cend(); ++it)
            for (qlonglong u : *it)
                assembled.addEdge(it.id(), u);
        graph.unlock();
        assembled.assemble();
        const double assembleMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        graph.assembleDomainDecompositionFeatures();
        const double decompositionMs = timer.nsecsElapsed() / 1e6;

        // Degrees and the check of the assembled graph against the file's.
        qlonglong minDegree = graph.size(), maxDegree = 0, mismatches = 0;
        graph.rlock();
        assembled.rlock();
        // lastIndex() is inclusive, hence the <=.
        for (qlonglong v = m->firstIndex(wid); v <= m->lastIndex(wid); ++v) {
            const qlonglong d = graph.neighbourCount(v);
            minDegree = std::min(minDegree, d);
            maxDegree = std::max(maxDegree, d);
            // Adds 1 for a differing degree and 0 otherwise. Only the number of neighbours is
            // compared, not which ones they are.
            mismatches += assembled.neighbourCount(v) != d;
        }
        graph.unlock();
        assembled.unlock();
        // The reductions go to rank 0, the only rank that reads these three.
        qlonglong globalMin = 0, globalMax = 0, globalMismatches = 0;
        comm->reduce(&minDegree, &globalMin, 1, zebDistributedCommunicator::Min, 0, false);
        comm->reduce(&maxDegree, &globalMax, 1, zebDistributedCommunicator::Max, 0, false);
        comm->reduce(&mismatches, &globalMismatches, 1, zebDistributedCommunicator::Sum, 0, false);

        const zebDistributedGraphTopology::DDData &dd = graph.dd();
        // The decomposition's rows include vertices of other ranks; those not owned by this one
        // are counted as its halo.
        qlonglong halo = 0;
        for (qlonglong v : dd.row_ids)
            halo += m->owner(v) != wid;
        qlonglong mine[PerRank] = {m->count(wid), graph.edgeCount(wid), dd.own_count,
                                   qlonglong(dd.rank_map.value(wid).size()), halo, dd.row_ids.size()};
        // Every rank takes part in the gather, but only rank 0 copies the result into the report.
        std::vector<qlonglong> all(size_t(PerRank) * size_t(comm->size()));
        comm->gather(mine, all.data(), PerRank, 0, false);
        const qlonglong entries = graph.edgeCount();
        const qlonglong assembledEntries = assembled.edgeCount();
        if (wid == 0) {
            m_report.ranks = comm->size();
            m_report.vertices = graph.vertexCount();
            m_report.entries = entries;
            m_report.minDegree = globalMin;
            m_report.maxDegree = globalMax;
            // A difference in the total number of entries counts as one more mismatch.
            m_report.mismatches = globalMismatches + (assembledEntries != entries);
            m_report.readMs = readMs;
            m_report.assembleMs = assembleMs;
            m_report.decompositionMs = decompositionMs;
            m_report.perRank = all;
            m_report.ok = true;
        }
    }

private:
    QString m_file;
    // A reference, so the report must outlive the runnable; main() declares it first.
    Report &m_report;
};

// A side x side grid, each vertex joined to its four neighbours.
bool writeGrid(const QString &path, qlonglong side)
{
    const qlonglong n = side * side;
    // Compressed rows: the neighbours of v lie from offsets[v] up to, but not including, offsets[v
    // + 1]. That takes n + 1 offsets, the first being 0.
    std::vector<qlonglong> offsets(size_t(n) + 1, 0), neighbours;
    // Four per vertex is an upper bound, since border vertices have fewer: side 3 reserves 36 and
    // uses 24.
    neighbours.reserve(size_t(4 * n));
    for (qlonglong y = 0; y < side; ++y) {
        for (qlonglong x = 0; x < side; ++x) {
            // Vertices are numbered row by row. Testing above, left, right, below yields the
            // neighbours in ascending order: with side 3, vertex 4 gets 1, 3, 5, 7.
            const qlonglong v = y * side + x;
            if (y > 0)
                neighbours.push_back(v - side);
            if (x > 0)
                neighbours.push_back(v - 1);
            if (x + 1 < side)
                neighbours.push_back(v + 1);
            if (y + 1 < side)
                neighbours.push_back(v + side);
            // The end of v's list is also the start of the next. With side 3, vertex 0 has two
            // neighbours and vertex 1 has three, so offsets begins 0, 2, 5.
            offsets[size_t(v) + 1] = qlonglong(neighbours.size());
        }
    }
    return zebDistributedGraphWriter::writeMetis(path, n, offsets.data(), neighbours.data());
}

} // namespace

int main(int argc, char **argv)
{
    zebDistributedApplication *app = zebDistributed::create(argc, argv);
    app->setOrganizationName("velko");
    app->setApplicationName("zebGraphDemo");
    app->setApplicationVersion("1.0");
    QCommandLineOption graphOption(QStringList{"graph"}, "METIS graph file to read (.gz: gzip); default: a generated grid", "file");
    QCommandLineOption sideOption(QStringList{"side"}, "side of the generated grid (default 1000: 10^6 vertices)", "count", "1000");
    QCommandLineOption keepOption(QStringList{"keep"}, "write the generated grid to this file and keep it", "file");
    // Options have to be added before initialize(), which parses the command line.
    app->parser()->addOption(graphOption);
    app->parser()->addOption(sideOption);
    app->parser()->addOption(keepOption);
    app->initialize();
    // A file the demo writes is never named by what looks like an option.
    if (app->parser()->isSet(keepOption))
        zebExampleCommandLine::requireName(QStringLiteral("--keep"), app->parser()->value(keepOption));

    // Picks a rank count only if neither the options, the environment nor a host list has chosen
    // one; at most eight, fewer on a machine with fewer cores.
    if (!app->parser()->isSet("np") && !app->parser()->isSet("hosts") && qEnvironmentVariableIsEmpty("ZEB_NUM_PROCS")
        && app->policy()->hosts().size() <= 1)
        app->policy()->setNWorkers(std::min(8, QThread::idealThreadCount()));
    if (!app->communicator()) {
        std::fprintf(stderr, "zebGraphDemo: no communicator for type %s\n", qPrintable(app->policy()->type()));
        delete app;
        return 1;
    }

    // Lives until main() returns, so a grid generated inside it is still there while the ranks
    // read it, and goes with it afterwards.
    QTemporaryDir dir;
    QString file = app->parser()->value(graphOption);
    double writeMs = 0;
    // A file given with --graph skips this whole block: --side is then not checked, nothing is
    // written to the --keep file, and the write time stays 0.
    if (file.isEmpty()) {
        bool ok = false;
        const qlonglong side = app->parser()->value(sideOption).toLongLong(&ok);
        // The upper limit already means 20000 * 20000 = 400 million vertices; text that is not a
        // number leaves ok false.
        if (!ok || side < 2 || side > 20000) {
            std::fprintf(stderr, "zebGraphDemo: --side needs a number from 2 to 20000\n");
            delete app;
            return 1;
        }
        file = app->parser()->isSet(keepOption) ? app->parser()->value(keepOption)
                                                : QDir(dir.path()).filePath("grid.graph.gz");
        QElapsedTimer timer;
        timer.start();
        if (!writeGrid(file, side)) {
            std::fprintf(stderr, "zebGraphDemo: cannot write %s\n", qPrintable(file));
            delete app;
            return 1;
        }
        writeMs = timer.nsecsElapsed() / 1e6;
        std::printf("generated a %lld x %lld grid: %s (%.1f MB)\n", side, side, qPrintable(file),
                    QFileInfo(file).size() / 1e6);
    }

    Report report;
    GraphRunnable runnable(file, report);
    // The ranks must exist before exec() hands them the work, and the report is read only after
    // unspawn().
    zebDistributed::spawn();
    zebDistributed::exec(&runnable);
    zebDistributed::unspawn();
    if (!report.ok) {
        delete app;
        return 1;
    }

    std::printf("ranks:     %d\n", report.ranks);
    std::printf("vertices:  %lld\n", report.vertices);
    // An undirected edge is stored at both its ends, so the entries are halved: a grid of side 3
    // has 24 entries and 12 edges.
    std::printf("edges:     %lld neighbour entries (%lld undirected edges)\n", report.entries, report.entries / 2);
    std::printf("degree:    min %lld, max %lld, mean %.3f\n", report.minDegree, report.maxDegree,
                report.vertices ? double(report.entries) / double(report.vertices) : 0.0);
    std::printf("\n%6s %10s %10s %10s %10s %8s %10s\n", "rank", "vertices", "entries", "interior", "interface", "halo", "rows");
    for (int r = 0; r < report.ranks; ++r) {
        // Start of rank r's block; p[0] to p[5] follow the order noted at PerRank.
        const qlonglong *p = report.perRank.data() + size_t(r) * PerRank;
        std::printf("%6d %10lld %10lld %10lld %10lld %8lld %10lld\n", r, p[0], p[1], p[2], p[3], p[4], p[5]);
    }
    std::printf("\nphases:    write %.1f ms, read %.1f ms, assemble %.1f ms, decomposition %.1f ms\n", writeMs,
                report.readMs, report.assembleMs, report.decompositionMs);
    std::printf("check:     assembled graph %s the file's\n", report.mismatches ? "DIFFERS FROM" : "equals");
    // A mismatch also sets the exit code, so a script can use the demo as a check.
    const int rc = report.mismatches ? 1 : 0;
    delete app;
    return rc;
}
