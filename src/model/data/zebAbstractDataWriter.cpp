/*
 * Holds the common state of a writer, the data object to write and an on/off flag, and leaves the
 * output to subclasses. The source has to be given with setData() before write() is called,
 * because write() receives only file names and an override finds the source through data().
 * Progress goes from setProgress() to the listeners of progressed().
 */
#include "zebAbstractDataWriter.h"

#include <zebAbstractObject_p.h>

class zebAbstractDataWriterPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataWriterPrivate(zebAbstractDataWriter *owner) : zebAbstractObjectPrivate(owner) {}
    // The enabled flag is not copied: a copy starts disabled.
    zebAbstractDataWriterPrivate(const zebAbstractDataWriterPrivate &other, zebAbstractDataWriter *owner)
        : zebAbstractObjectPrivate(other, owner), data(other.data)
    {
    }

    bool enabled = false;
    // Null until setData() is called. The writer keeps no reference, so the object must stay alive
    // until writing has ended.
    zebAbstractData *data = nullptr;
};

zebAbstractDataWriter::zebAbstractDataWriter() : zebAbstractObject(*new zebAbstractDataWriterPrivate(this), nullptr)
{
}

zebAbstractDataWriter::zebAbstractDataWriter(const zebAbstractDataWriter &other)
    : zebAbstractObject(*new zebAbstractDataWriterPrivate(*static_cast<const zebAbstractDataWriterPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractDataWriter::~zebAbstractDataWriter() = default;

bool zebAbstractDataWriter::enabled() const
{
    return static_cast<const zebAbstractDataWriterPrivate *>(zebAbstractObject::d)->enabled;
}

void zebAbstractDataWriter::enable()
{
    ZEB_D(zebAbstractDataWriter);
    d->enabled = true;
}

void zebAbstractDataWriter::disable()
{
    ZEB_D(zebAbstractDataWriter);
    d->enabled = false;
}

zebAbstractData *zebAbstractDataWriter::data() const
{
    return static_cast<const zebAbstractDataWriterPrivate *>(zebAbstractObject::d)->data;
}

void zebAbstractDataWriter::setProgress(int value)
{
    emit progressed(value);
}

void zebAbstractDataWriter::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractDataWriter);
    d->data = data;
}

bool zebAbstractDataWriter::canWrite(const QString &)
{
    return false;
}

// A subclass that accepts lists must override this form as well as the single-file one.
bool zebAbstractDataWriter::canWrite(const QStringList &)
{
    return false;
}

bool zebAbstractDataWriter::write(const QString &)
{
    return false;
}

bool zebAbstractDataWriter::write(const QStringList &)
{
    return false;
}

// The default list is empty, so a subclass has to override this to announce its extensions.
QStringList zebAbstractDataWriter::supportedFileExtensions() const
{
    return QStringList();
}
