/*
 * Rearranges a view layout from the entries of a view list. An arrangement starts with reset(),
 * takes the showable views from views() and then grows the splitter tree from the root. chain()
 * puts each new split into the second child of the one before, which gives a row or column of near
 * equal shares; layoutGrid() splits leaves breadth first in alternating directions.
 * onActorStarted() fills the current leaf without a reset.
 */
#include "zebViewListControl.h"

#include "zebViewLayout.h"
#include "zebViewLayoutItem.h"
#include "zebViewLayoutItemProxy.h"
#include "zebViewList.h"

#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

class zebViewListControlPrivate
{
public:
    // Neither is owned: both turn null when their widget is destroyed, so they are tested before
    // use.
    QPointer<zebViewLayout> layout;
    QPointer<zebViewList> list;
    QPushButton *horizontal = nullptr;
    QPushButton *vertical = nullptr;
    QPushButton *grid = nullptr;
    QPushButton *closeAll = nullptr;

    // The common start: resets the layout and returns the views to arrange.
    bool reset();
    QList<zebAbstractView *> views() const;
    void chain(Qt::Orientation orientation);
};

// Returns false with the layout untouched if the list is gone or empty or there is no layout; on
// true, the root is current and chain() can start from it.
bool zebViewListControlPrivate::reset()
{
    if (!list || list->count() == 0 || !layout)
        return false;
    layout->clear();
    layout->setCurrent(layout->root());
    return true;
}

// The views of the entries, in list order. The list is rebuilt on the
// factory's announcements, but a view destroyed singly announces nothing:
// its leaf could not be split and would end the arrangement.
QList<zebAbstractView *> zebViewListControlPrivate::views() const
{
    QList<zebAbstractView *> found;
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    for (int k = 0; k < list->count(); ++k) {
        zebAbstractView *view = factory->view(zebViewList::factoryName(list->item(k)));
        // setView() ignores a view without widget, which would leave its leaf empty and so
        // impossible to split.
        if (view && view->widget())
            found.append(view);
    }
    return found;
}

void zebViewListControlPrivate::chain(Qt::Orientation orientation)
{
    if (!reset())
        return;
    // Runs pending deleteLater() calls now. This has to come before views() and current(), since
    // pointers fetched earlier could dangle afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<zebAbstractView *> shown = views();
    const int n = shown.size();
    zebViewLayoutItem *start = layout->current();
    if (n == 0 || !start)
        return;

    const bool across = orientation == Qt::Horizontal;
    const int footer = across ? 0 : start->footerHeight();
    const int handle = across ? start->handleWidth() : start->handleHeight();
    const int total = across ? start->width() : start->height();
    // The share of one view without its footer, rounded down. A height of 900 with three views,
    // footers of 20 and handles of 5 gives (900 - 60 - 10) / 3 = 276.
    const int each = (total - n * footer - handle * (n - 1)) / n;

    for (int k = 0; k < n; ++k) {
        zebViewLayoutItem *q = layout->current();
        if (!q || !q->proxy())
            return;
        q->setOrientation(orientation);
        // The view has to be in place before split(), which does nothing on a leaf without one and
        // otherwise hands the view to the first child, leaving the second free for the next round.
        q->proxy()->setView(shown.at(k));
        if (k + 1 < n) {
            const int room = across ? q->width() : q->height();
            // The second size is all that remains for the later views, including the rounding
            // rest: in the example above the first split gets 296 and 900 - 20 - 5 - 276 = 599.
            const QList<int> sizes{each + footer, room - footer - handle - each};
            q->split();
            q->setSizes(sizes);
        }
        layout->setCurrent(q->second());
    }
}

zebViewListControl::zebViewListControl(QWidget *parent) : QFrame(parent), d(new zebViewListControlPrivate)
{
    d->horizontal = new QPushButton(QStringLiteral("Horizontal"), this);
    d->vertical = new QPushButton(QStringLiteral("Vertical"), this);
    d->grid = new QPushButton(QStringLiteral("Grid"), this);
    d->closeAll = new QPushButton(QStringLiteral("Close All"), this);
    auto *box = new QHBoxLayout(this);
    box->addWidget(d->horizontal);
    box->addWidget(d->vertical);
    box->addWidget(d->grid);
    box->addWidget(d->closeAll);

    connect(d->horizontal, SIGNAL(clicked()), this, SLOT(onLayoutHorizontally()));
    connect(d->vertical, SIGNAL(clicked()), this, SLOT(onLayoutVertically()));
    connect(d->grid, SIGNAL(clicked()), this, SLOT(onLayoutGrid()));
    connect(d->closeAll, SIGNAL(clicked()), this, SLOT(onLayoutCloseAll()));
}

zebViewListControl::~zebViewListControl()
{
    delete d;
}

void zebViewListControl::setLayout(zebViewLayout *layout)
{
    d->layout = layout;
}

void zebViewListControl::setList(zebViewList *list)
{
    d->list = list;
}

// Makes the same test as reset(): while this is true, the four layout methods change nothing.
bool zebViewListControl::isEmpty() const
{
    return !d->list || d->list->count() == 0 || !d->layout;
}

void zebViewListControl::layoutHorizontally()
{
    d->chain(Qt::Horizontal);
}

void zebViewListControl::layoutVertically()
{
    d->chain(Qt::Vertical);
}

void zebViewListControl::layoutGrid()
{
    if (!d->reset())
        return;
    const QList<zebAbstractView *> shown = d->views();
    zebViewLayoutItem *root = d->layout->root();
    if (shown.isEmpty() || !root->proxy())
        return;
    root->proxy()->setView(shown.first());

    // Leaves waiting to be split, oldest first, each with its direction. With four views A to D,
    // the root becomes A beside B, then A gets C below it and B gets D, a two by two grid; a fifth
    // view would split A again, side by side.
    QQueue<QPair<zebViewLayoutItem *, Qt::Orientation>> queue;
    queue.enqueue(qMakePair(root, Qt::Horizontal));
    for (int k = 1; k < shown.size() && !queue.isEmpty(); ++k) {
        const QPair<zebViewLayoutItem *, Qt::Orientation> head = queue.dequeue();
        zebViewLayoutItem *item = head.first;
        d->layout->setCurrent(item);
        item->setOrientation(head.second);
        item->split();
        if (!item->second())
            continue;
        item->second()->proxy()->setView(shown.at(k));
        const Qt::Orientation next = head.second == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
        queue.enqueue(qMakePair(item->first(), next));
        queue.enqueue(qMakePair(item->second(), next));
    }
}

void zebViewListControl::closeAllLayout()
{
    d->reset();
}

void zebViewListControl::onLayoutHorizontally()
{
    layoutHorizontally();
}

void zebViewListControl::onLayoutVertically()
{
    layoutVertically();
}

void zebViewListControl::onLayoutGrid()
{
    layoutGrid();
}

void zebViewListControl::onLayoutCloseAll()
{
    closeAllLayout();
}

// Never displaces a view or splits a leaf: the name is dropped if the factory has no such view or
// the current item is not an empty leaf.
void zebViewListControl::onActorStarted(QString name)
{
    if (!d->layout)
        return;
    zebAbstractView *view = zebAbstractViewFactory::instance()->view(name);
    zebViewLayoutItem *current = d->layout->current();
    if (!view || !current || !current->proxy() || current->proxy()->view())
        return;
    current->proxy()->setView(view);
}
