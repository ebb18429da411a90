/*
 * Implements a QObject with an intrusive reference count, declared properties and free-form
 * metadata. Holders call retain() and release(); the release that brings the count to 0 deletes
 * the object, at once or through the event loop, where event() may still call the deletion off.
 * Properties must be declared by addProperty() before setProperty() accepts a value, while
 * metadata takes any key. Setters store first, then call the subclass hook, then emit the signal.
 * The functions at the top let QMetaType build and destroy such objects in its own storage.
 */
#include "zebAbstractObject.h"
#include "zebAbstractObject_p.h"

#include <zebLog.h>

#include <QEvent>

#include <new>

namespace {

// Runs the destructor only; the storage belongs to QMetaType, which frees it.
void destructObject(void *where)
{
    static_cast<zebAbstractObject *>(where)->~zebAbstractObject();
}

// Builds in storage the caller supplies: a copy when QMetaType passes a source object, a default
// object when copy is null.
void *constructObject(void *where, const void *copy)
{
    zebAbstractObject *object = copy ? new (where) zebAbstractObject(*static_cast<const zebAbstractObject *>(copy))
                                     : new (where) zebAbstractObject(nullptr);
    // The variant owns the copy: a parent would delete it under the variant.
    object->setParent(nullptr);
    return object;
}

}

zebAbstractObjectPrivate::zebAbstractObjectPrivate(zebAbstractObject *owner)
    : owner(owner), count(0), deferredDeletion(true), releaseScheduled(0)
{
}

// Holders of the source do not hold the copy, so it starts at count 0 with no release pending.
// Deferred deletion starts on, whatever the source had set.
zebAbstractObjectPrivate::zebAbstractObjectPrivate(const zebAbstractObjectPrivate &other, zebAbstractObject *owner)
    : owner(owner),
      count(0),
      properties(other.properties),
      values(other.values),
      metaData(other.metaData),
      deferredDeletion(true),
      releaseScheduled(0)
{
}

zebAbstractObjectPrivate::~zebAbstractObjectPrivate() = default;

zebAbstractObject::zebAbstractObject(zebAbstractObject *parent)
    : QObject(parent), d(new zebAbstractObjectPrivate(this))
{
}

// The copy joins the source's parent, which will then delete it like any other child.
zebAbstractObject::zebAbstractObject(const zebAbstractObject &other)
    : QObject(other.parent()), d(new zebAbstractObjectPrivate(*other.d, this))
{
}

// Takes ownership of dd, which must come from new because the destructor deletes it.
zebAbstractObject::zebAbstractObject(zebAbstractObjectPrivate &dd, QObject *parent)
    : QObject(parent), d(&dd)
{
    d->owner = this;
}

zebAbstractObject::~zebAbstractObject()
{
    // A parent or a direct delete can get here while holders remain; this is only logged, and
    // destruction goes on.
    if (d->count.loadRelaxed() != 0) {
        zebLogDebug() << "Warning : deleting object of type " << metaObject()->className()
                      << " with non-zero reference count";
    }
    delete d;
    d = nullptr;
}

zebAbstractObject &zebAbstractObject::operator=(const zebAbstractObject &other)
{
    copy(other);
    return *this;
}

bool zebAbstractObject::operator==(const zebAbstractObject &other) const
{
    return isEqual(other);
}

// The clone starts with count 0 and shares this object's parent.
zebAbstractObject *zebAbstractObject::clone()
{
    return new zebAbstractObject(*this);
}

// Replaces the contents without calling the hooks or emitting signals, and moves this object under
// the other's parent.
void zebAbstractObject::copy(const zebAbstractObject &other)
{
    if (&other == this)
        return;
    setParent(other.parent());
    d->properties = other.d->properties;
    d->values = other.d->values;
    d->metaData = other.d->metaData;
    // The count stays: it belongs to this object's holders, and changing it
    // would delete the object under them or keep it for ever.
    d->deferredDeletion = true;
}

// Parent, object name and reference count play no part in equality.
bool zebAbstractObject::isEqual(const zebAbstractObject &other) const
{
    if (&other == this)
        return true;
    return d->properties == other.d->properties && d->values == other.d->values
        && d->metaData == other.d->metaData;
}

QString zebAbstractObject::description() const
{
    return QString();
}

QString zebAbstractObject::identifier() const
{
    return QString();
}

QString zebAbstractObject::name() const
{
    return objectName();
}

void zebAbstractObject::onPropertySet(const QString &, const QString &)
{
}

void zebAbstractObject::onMetaDataSet(const QString &, const QString &)
{
}

int zebAbstractObject::retain() const
{
    // Taking a reference needs no ordering: the holder already reaches the
    // object. Dropping one must order the holder's use before a deletion.
    return d->count.fetchAndAddRelaxed(1) + 1;
}

int zebAbstractObject::release() const
{
    // The fetch returns the old count, so a count of 1 gives remaining 0 and triggers deletion.
    // Releasing an object nobody retained gives -1 and deletes nothing.
    const int remaining = d->count.fetchAndAddOrdered(-1) - 1;
    if (remaining == 0) {
        zebAbstractObject *self = const_cast<zebAbstractObject *>(this);
        if (d->deferredDeletion) {
            // Set before the event is posted, so that event() can tell this deletion from a plain
            // deleteLater().
            d->releaseScheduled.storeRelease(1);
            self->deleteLater();
        } else {
            delete self;
        }
    }
    // Answers from the local value, since the object may be gone by now.
    return remaining;
}

bool zebAbstractObject::event(QEvent *event)
{
    // The object stays valid until the event loop runs, so a holder may take
    // it between the release to 0 and now (a smart pointer handed on through
    // a count of 0 does): deleting it would leave that holder dangling. Its
    // last release schedules the deletion again.
    if (event->type() == QEvent::DeferredDelete && d->releaseScheduled.fetchAndStoreAcquire(0)
        && d->count.loadAcquire() > 0)
        return true;
    // A deleteLater() made outside release() leaves the flag at 0, so it deletes the object even
    // while the count is above 0.
    return QObject::event(event);
}

int zebAbstractObject::count() const
{
    return d->count.loadAcquire();
}

void zebAbstractObject::enableDeferredDeletion(bool enable)
{
    // Read when the count reaches 0, so it can be changed until then; copy() turns it back on.
    d->deferredDeletion = enable;
}

bool zebAbstractObject::isDeferredDeletionEnabled() const
{
    return d->deferredDeletion;
}

// Declares the values a key may take, replacing an earlier list; it chooses none of them.
void zebAbstractObject::addProperty(const QString &key, const QStringList &values)
{
    d->properties.insert(key, values);
}

void zebAbstractObject::addProperty(const QString &key, const QString &value)
{
    d->properties.insert(key, QStringList(value));
}

// Accepts only a declared key and one of its listed values. With "mode" declared as {"a", "b"},
// setting "c" is logged and changes nothing, and neither hook nor signal runs.
void zebAbstractObject::setProperty(const QString &key, const QString &value)
{
    const auto declared = d->properties.constFind(key);
    if (declared == d->properties.constEnd()) {
        zebLogDebug() << metaObject()->className() << " has no such property:" << key;
        return;
    }
    if (!declared->contains(value)) {
        zebLogDebug() << metaObject()->className() << " has no such value:" << value << " for key: " << key;
        return;
    }
    d->values.insert(key, value);
    onPropertySet(key, value);
    emit propertySet(key, value);
}

QString zebAbstractObject::property(const QString &key) const
{
    if (!d->properties.contains(key)) {
        zebLogDebug() << metaObject()->className() << "has no such property:" << key;
        return QString();
    }
    // A declared key with no value chosen yet gives a null string, without a log message.
    return d->values.value(key);
}

// Lists the keys that have a chosen value; a key that is only declared is missing here though
// hasProperty() reports it.
QStringList zebAbstractObject::propertyList() const
{
    return d->values.keys();
}

QStringList zebAbstractObject::propertyValues(const QString &key) const
{
    return d->properties.value(key);
}

bool zebAbstractObject::hasProperty(const QString &key) const
{
    return d->properties.contains(key);
}

// Appends and keeps duplicates: {"x"} plus {"y", "z"} gives {"x", "y", "z"}. The hook has run for
// y and z before the first signal goes out, so listeners find the subclass up to date.
void zebAbstractObject::addMetaData(const QString &key, const QStringList &values)
{
    d->metaData[key].append(values);
    for (const QString &value : values)
        onMetaDataSet(key, value);
    for (const QString &value : values)
        emit metaDataSet(key, value);
}

void zebAbstractObject::addMetaData(const QString &key, const QString &value)
{
    d->metaData[key].append(value);
    onMetaDataSet(key, value);
    emit metaDataSet(key, value);
}

// Replaces the whole list. An empty list still records the key, but triggers neither hook nor
// signal.
void zebAbstractObject::setMetaData(const QString &key, const QStringList &values)
{
    d->metaData.insert(key, values);
    for (const QString &value : values)
        onMetaDataSet(key, value);
    for (const QString &value : values)
        emit metaDataSet(key, value);
}

void zebAbstractObject::setMetaData(const QString &key, const QString &value)
{
    d->metaData.insert(key, QStringList(value));
    onMetaDataSet(key, value);
    emit metaDataSet(key, value);
}

QStringList zebAbstractObject::metaDataList() const
{
    return d->metaData.keys();
}

// Unlike metadatas(), stays silent for an unknown key and returns an empty list.
QStringList zebAbstractObject::metaDataValues(const QString &key) const
{
    return d->metaData.value(key);
}

bool zebAbstractObject::hasMetaData(const QString &key) const
{
    return d->metaData.contains(key);
}

QString zebAbstractObject::metadata(const QString &key) const
{
    const auto entry = d->metaData.constFind(key);
    if (entry == d->metaData.constEnd()) {
        zebLogDebug() << metaObject()->className() << "has no such property:" << key;
        return QString();
    }
    // A key may hold an empty list, on which first() would be invalid.
    return entry->isEmpty() ? QString() : entry->first();
}

QStringList zebAbstractObject::metadatas(const QString &key) const
{
    const auto entry = d->metaData.constFind(key);
    if (entry == d->metaData.constEnd()) {
        zebLogDebug() << metaObject()->className() << "has no such property:" << key;
        return QStringList();
    }
    return *entry;
}

// Replaces the lists of keys the other object has and keeps keys found only here. It goes through
// setMetaData(), so hooks and signals run for each value.
void zebAbstractObject::copyMetaDataFrom(const zebAbstractObject *other)
{
    if (!other)
        return;
    for (const QString &key : other->metaDataList())
        setMetaData(key, other->metadatas(key));
}

int zebAbstractObject::metaTypeId()
{
    // The static makes registration happen once, on the first call; later calls return the same
    // id. The two flags tell Qt to run the functions above instead of treating the object as raw
    // bytes.
    static const int id = QMetaType::registerNormalizedType(
        QByteArrayLiteral("zebAbstractObject"), &destructObject, &constructObject, int(sizeof(zebAbstractObject)),
        QMetaType::TypeFlags(QMetaType::NeedsConstruction | QMetaType::NeedsDestruction),
        &zebAbstractObject::staticMetaObject);
    return id;
}
