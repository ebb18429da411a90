/*
 * Sets up a root item that fills the frame and passes its focus signals on. Splitting and closing
 * happen inside the items, which report back through setCurrent(). The root stays the same item
 * for the frame's life, so clearing it empties the whole tree.
 */
#include "zebViewLayout.h"

#include "zebViewLayoutItem.h"

#include <zebAbstractViewFactory.h>

#include <QPointer>
#include <QVBoxLayout>

class zebViewLayoutPrivate
{
public:
    zebViewLayoutItem *root = nullptr;
    // Watched: items go by deleteLater, and one may still be current then.
    QPointer<zebViewLayoutItem> current;
};

zebViewLayout::zebViewLayout(QWidget *parent) : QFrame(parent), d(new zebViewLayoutPrivate)
{
    d->root = new zebViewLayoutItem(nullptr);
    d->root->setParent(this);
    // Set before anything splits, as child items copy the layout pointer from their parent when
    // they are built.
    d->root->setLayout(this);
    d->current = d->root;

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(d->root);

    connect(d->root, SIGNAL(focused(zebAbstractView *)), this, SIGNAL(focused(zebAbstractView *)));
    connect(d->root, SIGNAL(unfocused(zebAbstractView *)), this, SIGNAL(unfocused(zebAbstractView *)));
    connect(zebAbstractViewFactory::instance(), SIGNAL(cleared()), this, SLOT(clear()));
}

zebViewLayout::~zebViewLayout()
{
    delete d;
}

zebViewLayoutItem *zebViewLayout::root()
{
    return d->root;
}

zebViewLayoutItem *zebViewLayout::current()
{
    return d->current;
}

void zebViewLayout::setCurrent(zebViewLayoutItem *item)
{
    d->current = item;
}

void zebViewLayout::clear()
{
    d->root->clear();
}
