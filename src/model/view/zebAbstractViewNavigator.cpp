/*
 * Holds what navigators share: an enabled flag, data and a view, kept in a private object that the
 * constructors create. Nothing here moves a view; that is left to navigate() in a subclass, which
 * can read this state through data() and view(). The output overloads return null unless
 * overridden.
 */
#include "zebAbstractViewNavigator.h"
#include "zebAbstractViewHandler_p.h"

class zebAbstractViewNavigatorPrivate : public zebAbstractObjectPrivate, public zebViewHandlerState
{
public:
    explicit zebAbstractViewNavigatorPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    zebAbstractViewNavigatorPrivate(const zebAbstractViewNavigatorPrivate &other, zebAbstractObject *owner)
        : zebAbstractObjectPrivate(other, owner), zebViewHandlerState(other)
    {
    }
};

zebAbstractViewNavigator::zebAbstractViewNavigator()
    : zebAbstractObject(*new zebAbstractViewNavigatorPrivate(this), nullptr)
{
}

// The source's private part is copied with this object as its owner, so later changes to the flag
// or view of one navigator don't reach the other.
zebAbstractViewNavigator::zebAbstractViewNavigator(const zebAbstractViewNavigator &other)
    : zebAbstractObject(*new zebAbstractViewNavigatorPrivate(*static_cast<const zebAbstractViewNavigatorPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractViewNavigator::~zebAbstractViewNavigator() = default;

bool zebAbstractViewNavigator::enabled() const
{
    ZEB_D(zebAbstractViewNavigator);
    return d->enabled;
}

void zebAbstractViewNavigator::enable()
{
    ZEB_D(zebAbstractViewNavigator);
    d->enabled = true;
}

void zebAbstractViewNavigator::disable()
{
    ZEB_D(zebAbstractViewNavigator);
    d->enabled = false;
}

void zebAbstractViewNavigator::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractViewNavigator);
    // Goes through the state's setter, unlike the view, which is assigned directly.
    d->zebViewHandlerState::setData(data);
}

void zebAbstractViewNavigator::setView(zebAbstractView *view)
{
    ZEB_D(zebAbstractViewNavigator);
    d->view = view;
}

zebAbstractData *zebAbstractViewNavigator::data()
{
    ZEB_D(zebAbstractViewNavigator);
    return d->data;
}

zebAbstractView *zebAbstractViewNavigator::view()
{
    ZEB_D(zebAbstractViewNavigator);
    return d->view;
}

// Null stands for no output, so a caller that knows only the base type has to test for it.
zebAbstractData *zebAbstractViewNavigator::output()
{
    return nullptr;
}

zebAbstractData *zebAbstractViewNavigator::output(int)
{
    return nullptr;
}

zebAbstractData *zebAbstractViewNavigator::output(int, int)
{
    return nullptr;
}
