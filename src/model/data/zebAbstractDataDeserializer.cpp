/*
 * Holds the common state of a deserializer, the data object to fill and an on/off flag, and leaves
 * the parsing to subclasses. The target has to be given with setData() before deserialize() is
 * called, because deserialize() receives only the bytes and an override finds the target through
 * data(). Progress goes from setProgress() to the listeners of progressed().
 */
#include "zebAbstractDataDeserializer.h"

#include <zebAbstractObject_p.h>

class zebAbstractDataDeserializerPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataDeserializerPrivate(zebAbstractDataDeserializer *owner) : zebAbstractObjectPrivate(owner) {}
    // The enabled flag is not copied: a copy starts disabled.
    zebAbstractDataDeserializerPrivate(const zebAbstractDataDeserializerPrivate &other, zebAbstractDataDeserializer *owner)
        : zebAbstractObjectPrivate(other, owner), data(other.data)
    {
    }

    bool enabled = false;
    // A plain pointer, null until setData() is called. This class neither retains nor deletes the
    // object, so whoever supplied it must keep it alive while it is in use here.
    zebAbstractData *data = nullptr;
};

zebAbstractDataDeserializer::zebAbstractDataDeserializer() : zebAbstractObject(*new zebAbstractDataDeserializerPrivate(this), nullptr)
{
}

zebAbstractDataDeserializer::zebAbstractDataDeserializer(const zebAbstractDataDeserializer &other)
    : zebAbstractObject(*new zebAbstractDataDeserializerPrivate(*static_cast<const zebAbstractDataDeserializerPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractDataDeserializer::~zebAbstractDataDeserializer() = default;

bool zebAbstractDataDeserializer::enabled() const
{
    return static_cast<const zebAbstractDataDeserializerPrivate *>(zebAbstractObject::d)->enabled;
}

void zebAbstractDataDeserializer::enable()
{
    ZEB_D(zebAbstractDataDeserializer);
    d->enabled = true;
}

void zebAbstractDataDeserializer::disable()
{
    ZEB_D(zebAbstractDataDeserializer);
    d->enabled = false;
}

zebAbstractData *zebAbstractDataDeserializer::data() const
{
    return static_cast<const zebAbstractDataDeserializerPrivate *>(zebAbstractObject::d)->data;
}

void zebAbstractDataDeserializer::setProgress(int value)
{
    emit progressed(value);
}

void zebAbstractDataDeserializer::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractDataDeserializer);
    d->data = data;
}

// Ignores the bytes and reports failure, leaving the target untouched, until a subclass overrides
// it.
bool zebAbstractDataDeserializer::deserialize(const QByteArray &)
{
    return false;
}
