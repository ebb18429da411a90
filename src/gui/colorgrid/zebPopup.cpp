/*
 * Holds one widget in a layout and shows it in a popup window fitted to the screen. The widget is
 * owned or lent: a lent one returns to its former parent when it is replaced or the popup is
 * destroyed, while an owned one is deleted.
 */
#include "zebPopup.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

class zebPopupPrivate
{
public:
    // QPointer turns null when the widget is destroyed elsewhere, so setWidget() and the
    // destructor do not touch a dead one.
    QPointer<QWidget> widget;
    bool owned = true;
    QPointer<QWidget> formerParent;
    QVBoxLayout *layout = nullptr;
};

zebPopup::zebPopup(QWidget *parent) : QFrame(parent, Qt::Popup), d(new zebPopupPrivate)
{
    setAttribute(Qt::WA_WindowPropagation);
    // With no parent to delete it, the popup frees itself on closing, so it must be created with
    // new.
    if (!parent)
        setAttribute(Qt::WA_DeleteOnClose);
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
}

zebPopup::~zebPopup()
{
    // A widget lent to the popup goes back to its owner instead of dying with it.
    if (d->widget && !d->owned) {
        d->layout->removeWidget(d->widget);
        d->widget->setParent(d->formerParent);
    }
    delete d;
}

void zebPopup::setWidget(QWidget *widget, bool owned)
{
    if (QWidget *held = d->widget) {
        d->layout->removeWidget(held);
        if (d->owned) {
            held->setParent(nullptr);
            delete held;
        } else {
            held->setParent(d->formerParent);
        }
    }
    d->widget = widget;
    d->owned = owned;
    d->formerParent = nullptr;
    if (widget) {
        d->formerParent = widget->parentWidget();
        widget->setParent(this);
        d->layout->addWidget(widget);
    }
}

QWidget *zebPopup::widget() const
{
    return d->widget;
}

bool zebPopup::isOwned() const
{
    return d->owned;
}

void zebPopup::show(QPoint pos)
{
    // Shown first so that width() and height() below give the laid-out size.
    QWidget::show();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(pos);
        return;
    }
    const QRect area = screen->availableGeometry();
    int x = qMax(pos.x(), area.left());
    int y = qMax(pos.y(), area.top());
    // The right and bottom limits come last and win when the popup is larger than the area. With
    // an area from 0 to 1919 and a width of 421, 1800 becomes 1498.
    x = qMin(x, area.right() - width());
    y = qMin(y, area.bottom() - height());
    move(x, y);
}
