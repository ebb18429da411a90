// The tag cloud's render against Qt laying out the same HTML, the flow
// layout against a grid holding the same widgets in the same rows, and the
// controller's full redraw on a filter change against filling the same three
// widgets directly with the same result. Each peer runs in this binary on the
// same data.
#include <zebFlowLayout.h>
#include <zebItemList.h>
#include <zebItemView.h>
#include <zebTagCloud.h>
#include <zebTagController.h>
#include <zebTagScope.h>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextDocument>

namespace {

constexpr int cloudWidth = 800;

QList<zebTag> someTags(int n)
{
    QList<zebTag> tags;
    QRandomGenerator random(42);
    for (int i = 0; i < n; ++i)
        tags << zebTag(QStringLiteral("tag%1").arg(i), int(random.bounded(1, 500)), {QStringLiteral("item%1").arg(i)});
    return tags;
}

struct Cloud
{
    zebTagCloud cloud;
    Cloud(int n, Qt::ScrollBarPolicy bar = Qt::ScrollBarAsNeeded)
    {
        cloud.setVerticalScrollBarPolicy(bar);
        cloud.resize(cloudWidth, 600);
        cloud.setFontSize(14);
        cloud.setFontRange(8);
        for (const zebTag &tag : someTags(n))
            cloud.addTag(tag);
        // Shown, the browser lays its document out at its viewport's width.
        cloud.show();
        QCoreApplication::processEvents();
    }
};

// With the default scroll bar policy the browser lays a tall document out
// twice: once at the full width, again when the scroll bar appears.
void BM_CloudRender(benchmark::State &state)
{
    Cloud data(int(state.range(0)), state.range(1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    for (auto _ : state) {
        data.cloud.render();
        benchmark::DoNotOptimize(data.cloud.document()->documentLayout()->documentSize());
    }
    // The peers lay out the same text at the same width to the same height.
    state.counters["height"] = data.cloud.document()->documentLayout()->documentSize().height();
    state.counters["width"] = data.cloud.document()->textWidth();
}

void BM_TextDocumentSetHtml(benchmark::State &state)
{
    Cloud data(int(state.range(0)));
    data.cloud.render();
    const QString html = data.cloud.html();
    QTextDocument document;
    document.setDefaultFont(data.cloud.document()->defaultFont());
    document.setDocumentMargin(data.cloud.document()->documentMargin());
    document.setTextWidth(data.cloud.document()->textWidth());
    for (auto _ : state) {
        document.setHtml(html);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["height"] = document.documentLayout()->documentSize().height();
    state.counters["width"] = document.textWidth();
}

void BM_LabelSetText(benchmark::State &state)
{
    Cloud data(int(state.range(0)));
    data.cloud.render();
    const QString html = data.cloud.html();
    QLabel label;
    label.setWordWrap(true);
    label.setTextFormat(Qt::RichText);
    const int width = int(data.cloud.document()->textWidth());
    for (auto _ : state) {
        label.setText(html);
        benchmark::DoNotOptimize(label.heightForWidth(width));
    }
    state.counters["height"] = label.heightForWidth(width);
}

constexpr int widgetCount = 1000;
constexpr int layoutWidth = 800;
constexpr int perRow = 19; // 40-pixel items, no gaps, last usable column 799

struct Widgets
{
    QWidget host;
    QList<QWidget *> widgets;
    Widgets()
    {
        for (int i = 0; i < widgetCount; ++i) {
            auto *w = new QWidget(&host);
            w->setFixedSize(40, 20);
            widgets << w;
        }
    }
};

void BM_FlowLayout(benchmark::State &state)
{
    Widgets data;
    auto *layout = new zebFlowLayout(&data.host, 0, 0, 0);
    for (QWidget *w : qAsConst(data.widgets))
        layout->addWidget(w);
    int flip = 0;
    for (auto _ : state) {
        // Alternate one pixel of width so that no layout can answer from a cache.
        const int width = layoutWidth + (flip ^= 1);
        layout->setGeometry(QRect(0, 0, width, 2000));
        benchmark::DoNotOptimize(layout->heightForWidth(width));
    }
}

void BM_GridLayout(benchmark::State &state)
{
    Widgets data;
    auto *layout = new QGridLayout(&data.host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < widgetCount; ++i)
        layout->addWidget(data.widgets.at(i), i / perRow, i % perRow);
    int flip = 0;
    for (auto _ : state) {
        const int width = layoutWidth + (flip ^= 1);
        layout->setGeometry(QRect(0, 0, width, 2000));
        benchmark::DoNotOptimize(layout->heightForWidth(width));
    }
}

// 10^4 items of 5 tags each, drawn from 10^3 texts.
struct Items
{
    struct Entry
    {
        QString name;
        QString description;
        QStringList tags;
    };
    QList<Entry> entries;
    explicit Items(int n)
    {
        QRandomGenerator random(7);
        for (int i = 0; i < n; ++i) {
            QStringList tags;
            for (int t = 0; t < 5; ++t)
                tags << QStringLiteral("t%1").arg(random.bounded(1000));
            entries << Entry{QStringLiteral("item%1").arg(i), QStringLiteral("<p>item %1</p>").arg(i), tags};
        }
    }
};

struct Screen
{
    zebTagCloud cloud;
    zebTagScope scope;
    zebItemView view;
    Screen()
    {
        cloud.setFontSize(14);
        cloud.setFontRange(8);
    }
};

void BM_ControllerFilterChange(benchmark::State &state)
{
    Items items(10000);
    Screen screen;
    zebTagController controller;
    for (const auto &entry : items.entries)
        controller.addItem(entry.name, entry.description, entry.tags);
    controller.attach(&screen.cloud);
    controller.attach(&screen.scope);
    controller.attach(&screen.view);
    int flip = 0;
    for (auto _ : state) {
        controller.setFilter((flip ^= 1) ? QStringLiteral("t1") : QStringLiteral("t2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same three widgets filled with a result worked out beforehand.
void BM_DirectFill(benchmark::State &state)
{
    Items items(10000);
    Screen screen;
    QHash<QString, QStringList> table;
    for (const auto &entry : items.entries)
        for (const QString &tag : entry.tags)
            table[tag].append(entry.name);
    QList<zebTag> tags;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        tags << zebTag(it.key(), it.value().size(), it.value());
    const QStringList keys = table.keys();
    QList<zebItem> passing[2];
    for (int f = 0; f < 2; ++f) {
        const QString filter = f ? QStringLiteral("t1") : QStringLiteral("t2");
        for (const auto &entry : items.entries)
            if (entry.tags.contains(filter))
                passing[f] << zebItem(entry.name, entry.description, entry.tags);
    }
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        const QString filter = flip ? QStringLiteral("t1") : QStringLiteral("t2");
        zebItemList *list = screen.view.list();
        list->clear();
        for (const zebItem &item : qAsConst(passing[flip]))
            list->addItem(item);
        screen.cloud.clear();
        for (const zebTag &tag : qAsConst(tags))
            screen.cloud.addTag(tag);
        screen.cloud.render();
        screen.scope.clear();
        screen.scope.addTag(filter, table.value(filter).size());
        screen.scope.render();
        screen.scope.setTags(keys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Filling by addItem redraws after every item: the cost grows with the
// square of the number of items.
void BM_ControllerFillByAddItem(benchmark::State &state)
{
    Items items(int(state.range(0)));
    for (auto _ : state) {
        Screen screen;
        zebTagController controller;
        controller.attach(&screen.cloud);
        controller.attach(&screen.scope);
        controller.attach(&screen.view);
        for (const auto &entry : items.entries)
            controller.addItem(entry.name, entry.description, entry.tags);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_CloudRender)->Args({10000, 0})->Args({10000, 1})->ArgNames({"tags", "barOn"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDocumentSetHtml)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelSetText)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerFilterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerFillByAddItem)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

ZEB_BENCHMARK_WIDGETS_MAIN()
