#include "zebSettingsEditorTree.h"

#include "zebSettingsEditorVariantDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QPair>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVector>

#include <algorithm>

namespace {

const int typeColumn = 1;
const int valueColumn = 2;

// Writes only what differs, so a refresh of an unchanged store changes no
// item and the view has nothing to repaint.
void setText(QTreeWidgetItem *item, int column, const QString &text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

void setValue(QTreeWidgetItem *item, const QVariant &value)
{
    const QVariant old = item->data(valueColumn, Qt::UserRole);
    if (old.userType() == value.userType() && old == value)
        return;
    // The item compares with QVariant's converting operator==, which holds
    // the int 5 and the string "5" equal and would keep the old type.
    if (old.userType() != value.userType() && old.isValid())
        item->setData(valueColumn, Qt::UserRole, QVariant());
    item->setData(valueColumn, Qt::UserRole, value);
}

void setIcon(QTreeWidgetItem *item, const QIcon &icon)
{
    if (item->icon(0).cacheKey() != icon.cacheKey())
        item->setIcon(0, icon);
}

} // namespace

// One level of the store as one refresh reads it: its groups (in the order
// the store lists them, each with the index of its own level) and its keys
// (in the store's order, each with the index of its value in the refresh's
// reading).
struct zebSettingsEditorLevel
{
    QVector<QPair<QString, int>> groups;
    QVector<QPair<QString, int>> keys;
};

// A group item and the level it shows, still to be merged.
struct zebSettingsEditorPendingLevel
{
    QTreeWidgetItem *item;
    int level;
};

class zebSettingsEditorTreePrivate
{
public:
    void readLevels(const QStringList &keys);

    QSettings *settings = nullptr;
    // Every level below the store's open group as one refresh reads it, the
    // top level first. The store lists a level by walking all keys below
    // it, so asking it level by level costs a pass over the store for the
    // top level alone; one pass over allKeys() gives every level. Each level
    // knows only its own names, so the reading grows with the store's size
    // however deep it nests.
    QVector<zebSettingsEditorLevel> levels;
    // The values of that reading, in the order of allKeys().
    QVariantList readValues;
    // The store's keys and values as the last merge read them, and whether
    // the items still show exactly that merge: nothing but a refresh has
    // touched them since. A refresh that reads the same again has nothing
    // to merge.
    QStringList mergedKeys;
    QVariantList mergedValues;
    bool inSync = false;
    bool refreshing = false;
    QTimer refreshTimer;
    bool autoRefresh = false;
    QIcon groupIcon;
    QIcon keyIcon;
};

static bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).userType() != b.at(i).userType() || a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// keys as allKeys() lists them, relative to the store's open group: in the
// order the store lists each level's keys (keys sharing a path keep their
// relative order); group names are sorted as the store sorts them, below.
void zebSettingsEditorTreePrivate::readLevels(const QStringList &keys)
{
    levels.clear();
    levels.append(zebSettingsEditorLevel());
    QHash<QPair<int, QString>, int> groupLevels;
    // Keys of one level mostly follow each other: the path of the last one
    // finds the level without walking it again.
    QString lastPath;
    int lastLevel = 0;
    for (int index = 0; index < keys.size(); ++index) {
        const QString &key = keys.at(index);
        const int slash = key.lastIndexOf(QLatin1Char('/'));
        int level = 0;
        if (slash >= 0 && slash + 1 == lastPath.size() && key.startsWith(lastPath)) {
            level = lastLevel;
        } else {
            int from = 0;
            while (from <= slash) {
                const int end = key.indexOf(QLatin1Char('/'), from);
                const QPair<int, QString> name(level, key.mid(from, end - from));
                auto known = groupLevels.constFind(name);
                if (known == groupLevels.cend()) {
                    const int child = levels.size();
                    levels.append(zebSettingsEditorLevel());
                    levels[level].groups.append(qMakePair(name.second, child));
                    known = groupLevels.insert(name, child);
                }
                level = known.value();
                from = end + 1;
            }
            lastPath = key.left(slash + 1);
            lastLevel = level;
        }
        levels[level].keys.append(qMakePair(key.mid(slash + 1), index));
    }
    for (zebSettingsEditorLevel &level : levels) {
        std::sort(level.groups.begin(), level.groups.end(),
                  [](const QPair<QString, int> &a, const QPair<QString, int> &b) { return a.first < b.first; });
    }
}

// Qt deletes an item's children from its destructor, one call deeper per
// level: an item of a deeply nested store would overflow the stack. The item
// leaves the tree in one step and is then taken apart from its leaves up.
static void deleteItemTree(QTreeWidgetItem *root)
{
    QTreeWidgetItem *item = root;
    while (item) {
        if (item->childCount() > 0) {
            item = item->child(0);
            continue;
        }
        QTreeWidgetItem *parent = item == root ? nullptr : item->parent();
        delete item;
        item = parent;
    }
}

static void deleteAllItems(QTreeWidget *tree)
{
    for (QTreeWidgetItem *item : tree->invisibleRootItem()->takeChildren())
        deleteItemTree(item);
}

zebSettingsEditorTree::zebSettingsEditorTree(QWidget *parent)
    : QTreeWidget(parent), d(new zebSettingsEditorTreePrivate)
{
    setItemDelegate(new zebSettingsEditorVariantDelegate(this));
    setHeaderLabels({tr("Setting"), tr("Type"), tr("Value")});
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::Stretch);

    // Whatever changes the items outside a refresh (an edit, a caller's own
    // change) makes the next refresh merge again.
    QAbstractItemModel *items = model();
    connect(items, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this, SLOT(onModelChanged()));
    connect(items, SIGNAL(rowsInserted(QModelIndex, int, int)), this, SLOT(onModelChanged()));
    connect(items, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, SLOT(onModelChanged()));
    connect(items, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this, SLOT(onModelChanged()));
    connect(items, SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)), this,
            SLOT(onModelChanged()));
    connect(items, SIGNAL(modelReset()), this, SLOT(onModelChanged()));

    d->refreshTimer.setInterval(2000);
    d->refreshTimer.setSingleShot(false);
    connect(&d->refreshTimer, SIGNAL(timeout()), this, SLOT(maybeRefresh()));

    d->groupIcon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal, QIcon::Off);
    d->groupIcon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Normal, QIcon::On);
    d->keyIcon.addPixmap(style()->standardPixmap(QStyle::SP_FileIcon), QIcon::Normal, QIcon::Off);
}

zebSettingsEditorTree::~zebSettingsEditorTree()
{
    d->refreshTimer.stop();
    deleteAllItems(this);
    delete d;
}

void zebSettingsEditorTree::setSettingsObject(QSettings *settings)
{
    // The store already shown is only read again: deleting it first would
    // leave the tree holding, and then using, a deleted store.
    if (settings && settings == d->settings) {
        refresh();
        if (d->autoRefresh)
            d->refreshTimer.start();
        return;
    }

    disconnect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this, SLOT(updateSetting(QTreeWidgetItem *)));
    delete d->settings;
    d->settings = settings;
    deleteAllItems(this);
    clear();

    if (settings) {
        settings->setParent(this);
        refresh();
        if (d->autoRefresh)
            d->refreshTimer.start();
    } else {
        d->refreshTimer.stop();
    }
}

QSize zebSettingsEditorTree::sizeHint() const
{
    return QSize(800, 600);
}

void zebSettingsEditorTree::setAutoRefresh(bool autoRefresh)
{
    d->autoRefresh = autoRefresh;
    if (!d->settings)
        return;
    if (autoRefresh) {
        maybeRefresh();
        d->refreshTimer.start();
    } else {
        d->refreshTimer.stop();
    }
}

void zebSettingsEditorTree::setFallbacksEnabled(bool enabled)
{
    if (!d->settings)
        return;
    d->settings->setFallbacksEnabled(enabled);
    refresh();
}

void zebSettingsEditorTree::refresh()
{
    if (!d->settings)
        return;
    // The items the refresh itself changes must not be written back.
    disconnect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this, SLOT(updateSetting(QTreeWidgetItem *)));
    d->settings->sync();
    const QStringList keys = d->settings->allKeys();
    QVariantList values;
    values.reserve(keys.size());
    for (const QString &key : keys)
        values.append(d->settings->value(key));
    if (!d->inSync || keys != d->mergedKeys || !sameValues(values, d->mergedValues)) {
        d->refreshing = true;
        d->readLevels(keys);
        d->readValues = values;
        updateChildItems(nullptr);
        d->levels.clear();
        d->readValues.clear();
        d->refreshing = false;
        d->mergedKeys = keys;
        d->mergedValues = values;
        d->inSync = true;
    }
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this, SLOT(updateSetting(QTreeWidgetItem *)),
            Qt::UniqueConnection);
}

void zebSettingsEditorTree::maybeRefresh()
{
    if (state() == QAbstractItemView::EditingState || !d->settings)
        return;
    refresh();
}

bool zebSettingsEditorTree::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && isActiveWindow() && d->autoRefresh)
        maybeRefresh();
    return QTreeWidget::event(event);
}

void zebSettingsEditorTree::onModelChanged()
{
    if (!d->refreshing)
        d->inSync = false;
}

void zebSettingsEditorTree::updateSetting(QTreeWidgetItem *item)
{
    if (!d->settings || !item)
        return;
    // A group, or a key the store could not read, has no value to write.
    const QVariant value = item->data(valueColumn, Qt::UserRole);
    if (!value.isValid())
        return;
    // Relative to the store's open group, as the tree shows it; built once,
    // as a deeply nested key would cost a copy of its path per level.
    QStringList path;
    for (QTreeWidgetItem *level = item; level; level = level->parent())
        path.append(level->text(0));
    std::reverse(path.begin(), path.end());
    d->settings->setValue(path.join(QLatin1Char('/')), value);
    if (d->autoRefresh)
        refresh();
}

void zebSettingsEditorTree::updateChildItems(QTreeWidgetItem *parent)
{
    // Levels wait on an explicit stack, so a deeply nested store costs
    // memory in its size, never stack depth. Each level's merge touches only
    // its own children, so the levels may be merged in any order.
    QVector<zebSettingsEditorPendingLevel> pending;
    pending.append({parent, 0});
    while (!pending.isEmpty()) {
        const zebSettingsEditorPendingLevel next = pending.takeLast();
        QTreeWidgetItem *const item = next.item;
        const zebSettingsEditorLevel &level = d->levels.at(next.level);
        // Children before the divider are up to date; those from it on are
        // not seen yet. All children have distinct names, so a name found
        // before the divider is one of this level's groups.
        int divider = 0;
        QHash<QString, QTreeWidgetItem *> groupItems;

        for (const QPair<QString, int> &group : level.groups) {
            QTreeWidgetItem *child = nullptr;
            const int position = findChild(item, group.first, divider);
            if (position == -1) {
                child = createItem(group.first, item, divider);
            } else {
                child = childAt(item, position);
                setText(child, typeColumn, QString());
                setText(child, valueColumn, QString());
                if (child->data(valueColumn, Qt::UserRole).isValid())
                    child->setData(valueColumn, Qt::UserRole, QVariant());
                moveItemForward(item, position, divider);
            }
            setIcon(child, d->groupIcon);
            ++divider;
            groupItems.insert(group.first, child);
            pending.append({child, group.second});
        }

        for (const QPair<QString, int> &key : level.keys) {
            // A key that is also a group of this level shares the group's
            // item.
            QTreeWidgetItem *child = groupItems.value(key.first);
            if (!child) {
                // Not a group, so any item of that name lies at or after the
                // divider; in an unchanged store it is the one at the divider.
                const int position = findChild(item, key.first, divider);
                if (position == -1) {
                    child = createItem(key.first, item, divider);
                } else {
                    child = childAt(item, position);
                    for (QTreeWidgetItem *old : child->takeChildren())
                        deleteItemTree(old);
                    moveItemForward(item, position, divider);
                }
                setIcon(child, d->keyIcon);
                ++divider;
            }

            const QVariant &value = d->readValues.at(key.second);
            setText(child, typeColumn,
                    value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("Invalid"));
            setText(child, valueColumn, zebSettingsEditorVariantDelegate::displayText(value));
            setValue(child, value);
        }

        QTreeWidgetItem *const holder = item ? item : invisibleRootItem();
        while (holder->childCount() > divider)
            deleteItemTree(holder->takeChild(divider));
    }
}

QTreeWidgetItem *zebSettingsEditorTree::createItem(const QString &text, QTreeWidgetItem *parent, int index)
{
    // The item is filled before it joins the tree, and inserted by position
    // rather than after a preceding item, which the tree would look up by a
    // linear search.
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
    return item;
}

QTreeWidgetItem *zebSettingsEditorTree::childAt(QTreeWidgetItem *parent, int index) const
{
    if (parent)
        return parent->child(index);
    return topLevelItem(index);
}

int zebSettingsEditorTree::childCount(QTreeWidgetItem *parent) const
{
    if (parent)
        return parent->childCount();
    return topLevelItemCount();
}

int zebSettingsEditorTree::findChild(QTreeWidgetItem *parent, const QString &text, int startIndex) const
{
    const int count = childCount(parent);
    for (int i = qMax(0, startIndex); i < count; ++i) {
        if (childAt(parent, i)->text(0) == text)
            return i;
    }
    return -1;
}

void zebSettingsEditorTree::moveItemForward(QTreeWidgetItem *parent, int oldIndex, int newIndex)
{
    // The children in between no longer exist in the store; deleting them
    // brings the item forward with its subtree, expansion and selection.
    QTreeWidgetItem *const holder = parent ? parent : invisibleRootItem();
    for (int i = oldIndex - newIndex; i > 0; --i)
        deleteItemTree(holder->takeChild(newIndex));
}
