/*
 * Keeps an animator's state in a private object that joins the base object's private part with the
 * state shared by view handlers. Data handed in goes through that state's reference counting,
 * while the view is only watched. Enabling and disabling just set a flag: they neither call
 * start() or stop() nor touch the data.
 */
#include "zebAbstractViewAnimator.h"
#include "zebAbstractViewHandler_p.h"

class zebAbstractViewAnimatorPrivate : public zebAbstractObjectPrivate, public zebViewHandlerState
{
public:
    explicit zebAbstractViewAnimatorPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    zebAbstractViewAnimatorPrivate(const zebAbstractViewAnimatorPrivate &other, zebAbstractObject *owner)
        : zebAbstractObjectPrivate(other, owner), zebViewHandlerState(other)
    {
    }
};

zebAbstractViewAnimator::zebAbstractViewAnimator()
    : zebAbstractObject(*new zebAbstractViewAnimatorPrivate(this), nullptr)
{
}

// The copy gets a private part of its own, built from the other's: same flag and view, one more
// reference on the data. The other's parent is passed on as well.
zebAbstractViewAnimator::zebAbstractViewAnimator(const zebAbstractViewAnimator &other)
    : zebAbstractObject(*new zebAbstractViewAnimatorPrivate(
                                *static_cast<const zebAbstractViewAnimatorPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractViewAnimator::~zebAbstractViewAnimator() = default;

void zebAbstractViewAnimator::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractViewAnimator);
    d->zebViewHandlerState::setData(data);
}

void zebAbstractViewAnimator::setView(zebAbstractView *view)
{
    ZEB_D(zebAbstractViewAnimator);
    d->view = view;
}

// Does nothing here, so an animator without any set-up need not override it.
void zebAbstractViewAnimator::start()
{
}

void zebAbstractViewAnimator::stop()
{
}

bool zebAbstractViewAnimator::enabled() const
{
    ZEB_D(zebAbstractViewAnimator);
    return d->enabled;
}

void zebAbstractViewAnimator::enable()
{
    ZEB_D(zebAbstractViewAnimator);
    d->enabled = true;
}

void zebAbstractViewAnimator::disable()
{
    ZEB_D(zebAbstractViewAnimator);
    d->enabled = false;
}

zebAbstractData *zebAbstractViewAnimator::data() const
{
    ZEB_D(zebAbstractViewAnimator);
    return d->data;
}

zebAbstractView *zebAbstractViewAnimator::view() const
{
    ZEB_D(zebAbstractViewAnimator);
    return d->view;
}
