/*
 * Keeps the items and the filters as source data and recomputes everything shown from them in
 * render(). Signals from the cloud and the scope arrive at slots that change the filters, and each
 * such change ends in a full redraw. The filters narrow the item list only: the cloud and its
 * counts cover all items. Attaching a widget does not draw it; the next render() does.
 */
#include "zebTagController.h"
#include "zebItem.h"
#include "zebItemList.h"
#include "zebItemView.h"
#include "zebTag.h"
#include "zebTagCloud.h"
#include "zebTagScope.h"

#include <QHash>
#include <QPointer>

#include <utility>

class zebTagControllerPrivate
{
public:
    bool passes(const zebItem &item) const;

    // These pointers turn null when their widget is destroyed, so render() tests each one before
    // use.
    QPointer<zebItemList> list;
    QPointer<zebTagCloud> cloud;
    QPointer<zebTagScope> scope;
    // Derived from the table on each render, never edited on its own.
    QList<zebTag> tags;
    QList<zebItem> items;
    QStringList filters;
    bool any = false;
    // The table of tag texts to item names depends on the items only: it is
    // built again after an item is added, not on every filter change.
    QHash<QString, QStringList> table;
    bool tableBuilt = false;
};

// With filters "a" and "b", an item tagged only "a" passes at once when any is set, and fails at
// "b" when it is not.
bool zebTagControllerPrivate::passes(const zebItem &item) const
{
    if (filters.isEmpty())
        return true;
    const QStringList tags = item.tags();
    for (const QString &filter : filters) {
        const bool carried = tags.contains(filter);
        if (any && carried)
            return true;
        if (!any && !carried)
            return false;
    }
    // The loop ran out undecided: with any set no filter matched, otherwise none was missing.
    return !any;
}

zebTagController::zebTagController() : d(new zebTagControllerPrivate)
{
}

zebTagController::~zebTagController()
{
    delete d;
}

void zebTagController::attach(zebItemView *view)
{
    // The list is looked up once, here. A null view detaches it.
    d->list = view ? view->list() : nullptr;
}

// Attaching again connects nothing twice, and an object replaced by a later
// attach no longer drives the controller.
void zebTagController::attach(zebTagCloud *cloud)
{
    // The same cloud attached again keeps its connection, which Qt::UniqueConnection then refuses
    // to double.
    if (d->cloud && d->cloud != cloud)
        d->cloud->disconnect(this);
    d->cloud = cloud;
    if (cloud)
        connect(cloud, SIGNAL(tagClicked(QString)), this, SLOT(addFilter(QString)), Qt::UniqueConnection);
}

void zebTagController::attach(zebTagScope *scope)
{
    if (d->scope && d->scope != scope)
        d->scope->disconnect(this);
    d->scope = scope;
    if (!scope)
        return;
    connect(scope, SIGNAL(tagSet(QString)), this, SLOT(setFilter(QString)), Qt::UniqueConnection);
    connect(scope, SIGNAL(tagAdded(QString)), this, SLOT(addFilter(QString)), Qt::UniqueConnection);
    connect(scope, SIGNAL(tagRemoved(QString)), this, SLOT(remFilter(QString)), Qt::UniqueConnection);
    connect(scope, SIGNAL(cleared()), this, SLOT(clear()), Qt::UniqueConnection);
    connect(scope, SIGNAL(unionMode(bool)), this, SLOT(onUnionMode(bool)), Qt::UniqueConnection);
}

void zebTagController::addItem(QString name)
{
    d->items.append(zebItem(std::move(name)));
    // The new item's tags are not in the table yet, so render() must rebuild it.
    d->tableBuilt = false;
    render();
}

void zebTagController::addItem(QString name, QString description)
{
    d->items.append(zebItem(std::move(name), std::move(description)));
    d->tableBuilt = false;
    render();
}

void zebTagController::addItem(QString name, QString description, QStringList tags)
{
    d->items.append(zebItem(std::move(name), std::move(description), std::move(tags)));
    d->tableBuilt = false;
    render();
}

void zebTagController::addItem(QString name, QString description, QStringList tags, QString kind, QString type)
{
    d->items.append(zebItem(std::move(name), std::move(description), std::move(tags), std::move(kind), std::move(type)));
    d->tableBuilt = false;
    render();
}

void zebTagController::addFilter(QString tag)
{
    // Duplicates are kept: they do not change which items pass, but each gets its own entry in the
    // scope.
    d->filters.append(std::move(tag));
    render();
}

void zebTagController::setFilter(QString tag)
{
    d->filters = QStringList{std::move(tag)};
    render();
}

void zebTagController::remFilter(QString tag)
{
    // Takes out the first match only, so a filter added twice needs two removals. An unknown tag
    // leaves the list as it was.
    d->filters.removeOne(tag);
    render();
}

void zebTagController::clear()
{
    d->filters.clear();
    render();
}

void zebTagController::onUnionMode(bool on)
{
    d->any = !on;
    render();
}

void zebTagController::update()
{
}

void zebTagController::render()
{
    d->tags.clear();

    if (!d->tableBuilt) {
        d->table.clear();
        for (const zebItem &item : qAsConst(d->items)) {
            const QString name = item.name();
            const QStringList tags = item.tags();
            for (const QString &tag : tags)
                d->table[tag].append(name);
        }
        d->tableBuilt = true;
    }
    // A copy: the scope's lookups below add the filters no item carries,
    // for this render only.
    QHash<QString, QStringList> table = d->table;
    // QHash has no defined order, so neither do the tags handed to the cloud.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        d->tags.append(zebTag(it.key(), it.value().size(), it.value()));

    if (d->list) {
        d->list->clear();
        for (const zebItem &item : qAsConst(d->items)) {
            if (d->passes(item))
                d->list->addItem(item);
        }
    }

    if (d->cloud) {
        // The cloud's clear() drops the old tags, which would otherwise pile up from one render to
        // the next.
        d->cloud->clear();
        for (const zebTag &tag : qAsConst(d->tags))
            d->cloud->addTag(tag);
        d->cloud->render();
    }

    if (d->scope) {
        d->scope->clear();
        // For a filter that no item carries, operator[] inserts an empty list, giving a count of
        // 0.
        for (const QString &filter : qAsConst(d->filters))
            d->scope->addTag(filter, table[filter].size());
        d->scope->render();
        // This comes after the lookups above, so the completion list also offers the current
        // filters that no item carries.
        d->scope->setTags(table.keys());
    }
}
