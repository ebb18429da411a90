/*
 * Holds the common state of a reader, the data object to fill, an on/off flag and the last
 * recorded file names, and leaves the actual reading to subclasses. A caller sets the target with
 * setData(), can probe with canRead(), and then calls readInformation() or read(). The list forms
 * pass a single entry on to the virtual single-file forms, so a reader of single files needs to
 * override only those.
 */
#include "zebAbstractDataReader.h"

#include <zebAbstractObject_p.h>

class zebAbstractDataReaderPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataReaderPrivate(zebAbstractDataReader *owner) : zebAbstractObjectPrivate(owner) {}
    // The enabled flag is not copied: a copy starts disabled.
    zebAbstractDataReaderPrivate(const zebAbstractDataReaderPrivate &other, zebAbstractDataReader *owner)
        : zebAbstractObjectPrivate(other, owner), data(other.data), file(other.file), files(other.files)
    {
    }

    bool enabled = false;
    // Not retained or deleted by this class, so the supplier must keep the object alive while the
    // reader uses it.
    zebAbstractData *data = nullptr;
    QString file;
    QStringList files;
};

zebAbstractDataReader::zebAbstractDataReader() : zebAbstractObject(*new zebAbstractDataReaderPrivate(this), nullptr)
{
}

zebAbstractDataReader::zebAbstractDataReader(const zebAbstractDataReader &other)
    : zebAbstractObject(*new zebAbstractDataReaderPrivate(*static_cast<const zebAbstractDataReaderPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractDataReader::~zebAbstractDataReader() = default;

bool zebAbstractDataReader::enabled() const
{
    return static_cast<const zebAbstractDataReaderPrivate *>(zebAbstractObject::d)->enabled;
}

void zebAbstractDataReader::enable()
{
    ZEB_D(zebAbstractDataReader);
    d->enabled = true;
}

void zebAbstractDataReader::disable()
{
    ZEB_D(zebAbstractDataReader);
    d->enabled = false;
}

zebAbstractData *zebAbstractDataReader::data() const
{
    return static_cast<const zebAbstractDataReaderPrivate *>(zebAbstractObject::d)->data;
}

void zebAbstractDataReader::setProgress(int value)
{
    emit progressed(value);
}

void zebAbstractDataReader::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractDataReader);
    d->data = data;
}

bool zebAbstractDataReader::canRead(const QString &)
{
    return false;
}

bool zebAbstractDataReader::canRead(const QStringList &files)
{
    return files.size() == 1 ? canRead(files.first()) : false;
}

// An override that does not call this base form leaves file() as it was, since the name is
// recorded only here.
bool zebAbstractDataReader::read(const QString &file)
{
    ZEB_D(zebAbstractDataReader);
    d->file = file;
    return false;
}

// The list is recorded before its length is checked, so files() changes even when the call fails.
// With two entries the result is false and file() keeps its earlier value; with one, the virtual
// single-file read() decides.
bool zebAbstractDataReader::read(const QStringList &files)
{
    ZEB_D(zebAbstractDataReader);
    d->files = files;
    return files.size() == 1 ? read(files.first()) : false;
}

bool zebAbstractDataReader::readInformation(const QString &)
{
    return false;
}

bool zebAbstractDataReader::readInformation(const QStringList &files)
{
    return files.size() == 1 ? readInformation(files.first()) : false;
}

QString zebAbstractDataReader::file() const
{
    return static_cast<const zebAbstractDataReaderPrivate *>(zebAbstractObject::d)->file;
}

QStringList zebAbstractDataReader::files() const
{
    return static_cast<const zebAbstractDataReaderPrivate *>(zebAbstractObject::d)->files;
}
