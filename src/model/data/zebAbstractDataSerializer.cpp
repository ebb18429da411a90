/*
 * Holds the common state of a serializer, a byte array pointer and an on/off flag, and leaves the
 * encoding to subclasses. There are two ways in: serialize() with a data object returns an array,
 * while serialize() without arguments works with the array given earlier to setData() and returns
 * only success or failure. Progress goes from setProgress() to the listeners of progressed().
 */
#include "zebAbstractDataSerializer.h"

#include <zebAbstractObject_p.h>

class zebAbstractDataSerializerPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataSerializerPrivate(zebAbstractDataSerializer *owner) : zebAbstractObjectPrivate(owner) {}
    // The enabled flag is not copied: a copy starts disabled.
    zebAbstractDataSerializerPrivate(const zebAbstractDataSerializerPrivate &other, zebAbstractDataSerializer *owner)
        : zebAbstractObjectPrivate(other, owner), data(other.data)
    {
    }

    bool enabled = false;
    // A byte array here, not a data object as in the other handler classes. It is null until
    // setData() is called, and this class never deletes it.
    QByteArray *data = nullptr;
};

zebAbstractDataSerializer::zebAbstractDataSerializer() : zebAbstractObject(*new zebAbstractDataSerializerPrivate(this), nullptr)
{
}

zebAbstractDataSerializer::zebAbstractDataSerializer(const zebAbstractDataSerializer &other)
    : zebAbstractObject(*new zebAbstractDataSerializerPrivate(*static_cast<const zebAbstractDataSerializerPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractDataSerializer::~zebAbstractDataSerializer() = default;

bool zebAbstractDataSerializer::enabled() const
{
    return static_cast<const zebAbstractDataSerializerPrivate *>(zebAbstractObject::d)->enabled;
}

void zebAbstractDataSerializer::enable()
{
    ZEB_D(zebAbstractDataSerializer);
    d->enabled = true;
}

void zebAbstractDataSerializer::disable()
{
    ZEB_D(zebAbstractDataSerializer);
    d->enabled = false;
}

QByteArray *zebAbstractDataSerializer::data() const
{
    return static_cast<const zebAbstractDataSerializerPrivate *>(zebAbstractObject::d)->data;
}

void zebAbstractDataSerializer::setProgress(int value)
{
    emit progressed(value);
}

void zebAbstractDataSerializer::setData(QByteArray *array)
{
    ZEB_D(zebAbstractDataSerializer);
    d->data = array;
}

// The default ignores its argument and does not touch the array held by data().
QByteArray *zebAbstractDataSerializer::serialize(zebAbstractData *)
{
    return nullptr;
}

bool zebAbstractDataSerializer::serialize()
{
    return false;
}
