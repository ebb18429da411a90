// The view list and the list control's grid against plain Qt doing the same
// work: creating 10^3 views with a view list on show (the list brings its
// entries in line with the factory on every creation) against a plain
// QListWidget given one entry per created view; and layoutGrid() of 64 views
// against building the same nested QSplitter tree around the same widgets.
#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebViewLayout.h>
#include <zebViewLayoutItem.h>
#include <zebViewList.h>
#include <zebViewListControl.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QQueue>
#include <QSplitter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class PlainView : public zebAbstractView
{
    Q_OBJECT
};

class ShownView : public zebAbstractView
{
    Q_OBJECT
public:
    ShownView() : label(new QLabel(QStringLiteral("view"))) {}
    ~ShownView() override { delete label.data(); }
    QWidget *widget() override { return label; }
    QPointer<QLabel> label;
};

zebAbstractView *createPlain() { return new PlainView; }
zebAbstractView *createShown() { return new ShownView; }

void clearFactory()
{
    zebAbstractViewFactory::instance()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void createViews(benchmark::State &state, QListWidget *list)
{
    const int count = int(state.range(0));
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    for (auto _ : state) {
        state.PauseTiming();
        clearFactory();
        state.ResumeTiming();
        for (int k = 0; k < count; ++k)
            benchmark::DoNotOptimize(factory->create(QStringLiteral("plain")));
        QCoreApplication::processEvents();
    }
    if (list->count() != count)
        state.SkipWithError("the list does not hold one entry per view");
    state.SetItemsProcessed(state.iterations() * count);
    clearFactory();
}

void BM_ViewListCreate(benchmark::State &state)
{
    auto list = std::make_unique<zebViewList>();
    list->show();
    createViews(state, list.get());
}

// The peer: one entry per announced view, the text a rebuild would give.
void BM_PlainListCreate(benchmark::State &state)
{
    auto list = std::make_unique<QListWidget>();
    list->setFixedHeight(100);
    list->show();
    QObject::connect(zebAbstractViewFactory::instance(), &zebAbstractViewFactory::created, list.get(),
                     [&list](zebAbstractView *view, const QString &) {
                         const QString title = view->name();
                         auto *item = new QListWidgetItem(title.isEmpty() ? view->objectName()
                                                                          : view->objectName() + " - " + title);
                         item->setData(Qt::UserRole, view->objectName());
                         list->addItem(item);
                     });
    QObject::connect(zebAbstractViewFactory::instance(), &zebAbstractViewFactory::cleared, list.get(),
                     [&list]() { list->clear(); });
    createViews(state, list.get());
}

struct GridFixture
{
    explicit GridFixture(int count)
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        clearFactory();
        for (int k = 0; k < count; ++k)
            views << factory->create(QStringLiteral("shown"));
        window.resize(1600, 1200);
        auto *box = new QHBoxLayout(&window);
        list = new zebViewList;
        layout = new zebViewLayout;
        control.setList(list);
        control.setLayout(layout);
        box->addWidget(list);
        box->addWidget(layout, 1);
        window.show();
        QCoreApplication::processEvents();
    }
    ~GridFixture() { clearFactory(); }
    QWidget window;
    zebViewList *list = nullptr;
    zebViewLayout *layout = nullptr;
    zebViewListControl control;
    QList<zebAbstractView *> views;
};

void BM_LayoutGrid(benchmark::State &state)
{
    GridFixture f(int(state.range(0)));
    for (auto _ : state) {
        f.control.layoutGrid();
        // The replaced tree goes, and the new one is laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the same breadth-first tree of splitters, alternating
// orientation by depth, around the same widgets in the list's order; the
// previous tree hands the widgets back before it goes, as the layout does.
void BM_PlainSplitterGrid(benchmark::State &state)
{
    GridFixture f(int(state.range(0)));
    QList<QWidget *> widgets;
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    for (int k = 0; k < f.list->count(); ++k)
        widgets << factory->view(zebViewList::factoryName(f.list->item(k)))->widget();
    auto *frame = new QWidget;
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    f.window.layout()->replaceWidget(f.layout, frame);
    f.layout->hide();
    QSplitter *root = nullptr;
    for (auto _ : state) {
        for (QWidget *widget : widgets)
            widget->setParent(nullptr);
        delete root;
        root = new QSplitter(Qt::Horizontal);
        // Each node of the queue is a splitter slot holding one widget.
        struct Node
        {
            QSplitter *splitter;
            int index;
            Qt::Orientation orientation;
        };
        QQueue<Node> queue;
        root->addWidget(widgets.at(0));
        queue.enqueue({root, 0, Qt::Horizontal});
        for (int k = 1; k < widgets.size(); ++k) {
            const Node node = queue.dequeue();
            QWidget *shown = node.splitter->widget(node.index);
            QSplitter *split = node.splitter == root && root->count() == 1 && k == 1 ? root : new QSplitter(node.orientation);
            if (split != root) {
                node.splitter->replaceWidget(node.index, split);
                split->addWidget(shown);
            }
            split->addWidget(widgets.at(k));
            const Qt::Orientation next = node.orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
            queue.enqueue({split, 0, next});
            queue.enqueue({split, 1, next});
        }
        box->addWidget(root);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ViewListCreate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListCreate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutGrid)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplitterGrid)->Arg(64)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zebAbstractViewFactory::instance()->registerViewType(QStringLiteral("plain"), &createPlain);
    zebAbstractViewFactory::instance()->registerViewType(QStringLiteral("shown"), &createShown);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "bench_viewlayout.moc"
