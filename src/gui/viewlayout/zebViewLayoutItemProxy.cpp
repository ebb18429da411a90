#include "zebViewLayoutItemProxy.h"

#include "zebViewLayoutItem.h"
#include "zebViewLayoutItem_p.h"

#include <zebAbstractView.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

class zebViewLayoutItemProxyPrivate
{
public:
    // Watched, not owned: the factory may destroy the view while it is on
    // show (its clear() schedules every view before the layout empties).
    QPointer<zebAbstractView> view;
    QVBoxLayout *box = nullptr;
};

namespace {

// The item whose splitter holds the proxy, if any.
zebViewLayoutItem *owningItem(QWidget *proxy)
{
    QWidget *splitter = proxy->parentWidget();
    return splitter ? qobject_cast<zebViewLayoutItem *>(splitter->parentWidget()) : nullptr;
}

} // namespace

zebViewLayoutItemProxy::zebViewLayoutItemProxy(QWidget *parent) : QFrame(parent), d(new zebViewLayoutItemProxyPrivate)
{
    d->box = new QVBoxLayout(this);
    d->box->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

zebViewLayoutItemProxy::~zebViewLayoutItemProxy()
{
    detach();
    delete d;
}

void zebViewLayoutItemProxy::detach()
{
    zebAbstractView *view = d->view;
    d->view = nullptr;
    if (!view)
        return;
    QWidget *widget = view->widget();
    if (widget && widget->parentWidget() == this) {
        d->box->removeWidget(widget);
        widget->setParent(nullptr);
    }
    disconnect(view, SIGNAL(focused()), this, SIGNAL(focusedIn()));
    disconnect(view, SIGNAL(nameChanged()), this, SLOT(updateLabel()));
}

zebAbstractView *zebViewLayoutItemProxy::view()
{
    return d->view;
}

void zebViewLayoutItemProxy::setView(zebAbstractView *view)
{
    if (!view)
        return;
    QWidget *widget = view->widget();
    if (!widget)
        return;

    if (auto *previous = qobject_cast<zebViewLayoutItemProxy *>(widget->parentWidget())) {
        previous->d->box->removeWidget(widget);
        previous->d->view = nullptr;
        if (zebViewLayoutItem *item = owningItem(previous))
            item->d->label->clear();
        disconnect(view, SIGNAL(focused()), previous, SIGNAL(focusedIn()));
        disconnect(view, SIGNAL(nameChanged()), previous, SLOT(updateLabel()));
    }
    // A proxy shows one view: one still here is handed back like on
    // destruction rather than left stacked under the newcomer.
    if (d->view && d->view != view)
        detach();

    d->box->addWidget(widget);
    d->view = view;
    widget->show();

    connect(view, SIGNAL(focused()), this, SIGNAL(focusedIn()), Qt::UniqueConnection);
    connect(view, SIGNAL(nameChanged()), this, SLOT(updateLabel()), Qt::UniqueConnection);

    if (zebViewLayoutItem *item = owningItem(this)) {
        updateLabel();
        item->d->setButtonsEnabled(true);
        emit focusedIn();
    }
}

void zebViewLayoutItemProxy::updateLabel()
{
    zebViewLayoutItem *item = owningItem(this);
    if (!item)
        return;
    QString text;
    if (d->view) {
        text = d->view->objectName();
        const QString name = d->view->name();
        if (!name.isEmpty())
            text += QStringLiteral(" - ") + name;
    }
    item->d->label->setText(text);
    // A long title shows its start, the view's factory name.
    item->d->label->setCursorPosition(0);
}

void zebViewLayoutItemProxy::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    emit focusedIn();
}

void zebViewLayoutItemProxy::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    emit focusedOut();
}
