/*
 * Paints the rows of a list for three delegate classes that differ only in their colours. Each
 * paint() hands its own colour set and its own picture pointer to paintRow, which finds the item
 * through the list and draws its texts, lines and pictures at fixed offsets. The pictures are
 * loaded once per class and kept for later rows. The offsets and the fixed 80-pixel height hint
 * belong together, so a change to one needs a look at the other.
 */
#include "zebWidgetsTagCloudListLightDelegate.h"
#include "zebWidgetsTagCloudItem.h"
#include "zebWidgetsTagCloudListDoomDelegate.h"
#include "zebWidgetsTagCloudListDarkDelegate.h"
#include "zebWidgetsTagCloudListDelegateUnhtmlize.h"

#include <QListWidget>
#include <QPainter>

namespace {

// Filled by position in the paint() methods, so the order of the fields is part of their meaning.
struct RowColors
{
    QColor background;
    QColor topLine;
    QColor name;
    QColor description;
    QColor bottomLine;
};

struct RowPixmaps
{
    QPixmap arrow;
    QPixmap tags;
};

// Loaded on a painter class's first paint; they live until the process ends.
RowPixmaps *loadPixmaps()
{
    auto *pixmaps = new RowPixmaps;
    pixmaps->arrow = QPixmap(QStringLiteral(":zebWidgetsTagCloud/zebWidgetsTagCloudList-arrow.png"));
    pixmaps->tags = QPixmap(QStringLiteral(":zebWidgetsTagCloud/zebWidgetsTagCloudList-tags.png"));
    return pixmaps;
}

// Takes the picture pointer by reference so that the first load lands in the caller's static
// variable and later rows reuse it. Without a list, or when the row's item is of another type,
// nothing is drawn and the painter is left untouched.
void paintRow(QListWidget *list, const RowColors &colors, RowPixmaps *&pixmaps, QPainter *painter,
              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const zebWidgetsTagCloudItem *item = list ? dynamic_cast<const zebWidgetsTagCloudItem *>(list->item(index.row())) : nullptr;
    if (!item || !index.isValid())
        return;

    const int W = option.rect.width();
    const int H = option.rect.height();
    painter->save();
    // From here the row's top left corner is (0, 0); restore() undoes this shift and the pens for
    // the next row.
    painter->translate(option.rect.topLeft());

    painter->fillRect(QRect(0, 0, W, H), colors.background);

    painter->setPen(colors.topLine);
    painter->drawLine(0, 1, W - 1, 1);

    if (!pixmaps)
        pixmaps = loadPixmaps();

    const QFontMetrics metrics = painter->fontMetrics();

    painter->setPen(colors.name);
    painter->drawText(QRect(5, 5, W - 10, 20), Qt::AlignLeft | Qt::AlignTop, item->name());

    painter->setPen(colors.description);
    // The elision width equals that of the text box below, W - 30, so a long description ends in
    // an ellipsis instead of being cut off.
    const QString description
        = metrics.elidedText(zebWidgetsTagCloudListDelegateUnhtmlize(item->description()), Qt::ElideRight, W - 30);
    painter->drawText(QRect(5, 30, W - 30, 20), Qt::AlignLeft | Qt::AlignTop, description);

    const int P = pixmaps->tags.width();
    painter->setPen(QColor(QStringLiteral("#6a769d")));
    // The text starts 5 pixels right of the picture: with P = 16 and W = 300 it has 253 pixels
    // from x = 26, up to 279.
    painter->drawText(QRect(P + 10, 55, W - 15 - 2 * P, 20), Qt::AlignLeft | Qt::AlignTop,
                      item->tags().join(QStringLiteral(", ")));

    painter->setPen(colors.bottomLine);
    painter->drawLine(0, H - 1, W - 1, H - 1);

    painter->drawPixmap(W - 6 - pixmaps->arrow.width(), H / 2 - pixmaps->arrow.height() / 2, pixmaps->arrow);
    painter->drawPixmap(5, 55, pixmaps->tags);
    painter->restore();
}

} // namespace

zebWidgetsTagCloudListLightDelegate::zebWidgetsTagCloudListLightDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebWidgetsTagCloudListLightDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    static RowPixmaps *pixmaps = nullptr;
    static const RowColors colors{QColor(QStringLiteral("#efefef")), Qt::white, Qt::black, Qt::gray, Qt::darkGray};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebWidgetsTagCloudListLightDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // High enough for the last text band, y = 55 to 75, and the bottom line at y = 79.
    return QSize(100, 80);
}

zebWidgetsTagCloudListDarkDelegate::zebWidgetsTagCloudListDarkDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebWidgetsTagCloudListDarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    static RowPixmaps *pixmaps = nullptr;
    static const RowColors colors{QColor(16, 16, 16), QColor(45, 45, 45), Qt::lightGray, Qt::darkGray, Qt::black};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebWidgetsTagCloudListDarkDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, 80);
}

zebWidgetsTagCloudListDoomDelegate::zebWidgetsTagCloudListDoomDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebWidgetsTagCloudListDoomDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    static RowPixmaps *pixmaps = nullptr;
    static const RowColors colors{QColor(QStringLiteral("#282C34")), QColor(45, 45, 45), Qt::lightGray, Qt::darkGray,
                                  Qt::black};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebWidgetsTagCloudListDoomDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, 80);
}
