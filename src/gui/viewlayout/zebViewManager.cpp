/*
 * Puts the control bar, view list and inspector stack in a side column next to the view layout,
 * and wires the bar to the list and layout. Focus signals of the layout drive the inspector stack:
 * a focused view's inspector is added and brought to the front, an unfocused one's is taken out
 * again. Only views whose widget is a zebViewWidget take part. Splitter sizes come from the parent
 * at construction or, without one, from the first show.
 */
#include "zebViewManager.h"

#include "zebViewLayout.h"
#include "zebViewList.h"
#include "zebViewListControl.h"
#include "zebViewWidget.h"

#include <zebAbstractView.h>

#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>

class zebViewManagerPrivate
{
public:
    zebViewList *list = nullptr;
    zebViewLayout *layout = nullptr;
    QStackedWidget *inspectors = nullptr;
    zebViewListControl *control = nullptr;
    QSplitter *side = nullptr;
    QSplitter *main = nullptr;
    // Sizes still to be taken from the manager's own size on first show.
    bool sized = false;

    // A height of 832 asks for 32, 100 and 400. These need not add up to the full height, as
    // QSplitter spreads the difference by relative size.
    void size(int width, int height)
    {
        side->setSizes({32, (height - 32) / 8, (height - 32) / 2});
        main->setSizes({300, width - 300});
        sized = true;
    }
};

namespace {

zebViewWidget *viewWidget(zebAbstractView *view)
{
    return view ? qobject_cast<zebViewWidget *>(view->widget()) : nullptr;
}

} // namespace

zebViewManager::zebViewManager(QWidget *parent) : QFrame(parent), d(new zebViewManagerPrivate)
{
    // Created without parent; the splitters take them over in addWidget(), and the box layout
    // below gives the main splitter to the manager, so the widget tree deletes them all.
    d->list = new zebViewList(nullptr);
    d->layout = new zebViewLayout(nullptr);
    d->inspectors = new QStackedWidget(nullptr);
    d->control = new zebViewListControl(this);
    d->control->setLayout(d->layout);
    d->control->setList(d->list);

    d->side = new QSplitter(Qt::Vertical);
    d->side->setHandleWidth(2);
    d->side->addWidget(d->control);
    d->side->addWidget(d->list);
    d->side->addWidget(d->inspectors);

    d->main = new QSplitter(Qt::Horizontal);
    d->main->setHandleWidth(2);
    d->main->addWidget(d->side);
    d->main->addWidget(d->layout);

    // A manager without parent has no size to go by yet: it takes its own
    // when first shown.
    if (QWidget *p = parentWidget())
        d->size(p->width(), p->height());

    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(d->main);

    connect(d->layout, &zebViewLayout::focused, this, [this](zebAbstractView *view) {
        // The inspector is switched before focused() goes out, so receivers connected directly
        // already find it on show.
        if (zebViewWidget *widget = viewWidget(view)) {
            onViewFocused(widget);
            emit focused(widget);
        }
    });
    connect(d->layout, &zebViewLayout::unfocused, this, [this](zebAbstractView *view) {
        if (zebViewWidget *widget = viewWidget(view))
            onViewUnfocused(widget);
    });
}

zebViewManager::~zebViewManager()
{
    delete d;
}

void zebViewManager::clear()
{
    d->list->clear();
    d->layout->clear();
}

zebViewLayout *zebViewManager::layout()
{
    return d->layout;
}

void zebViewManager::onViewFocused(zebViewWidget *view)
{
    QWidget *inspector = view ? view->inspector() : nullptr;
    if (!inspector)
        return;
    // An inspector enters the stack once, and again after onViewUnfocused() has removed it;
    // setCurrentWidget() needs it to be in there.
    if (d->inspectors->indexOf(inspector) < 0)
        d->inspectors->addWidget(inspector);
    d->inspectors->setCurrentWidget(inspector);
}

void zebViewManager::onViewUnfocused(zebViewWidget *view)
{
    QWidget *inspector = view ? view->inspector() : nullptr;
    if (!inspector || d->inspectors->indexOf(inspector) < 0)
        return;
    d->inspectors->removeWidget(inspector);
    // Out of the stack but still its child: hidden, or it would lie over
    // the panel now on show.
    inspector->hide();
}

void zebViewManager::showEvent(QShowEvent *event)
{
    // Later shows skip this, so splitter positions changed by the user survive hiding and showing.
    if (!d->sized)
        d->size(width(), height());
    QFrame::showEvent(event);
}
