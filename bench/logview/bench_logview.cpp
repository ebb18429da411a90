// The log view against QPlainTextEdit on the same lines: lines logged from a
// worker thread or from the GUI thread until the last one is shown, a log
// file opened at once (10^5 lines, and 10^6 lines of 60 MB), and a paint of
// the list with a very long line.
#include <zebLog.h>
#include <zebWidgetsLogView.h>
#include <zebWidgetsLogViewList.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <sys/resource.h>

static const int lineCount = 100000;

// Runs the event loop until done() holds; the longest single turn, in
// milliseconds, is how long the GUI thread was busy at a stretch.
template <typename Done> static double spin(Done done)
{
    double longest = 0;
    QElapsedTimer turn;
    while (!done()) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = qMax(longest, turn.nsecsElapsed() / 1e6);
    }
    return longest;
}

// A log view shown with debug lines hidden, and the list and filter the
// benchmarks watch.
struct ShownLogView
{
    ShownLogView()
    {
        view.resize(900, 600);
        view.displayDebug(false);
        view.show();
        QCoreApplication::processEvents();
        list = view.findChild<zebWidgetsLogViewList *>();
        proxy = qobject_cast<QSortFilterProxyModel *>(list->model());
    }
    // The list holds `rows` lines and is scrolled to the last one.
    bool showsLast(int rows) const
    {
        return proxy->rowCount() == rows && list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum();
    }
    zebWidgetsLogView view;
    zebWidgetsLogViewList *list = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
};

// The peer: a read-only plain-text editor of the same size, shown.
static QPlainTextEdit *newShownEdit()
{
    QPlainTextEdit *edit = new QPlainTextEdit;
    edit->setReadOnly(true);
    edit->resize(900, 600);
    edit->show();
    QCoreApplication::processEvents();
    return edit;
}

static QStringList someLines(int count = lineCount)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 - Sat Dec 26 18:00:00 2026 - message number %2 from the worker")
                     .arg(i % 4 == 3 ? QStringLiteral("DEBUG") : QStringLiteral("INFO "))
                     .arg(i);
    return lines;
}

// Worker logs 10^5 lines (a quarter at debug level, hidden by the level
// filter); stops when the list shows the last one, auto scroll on.
static void LogViewFromWorker(benchmark::State &state)
{
    zebLogger::instance().setLevel(zebLog::Debug);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShownLogView *view = new ShownLogView;
        const int shown = lineCount - lineCount / 4;
        state.ResumeTiming();

        QThread *worker = QThread::create([] {
            for (int i = 0; i < lineCount; ++i) {
                if (i % 4 == 3)
                    zebLogDebug() << "message number" << i << "from the worker";
                else
                    zebLogInfo() << "message number" << i << "from the worker";
            }
        });
        worker->start();
        const double turn = spin([&] { return view->showsLast(shown); });
        longest = qMax(longest, turn);
        worker->wait();
        delete worker;

        state.PauseTiming();
        delete view;
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
    zebLogger::instance().setLevel(zebLog::Info);
}
BENCHMARK(LogViewFromWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// An application's slots log a few lines each: the GUI thread logs
// linesPerTurn lines, then returns to its event loop, until all `count` lines
// are logged (a quarter at debug level, hidden by the level filter); stops
// when the list shows the last one, auto scroll on. `longest_turn_ms` is the
// longest turn, the logging in it included.
static const int linesPerTurn = 100;

static void LogViewFromGuiThread(benchmark::State &state)
{
    const int count = int(state.range(0));
    zebLogger::instance().setLevel(zebLog::Debug);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShownLogView *view = new ShownLogView;
        const int shown = count - count / 4;
        state.ResumeTiming();

        QElapsedTimer turn;
        for (int i = 0; i < count;) {
            turn.start();
            for (int n = 0; n < linesPerTurn && i < count; ++n, ++i) {
                if (i % 4 == 3)
                    zebLogDebug() << "message number" << i << "from the GUI thread";
                else
                    zebLogInfo() << "message number" << i << "from the GUI thread";
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = qMax(longest, turn.nsecsElapsed() / 1e6);
        }
        longest = qMax(longest, spin([&] { return view->showsLast(shown); }));

        state.PauseTiming();
        delete view;
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
    zebLogger::instance().setLevel(zebLog::Info);
}
BENCHMARK(LogViewFromGuiThread)->Arg(20000)->Arg(lineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the GUI-thread case: the same shown lines appended in the same
// turns.
static void PlainTextAppendInTurns(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList lines = someLines(count);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPlainTextEdit *edit = newShownEdit();
        state.ResumeTiming();

        QElapsedTimer turn;
        for (int i = 0; i < count;) {
            turn.start();
            for (int n = 0; n < linesPerTurn && i < count; ++n, ++i)
                if (i % 4 != 3)
                    edit->appendPlainText(lines.at(i));
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = qMax(longest, turn.nsecsElapsed() / 1e6);
        }

        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(PlainTextAppendInTurns)->Arg(20000)->Arg(lineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

static void PlainTextAppend(benchmark::State &state)
{
    const QStringList lines = someLines();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPlainTextEdit *edit = newShownEdit();
        state.ResumeTiming();

        QElapsedTimer all;
        all.start();
        for (int i = 0; i < lineCount; ++i)
            if (i % 4 != 3)
                edit->appendPlainText(lines.at(i));
        longest = qMax(longest, all.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();

        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(PlainTextAppend)->Unit(benchmark::kMillisecond)->UseRealTime();

// A log file of `count` lines of 60 bytes, written piecewise so that making
// it adds little to the peak memory a case reports.
static QString writeLogFile(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath("run.log");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    const int piece = 10000;
    for (int first = 0; first < count; first += piece) {
        QString text;
        for (int i = first; i < qMin(count, first + piece); ++i)
            text += QStringLiteral("%1 - Sat Dec 26 18:00:00 2026 - message number %2 done\n")
                        .arg(i % 4 == 3 ? QStringLiteral("DEBUG") : QStringLiteral("INFO "))
                        .arg(i);
        file.write(text.toUtf8());
    }
    return path;
}

// The peak resident memory of the process so far, in MiB: run one case
// alone (--benchmark_filter) for the figure of that case.
static double peakResidentMiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// setFile reads, splits and shows a file of `count` lines; one event-loop
// turn paints it.
static void LogViewSetFile(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeLogFile(dir, count);
    zebWidgetsLogView view;
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
    for (auto _ : state) {
        list->setFile(path);
        QCoreApplication::processEvents();
    }
    state.counters["file_mb"] = QFileInfo(path).size() / 1e6;
    state.counters["peak_rss_mib"] = peakResidentMiB();
    if (list->model()->rowCount() != count + 1)
        state.SkipWithError("the file was not shown whole");
}
BENCHMARK(LogViewSetFile)->Arg(lineCount)->Arg(10 * lineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer reads the same file the same way and shows it as one text.
static void PlainTextSetPlainText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLogFile(dir, int(state.range(0)));
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(900, 600);
    edit.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        edit.setPlainText(QString::fromUtf8(bytes.constData(), bytes.size()));
        QCoreApplication::processEvents();
    }
    state.counters["peak_rss_mib"] = peakResidentMiB();
}
BENCHMARK(PlainTextSetPlainText)->Arg(lineCount)->Arg(10 * lineCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of the list's visible rows when the last `rows` lines logged are
// each `length` characters long (the line a log of a whole document makes);
// the peer is the same list with lines of ordinary length.
static void LogViewPaintLongLines(benchmark::State &state)
{
    const int length = int(state.range(0));
    const int rows = int(state.range(1));
    ShownLogView view;
    for (int i = 0; i < 50; ++i)
        zebLogInfo() << "message number" << i;
    const QString line = QStringLiteral("INFO  - now - ") + QString(length, QLatin1Char('x'));
    for (int i = 0; i < rows; ++i)
        zebLogger::instance().write(line);
    QCoreApplication::processEvents();
    for (auto _ : state)
        view.list->viewport()->repaint();
}
BENCHMARK(LogViewPaintLongLines)
    ->Args({100, 1})
    ->Args({10 * 1000 * 1000, 1})
    ->Args({100 * 1000, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

ZEB_BENCHMARK_WIDGETS_MAIN()
