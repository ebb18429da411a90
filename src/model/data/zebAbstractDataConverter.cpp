/*
 * Holds the common state of a converter, an input data object and an on/off flag, in a private
 * object handed to the zebAbstractObject base, and leaves the conversion itself to subclasses. A
 * caller passes the input to setData(), can ask canConvert() about a target type, and then calls
 * convert(), whose override finds the input through data(). Progress goes from setProgress() to
 * the listeners of progressed().
 */
#include "zebAbstractDataConverter.h"

#include <zebAbstractObject_p.h>

#include <zebAbstractData.h>
#include <zebSmartPointer.h>

class zebAbstractDataConverterPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataConverterPrivate(zebAbstractDataConverter *owner) : zebAbstractObjectPrivate(owner) {}
    // The enabled flag is not copied: a copy starts disabled.
    zebAbstractDataConverterPrivate(const zebAbstractDataConverterPrivate &other, zebAbstractDataConverter *owner)
        : zebAbstractObjectPrivate(other, owner), data(other.data)
    {
    }

    bool enabled = false;
    // The converter's own reference of the data it works on.
    zebSmartPointer<zebAbstractData> data;
};

zebAbstractDataConverter::zebAbstractDataConverter() : zebAbstractObject(*new zebAbstractDataConverterPrivate(this), nullptr)
{
}

// The copy gets a private object of its own that refers to the same data, and is given the parent
// of other. Later setData() calls on one do not affect the other.
zebAbstractDataConverter::zebAbstractDataConverter(const zebAbstractDataConverter &other)
    : zebAbstractObject(*new zebAbstractDataConverterPrivate(*static_cast<const zebAbstractDataConverterPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractDataConverter::~zebAbstractDataConverter() = default;

bool zebAbstractDataConverter::enabled() const
{
    return static_cast<const zebAbstractDataConverterPrivate *>(zebAbstractObject::d)->enabled;
}

void zebAbstractDataConverter::enable()
{
    ZEB_D(zebAbstractDataConverter);
    d->enabled = true;
}

void zebAbstractDataConverter::disable()
{
    ZEB_D(zebAbstractDataConverter);
    d->enabled = false;
}

zebAbstractData *zebAbstractDataConverter::data() const
{
    return static_cast<const zebAbstractDataConverterPrivate *>(zebAbstractObject::d)->data.data();
}

void zebAbstractDataConverter::setProgress(int value)
{
    emit progressed(value);
}

void zebAbstractDataConverter::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractDataConverter);
    // Retains the new object before it releases the old one.
    if (d->data.data() != data)
        d->data = zebSmartPointer<zebAbstractData>(data);
}

// Asks the virtual targetType(), so a subclass that implements only that already gets a matching
// answer here.
bool zebAbstractDataConverter::canConvert(const QString &type)
{
    return type == targetType();
}

// The default makes nothing; null tells the caller that there is no result to own.
zebAbstractData *zebAbstractDataConverter::convert()
{
    return nullptr;
}
