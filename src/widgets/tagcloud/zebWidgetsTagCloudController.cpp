/*
 * Holds the items and the filter tags and pushes them into the attached widgets. Each change to
 * items, filters or mode ends in render(), which derives a table from tag to item names, then
 * refills the list with the items that pass, the cloud with the items' tags and the scope with the
 * active filters. Clicks come back as signals from the cloud and the scope, change the filters and
 * so start the next render. Attaching draws nothing by itself: a widget fills at the next change
 * or direct call of render().
 */
#include "zebWidgetsTagCloudController.h"
#include "zebWidgetsTagCloudItem.h"
#include "zebWidgetsTagCloudList.h"
#include "zebWidgetsTagCloudView.h"
#include "zebWidgetsTag.h"
#include "zebWidgetsTagCloud.h"
#include "zebWidgetsTagCloudScope.h"

#include <QHash>
#include <QPointer>

#include <utility>

class zebWidgetsTagCloudControllerPrivate
{
public:
    bool passes(const zebWidgetsTagCloudItem &item) const;

    // These pointers turn null when their widget is destroyed, which is why render() tests each
    // one before using it.
    QPointer<zebWidgetsTagCloudList> list;
    QPointer<zebWidgetsTagCloud> cloud;
    QPointer<zebWidgetsTagCloudScope> scope;
    QList<zebWidgetsTag> tags;
    QList<zebWidgetsTagCloudItem> items;
    QStringList filters;
    // True lets one matching filter admit an item; false demands all of them.
    bool any = false;
    // The table of tag texts to item names depends on the items only: it is
    // built again after an item is added, not on every filter change.
    QHash<QString, QStringList> table;
    bool tableBuilt = false;
};

// Stops at the first filter that settles the answer. With filters a and b and an item tagged only
// a, any = true returns true at a, while any = false goes past a and returns false at b. Reaching
// the end means no filter matched in the first mode and every filter matched in the second, hence
// !any.
bool zebWidgetsTagCloudControllerPrivate::passes(const zebWidgetsTagCloudItem &item) const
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
    return !any;
}

zebWidgetsTagCloudController::zebWidgetsTagCloudController() : d(new zebWidgetsTagCloudControllerPrivate)
{
}

zebWidgetsTagCloudController::~zebWidgetsTagCloudController()
{
    delete d;
}

// Keeps the view's list and connects no signal; a null view detaches the list.
void zebWidgetsTagCloudController::attach(zebWidgetsTagCloudView *view)
{
    d->list = view ? view->list() : nullptr;
}

// Attaching again connects nothing twice, and an object replaced by a later
// attach no longer drives the controller.
void zebWidgetsTagCloudController::attach(zebWidgetsTagCloud *cloud)
{
    if (d->cloud && d->cloud != cloud)
        d->cloud->disconnect(this);
    d->cloud = cloud;
    if (cloud)
        connect(cloud, SIGNAL(tagClicked(QString)), this, SLOT(addFilter(QString)), Qt::UniqueConnection);
}

void zebWidgetsTagCloudController::attach(zebWidgetsTagCloudScope *scope)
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

void zebWidgetsTagCloudController::addItem(QString name)
{
    d->items.append(zebWidgetsTagCloudItem(std::move(name)));
    // Must come before render(), which would otherwise reuse a table without the new item.
    d->tableBuilt = false;
    render();
}

void zebWidgetsTagCloudController::addItem(QString name, QString description)
{
    d->items.append(zebWidgetsTagCloudItem(std::move(name), std::move(description)));
    d->tableBuilt = false;
    render();
}

void zebWidgetsTagCloudController::addItem(QString name, QString description, QStringList tags)
{
    d->items.append(zebWidgetsTagCloudItem(std::move(name), std::move(description), std::move(tags)));
    d->tableBuilt = false;
    render();
}

void zebWidgetsTagCloudController::addItem(QString name, QString description, QStringList tags, QString kind, QString type)
{
    d->items.append(zebWidgetsTagCloudItem(std::move(name), std::move(description), std::move(tags), std::move(kind), std::move(type)));
    d->tableBuilt = false;
    render();
}

void zebWidgetsTagCloudController::addFilter(QString tag)
{
    d->filters.append(std::move(tag));
    render();
}

void zebWidgetsTagCloudController::setFilter(QString tag)
{
    d->filters = QStringList{std::move(tag)};
    render();
}

// Takes out the first occurrence only; a tag that is not a filter changes nothing but still
// redraws.
void zebWidgetsTagCloudController::remFilter(QString tag)
{
    d->filters.removeOne(tag);
    render();
}

// Drops the filters, not the items, so every item passes again and the table stays valid.
void zebWidgetsTagCloudController::clear()
{
    d->filters.clear();
    render();
}

void zebWidgetsTagCloudController::onUnionMode(bool on)
{
    d->any = !on;
    render();
}

void zebWidgetsTagCloudController::update()
{
}

void zebWidgetsTagCloudController::render()
{
    d->tags.clear();

    if (!d->tableBuilt) {
        d->table.clear();
        for (const zebWidgetsTagCloudItem &item : qAsConst(d->items)) {
            const QString name = item.name();
            const QStringList tags = item.tags();
            // Items n1 tagged a and n2 tagged a and b give a: n1, n2 and b: n2, hence tags with
            // counts 2 and 1.
            for (const QString &tag : tags)
                d->table[tag].append(name);
        }
        d->tableBuilt = true;
    }
    // A copy: the scope's lookups below add the filters no item carries,
    // for this render only.
    QHash<QString, QStringList> table = d->table;
    // QHash iterates in no defined order, so the tags reach the cloud unsorted.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        d->tags.append(zebWidgetsTag(it.key(), it.value().size(), it.value()));

    if (d->list) {
        d->list->clear();
        for (const zebWidgetsTagCloudItem &item : qAsConst(d->items)) {
            if (d->passes(item))
                d->list->addItem(item);
        }
    }

    if (d->cloud) {
        d->cloud->clear();
        for (const zebWidgetsTag &tag : qAsConst(d->tags))
            d->cloud->addTag(tag);
        d->cloud->render();
    }

    if (d->scope) {
        d->scope->clear();
        // Looking up a filter no item carries inserts an empty list, so it is shown with count 0.
        // The cloud was filled from d->tags and never receives such a tag.
        for (const QString &filter : qAsConst(d->filters))
            d->scope->addTag(filter, table[filter].size());
        d->scope->render();
        // Has to follow the lookups above, since keys() then includes the filters they inserted.
        d->scope->setTags(table.keys());
    }
}
