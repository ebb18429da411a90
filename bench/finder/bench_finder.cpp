// The finder over a folder of 10^4 files, against plain Qt views over the same
// QFileSystemModel: showing the folder in the icon view, and reporting the
// selection of every row of the tree view.
#include <zebFinder.h>
#include <zebFinderListView.h>
#include <zebFinderTreeView.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both the number of files setUp() creates and the row count that waitListed() and the selection
// checks expect, so the two cannot drift apart.
constexpr int fileCount = 10000;

// State shared by the benchmarks, built in setUp() and deleted at the end of main(). The model,
// list and tree pointers are borrowed from the finder, which owns those objects. Members are
// destroyed in reverse order, so the peer goes before the finder whose model it shows, and the
// folder goes last.
struct Fixture
{
    QTemporaryDir dir;
    QString big;   // the folder of 10^4 files
    QString small; // its parent, the folder shown between two runs
    std::unique_ptr<zebFinder> finder;
    QFileSystemModel *model = nullptr;
    zebFinderListView *list = nullptr;
    zebFinderTreeView *tree = nullptr;
    std::unique_ptr<QListView> peer;
};

// A pointer, because widgets can only be constructed once main() has made the QApplication.
Fixture *fixture = nullptr;

// QFileSystemModel gathers a folder on another thread and inserts the rows through the event loop,
// so the wait has to process events or the count would never change. Returns false if the count is
// still not exactly `rows` after 60 seconds.
bool waitListed(QFileSystemModel *model, const QString &path, int rows)
{
    const QModelIndex index = model->index(path);
    if (model->canFetchMore(index))
        model->fetchMore(index);
    QElapsedTimer clock;
    clock.start();
    // The index is looked up again on each pass, since a plain QModelIndex must not be kept across
    // changes to the model.
    while (model->rowCount(model->index(path)) != rows) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    return true;
}

bool setUp()
{
    fixture = new Fixture;
    Fixture &f = *fixture;
    if (!f.dir.isValid())
        return false;
    f.small = QFileInfo(f.dir.path()).canonicalFilePath();
    f.big = f.small + "/many";
    if (!QDir().mkpath(f.big))
        return false;
    for (int i = 0; i < fileCount; ++i) {
        // The number is padded to five digits, so i = 42 gives measurement-00042.dat.
        QFile file(QString("%1/measurement-%2.dat").arg(f.big).arg(i, 5, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    f.finder.reset(new zebFinder);
    f.finder->resize(1024, 768);
    f.finder->allowMultipleSelection(true);
    f.finder->show();
    f.model = f.finder->findChild<QFileSystemModel *>();
    f.list = f.finder->findChild<zebFinderListView *>();
    f.tree = f.finder->findChild<zebFinderTreeView *>();

    // The peer: a plain icon-mode list view set up as the finder's, over the
    // finder's model.
    f.peer.reset(new QListView);
    f.peer->setViewMode(QListView::IconMode);
    f.peer->setWordWrap(true);
    f.peer->setWrapping(true);
    f.peer->setIconSize(QSize(64, 64));
    f.peer->setResizeMode(QListView::Adjust);
    f.peer->setGridSize(QSize(128, 96));
    f.peer->setFrameStyle(0);
    // Sharing the model means both views show rows that are already listed, and neither is charged
    // for reading the disk.
    f.peer->setModel(f.model);
    // The same size gives both icon views the same width to wrap in.
    f.peer->resize(f.list->size());
    f.peer->show();

    // Both folders are fully listed before any timing starts: the big one with 10000 rows, its
    // parent with the single entry "many".
    f.finder->setPath(f.big);
    return waitListed(f.model, f.big, fileCount) && waitListed(f.model, f.small, 1);
}

// Laying out asks for the first entry's place, which runs the pending layout.
void layOut(QListView *view)
{
    const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
    benchmark::DoNotOptimize(view->visualRect(first));
}

void BM_FinderSetPath(benchmark::State &state)
{
    // Going back to the small folder off the clock makes each timed setPath() a real change of
    // folder. Its layout and events are finished before the clock resumes, so no leftover work is
    // counted.
    Fixture &f = *fixture;
    for (auto _ : state) {
        state.PauseTiming();
        f.finder->setPath(f.small);
        layOut(f.list);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        f.finder->setPath(f.big);
        layOut(f.list);
    }
}
BENCHMARK(BM_FinderSetPath)->Unit(benchmark::kMillisecond);

void BM_PlainListViewSetRootIndex(benchmark::State &state)
{
    // Same steps as BM_FinderSetPath, with setRootIndex() in place of setPath(). The lookup of the
    // big folder's index is inside the timed part.
    Fixture &f = *fixture;
    for (auto _ : state) {
        state.PauseTiming();
        f.peer->setRootIndex(f.model->index(f.small));
        layOut(f.peer.get());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        f.peer->setRootIndex(f.model->index(f.big));
        layOut(f.peer.get());
    }
}
BENCHMARK(BM_PlainListViewSetRootIndex)->Unit(benchmark::kMillisecond);

// Called before the timed loops. The tree is switched to and its events processed before
// selectAll(), so the selection covers the rows of the big folder.
void selectEveryRow()
{
    Fixture &f = *fixture;
    f.finder->setPath(f.big);
    f.finder->switchToTreeView();
    QCoreApplication::processEvents();
    f.tree->selectAll();
}

void BM_TreeSelectedPaths(benchmark::State &state)
{
    selectEveryRow();
    Fixture &f = *fixture;
    for (auto _ : state) {
        const QStringList paths = f.tree->selectedPaths();
        if (paths.size() != fileCount)
            state.SkipWithError("not every row selected");
        benchmark::DoNotOptimize(paths);
    }
}
BENCHMARK(BM_TreeSelectedPaths)->Unit(benchmark::kMillisecond);

void BM_FinderSelectionReport(benchmark::State &state)
{
    selectEveryRow();
    Fixture &f = *fixture;
    int reported = 0;
    // Context object of the connection: its destructor disconnects the lambda. It is declared
    // after `reported`, so it is destroyed first and the lambda cannot outlive the variable it
    // writes.
    QObject receiver;
    QObject::connect(f.finder.get(), &zebFinder::selectionChanged, &receiver,
                     [&](const QStringList &paths) { reported = paths.size(); });
    for (auto _ : state)
        f.finder->emitSelectedItems();
    if (reported != fileCount)
        state.SkipWithError("not every row reported");
}
BENCHMARK(BM_FinderSelectionReport)->Unit(benchmark::kMillisecond);

void BM_SelectedRowsToPaths(benchmark::State &state)
{
    selectEveryRow();
    Fixture &f = *fixture;
    for (auto _ : state) {
        QStringList paths;
        // selectedRows() yields one index per row, where selectedIndexes() would yield one per
        // column as well. One filePath() call for each is the plain way to get what
        // selectedPaths() returns.
        const QModelIndexList rows = f.tree->selectionModel()->selectedRows();
        paths.reserve(rows.size());
        for (const QModelIndex &index : rows)
            paths << f.model->filePath(index);
        if (paths.size() != fileCount)
            state.SkipWithError("not every row selected");
        benchmark::DoNotOptimize(paths);
    }
}
BENCHMARK(BM_SelectedRowsToPaths)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin on construction. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        fprintf(stderr, "bench_finder: could not list a folder of %d files\n", fileCount);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The widgets must be gone before `app` is destroyed on return.
    delete fixture;
    return 0;
}
