/*
 * Passes each setup, configuration and teardown call on to the managers and factories recorded in
 * a layer. Record them before initialize(), which lets the managers load plug-ins first and then
 * connects the factories to the object manager. The layer stores plain pointers and does not
 * delete them, so they must outlive its use of them.
 */
#include "zebCoreLayerManager.h"

#include "zebCorePluginFactoryBase.h"
#include "zebCorePluginManagerBase.h"

class zebCoreLayerManagerPrivate
{
public:
    bool verboseLoading = false;
    bool autoLoading = true;
    zebObjectManager *objectManager = nullptr;
    QHash<QString, zebCorePluginManagerBase *> managers;
    QHash<QString, zebCorePluginFactoryBase *> factories;
};

zebCoreLayerManager::zebCoreLayerManager()
    : d(new zebCoreLayerManagerPrivate)
{
}

zebCoreLayerManager::~zebCoreLayerManager()
{
    delete d;
}

void zebCoreLayerManager::record(const QString &name, zebCorePluginManagerBase *manager)
{
    // A name recorded again replaces the earlier manager, which the layer then no longer reaches.
    d->managers.insert(name, manager);
}

void zebCoreLayerManager::record(const QString &name, zebCorePluginFactoryBase *factory)
{
    d->factories.insert(name, factory);
}

void zebCoreLayerManager::initialize()
{
    // zebCorePluginManager finds no directory in an empty path and loads nothing, yet the
    // factories are still connected.
    initialize(QString());
}

void zebCoreLayerManager::initialize(const QString &path)
{
    for (zebCorePluginManagerBase *manager : qAsConst(d->managers))
        manager->initialize(path);
    // Factories are connected only once every plug-in had the chance to record its creators.
    if (d->objectManager)
        for (const zebCorePluginFactoryBase *factory : qAsConst(d->factories))
            factory->connect(d->objectManager);
}

void zebCoreLayerManager::uninitialize()
{
    // Unloading comes first, so an object that a factory creates during a plug-in's uninitialize()
    // is still announced.
    for (zebCorePluginManagerBase *manager : qAsConst(d->managers))
        manager->uninitialize();
    if (d->objectManager)
        for (const zebCorePluginFactoryBase *factory : qAsConst(d->factories))
            factory->disconnect(d->objectManager);
}

void zebCoreLayerManager::setVerboseLoading(bool verbose)
{
    // Reaches the managers recorded so far; one recorded later keeps its own setting.
    for (zebCorePluginManagerBase *manager : qAsConst(d->managers))
        manager->setVerboseLoading(verbose);
    d->verboseLoading = verbose;
}

bool zebCoreLayerManager::verboseLoading() const
{
    return d->verboseLoading;
}

void zebCoreLayerManager::setAutoLoading(bool autoLoading)
{
    for (zebCorePluginManagerBase *manager : qAsConst(d->managers))
        manager->setAutoLoading(autoLoading);
    d->autoLoading = autoLoading;
}

bool zebCoreLayerManager::autoLoading() const
{
    return d->autoLoading;
}

void zebCoreLayerManager::setObjectManager(zebObjectManager *manager)
{
    // Only stored: set it before initialize() and keep it until uninitialize(), which disconnects
    // from the manager set at that moment.
    d->objectManager = manager;
}

zebObjectManager *zebCoreLayerManager::objectManager() const
{
    return d->objectManager;
}

QHash<QString, zebCorePluginManagerBase *> zebCoreLayerManager::pluginManagers() const
{
    return d->managers;
}

QHash<QString, zebCorePluginFactoryBase *> zebCoreLayerManager::pluginFactories() const
{
    return d->factories;
}
