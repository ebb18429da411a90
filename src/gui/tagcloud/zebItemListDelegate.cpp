/*
 * Paints the item list's rows in three colour schemes. The light, dark and blue delegates differ
 * only in their colour tables: each paint() passes its table and its own picture cache to
 * paintRow(), which holds the whole layout. The text lines sit at fixed heights that the
 * sizeHint() methods must leave room for, so a change to one calls for a change to the others.
 */
#include "zebItemListDelegate.h"
#include "zebItem.h"
#include "zebItemBlueDelegate.h"
#include "zebItemDarkDelegate.h"
#include "zebItemListDelegateUnhtmlize.h"

#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>

namespace {

// The colour tables fill these members by position, so their order must match the tables in the
// three paint() methods.
struct RowColors
{
    QGradientStops background;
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
    // Created during painting rather than at program start, because a QPixmap needs a running GUI
    // application.
    auto *pixmaps = new RowPixmaps;
    pixmaps->arrow = QPixmap(QStringLiteral(":zebGui/pixmaps/zeb-item-list-delegate-arrow.png"));
    pixmaps->tags = QPixmap(QStringLiteral(":zebGui/pixmaps/zeb-item-list-delegate-tags.png"));
    return pixmaps;
}

// pixmaps is a reference to the caller's static pointer, so the pictures loaded on the first paint
// are kept for later ones.
void paintRow(QListWidget *list, const RowColors &colors, RowPixmaps *&pixmaps, QPainter *painter,
              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Nothing is drawn without a list, or for a row that is not a zebItem; an invalid index has
    // row -1, for which the list returns null.
    const zebItem *item = list ? dynamic_cast<const zebItem *>(list->item(index.row())) : nullptr;
    if (!item || !index.isValid())
        return;

    const int W = option.rect.width();
    const int H = option.rect.height();
    painter->save();
    // From here on (0, 0) is the row's top left corner; restore() undoes this and the pen changes
    // for the next row.
    painter->translate(option.rect.topLeft());

    QLinearGradient gradient(0, 0, 0, H);
    gradient.setStops(colors.background);
    painter->fillRect(QRect(0, 0, W, H), gradient);

    painter->setPen(colors.topLine);
    painter->drawLine(0, 1, W - 1, 1);

    if (!pixmaps)
        pixmaps = loadPixmaps();

    const QFontMetrics metrics = painter->fontMetrics();

    painter->setPen(colors.name);
    painter->drawText(QRect(5, 5, W - 10, 20), Qt::AlignLeft | Qt::AlignTop, item->name());

    painter->setPen(colors.description);
    // Markup is removed before shortening, so the width is measured on visible text and no tag is
    // cut in half. A row 200 wide leaves 170 pixels, from x = 5 to 175, which keeps the text off
    // the arrow at the right.
    const QString description
        = metrics.elidedText(zebItemListDelegateUnhtmlize(item->description()), Qt::ElideRight, W - 30);
    painter->drawText(QRect(5, 30, W - 30, 20), Qt::AlignLeft | Qt::AlignTop, description);

    // The tag text starts 5 pixels after the picture drawn at x = 5. With P = 16 and W = 200 it
    // starts at 26, is 153 wide and ends at 179.
    const int P = pixmaps->tags.width();
    painter->setPen(QColor(QStringLiteral("#6a769d")));
    painter->drawText(QRect(P + 10, 55, W - 15 - 2 * P, 20), Qt::AlignLeft | Qt::AlignTop,
                      item->tags().join(QStringLiteral(", ")));

    painter->setPen(colors.bottomLine);
    painter->drawLine(0, H - 1, W - 1, H - 1);

    // Centred vertically, 6 pixels from the right edge: in a row of height 80 an arrow 20 high
    // starts at y = 30.
    painter->drawPixmap(W - 6 - pixmaps->arrow.width(), H / 2 - pixmaps->arrow.height() / 2, pixmaps->arrow);
    painter->drawPixmap(5, 55, pixmaps->tags);
    painter->restore();
}

QGradientStops stops(std::initializer_list<QGradientStop> list)
{
    return QGradientStops(list);
}

} // namespace

zebItemListDelegate::zebItemListDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebItemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Each delegate class has its own static, shared by all its instances; paintRow() fills it.
    static RowPixmaps *pixmaps = nullptr;
    static const RowColors colors{
        stops({{0.0, QColor(247, 247, 247)}, {0.3, QColor(240, 240, 240)}, {1.0, QColor(220, 220, 220)}}),
        Qt::white, Qt::black, Qt::gray, Qt::darkGray};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebItemListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The tag line ends at y = 75, so a height of 80 holds all three lines. The width is only a
    // hint, since painting follows option.rect.
    return QSize(100, 80);
}

zebItemDarkDelegate::zebItemDarkDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebItemDarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    static RowPixmaps *pixmaps = nullptr;
    static const RowColors colors{
        stops({{0.0, QColor(39, 39, 39)}, {0.3, QColor(32, 32, 32)}, {1.0, QColor(16, 16, 16)}}),
        QColor(45, 45, 45), Qt::lightGray, Qt::darkGray, Qt::black};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebItemDarkDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Must stay tall enough for the same layout as the light rows, which paintRow() draws here
    // too.
    return QSize(100, 80);
}

zebItemBlueDelegate::zebItemBlueDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list)
{
}

void zebItemBlueDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    static RowPixmaps *pixmaps = nullptr;
    // Two stops suffice here: the gradient runs evenly from top to bottom, without the extra step
    // at 0.3 of the other schemes.
    static const RowColors colors{stops({{0.0, QColor(QStringLiteral("#60666c"))}, {1.0, QColor(QStringLiteral("#4b5157"))}}),
                                  QColor(QStringLiteral("#828589")), Qt::lightGray, Qt::lightGray,
                                  QColor(QStringLiteral("#1f2025"))};
    paintRow(m_list, colors, pixmaps, painter, option, index);
}

QSize zebItemBlueDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, 80);
}
