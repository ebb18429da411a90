/*
 * Builds item rows, switches their painters and turns clicks and drags into data for others. The
 * addItem() overloads all end in append(), which records the item and hands it to QListWidget. A
 * click is re-emitted as the item's description, while a drag carries its kind and type.
 */
#include "zebItemList.h"
#include "zebItemBlueDelegate.h"
#include "zebItemDarkDelegate.h"
#include "zebItemListDelegate.h"

#include <QMimeData>
#include <QUrl>

#include <utility>

class zebItemListPrivate
{
public:
    // Holds plain pointers in order of insertion; the rows belong to QListWidget, which deletes
    // them.
    QList<zebItem *> items;
};

zebItemList::zebItemList(QWidget *parent) : QListWidget(parent), d(new zebItemListPrivate)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    // A view does not own its delegate, so the list is passed as the parent that will delete it.
    setItemDelegate(new zebItemListDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, SIGNAL(itemClicked(QListWidgetItem *)), this, SLOT(onItemClicked(QListWidgetItem *)));
}

zebItemList::~zebItemList()
{
    delete d;
}

void zebItemList::append(zebItem *item)
{
    d->items.append(item);
    insertItem(count(), item);
}

void zebItemList::addItem(QString name)
{
    append(new zebItem(std::move(name)));
}

void zebItemList::addItem(QString name, QString description)
{
    append(new zebItem(std::move(name), std::move(description)));
}

void zebItemList::addItem(QString name, QString description, QStringList tags)
{
    append(new zebItem(std::move(name), std::move(description), std::move(tags)));
}

void zebItemList::addItem(QString name, QString description, QStringList tags, QString kind, QString type)
{
    append(new zebItem(std::move(name), std::move(description), std::move(tags), std::move(kind), std::move(type)));
}

void zebItemList::addItem(zebItem item)
{
    // The parameter dies on return, so a heap copy goes into the list, which takes ownership.
    append(new zebItem(item));
}

void zebItemList::clear()
{
    // Drops the pointers before the base class deletes the items they point to.
    d->items.clear();
    QListWidget::clear();
}

void zebItemList::setBlue()
{
    setItemDelegate(new zebItemBlueDelegate(this));
}

void zebItemList::setDark()
{
    setItemDelegate(new zebItemDarkDelegate(this));
}

void zebItemList::onItemClicked(QListWidgetItem *item)
{
    // Rows that are not a zebItem are ignored, as they have no description to send.
    if (const auto *tagged = dynamic_cast<zebItem *>(item))
        emit itemClicked(tagged->description());
}

QStringList zebItemList::mimeTypes() const
{
    return QStringList{QStringLiteral("text/uri-list")};
}

QMimeData *zebItemList::mimeData(const QList<QListWidgetItem *> items) const
{
    // Only the first dragged item counts, even if several are passed.
    const auto *item = items.isEmpty() ? nullptr : dynamic_cast<zebItem *>(items.first());
    // With a null result Qt starts no drag.
    if (!item)
        return nullptr;
    auto *data = new QMimeData;
    // Kind "a" and type "b" give the URL "a:b", so the kind takes the place of the scheme.
    data->setUrls({QUrl(QStringLiteral("%1:%2").arg(item->kind(), item->type()), QUrl::TolerantMode)});
    return data;
}
