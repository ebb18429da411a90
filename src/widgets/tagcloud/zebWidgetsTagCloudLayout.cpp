/*
 * Flows items into lines with one routine, doLayout(), that either places them or only measures.
 * setGeometry() runs it for real and heightForWidth() as a dry run, and both store the resulting
 * height with its width. Adding or taking an item, or invalidating, resets the stored width to -1,
 * meaning no height is known. Spacing comes from the constructor values unless they are negative,
 * else from the style or the enclosing layout. The layout owns its items until takeAt() hands them
 * out.
 */
#include "zebWidgetsTagCloudLayout.h"

#include <QApplication>
#include <QWidget>

zebWidgetsTagCloudLayout::zebWidgetsTagCloudLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    // A negative margin keeps the margins QLayout starts with.
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

zebWidgetsTagCloudLayout::zebWidgetsTagCloudLayout(int margin, int hSpacing, int vSpacing) : m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

zebWidgetsTagCloudLayout::~zebWidgetsTagCloudLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void zebWidgetsTagCloudLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    m_hfwWidth = -1;
}

int zebWidgetsTagCloudLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int zebWidgetsTagCloudLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations zebWidgetsTagCloudLayout::expandingDirections() const
{
    return {};
}

bool zebWidgetsTagCloudLayout::hasHeightForWidth() const
{
    return true;
}

int zebWidgetsTagCloudLayout::heightForWidth(int width) const
{
    if (width != m_hfwWidth) {
        m_hfwHeight = doLayout(QRect(0, 0, width, 0), true);
        m_hfwWidth = width;
    }
    return m_hfwHeight;
}

int zebWidgetsTagCloudLayout::count() const
{
    return m_items.size();
}

// Qt walks a layout by raising the index until it gets null, so an index out of range has to be
// answered, not asserted.
QLayoutItem *zebWidgetsTagCloudLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *zebWidgetsTagCloudLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    m_hfwWidth = -1;
    return m_items.takeAt(index);
}

void zebWidgetsTagCloudLayout::invalidate()
{
    m_hfwWidth = -1;
    QLayout::invalidate();
}

QSize zebWidgetsTagCloudLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    size += QSize(2 * margin(), 2 * margin());
    return size;
}

void zebWidgetsTagCloudLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The height a pass reports does not depend on where the rectangle is.
    m_hfwHeight = doLayout(rect, false);
    m_hfwWidth = rect.width();
}

QSize zebWidgetsTagCloudLayout::sizeHint() const
{
    return minimumSize();
}

// A layout set on a widget asks that widget's style; a nested one takes its parent layout's
// spacing. The result -1 means no uniform value, and gap() then asks the style for the distance
// between two controls.
int zebWidgetsTagCloudLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(parent);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    return static_cast<QLayout *>(parent)->spacing();
}

int zebWidgetsTagCloudLayout::gap(const QLayoutItem *item, int stored, QStyle::PixelMetric pm, Qt::Orientation orientation) const
{
    if (stored >= 0)
        return stored;
    const int smart = smartSpacing(pm);
    if (smart != -1)
        return smart;
    // A spacer has no widget of its own: the style of the widget the layout
    // works for stands in, else the application's.
    const QWidget *widget = const_cast<QLayoutItem *>(item)->widget();
    if (!widget)
        widget = parentWidget();
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation, nullptr, widget);
}

// With width 100, no margins, both spacings 4 and three items of 40 by 20, R is 99. The items
// start at x = 0 and 44; the third would reach 88 + 40 = 128, so it moves to x = 0, y = 24. The
// height returned is 24 + 20 = 44.
int zebWidgetsTagCloudLayout::doLayout(const QRect &rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const int x0 = rect.x() + left;
    const int y0 = rect.y() + top;
    const int R = rect.x() + rect.width() - 1 - right;
    int x = x0;
    int y = y0;
    int lineHeight = 0;

    for (QLayoutItem *item : m_items) {
        const int spaceX = gap(item, m_hSpace, QStyle::PM_LayoutHorizontalSpacing, Qt::Horizontal);
        const int spaceY = gap(item, m_vSpace, QStyle::PM_LayoutVerticalSpacing, Qt::Vertical);
        const QSize hint = item->sizeHint();
        // lineHeight is 0 at the start of a line, so an item wider than the whole line stays there
        // instead of wrapping again and leaving an empty line above it.
        if (x + hint.width() > R && lineHeight > 0) {
            x = x0;
            y = y + lineHeight + spaceY;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = x + hint.width() + spaceX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + bottom;
}
