/*
 * Fills a QListWidget with tagged items and reports clicks and drags in terms of their fields. The
 * addItem() overloads each create a heap item and pass it to append(), which hands it to the
 * widget and notes the pointer in the record. QListWidget owns the items; the record merely refers
 * to them.
 */
#include "zebWidgetsTagCloudList.h"
#include "zebWidgetsTagCloudListDoomDelegate.h"
#include "zebWidgetsTagCloudListDarkDelegate.h"
#include "zebWidgetsTagCloudListLightDelegate.h"

#include <QMimeData>
#include <QUrl>

#include <utility>

class zebWidgetsTagCloudListPrivate
{
public:
    QList<zebWidgetsTagCloudItem *> items;
};

zebWidgetsTagCloudList::zebWidgetsTagCloudList(QWidget *parent) : QListWidget(parent), d(new zebWidgetsTagCloudListPrivate)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setItemDelegate(new zebWidgetsTagCloudListLightDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // itemClicked exists twice, in the base with an item and here with a description. The
    // signature in the string picks the base signal.
    connect(this, SIGNAL(itemClicked(QListWidgetItem *)), this, SLOT(onItemClicked(QListWidgetItem *)));
}

zebWidgetsTagCloudList::~zebWidgetsTagCloudList()
{
    delete d;
}

void zebWidgetsTagCloudList::append(zebWidgetsTagCloudItem *item)
{
    d->items.append(item);
    // Inserting at count() puts the row at the end; the addItem() overloads here hide those of the
    // base.
    insertItem(count(), item);
}

void zebWidgetsTagCloudList::addItem(QString name)
{
    append(new zebWidgetsTagCloudItem(std::move(name)));
}

void zebWidgetsTagCloudList::addItem(QString name, QString description)
{
    append(new zebWidgetsTagCloudItem(std::move(name), std::move(description)));
}

void zebWidgetsTagCloudList::addItem(QString name, QString description, QStringList tags)
{
    append(new zebWidgetsTagCloudItem(std::move(name), std::move(description), std::move(tags)));
}

void zebWidgetsTagCloudList::addItem(QString name, QString description, QStringList tags, QString kind, QString type)
{
    append(new zebWidgetsTagCloudItem(std::move(name), std::move(description), std::move(tags), std::move(kind), std::move(type)));
}

void zebWidgetsTagCloudList::addItem(zebWidgetsTagCloudItem item)
{
    // The parameter dies on return, so the row needs its own heap copy.
    append(new zebWidgetsTagCloudItem(item));
}

// Forgets the pointers, then lets the base delete the items. The base clear() is not virtual, so
// call this through the derived type.
void zebWidgetsTagCloudList::clear()
{
    d->items.clear();
    QListWidget::clear();
}

// Replaces the current delegate: of setDark() and setDoom() the last call wins, and the light one
// holds until then.
void zebWidgetsTagCloudList::setDark()
{
    setItemDelegate(new zebWidgetsTagCloudListDarkDelegate(this));
}

void zebWidgetsTagCloudList::setDoom()
{
    setItemDelegate(new zebWidgetsTagCloudListDoomDelegate(this));
}

void zebWidgetsTagCloudList::onItemClicked(QListWidgetItem *item)
{
    if (const auto *tagged = dynamic_cast<zebWidgetsTagCloudItem *>(item))
        emit itemClicked(tagged->description());
}

QStringList zebWidgetsTagCloudList::mimeTypes() const
{
    return QStringList{QStringLiteral("text/uri-list")};
}

// Only the first dragged item is used. Kind "a" and type "b" give the URL a:b. Returning null
// makes the view start no drag.
QMimeData *zebWidgetsTagCloudList::mimeData(const QList<QListWidgetItem *> items) const
{
    const auto *item = items.isEmpty() ? nullptr : dynamic_cast<zebWidgetsTagCloudItem *>(items.first());
    if (!item)
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl(QStringLiteral("%1:%2").arg(item->kind(), item->type()), QUrl::TolerantMode)});
    return data;
}
