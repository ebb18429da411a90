/*
 * Maps type names to creator functions, counts what each type has made, and lists types under the
 * interfaces they implement. Registering fills these tables and hands zebPluginRegistrations the
 * means to empty them again when a plug-in goes. Creating looks the type up, calls its creator,
 * then names, counts and announces the result.
 */
#include "zebAbstractProcessFactory.h"

#include "zebAbstractProcess.h"

#include <zebLog.h>
#include <zebPluginRegistrations_p.h>

#include <QHash>
#include <QMultiHash>

class zebAbstractProcessFactoryPrivate
{
public:
    // Interface name to type name; one interface may have several types.
    QMultiHash<QString, QString> interfaces;
    // A key in this table is what makes a type exist and what blocks a second registration of its
    // name.
    QHash<QString, zebAbstractProcessFactory::zebAbstractProcessCreator> creators;
    // Processes made per type; an entry stays when the type's creator is withdrawn.
    QHash<QString, unsigned int> counters;
};

zebAbstractProcessFactory *zebAbstractProcessFactory::s_instance = nullptr;

zebAbstractProcessFactory *zebAbstractProcessFactory::instance()
{
    // A function-local static: two racing first calls get one factory, and
    // no registration goes to a factory that is then lost.
    static zebAbstractProcessFactory *const factory = (s_instance = new zebAbstractProcessFactory);
    return factory;
}

zebAbstractProcessFactory::zebAbstractProcessFactory() : d(new zebAbstractProcessFactoryPrivate)
{
    // Receivers in other threads get created() through a queued connection.
    qRegisterMetaType<zebAbstractProcess *>("zebAbstractProcess*");
}

zebAbstractProcessFactory::~zebAbstractProcessFactory()
{
    delete d;
}

zebAbstractProcess *zebAbstractProcessFactory::create(const QString &type)
{
    // An unknown type yields a null function pointer, so it takes the same way out as a null
    // creator.
    const auto creator = d->creators.value(type);
    if (!creator) {
        zebPluginRegistrations::reportWithdrawn(this, QStringLiteral("process type"), type,
                                                "zebAbstractProcessFactory::create");
        return nullptr;
    }
    zebAbstractProcess *process = creator();
    // A creator that gave nothing has made nothing to name, count or announce.
    if (!process)
        return nullptr;
    // Taken after creator() has run, because a creator that used the factory itself could move the
    // table's entries.
    unsigned int &counter = d->counters[type];
    // Numbered with the count before it rises: the first process of class Foo made for a type is
    // "Foo0", the next "Foo1".
    process->setObjectName(QStringLiteral("%1%2").arg(QString::fromUtf8(process->metaObject()->className())).arg(counter));
    // Raised before the signal, so a slot that calls size() counts this process, and the reference
    // is not used once slots may have changed the table.
    ++counter;
    emit created(process, type);
    return process;
}

zebSmartPointer<zebAbstractProcess> zebAbstractProcessFactory::createSmartPointer(const QString &type)
{
    return zebSmartPointer<zebAbstractProcess>(create(type));
}

bool zebAbstractProcessFactory::registerProcessType(const QString &type, zebAbstractProcessCreator creator)
{
    // The first registration of a name wins; a later one changes nothing.
    if (d->creators.contains(type))
        return false;
    // The factory's own copy: its tables outlive a plug-in's literals.
    const QString key = zebPluginRegistrations::ownCopy(type);
    d->creators.insert(key, creator);
    // A type registered again after a withdrawal counts from zero once more.
    d->counters.insert(key, 0);
    // The undo function runs long after this call, so it captures key by value; it removes the
    // creator but keeps the count.
    zebPluginRegistrations::accepted(this, QStringLiteral("process type"), key, zebPluginRegistrations::codeOf(creator),
                                     [this, key] { d->creators.remove(key); });
    return true;
}

bool zebAbstractProcessFactory::registerProcessType(const QString &type, zebAbstractProcessCreator creator,
                                                    const QString &interface)
{
    if (!registerProcessType(type, creator))
        return false;
    // Recorded after the type itself, so that undoing, most recent first, removes the interface
    // entry before the creator.
    zebPluginRegistrations::addInterfaceEntry(this, d->interfaces, interface, type,
                                              zebPluginRegistrations::codeOf(creator));
    return true;
}

unsigned int zebAbstractProcessFactory::size(const QString &type)
{
    // value() does not add an entry for an unknown type, as operator[] would.
    return d->counters.value(type, 0);
}

bool zebAbstractProcessFactory::exists(const QString &type)
{
    return d->creators.contains(type);
}

QStringList zebAbstractProcessFactory::creators() const
{
    return d->creators.keys();
}

QStringList zebAbstractProcessFactory::implementations()
{
    return d->interfaces.values();
}

QStringList zebAbstractProcessFactory::implementations(const QString &interface)
{
    if (!d->interfaces.contains(interface)) {
        zebLogWarn() << "There is no available implementation of " << interface;
        return QStringList();
    }
    return d->interfaces.values(interface);
}

QStringList zebAbstractProcessFactory::interfaces()
{
    // An interface is listed once per entry: with three types under it, it appears three times.
    return d->interfaces.keys();
}
