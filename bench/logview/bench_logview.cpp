// The log view against QPlainTextEdit on the same lines: lines logged from a
// worker thread until the last one is shown, and a log file opened at once.
#include <zebLog.h>
#include <zebWidgetsLogView.h>
#include <zebWidgetsLogViewList.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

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

static QStringList someLines()
{
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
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
        zebWidgetsLogView *view = new zebWidgetsLogView;
        view->resize(900, 600);
        view->displayDebug(false);
        view->show();
        QCoreApplication::processEvents();
        zebWidgetsLogViewList *list = view->findChild<zebWidgetsLogViewList *>();
        QSortFilterProxyModel *proxy = qobject_cast<QSortFilterProxyModel *>(list->model());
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
        const double turn = spin([&] {
            return proxy->rowCount() == shown && list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum();
        });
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

static void PlainTextAppend(benchmark::State &state)
{
    const QStringList lines = someLines();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPlainTextEdit *edit = new QPlainTextEdit;
        edit->setReadOnly(true);
        edit->resize(900, 600);
        edit->show();
        QCoreApplication::processEvents();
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

static QString writeLogFile(const QTemporaryDir &dir, QString *text)
{
    *text = someLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    const QString path = dir.filePath("run.log");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text->toUtf8());
    return path;
}

// setFile reads, splits and shows the file; one event-loop turn paints it.
static void LogViewSetFile(benchmark::State &state)
{
    QTemporaryDir dir;
    QString text;
    const QString path = writeLogFile(dir, &text);
    zebWidgetsLogView view;
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
    for (auto _ : state) {
        list->setFile(path);
        QCoreApplication::processEvents();
    }
    if (list->model()->rowCount() != lineCount + 1)
        state.SkipWithError("the file was not shown whole");
}
BENCHMARK(LogViewSetFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer reads the same file the same way and shows it as one text.
static void PlainTextSetPlainText(benchmark::State &state)
{
    QTemporaryDir dir;
    QString text;
    const QString path = writeLogFile(dir, &text);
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
}
BENCHMARK(PlainTextSetPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

ZEB_BENCHMARK_WIDGETS_MAIN()
