/*
 * Keeps the tables that lead from data type names and handler identifiers to creator functions,
 * and makes objects from them. Registration comes first: a name is accepted once, together with a
 * callback that can take it out again. create() then builds a data object, attaches the
 * identifiers of the handlers registered for its type at that moment, names it and announces it.
 * The handlers themselves are built separately, on request, by identifier. All tables sit in one
 * private object, and the helper templates let the five kinds of handler share the same code.
 */
#include "zebAbstractDataFactory.h"

#include <zebAbstractData.h>
#include <zebAbstractDataConverter.h>
#include <zebAbstractDataDeserializer.h>
#include <zebAbstractDataReader.h>
#include <zebAbstractDataSerializer.h>
#include <zebAbstractDataWriter.h>
#include <zebPluginRegistrations_p.h>

#include <QAtomicInt>
#include <QDebug>
#include <QHash>
#include <QMultiHash>

namespace {

// What is stored for one reader identifier: the data types it handles and the function that builds
// it. The writer, serializer and deserializer entries have the same shape.
struct zebAbstractDataReaderInfo
{
    QStringList types;
    zebAbstractDataFactory::zebAbstractDataReaderCreator creator = nullptr;
};

struct zebAbstractDataWriterInfo
{
    QStringList types;
    zebAbstractDataFactory::zebAbstractDataWriterCreator creator = nullptr;
};

// A converter is looked up by the types it accepts, so these are kept in a list, apart from the
// single type it produces.
struct zebAbstractDataConverterInfo
{
    QStringList fromTypes;
    QString toType;
    zebAbstractDataFactory::zebAbstractDataConverterCreator creator = nullptr;
};

struct zebAbstractDataSerializerInfo
{
    QStringList types;
    zebAbstractDataFactory::zebAbstractDataSerializerCreator creator = nullptr;
};

struct zebAbstractDataDeserializerInfo
{
    QStringList types;
    zebAbstractDataFactory::zebAbstractDataDeserializerCreator creator = nullptr;
};

const QStringList &handledTypes(const zebAbstractDataReaderInfo &info) { return info.types; }
const QStringList &handledTypes(const zebAbstractDataWriterInfo &info) { return info.types; }
// Converters are matched on their input types. A converter from A to B is therefore attached to
// new A objects, and counted for A, but not for B.
const QStringList &handledTypes(const zebAbstractDataConverterInfo &info) { return info.fromTypes; }
const QStringList &handledTypes(const zebAbstractDataSerializerInfo &info) { return info.types; }
const QStringList &handledTypes(const zebAbstractDataDeserializerInfo &info) { return info.types; }

// Records identifier once; a plug-in's registration is forgotten with its
// library. The names kept are the factory's own copies, which outlive the
// plug-in's literals.
template <class Info>
bool insertOnce(QObject *factory, QHash<QString, Info> &registry, const QString &kind, const QString &identifier,
                const Info &info)
{
    // The first registration wins: a second one with the same identifier changes nothing, even if
    // its types or creator differ.
    if (registry.contains(identifier))
        return false;
    const QString key = zebPluginRegistrations::ownCopy(identifier);
    registry.insert(key, info);
    // The callback captures the registry by reference and the key by value, so the registry must
    // be a table that outlives the callback, never a local one. The key must be the one just
    // inserted, or the removal would miss the entry.
    zebPluginRegistrations::accepted(factory, kind, key, zebPluginRegistrations::codeOf(info.creator),
                                     [&registry, key] { registry.remove(key); });
    return true;
}

// An empty type counts the whole registry, so callers that passed a
// placeholder keep their figures.
template <class Info>
int countHandling(const QHash<QString, Info> &registry, const QString &type)
{
    if (type.isEmpty())
        return registry.size();
    int result = 0;
    for (const Info &info : registry) {
        // A handler counts once, even if its list names the type twice.
        if (handledTypes(info).contains(type))
            ++result;
    }
    return result;
}

// Collects the identifiers of the handlers for type. The order is that of the hash, so callers
// must not depend on it. Unlike in countHandling(), an empty type has no special meaning here and
// matches only a handler that lists an empty string.
template <class Info>
QStringList handling(const QHash<QString, Info> &registry, const QString &type)
{
    QStringList result;
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        if (handledTypes(it.value()).contains(type))
            result << it.key();
    }
    return result;
}

// Lists the registered identifiers by ascending priority number. With priorities 1: b, 2: a, 5: b
// and the registered identifiers a, b and c, the result is b, a: b is placed at 1 and its entry at
// 5 is ignored, while c is left out because no priority names it. A priority that names an
// unregistered identifier adds nothing.
template <class Info>
QStringList prioritised(const QHash<QString, Info> &registry, const QMap<int, QString> &priorities)
{
    // Without priorities every identifier is listed, in no particular order.
    if (priorities.isEmpty())
        return registry.keys();
    QMap<int, QString> ordered;
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        // The first, lowest priority that names the identifier places it.
        for (auto p = priorities.cbegin(); p != priorities.cend(); ++p) {
            if (p.value() == it.key()) {
                // One priority number holds one identifier, so two registered identifiers cannot
                // compete for the same key and nothing is overwritten.
                ordered.insert(p.key(), it.key());
                break;
            }
        }
    }
    return ordered.values();
}

// Looks up the creator and calls it, so each successful request runs the creator anew. Handler
// cannot be deduced from the arguments and has to be named by the caller, while Info follows from
// the registry. The result is null for an unknown identifier, an empty creator or a creator that
// returns null.
template <class Handler, class Info>
Handler *make(const QObject *factory, const QHash<QString, Info> &registry, const QString &kind,
              const QString &identifier, const char *context)
{
    const auto entry = registry.constFind(identifier);
    if (entry == registry.constEnd()) {
        // Only an unknown identifier is reported, with kind and context telling which table and
        // which method were asked. An entry with an empty creator gives null without a report.
        zebPluginRegistrations::reportWithdrawn(factory, kind, identifier, context);
        return nullptr;
    }
    if (!entry->creator)
        return nullptr;
    return entry->creator();
}

}

// The whole state of the factory. The keys of the first six tables are unique, which the
// registration methods ensure by refusing duplicates.
class zebAbstractDataFactoryPrivate
{
public:
    QHash<QString, zebAbstractDataFactory::zebAbstractDataCreator> creators;
    QHash<QString, zebAbstractDataReaderInfo> readers;
    QHash<QString, zebAbstractDataWriterInfo> writers;
    QHash<QString, zebAbstractDataConverterInfo> converters;
    QHash<QString, zebAbstractDataSerializerInfo> serializers;
    QHash<QString, zebAbstractDataDeserializerInfo> deserializers;
    // One interface name can lead to several data types, hence the multi-hash.
    QMultiHash<QString, QString> interfaces;
    // Priority number to identifier. These maps start empty, so readers(), writers() and
    // converters() list everything until priorities are set.
    QMap<int, QString> readerPriorities;
    QMap<int, QString> writerPriorities;
    QMap<int, QString> converterPriorities;
};

// Null until the first call of instance(), which assigns it while initialising its own static
// pointer.
zebAbstractDataFactory *zebAbstractDataFactory::s_instance = nullptr;

zebAbstractDataFactory *zebAbstractDataFactory::instance()
{
    // A function-local static: two racing first calls get one factory, and
    // no registration goes to a factory that is then lost.
    static zebAbstractDataFactory *const factory = (s_instance = new zebAbstractDataFactory);
    return factory;
}

zebAbstractDataFactory::zebAbstractDataFactory() : d(new zebAbstractDataFactoryPrivate)
{
    // created() may cross threads through queued connections.
    qRegisterMetaType<zebAbstractData *>("zebAbstractData*");
}

zebAbstractDataFactory::~zebAbstractDataFactory()
{
    delete d;
}

// Builds a data object of the given type and prepares it for use. An unknown type, an empty
// creator and a creator that returns null all end in a null result; in those cases no number is
// used up and created() is not emitted.
zebAbstractData *zebAbstractDataFactory::create(const QString &type)
{
    // Shared by every type: names are unique across the process.
    static QAtomicInt count(0);

    const auto creator = d->creators.constFind(type);
    if (creator == d->creators.constEnd()) {
        zebPluginRegistrations::reportWithdrawn(this, QStringLiteral("data type"), type, "zebAbstractDataFactory::create");
        return nullptr;
    }
    // An empty creator is treated like one that returned null, so both reach the message below.
    zebAbstractData *data = creator.value() ? creator.value()() : nullptr;
    if (!data) {
        qDebug() << "zebAbstractData *zebAbstractDataFactory::create(const QString &)"
                 << "The creator of type" << type << "returned no data object.";
        return nullptr;
    }

    // Readers and writers are only added here, whereas converters, serializers and deserializers
    // are also enabled. Only identifiers are passed on; no handler is built at this point.
    for (const QString &identifier : handling(d->readers, type))
        data->addReader(identifier);
    for (const QString &identifier : handling(d->writers, type))
        data->addWriter(identifier);
    for (const QString &identifier : handling(d->converters, type)) {
        data->addConverter(identifier);
        data->enableConverter(identifier);
    }
    for (const QString &identifier : handling(d->serializers, type)) {
        data->addSerializer(identifier);
        data->enableSerializer(identifier);
    }
    for (const QString &identifier : handling(d->deserializers, type)) {
        data->addDeserializer(identifier);
        data->enableDeserializer(identifier);
    }

    // The name is the run-time class name followed by the counter's value before the increment. If
    // the first object made is of class Mesh and the second of class Image, they are named Mesh0
    // and Image1.
    data->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(data->metaObject()->className())).arg(count.fetchAndAddRelaxed(1)));
    // Emitted last, so that a directly connected receiver sees the object with its handlers and
    // its name in place.
    emit created(data, type);
    return data;
}

// Goes through create(), so the handlers, the name and the signal are the same; a failed creation
// gives a smart pointer made from null.
zebSmartPointer<zebAbstractData> zebAbstractDataFactory::createSmartPointer(const QString &type)
{
    return zebSmartPointer<zebAbstractData>(create(type));
}

// Builds a reader on request. Neither its data nor its enabled flag is set here, so the caller has
// to do that. The four methods that follow work the same way on their own tables.
zebAbstractDataReader *zebAbstractDataFactory::reader(const QString &identifier)
{
    return make<zebAbstractDataReader>(this, d->readers, QStringLiteral("reader"), identifier,
                                       "zebAbstractDataFactory::reader");
}

zebAbstractDataWriter *zebAbstractDataFactory::writer(const QString &identifier)
{
    return make<zebAbstractDataWriter>(this, d->writers, QStringLiteral("writer"), identifier,
                                       "zebAbstractDataFactory::writer");
}

zebAbstractDataConverter *zebAbstractDataFactory::converter(const QString &identifier)
{
    return make<zebAbstractDataConverter>(this, d->converters, QStringLiteral("converter"), identifier,
                                          "zebAbstractDataFactory::converter");
}

zebAbstractDataSerializer *zebAbstractDataFactory::serializer(const QString &identifier)
{
    return make<zebAbstractDataSerializer>(this, d->serializers, QStringLiteral("serializer"), identifier,
                                           "zebAbstractDataFactory::serializer");
}

zebAbstractDataDeserializer *zebAbstractDataFactory::deserializer(const QString &identifier)
{
    return make<zebAbstractDataDeserializer>(this, d->deserializers, QStringLiteral("deserializer"), identifier,
                                             "zebAbstractDataFactory::deserializer");
}

// This and the next four wrap the result of the plain-pointer methods, so a failed lookup gives a
// smart pointer made from null.
zebSmartPointer<zebAbstractDataReader> zebAbstractDataFactory::readerSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractDataReader>(reader(identifier));
}

zebSmartPointer<zebAbstractDataWriter> zebAbstractDataFactory::writerSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractDataWriter>(writer(identifier));
}

zebSmartPointer<zebAbstractDataConverter> zebAbstractDataFactory::converterSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractDataConverter>(converter(identifier));
}

zebSmartPointer<zebAbstractDataSerializer> zebAbstractDataFactory::serializerSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractDataSerializer>(serializer(identifier));
}

zebSmartPointer<zebAbstractDataDeserializer> zebAbstractDataFactory::deserializerSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractDataDeserializer>(deserializer(identifier));
}

// Follows the same steps as insertOnce(), which does not fit here because this table stores the
// bare creator instead of an info structure.
bool zebAbstractDataFactory::registerDataType(const QString &type, zebAbstractDataCreator creator)
{
    if (d->creators.contains(type))
        return false;
    const QString key = zebPluginRegistrations::ownCopy(type);
    d->creators.insert(key, creator);
    zebPluginRegistrations::accepted(this, QStringLiteral("data type"), key, zebPluginRegistrations::codeOf(creator),
                                     [this, key] { d->creators.remove(key); });
    return true;
}

bool zebAbstractDataFactory::registerDataType(const QString &type, zebAbstractDataCreator creator,
                                              const QString &interface)
{
    // A refused type stops here, before the interface table is touched, so a duplicate
    // registration cannot add a second interface entry.
    if (!registerDataType(type, creator))
        return false;
    zebPluginRegistrations::addInterfaceEntry(this, d->interfaces, interface, type,
                                              zebPluginRegistrations::codeOf(creator));
    return true;
}

// The type list is copied before insertOnce() checks the identifier, so a refused call leaves the
// stored entry as it was. The other handler registrations do the same.
bool zebAbstractDataFactory::registerDataReaderType(const QString &identifier, const QStringList &types,
                                                    zebAbstractDataReaderCreator creator)
{
    return insertOnce(this, d->readers, QStringLiteral("reader"), identifier,
                      zebAbstractDataReaderInfo{zebPluginRegistrations::ownCopy(types), creator});
}

bool zebAbstractDataFactory::registerDataWriterType(const QString &identifier, const QStringList &types,
                                                    zebAbstractDataWriterCreator creator)
{
    return insertOnce(this, d->writers, QStringLiteral("writer"), identifier,
                      zebAbstractDataWriterInfo{zebPluginRegistrations::ownCopy(types), creator});
}

bool zebAbstractDataFactory::registerDataConverterType(const QString &identifier, const QStringList &fromTypes,
                                                       const QString &toType, zebAbstractDataConverterCreator creator)
{
    return insertOnce(this, d->converters, QStringLiteral("converter"), identifier,
                      zebAbstractDataConverterInfo{zebPluginRegistrations::ownCopy(fromTypes),
                                                   zebPluginRegistrations::ownCopy(toType), creator});
}

bool zebAbstractDataFactory::registerDataSerializerType(const QString &identifier, const QStringList &types,
                                                        zebAbstractDataSerializerCreator creator)
{
    return insertOnce(this, d->serializers, QStringLiteral("serializer"), identifier,
                      zebAbstractDataSerializerInfo{zebPluginRegistrations::ownCopy(types), creator});
}

bool zebAbstractDataFactory::registerDataDeserializerType(const QString &identifier, const QStringList &types,
                                                          zebAbstractDataDeserializerCreator creator)
{
    return insertOnce(this, d->deserializers, QStringLiteral("deserializer"), identifier,
                      zebAbstractDataDeserializerInfo{zebPluginRegistrations::ownCopy(types), creator});
}

// An empty type asks for the number of registered data types. Any other name gives 1 or 0, since a
// type can be registered only once.
int zebAbstractDataFactory::count(const QString &type) const
{
    if (type.isEmpty())
        return d->creators.size();
    return d->creators.contains(type) ? 1 : 0;
}

int zebAbstractDataFactory::countReaders(const QString &type) const
{
    return countHandling(d->readers, type);
}

int zebAbstractDataFactory::countWriters(const QString &type) const
{
    return countHandling(d->writers, type);
}

int zebAbstractDataFactory::countConverters(const QString &type) const
{
    return countHandling(d->converters, type);
}

int zebAbstractDataFactory::countSerializers(const QString &type) const
{
    return countHandling(d->serializers, type);
}

int zebAbstractDataFactory::countDeserializers(const QString &type) const
{
    return countHandling(d->deserializers, type);
}

QStringList zebAbstractDataFactory::creators() const
{
    return d->creators.keys();
}

// The priorities shape only this list. create() attaches readers straight from the registry, so a
// reader left out here is still added to new data objects.
QStringList zebAbstractDataFactory::readers() const
{
    return prioritised(d->readers, d->readerPriorities);
}

QStringList zebAbstractDataFactory::writers() const
{
    return prioritised(d->writers, d->writerPriorities);
}

QStringList zebAbstractDataFactory::converters() const
{
    return prioritised(d->converters, d->converterPriorities);
}

// Serializers and deserializers have no priorities, so their identifiers come in the order of the
// hash.
QStringList zebAbstractDataFactory::serializers() const
{
    return d->serializers.keys();
}

QStringList zebAbstractDataFactory::deserializers() const
{
    return d->deserializers.keys();
}

// Covers all interfaces together. A data type registered without an interface does not appear.
QStringList zebAbstractDataFactory::implementations() const
{
    return d->interfaces.values();
}

QStringList zebAbstractDataFactory::implementations(const QString &interface) const
{
    // Checked first so that an unknown interface leaves a message in the debug output as well as
    // giving an empty list.
    if (!d->interfaces.contains(interface)) {
        qDebug() << "There is no available implementation of " << interface;
        return QStringList();
    }
    return d->interfaces.values(interface);
}

// keys() of a multi-hash repeats a key for each of its values, so an interface with two
// implementations is listed twice.
QStringList zebAbstractDataFactory::interfaces() const
{
    return d->interfaces.keys();
}

// Replaces the whole map instead of merging into it; an empty map brings back the full, unordered
// list. Identifiers are not checked against the registry, so priorities may be set before the
// readers are registered.
void zebAbstractDataFactory::setReaderPriorities(const QMap<int, QString> &priorities)
{
    d->readerPriorities = priorities;
}

void zebAbstractDataFactory::setWriterPriorities(const QMap<int, QString> &priorities)
{
    d->writerPriorities = priorities;
}

void zebAbstractDataFactory::setConverterPriorities(const QMap<int, QString> &priorities)
{
    d->converterPriorities = priorities;
}

// Returns a reference to the stored map, so a later setReaderPriorities() shows through it. A
// caller that needs the earlier values must take a copy.
const QMap<int, QString> &zebAbstractDataFactory::readerPriorities() const
{
    return d->readerPriorities;
}

const QMap<int, QString> &zebAbstractDataFactory::writerPriorities() const
{
    return d->writerPriorities;
}

const QMap<int, QString> &zebAbstractDataFactory::converterPriorities() const
{
    return d->converterPriorities;
}
