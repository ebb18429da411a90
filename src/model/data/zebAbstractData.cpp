/*
 * Implements a data object that delegates reading, writing, converting and serializing to
 * exchangeable handlers. For each of the five handler kinds it keeps a table from identifier to an
 * enabled flag; an operation walks the enabled identifiers, has zebAbstractDataFactory make each
 * handler, and stops at the first that succeeds. A handler must therefore be added, then enabled,
 * before it is tried. All state sits in the private object reached through the base class's d
 * pointer, and the class also registers itself with QMetaType so that a QVariant can hold a copy.
 */
#include "zebAbstractData.h"
#include "zebAbstractData_p.h"

#include "zebAbstractDataConverter.h"
#include "zebAbstractDataDeserializer.h"
#include "zebAbstractDataFactory.h"
#include "zebAbstractDataReader.h"
#include "zebAbstractDataSerializer.h"
#include "zebAbstractDataWriter.h"

#include <zebLog.h>

#include <new>

// Only the channel count needs a starting value; the tables, paths and thumbnails start out empty
// by themselves.
zebAbstractDataPrivate::zebAbstractDataPrivate(zebAbstractData *owner)
    : zebAbstractObjectPrivate(owner), numberOfChannels(0)
{
}

// Takes the new owner separately, so the copied state belongs to the new object and not to the
// source. A field added to this class has to be added here, in zebAbstractData::copy() and in
// isEqual(), or copies and comparisons will miss it.
zebAbstractDataPrivate::zebAbstractDataPrivate(const zebAbstractDataPrivate &other, zebAbstractData *owner)
    : zebAbstractObjectPrivate(other, owner),
      readers(other.readers),
      writers(other.writers),
      converters(other.converters),
      serializers(other.serializers),
      deserializers(other.deserializers),
      path(other.path),
      paths(other.paths),
      numberOfChannels(other.numberOfChannels),
      thumbnails(other.thumbnails)
{
}

zebAbstractDataPrivate::~zebAbstractDataPrivate() = default;

namespace {

void addHandler(QMap<QString, bool> &table, const QString &identifier)
{
    // insert() replaces an existing entry, so adding an identifier again switches it off: add,
    // enable, add leaves it disabled.
    table.insert(identifier, false);
}

// Switches on only what was added before. An unknown identifier is logged and not inserted; data
// serves just to name the object in that message.
void enableHandler(QMap<QString, bool> &table, const QString &identifier, const zebAbstractData *data,
                   const char *missing)
{
    auto entry = table.find(identifier);
    if (entry == table.end()) {
        zebLogDebug() << data->identifier() << missing << identifier;
        return;
    }
    *entry = true;
}

// Unknown identifiers are ignored without a message, since they are not tried anyway.
void disableHandler(QMap<QString, bool> &table, const QString &identifier)
{
    auto entry = table.find(identifier);
    if (entry != table.end())
        *entry = false;
}

// Identifiers of the enabled entries, in ascending order. Taken before the
// attempts so that a handler changing the tables does not disturb the walk.
QStringList enabledIdentifiers(const QMap<QString, bool> &table)
{
    QStringList result;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value())
            result << it.key();
    }
    return result;
}

// Runs the destructor without freeing the memory, because the storage belongs to QMetaType or
// QVariant.
void destructData(void *where)
{
    static_cast<zebAbstractData *>(where)->~zebAbstractData();
}

// Builds the object in storage the caller provides, as a copy when a source is given and as a
// default object when it is null.
void *constructData(void *where, const void *copy)
{
    zebAbstractData *data = copy ? new (where) zebAbstractData(*static_cast<const zebAbstractData *>(copy))
                                 : new (where) zebAbstractData(nullptr);
    // The variant owns the copy: a parent would delete it under the variant.
    data->setParent(nullptr);
    return data;
}

}

// The private object is created before the base class is constructed, so its constructor may keep
// the owner's address but must not call into the owner yet.
zebAbstractData::zebAbstractData(zebAbstractData *parent)
    : zebAbstractObject(*new zebAbstractDataPrivate(this), parent)
{
}

// The copy gets its own private object but the same parent as the source, so that parent will
// delete it too. constructData() has to undo this for copies kept in a variant.
zebAbstractData::zebAbstractData(const zebAbstractData &other)
    : zebAbstractObject(*new zebAbstractDataPrivate(*static_cast<const zebAbstractDataPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

// For derived classes that bring a larger private object. It must derive from
// zebAbstractDataPrivate, because the methods here cast d to that type without a check.
zebAbstractData::zebAbstractData(zebAbstractDataPrivate &dd, QObject *parent)
    : zebAbstractObject(dd, parent)
{
}

zebAbstractData::~zebAbstractData() = default;

zebAbstractData &zebAbstractData::operator=(const zebAbstractData &other)
{
    copy(other);
    return *this;
}

bool zebAbstractData::operator==(const zebAbstractData &other) const
{
    return isEqual(other);
}

// Creates exactly a zebAbstractData, so a derived class needs its own version to keep its
// additional state. The clone shares the parent of the original.
zebAbstractData *zebAbstractData::clone()
{
    return new zebAbstractData(*this);
}

// Copies the base part first, whatever the type of the other object. The fields of this class
// follow only if the other is a zebAbstractData with the same identifier; otherwise a warning is
// logged and the object keeps its own handlers, paths, channels and thumbnails.
void zebAbstractData::copy(const zebAbstractObject &other)
{
    zebAbstractObject::copy(other);
    if (&other == this)
        return;
    const zebAbstractData *data = qobject_cast<const zebAbstractData *>(&other);
    if (!data || identifier() != data->identifier()) {
        zebLogWarn() << "Other is not of same type than this, slicing is occuring.";
        return;
    }
    ZEB_D(zebAbstractData);
    const zebAbstractDataPrivate *o = static_cast<const zebAbstractDataPrivate *>(data->zebAbstractObject::d);
    d->readers = o->readers;
    d->writers = o->writers;
    d->converters = o->converters;
    d->serializers = o->serializers;
    d->deserializers = o->deserializers;
    d->path = o->path;
    d->paths = o->paths;
    d->numberOfChannels = o->numberOfChannels;
    d->thumbnails = o->thumbnails;
}

// Objects of different identifiers are never equal. The handler tables are compared with their
// flags, so two objects with the same readers differ as soon as one has a reader enabled that the
// other has disabled.
bool zebAbstractData::isEqual(const zebAbstractObject &other) const
{
    if (&other == this)
        return true;
    const zebAbstractData *data = qobject_cast<const zebAbstractData *>(&other);
    if (!data || identifier() != data->identifier())
        return false;
    const zebAbstractDataPrivate *d = static_cast<const zebAbstractDataPrivate *>(zebAbstractObject::d);
    const zebAbstractDataPrivate *o = static_cast<const zebAbstractDataPrivate *>(data->zebAbstractObject::d);
    if (d->readers != o->readers || d->writers != o->writers || d->converters != o->converters
        || d->serializers != o->serializers || d->deserializers != o->deserializers)
        return false;
    // Thumbnails count as state: calling thumbnail() on one of two equal objects makes them
    // unequal, because it appends an image.
    if (d->path != o->path || d->paths != o->paths || d->numberOfChannels != o->numberOfChannels
        || d->thumbnails != o->thumbnails)
        return false;
    return zebAbstractObject::isEqual(other);
}

void zebAbstractData::update()
{
}

// The accessors from here to setData() are neutral defaults for classes that have nothing to
// offer: the getters return null and the setters discard their argument.
void *zebAbstractData::output()
{
    return nullptr;
}

void *zebAbstractData::output(int)
{
    return nullptr;
}

void *zebAbstractData::data()
{
    return nullptr;
}

void *zebAbstractData::data(int)
{
    return nullptr;
}

// The default answer is -1.0 for every index.
double zebAbstractData::parameter(int)
{
    return -1.0;
}

void zebAbstractData::setParameter(int) {}
void zebAbstractData::setParameter(int, int) {}
void zebAbstractData::setParameter(qlonglong) {}
void zebAbstractData::setParameter(qlonglong, int) {}
void zebAbstractData::setParameter(float) {}
void zebAbstractData::setParameter(float, int) {}
void zebAbstractData::setParameter(double) {}
void zebAbstractData::setParameter(double, int) {}
void zebAbstractData::setParameter(const QString &) {}
void zebAbstractData::setParameter(const QString &, int) {}
void zebAbstractData::setParameter(zebAbstractData *) {}
void zebAbstractData::setParameter(zebAbstractData *, int) {}
void zebAbstractData::setParameter(zebDeprecated::zebVector<double>) {}
void zebAbstractData::setParameter(zebDeprecated::zebVector<double>, int) {}
void zebAbstractData::setData(void *) {}
void zebAbstractData::setData(void *, int) {}

// Makes the identifier known but leaves it off, so read() skips it until enableReader() is called.
// The other four handler kinds follow the same pattern with their own tables.
void zebAbstractData::addReader(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    addHandler(d->readers, identifier);
}

void zebAbstractData::enableReader(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    enableHandler(d->readers, identifier, this, " has no such reader: ");
}

// Keeps the entry in the table, so the reader can be enabled again without being added.
void zebAbstractData::disableReader(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    disableHandler(d->readers, identifier);
}

void zebAbstractData::addWriter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    addHandler(d->writers, identifier);
}

void zebAbstractData::enableWriter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    enableHandler(d->writers, identifier, this, " has no such writer: ");
}

void zebAbstractData::disableWriter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    disableHandler(d->writers, identifier);
}

void zebAbstractData::addConverter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    addHandler(d->converters, identifier);
}

void zebAbstractData::enableConverter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    enableHandler(d->converters, identifier, this, " has no such converter: ");
}

void zebAbstractData::disableConverter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    disableHandler(d->converters, identifier);
}

void zebAbstractData::addSerializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    addHandler(d->serializers, identifier);
}

void zebAbstractData::enableSerializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    enableHandler(d->serializers, identifier, this, " has no such serializer: ");
}

void zebAbstractData::disableSerializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    disableHandler(d->serializers, identifier);
}

void zebAbstractData::addDeserializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    addHandler(d->deserializers, identifier);
}

void zebAbstractData::enableDeserializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    enableHandler(d->deserializers, identifier, this, " has no such deserializer: ");
}

void zebAbstractData::disableDeserializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    disableHandler(d->deserializers, identifier);
}

// An unknown identifier counts as disabled, and in both cases the factory is not asked. Unlike
// read(), this does not call setData(), so the returned reader is not yet bound to this object.
zebAbstractDataReader *zebAbstractData::reader(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    return d->readers.value(identifier, false) ? zebAbstractDataFactory::instance()->reader(identifier) : nullptr;
}

zebAbstractDataWriter *zebAbstractData::writer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    return d->writers.value(identifier, false) ? zebAbstractDataFactory::instance()->writer(identifier) : nullptr;
}

zebAbstractDataConverter *zebAbstractData::converter(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    return d->converters.value(identifier, false) ? zebAbstractDataFactory::instance()->converter(identifier) : nullptr;
}

zebAbstractDataSerializer *zebAbstractData::serializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    return d->serializers.value(identifier, false) ? zebAbstractDataFactory::instance()->serializer(identifier) : nullptr;
}

zebAbstractDataDeserializer *zebAbstractData::deserializer(const QString &identifier)
{
    ZEB_D(zebAbstractData);
    return d->deserializers.value(identifier, false) ? zebAbstractDataFactory::instance()->deserializer(identifier)
                                                     : nullptr;
}

// Tries the enabled readers in identifier order, not in the order they were enabled: with "b"
// enabled before "a", "a" still goes first. Returns false when none is enabled or none succeeds.
// Nothing here undoes what a failing reader may have stored before the next one runs.
bool zebAbstractData::read(const QString &file)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    bool ok = false;
    for (const QString &identifier : enabledIdentifiers(d->readers)) {
        zebAbstractDataReader *handler = factory->reader(identifier);
        // The factory may have nothing under this identifier; the next candidate is tried instead.
        if (!handler)
            continue;
        // The reader needs its target before read(), as the file name is all that call passes.
        handler->setData(this);
        ok = handler->read(file);
        delete handler;
        if (ok)
            break;
    }
    if (!ok)
        return false;
    // The path stays on the first file while paths collects each file once: reading a, then b,
    // then a again leaves path at a and paths at a, b.
    if (d->path.isEmpty())
        d->path = file;
    if (!d->paths.contains(file))
        d->paths << file;
    return true;
}

// Hands the whole list to one reader at a time. On success the files are added to paths without
// duplicates, but path is not set here, unlike in the single-file version.
bool zebAbstractData::read(const QStringList &files)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    bool ok = false;
    for (const QString &identifier : enabledIdentifiers(d->readers)) {
        zebAbstractDataReader *handler = factory->reader(identifier);
        if (!handler)
            continue;
        handler->setData(this);
        ok = handler->read(files);
        delete handler;
        if (ok)
            break;
    }
    if (!ok)
        return false;
    for (const QString &file : files) {
        if (!d->paths.contains(file))
            d->paths << file;
    }
    return true;
}

// Stops at the first writer that reports success and returns false if there is none. The target
// file is not recorded in path or paths, which this class fills on reading only.
bool zebAbstractData::write(const QString &file)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    for (const QString &identifier : enabledIdentifiers(d->writers)) {
        zebAbstractDataWriter *handler = factory->writer(identifier);
        if (!handler)
            continue;
        handler->setData(this);
        const bool ok = handler->write(file);
        // Deleted before the result is looked at, so the handler is released on success and on
        // failure alike.
        delete handler;
        if (ok)
            return true;
    }
    return false;
}

bool zebAbstractData::write(const QStringList &files)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    for (const QString &identifier : enabledIdentifiers(d->writers)) {
        zebAbstractDataWriter *handler = factory->writer(identifier);
        if (!handler)
            continue;
        handler->setData(this);
        const bool ok = handler->write(files);
        delete handler;
        if (ok)
            return true;
    }
    return false;
}

// Returns the first non-null result of an enabled converter that accepts the type, or null. On
// success the metadata and properties of this object are added to the result, so converters need
// not carry them over.
zebAbstractData *zebAbstractData::convert(const QString &type)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    // Each converter holds this object while it works and releases it when
    // it goes. Without a hold of our own, an object nobody else holds would
    // reach count 0 there and be deleted under the caller; the hold is given
    // back below without that deletion, so the count ends as it began.
    d->count.ref();
    zebAbstractData *result = nullptr;
    for (const QString &identifier : enabledIdentifiers(d->converters)) {
        zebAbstractDataConverter *handler = factory->converter(identifier);
        if (!handler)
            continue;
        // Asked before setData(), so a converter that cannot produce the type never takes hold of
        // this object.
        if (handler->canConvert(type)) {
            handler->setData(this);
            result = handler->convert();
        }
        delete handler;
        if (result)
            break;
    }
    // Placed ahead of the null check so that the hold is given back on failure too.
    d->count.deref();
    if (!result)
        return nullptr;
    for (const QString &key : metaDataList())
        result->addMetaData(key, metaDataValues(key));
    for (const QString &key : propertyList())
        result->addProperty(key, propertyValues(key));
    return result;
}

// The serializer receives the object as an argument, so no setData() call is needed. The array is
// a heap object passed on as it is; nothing here keeps or deletes it, so that is left to the
// caller. Null means that no enabled serializer produced one.
QByteArray *zebAbstractData::serialize()
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    for (const QString &identifier : enabledIdentifiers(d->serializers)) {
        zebAbstractDataSerializer *handler = factory->serializer(identifier);
        if (!handler)
            continue;
        QByteArray *result = handler->serialize(this);
        delete handler;
        if (result)
            return result;
    }
    return nullptr;
}

// Every attempt receives the same unchanged array, but what a failing deserializer has already
// written into this object is not rolled back here.
bool zebAbstractData::deserialize(const QByteArray &array)
{
    ZEB_D(zebAbstractData);
    zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
    for (const QString &identifier : enabledIdentifiers(d->deserializers)) {
        zebAbstractDataDeserializer *handler = factory->deserializer(identifier);
        if (!handler)
            continue;
        handler->setData(this);
        const bool ok = handler->deserialize(array);
        delete handler;
        if (ok)
            return true;
        zebLogDebug() << "deserializer failed, try another one ...";
    }
    return false;
}

QString zebAbstractData::path() const
{
    return static_cast<const zebAbstractDataPrivate *>(zebAbstractObject::d)->path;
}

QStringList zebAbstractData::paths() const
{
    return static_cast<const zebAbstractDataPrivate *>(zebAbstractObject::d)->paths;
}

int zebAbstractData::numberOfChannels() const
{
    return static_cast<const zebAbstractDataPrivate *>(zebAbstractObject::d)->numberOfChannels;
}

// Stores the number as given, without a range check.
void zebAbstractData::setNumberOfChannels(int number)
{
    ZEB_D(zebAbstractData);
    d->numberOfChannels = number;
}

// Each call appends another image: three calls leave three entries in thumbnails(). To look at the
// existing ones without adding to them, use thumbnails().
QImage zebAbstractData::thumbnail()
{
    ZEB_D(zebAbstractData);
    QImage image(128, 128, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels, so it must be filled before use.
    image.fill(Qt::black);
    d->thumbnails << image;
    return image;
}

QList<QImage> zebAbstractData::thumbnails() const
{
    return static_cast<const zebAbstractDataPrivate *>(zebAbstractObject::d)->thumbnails;
}

// The static local makes the registration happen once, on the first call, even with several
// threads. The flags make QMetaType run the two functions above instead of treating the object as
// raw bytes. Once this has run, zebMetaType::cloneContent() can find the class by its name.
int zebAbstractData::metaTypeId()
{
    static const int id = QMetaType::registerNormalizedType(
        QByteArrayLiteral("zebAbstractData"), &destructData, &constructData, int(sizeof(zebAbstractData)),
        QMetaType::TypeFlags(QMetaType::NeedsConstruction | QMetaType::NeedsDestruction),
        &zebAbstractData::staticMetaObject);
    return id;
}

// The variant stores a copy made by constructData(), so the original stays with the caller and
// later changes to it do not show in the variant. Only the zebAbstractData part of a derived
// object is copied.
QVariant zebAbstractData::toVariant(zebAbstractData *data)
{
    // Fetched before the null check, so the type is registered even when the result is an invalid
    // variant.
    const int id = metaTypeId();
    if (!data)
        return QVariant();
    return QVariant(id, data);
}

zebAbstractData *zebAbstractData::fromVariant(const QVariant &)
{
    return nullptr;
}

QDebug operator<<(QDebug debug, const zebAbstractData &data)
{
    debug.nospace() << data.identifier();
    return debug.space(); // space() writes the blank itself
}

// Prints the object's identifier instead of its address by passing on to the reference version.
QDebug operator<<(QDebug debug, zebAbstractData *data)
{
    if (!data) {
        // No object to name: a marker instead of a dereference.
        debug.nospace() << "zebAbstractData(0x0)";
        return debug.space(); // space() writes the blank itself
    }
    return debug << *data;
}
