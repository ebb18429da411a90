/*
 * Keeps the items in a list by insertion index and shows them through a vertical layout whose
 * order may differ. Inserting and removing update both, while a change of order rebuilds only the
 * layout, so itemAt() is unaffected by sorting. Deleting an item leads back into removeItem(), so
 * teardown empties the list or drops the layout pointer before items are destroyed.
 */
#include "zebToolBox.h"

#include "zebToolBoxItem.h"

#include <QDebug>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

class zebToolBoxPrivate
{
public:
    void clear();
    void relayout();
    void insert(int index, zebToolBoxItem *item);
    void setCurrentItem(zebToolBoxItem *item);

    zebToolBox::Order order = zebToolBox::InsertionOrder;
    zebToolBox::DisplayMode displayMode = zebToolBox::Independent;
    // Guarded: the current item may be deleted by its owner after it was
    // taken out of the tool box, or while it is still in it.
    QPointer<zebToolBoxItem> currentItem;
    // In insertion order whatever the display order is; indexes in the public methods refer to
    // this list.
    QList<zebToolBoxItem *> items;
    QFrame *widget = nullptr;
    QVBoxLayout *layout = nullptr;
};

static QVBoxLayout *createContentLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

// Leaves the layout null, so relayout() must follow before another item is inserted.
void zebToolBoxPrivate::clear()
{
    delete layout;
    layout = nullptr;
    currentItem = nullptr;
    // The list is emptied before the deletions, so an item taking itself out is simply not found
    // and the loop runs over an untouched copy.
    const QList<zebToolBoxItem *> doomed = items;
    items.clear();
    qDeleteAll(doomed);
}

void zebToolBoxPrivate::relayout()
{
    // Qt refuses a second layout on a widget that still has one. Deleting a layout does not delete
    // the widgets in it.
    delete layout;
    layout = createContentLayout(widget);
    QList<zebToolBoxItem *> shown = items;
    switch (order) {
    case zebToolBox::ReverseInsertionOrder:
        std::reverse(shown.begin(), shown.end());
        break;
    case zebToolBox::AlphabeticalOrder:
        // Equal names show the later item first.
        std::reverse(shown.begin(), shown.end());
        std::stable_sort(shown.begin(), shown.end(),
                         [](zebToolBoxItem *a, zebToolBoxItem *b) { return a->name() < b->name(); });
        break;
    default:
        break;
    }
    for (zebToolBoxItem *item : qAsConst(shown))
        layout->addWidget(item);
}

// Expects the item to be in the list already, since both the count and relayout() depend on it.
void zebToolBoxPrivate::insert(int index, zebToolBoxItem *item)
{
    switch (order) {
    case zebToolBox::AlphabeticalOrder:
        // The index says nothing about the place by name, so the whole layout is rebuilt.
        relayout();
        break;
    case zebToolBox::ReverseInsertionOrder:
        // Mirrors the index. Inserting at 1 into a list of three makes the count 4, so the item
        // goes to position 4 - 1 - 1 = 2, with one older item below it.
        layout->insertWidget(items.count() - 1 - index, item);
        break;
    default:
        layout->insertWidget(index, item);
        break;
    }
}

// Works as a switch: naming the current item again leaves no current item. Outside OneAtATime the
// choice is recorded but no item is opened or closed.
void zebToolBoxPrivate::setCurrentItem(zebToolBoxItem *item)
{
    currentItem = (item == currentItem) ? nullptr : item;
    if (displayMode != zebToolBox::OneAtATime)
        return;
    // All items are closed before the current one opens, so this loop cannot close it again.
    for (zebToolBoxItem *each : qAsConst(items))
        each->setExpanded(false);
    if (currentItem)
        currentItem->setExpanded(true);
}

zebToolBox::zebToolBox(QWidget *parent)
    : QScrollArea(parent), d(new zebToolBoxPrivate)
{
    d->widget = new QFrame(this);
    d->layout = createContentLayout(d->widget);
    setWidget(d->widget);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
}

zebToolBox::~zebToolBox()
{
    // The items take themselves out of the list as they go; they go here,
    // while the tool box is whole, not later with its children. The content
    // frame deletes its layout before its children.
    d->layout = nullptr;
    delete takeWidget();
    // Goes last, because the items destroyed above still reach the list through d.
    delete d;
}

int zebToolBox::count() const
{
    return d->items.count();
}

zebToolBoxItem *zebToolBox::itemAt(int index) const
{
    if (index < 0 || index >= d->items.count())
        return nullptr;
    return d->items.at(index);
}

zebToolBoxItem *zebToolBox::currentItem() const
{
    // Null when nothing is current or the item has been destroyed.
    return d->currentItem;
}

zebToolBox::Order zebToolBox::order() const
{
    return d->order;
}

zebToolBox::DisplayMode zebToolBox::displayMode() const
{
    return d->displayMode;
}

void zebToolBox::insertItem(int index, zebToolBoxItem *item)
{
    if (!item) {
        qDebug() << "void zebToolBox::insertItem(int, zebToolBoxItem *)" << "Item is not valid, nothing is done.";
        return;
    }
    if (d->items.contains(item)) {
        qDebug() << "void zebToolBox::insertItem(int, zebToolBoxItem *)" << "Item is already in the toolbox.";
        return;
    }
    // An index equal to the count is valid and appends.
    if (index < 0 || index > d->items.count()) {
        qDebug() << "void zebToolBox::insertItem(int, zebToolBoxItem *)" << "Index is out of range, nothing is done.";
        return;
    }
    // An item moves between tool boxes rather than being listed in two.
    if (zebToolBox *other = item->toolBox()) {
        // The item may still name this tool box after being removed from it, and then there is
        // nothing to take out.
        if (other != this)
            other->removeItem(item);
    }

    item->setToolBox(this);
    // An item joining while all are held open must be held open too.
    item->setEnforced(d->displayMode == AllExpanded);
    d->items.insert(index, item);
    d->insert(index, item);
}

void zebToolBox::removeItem(int index)
{
    if (index < 0 || index >= d->items.count())
        return;
    zebToolBoxItem *item = d->items.takeAt(index);
    // The layout is null while the tool box is being destroyed.
    if (d->layout)
        d->layout->removeWidget(item);
    // A tool box has no current item outside its list.
    if (d->currentItem == item)
        d->currentItem = nullptr;
}

void zebToolBox::removeItem(zebToolBoxItem *item)
{
    // Compares pointers only, so it works for an item in the middle of its destruction. An item
    // not listed gives -1 and is ignored.
    const int index = d->items.indexOf(item);
    if (index >= 0)
        removeItem(index);
}

void zebToolBox::clear()
{
    d->clear();
    // Gives the content frame a fresh, empty layout for later insertions.
    d->relayout();
}

void zebToolBox::setOrder(Order order)
{
    if (d->order == order)
        return;
    d->order = order;
    d->relayout();
}

void zebToolBox::setDisplayMode(DisplayMode mode)
{
    if (d->displayMode == mode)
        return;
    d->displayMode = mode;
    if (mode == OneAtATime)
        d->setCurrentItem(d->currentItem);
    // Leaving AllExpanded releases the items by the same loop that holds them open on entering it.
    const bool enforced = (mode == AllExpanded);
    for (zebToolBoxItem *item : qAsConst(d->items)) {
        if (item->isEnforced() != enforced)
            item->setEnforced(enforced);
    }
}

void zebToolBox::setCurrentItem(zebToolBoxItem *item)
{
    d->setCurrentItem(item);
}
