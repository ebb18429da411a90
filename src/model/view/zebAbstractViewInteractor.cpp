/*
 * Gives interactors their default behaviour. The enabled flag, data and view live in a private
 * object that joins the object base's private part with the handler state. Enabling and disabling
 * switch the flag alone and leave data and view as they are. Outputs, channel data and drawing do
 * nothing until a subclass overrides them.
 */
#include "zebAbstractViewInteractor.h"
#include "zebAbstractViewHandler_p.h"

class zebAbstractViewInteractorPrivate : public zebAbstractObjectPrivate, public zebViewHandlerState
{
public:
    explicit zebAbstractViewInteractorPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    // Names the state base explicitly: left out, the copy would begin with a default state instead
    // of one built from the source's.
    zebAbstractViewInteractorPrivate(const zebAbstractViewInteractorPrivate &other, zebAbstractObject *owner)
        : zebAbstractObjectPrivate(other, owner), zebViewHandlerState(other)
    {
    }
};

zebAbstractViewInteractor::zebAbstractViewInteractor()
    : zebAbstractObject(*new zebAbstractViewInteractorPrivate(this), nullptr)
{
}

// The downcast holds because both constructors install this private type. The copy is given the
// source's parent, where a new interactor gets none.
zebAbstractViewInteractor::zebAbstractViewInteractor(const zebAbstractViewInteractor &other)
    : zebAbstractObject(*new zebAbstractViewInteractorPrivate(*static_cast<const zebAbstractViewInteractorPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractViewInteractor::~zebAbstractViewInteractor() = default;

bool zebAbstractViewInteractor::enabled() const
{
    ZEB_D(zebAbstractViewInteractor);
    return d->enabled;
}

void zebAbstractViewInteractor::enable()
{
    ZEB_D(zebAbstractViewInteractor);
    d->enabled = true;
}

void zebAbstractViewInteractor::disable()
{
    ZEB_D(zebAbstractViewInteractor);
    d->enabled = false;
}

void zebAbstractViewInteractor::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractViewInteractor);
    d->zebViewHandlerState::setData(data);
}

void zebAbstractViewInteractor::setView(zebAbstractView *view)
{
    ZEB_D(zebAbstractViewInteractor);
    d->view = view;
}

zebAbstractData *zebAbstractViewInteractor::data()
{
    ZEB_D(zebAbstractViewInteractor);
    return d->data;
}

zebAbstractView *zebAbstractViewInteractor::view()
{
    ZEB_D(zebAbstractViewInteractor);
    return d->view;
}

zebAbstractData *zebAbstractViewInteractor::output()
{
    return nullptr;
}

zebAbstractData *zebAbstractViewInteractor::output(int)
{
    return nullptr;
}

zebAbstractData *zebAbstractViewInteractor::output(int, int)
{
    return nullptr;
}

// Data given with a channel is dropped and data() is unaffected. A subclass that overrides one
// setData() overload hides the others from calls through its own type.
void zebAbstractViewInteractor::setData(zebAbstractData *, int)
{
}

void zebAbstractViewInteractor::setData(zebAbstractData *, int, int)
{
}

void zebAbstractViewInteractor::predraw()
{
}

void zebAbstractViewInteractor::draw()
{
}

void zebAbstractViewInteractor::postdraw()
{
}
