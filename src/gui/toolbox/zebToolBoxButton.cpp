/*
 * Presents one clickable header that leaves its drawing to the current style. The selected flag is
 * separate from the base class's own button states: setSelected() stores it and schedules a
 * repaint. paintEvent() then packs flag, text and icon into a style option through
 * initStyleOption() and hands it to the style.
 */
#include "zebToolBoxButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBox>

zebToolBoxButton::zebToolBoxButton(QWidget *parent)
    : QAbstractButton(parent), selected(false)
{
    setBackgroundRole(QPalette::Window);
    // In a layout the width may shrink to minimumSizeHint(), while the height stays at least that
    // of sizeHint().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setFocusPolicy(Qt::NoFocus);
}

bool zebToolBoxButton::isSelected() const
{
    return selected;
}

void zebToolBoxButton::setSelected(bool on)
{
    if (selected == on)
        return;
    selected = on;
    update();
}

QSize zebToolBoxButton::sizeHint() const
{
    QSize iconSize(8, 8);
    if (!icon().isNull()) {
        const int metric = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, parentWidget());
        // With a 16-pixel small icon the 8 by 8 base grows to 26 by 24; the text's width is added
        // to that and the larger height wins.
        iconSize += QSize(metric + 2, metric);
    }
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(0, 8);
    const QSize total(iconSize.width() + textSize.width(), qMax(iconSize.height(), textSize.height()));
    return total.expandedTo(QApplication::globalStrut());
}

QSize zebToolBoxButton::minimumSizeHint() const
{
    if (icon().isNull())
        return QSize();
    const int metric = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, parentWidget());
    return QSize(metric + 8, metric + 8);
}

void zebToolBoxButton::initStyleOption(QStyleOptionToolBox *option) const
{
    if (!option)
        return;
    option->initFrom(this);
    if (selected)
        option->state |= QStyle::State_Selected;
    if (isDown())
        option->state |= QStyle::State_Sunken;
    option->text = text();
    option->icon = icon();
}

void zebToolBoxButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionToolBox option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ToolBoxTab, &option, &painter, parentWidget());
}
