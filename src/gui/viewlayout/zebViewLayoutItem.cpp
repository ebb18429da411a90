/*
 * Forms a binary tree of panes: an item is either a leaf, with a proxy for a view and a visible
 * footer, or a split, with two child items, no proxy and a hidden footer. Splitting moves a leaf's
 * view into a new first child, closing a child folds its sibling into the parent, and maximizing
 * moves one view up to the root and drops the rest. Closing depends on the layout's current item,
 * so the button slots focus their item before they change the tree.
 */
#include "zebViewLayoutItem.h"

#include "zebViewLayout.h"
#include "zebViewLayoutItemProxy.h"
#include "zebViewLayoutItem_p.h"

#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// A footer button as wide as its text needs. The style's own hint adds a
// minimum width for text buttons (80 px in Fusion) that, four times over,
// left the title field a few pixels in a narrow leaf and, narrower still,
// cut the buttons' texts.
class zebViewLayoutFooterButton : public QPushButton
{
public:
    zebViewLayoutFooterButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

    // A text 40 px wide in a frame of 14 px asks for 54 px. The frame is measured with the text
    // cleared, so that a style's minimum for text buttons does not apply.
    QSize sizeHint() const override
    {
        // The style's frame and margins around no text, then the text.
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
        const QSize frame = style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, text.height()), this);
        return QSize(text.width() + frame.width(), QPushButton::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

// Walks down the first children until it meets a proxy, even one that shows no view. An item with
// neither proxy nor children gives null.
zebViewLayoutItemProxy *zebViewLayoutItemPrivate::firstViewChild(zebViewLayoutItem *item)
{
    while (item) {
        if (item->d->proxy)
            return item->d->proxy;
        item = item->d->first ? item->d->first : item->d->second;
    }
    return nullptr;
}

void zebViewLayoutItemPrivate::connectProxy(zebViewLayoutItemProxy *p)
{
    QObject::connect(p, SIGNAL(focusedIn()), owner, SLOT(onFocusedIn()));
    QObject::connect(p, SIGNAL(focusedOut()), owner, SLOT(onFocusedOut()));
}

// Style sheets can pick the footer by object name, but Qt does not reapply them when the name
// changes; unpolishing and polishing makes it do so.
void zebViewLayoutItemPrivate::setFooterName(const char *name)
{
    footer->setObjectName(QString::fromLatin1(name));
    footer->style()->unpolish(footer);
    footer->style()->polish(footer);
    footer->update();
}

void zebViewLayoutItemPrivate::setButtonsEnabled(bool enabled)
{
    close->setEnabled(enabled);
    horzt->setEnabled(enabled);
    vertc->setEnabled(enabled);
    maxmz->setEnabled(enabled);
}

zebViewLayoutItem::zebViewLayoutItem(zebViewLayoutItem *parent) : QFrame(parent), d(new zebViewLayoutItemPrivate)
{
    d->owner = this;
    d->parent = parent;
    d->root = parent ? parent->d->root : this;
    d->layout = parent ? parent->d->layout : nullptr;

    d->proxy = new zebViewLayoutItemProxy(this);
    d->splitter = new QSplitter(this);
    d->splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->splitter->addWidget(d->proxy);

    d->horzt = new zebViewLayoutFooterButton(QStringLiteral("Horzt"), this);
    d->vertc = new zebViewLayoutFooterButton(QStringLiteral("Vertc"), this);
    d->close = new zebViewLayoutFooterButton(QStringLiteral("Close"), this);
    d->maxmz = new zebViewLayoutFooterButton(QStringLiteral("Maxmz"), this);
    d->label = new QLineEdit(this);
    d->label->setReadOnly(true);
    // The title takes whatever the buttons leave, down to nothing in a very
    // narrow leaf: a minimum of its own would be squeezed out of the buttons.
    d->label->setSizePolicy(QSizePolicy::Ignored, d->label->sizePolicy().verticalPolicy());

    d->footer = new QFrame(this);
    d->footer->setObjectName(QStringLiteral("zebViewLayoutItemFooterUnfocused"));
    auto *footerBox = new QHBoxLayout(d->footer);
    footerBox->addWidget(d->label, 1);
    footerBox->addWidget(d->horzt);
    footerBox->addWidget(d->vertc);
    footerBox->addWidget(d->maxmz);
    footerBox->addWidget(d->close);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(d->splitter);
    box->addWidget(d->footer);
    setAcceptDrops(true);

    connect(d->close, SIGNAL(clicked()), this, SLOT(close()));
    connect(d->horzt, SIGNAL(clicked()), this, SLOT(horzt()));
    connect(d->vertc, SIGNAL(clicked()), this, SLOT(vertc()));
    connect(d->maxmz, SIGNAL(clicked()), this, SLOT(maxmz()));
    d->connectProxy(d->proxy);

    d->proxy->setFocus(Qt::OtherFocusReason);

    // A new leaf shows no view, so there is nothing to split or maximize. It can be closed unless
    // it is the root, which has no sibling.
    d->close->setEnabled(parent != nullptr);
    d->vertc->setEnabled(false);
    d->horzt->setEnabled(false);
    d->maxmz->setEnabled(false);
}

zebViewLayoutItem::~zebViewLayoutItem()
{
    delete d;
}

zebAbstractView *zebViewLayoutItem::view()
{
    return d->proxy ? d->proxy->view() : nullptr;
}

zebViewLayoutItemProxy *zebViewLayoutItem::proxy()
{
    return d->proxy;
}

zebViewLayoutItem *zebViewLayoutItem::parent()
{
    return d->parent;
}

zebViewLayoutItem *zebViewLayoutItem::first()
{
    return d->first;
}

zebViewLayoutItem *zebViewLayoutItem::second()
{
    return d->second;
}

zebViewLayout *zebViewLayoutItem::layout()
{
    return d->layout;
}

void zebViewLayoutItem::setLayout(zebViewLayout *layout)
{
    d->layout = layout;
}

void zebViewLayoutItem::setOrientation(Qt::Orientation orientation)
{
    d->splitter->setOrientation(orientation);
}

void zebViewLayoutItem::setSizes(QList<int> sizes)
{
    d->splitter->setSizes(sizes);
}

int zebViewLayoutItem::canvasHeight()
{
    const QList<int> sizes = d->splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.first();
}

int zebViewLayoutItem::footerHeight()
{
    return d->footer->height();
}

int zebViewLayoutItem::handleHeight()
{
    return 7;
}

int zebViewLayoutItem::handleWidth()
{
    return 7;
}

void zebViewLayoutItem::clear()
{
    if (d->proxy) {
        if (zebAbstractView *shown = d->proxy->view()) {
            if (QWidget *widget = shown->widget())
                widget->hide();
            emit unfocused(shown);
        }
        delete d->proxy;
        d->proxy = nullptr;
    }

    d->proxy = new zebViewLayoutItemProxy(this);
    d->connectProxy(d->proxy);
    d->splitter->addWidget(d->proxy);
    d->proxy->setFocus(Qt::OtherFocusReason);
    d->footer->show();
    setUpdatesEnabled(true);

    // Deferred deletion keeps the children alive until control is back in the event loop; nulling
    // the pointers makes this item a leaf at once.
    if (d->first)
        d->first->deleteLater();
    if (d->second)
        d->second->deleteLater();
    d->first = nullptr;
    d->second = nullptr;

    d->label->clear();
    d->setButtonsEnabled(false);
}

// The view goes to the first child and the second stays empty, ready for a drop. The caller sets
// the orientation beforehand. Splits and empty leaves are left as they are.
void zebViewLayoutItem::split()
{
    if (!d->proxy || !d->proxy->view())
        return;

    const QSize size = this->size();

    d->first = new zebViewLayoutItem(this);
    d->second = new zebViewLayoutItem(this);
    d->splitter->addWidget(d->first);
    d->splitter->addWidget(d->second);

    d->first->d->proxy->setFocus(Qt::OtherFocusReason);
    d->first->d->proxy->setView(d->proxy->view());

    // Cut first, so that no focus change of the dying proxy reaches this item: it is now a split,
    // and the current item should be a leaf.
    disconnect(d->proxy, SIGNAL(focusedIn()), this, SLOT(onFocusedIn()));
    disconnect(d->proxy, SIGNAL(focusedOut()), this, SLOT(onFocusedOut()));
    delete d->proxy;
    d->proxy = nullptr;

    d->footer->hide();
    d->splitter->resize(size);
}

// Removes the child that is the layout's current item and moves its sibling's content up into this
// item. When neither child is current, the tree stays as it is.
void zebViewLayoutItem::unsplit()
{
    if (!d->first || !d->second)
        return;

    // Painting stops for the whole tree while widgets move about, so each way out below has to
    // switch it on again.
    d->root->setUpdatesEnabled(false);

    zebViewLayoutItem *current = d->layout ? d->layout->current() : nullptr;
    zebViewLayoutItem *closing = nullptr;
    zebViewLayoutItem *survivor = nullptr;
    if (current == d->first) {
        closing = d->first;
        survivor = d->second;
    } else if (current == d->second) {
        closing = d->second;
        survivor = d->first;
    } else {
        qDebug() << "void zebViewLayoutItem::unsplit()" << "Unhandled case.";
        d->root->setUpdatesEnabled(true);
        return;
    }

    closing->deleteLater();
    d->first = nullptr;
    d->second = nullptr;

    // A split sibling is dissolved: closing A beside a split of B over C leaves this item holding
    // B and C itself, with the sibling's vertical orientation. The footer stays hidden, as this is
    // still a split.
    if (survivor->d->first && survivor->d->second) {
        zebViewLayoutItem *first = survivor->d->first;
        zebViewLayoutItem *second = survivor->d->second;
        survivor->d->first = nullptr;
        survivor->d->second = nullptr;
        first->d->parent = this;
        second->d->parent = this;
        d->splitter->setOrientation(survivor->d->splitter->orientation());
        survivor->deleteLater();
        d->first = first;
        d->second = second;
        // Adding them to this splitter also changes their widget parent, so they do not go down
        // with the survivor when its deferred deletion runs.
        d->splitter->addWidget(first);
        d->splitter->addWidget(second);
        zebViewLayoutItemProxy *focus = zebViewLayoutItemPrivate::firstViewChild(first);
        if (!focus)
            focus = zebViewLayoutItemPrivate::firstViewChild(second);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    } else {
        d->proxy = new zebViewLayoutItemProxy(this);
        d->connectProxy(d->proxy);
        d->splitter->addWidget(d->proxy);
        d->proxy->setView(survivor->view());
        d->proxy->setFocus(Qt::OtherFocusReason);
        survivor->deleteLater();
        d->footer->show();
    }

    d->root->setUpdatesEnabled(true);
}

void zebViewLayoutItem::maximize()
{
    // A leaf whose view has moved to another leaf keeps its buttons enabled;
    // maximizing it would throw away every other view's place for nothing.
    if (!d->proxy || !d->parent || !d->proxy->view())
        return;

    zebViewLayoutItem *root = d->root;
    root->setUpdatesEnabled(false);

    // This item has a parent, so the root is split and has no proxy that the new one could
    // displace.
    auto *proxy = new zebViewLayoutItemProxy(root);
    root->d->proxy = proxy;
    root->d->connectProxy(proxy);
    root->d->splitter->addWidget(proxy);

    proxy->setView(d->proxy->view());
    proxy->setFocus(Qt::OtherFocusReason);
    root->d->footer->show();
    root->setUpdatesEnabled(true);

    // This item is among those that go, together with the button whose click may have led here;
    // deferring the deletion lets both finish first.
    if (root->d->first)
        root->d->first->deleteLater();
    if (root->d->second)
        root->d->second->deleteLater();
    root->d->first = nullptr;
    root->d->second = nullptr;
}

// Only the root emits, because the layout listens to the root alone; other items call this on the
// root.
void zebViewLayoutItem::notify(zebAbstractView *view)
{
    if (!d->parent)
        emit focused(view);
}

void zebViewLayoutItem::close()
{
    // Makes this item current, which is how the parent's unsplit() knows the child to remove.
    onFocusedIn();
    if (d->parent)
        d->parent->unsplit();
    else
        clear();
}

void zebViewLayoutItem::horzt()
{
    onFocusedIn();
    d->splitter->setOrientation(Qt::Horizontal);
    split();
}

void zebViewLayoutItem::vertc()
{
    onFocusedIn();
    d->splitter->setOrientation(Qt::Vertical);
    split();
}

void zebViewLayoutItem::maxmz()
{
    onFocusedIn();
    maximize();
}

void zebViewLayoutItem::onFocusedIn()
{
    if (d->layout) {
        // The old item is unmarked before this one is marked: when both are the same item, the
        // reverse order would leave it looking unfocused.
        if (zebViewLayoutItem *current = d->layout->current())
            current->onFocusedOut();
        d->layout->setCurrent(this);
    }
    d->setFooterName("zebViewLayoutItemFooterFocused");
    if (d->proxy) {
        if (zebAbstractView *shown = d->proxy->view())
            d->root->notify(shown);
    }
}

// The layout's current item is left unchanged, so it still names the last focused leaf when focus
// goes outside the tree.
void zebViewLayoutItem::onFocusedOut()
{
    d->setFooterName("zebViewLayoutItemFooterUnfocused");
}

// Qt delivers a drop only where the drag was accepted, so each drag is let in and dropEvent()
// decides.
void zebViewLayoutItem::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void zebViewLayoutItem::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void zebViewLayoutItem::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

// The dropped text is what the factory looks the view up by. Splits, leaves that already show a
// view and texts that yield no view are refused.
void zebViewLayoutItem::dropEvent(QDropEvent *event)
{
    if (!d->proxy || d->proxy->view() || !event->mimeData()) {
        event->ignore();
        return;
    }
    zebAbstractView *view = zebAbstractViewFactory::instance()->view(event->mimeData()->text());
    if (!view) {
        event->ignore();
        return;
    }
    d->proxy->setView(view);
    event->acceptProposedAction();
}
