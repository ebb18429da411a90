#pragma once

#include "zebCoreExport.h"

#include <QHash>
#include <QString>

class zebCorePluginFactoryBase;
class zebCorePluginManagerBase;
class zebCoreLayerManagerPrivate;
class zebObjectManager;

// A layer: the plug-in managers and factories of its concepts, by name, so
// that they are initialized, configured and uninitialized in one call and
// all announce the objects they create to one object manager.
class ZEBCORE_EXPORT zebCoreLayerManager
{
public:
    zebCoreLayerManager();
    ~zebCoreLayerManager();

    void record(const QString &name, zebCorePluginManagerBase *manager);
    void record(const QString &name, zebCorePluginFactoryBase *factory);

    void initialize();
    void initialize(const QString &path);
    void uninitialize();

    void setVerboseLoading(bool verbose);
    bool verboseLoading() const;

    void setAutoLoading(bool autoLoading);
    bool autoLoading() const;

    void setObjectManager(zebObjectManager *manager);
    zebObjectManager *objectManager() const;

    QHash<QString, zebCorePluginManagerBase *> pluginManagers() const;
    QHash<QString, zebCorePluginFactoryBase *> pluginFactories() const;

private:
    zebCoreLayerManager(const zebCoreLayerManager &) = delete;
    zebCoreLayerManager &operator=(const zebCoreLayerManager &) = delete;

    zebCoreLayerManagerPrivate *d;
};
