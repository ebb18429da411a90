/*
 * Gives plug-ins their construction on the shared private object, and null or empty descriptive
 * defaults that a subclass overrides.
 */
#include "zebPlugin.h"

#include "zebAbstractObject_p.h"

class zebPluginPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebPluginPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    zebPluginPrivate(const zebPluginPrivate &other, zebAbstractObject *owner) : zebAbstractObjectPrivate(other, owner) {}
};

zebPlugin::zebPlugin(QObject *parent) : zebAbstractObject(*new zebPluginPrivate(this), parent)
{
}

// The downcast holds because both constructors install a zebPluginPrivate. The copy takes over the
// property and metadata tables, starts its own count, and joins other's QObject parent, which will
// delete it too.
zebPlugin::zebPlugin(const zebPlugin &other)
    : zebAbstractObject(*new zebPluginPrivate(*static_cast<const zebPluginPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebPlugin::~zebPlugin() = default;

QString zebPlugin::contact() const
{
    return QString();
}

QString zebPlugin::version() const
{
    return QString();
}

QStringList zebPlugin::authors() const
{
    return QStringList();
}

QStringList zebPlugin::contributors() const
{
    return QStringList();
}

QStringList zebPlugin::dependencies() const
{
    return QStringList();
}
