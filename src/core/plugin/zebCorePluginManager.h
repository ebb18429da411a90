#pragma once

#include "zebCoreExport.h"
#include "zebCorePluginBase.h"
#include "zebCorePluginFactoryBase.h"
#include "zebCorePluginManagerBase.h"
#include "zebCorePluginManagerHandler.h"

#include <zebLog.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QLibrary>
#include <QMetaType>
#include <QPluginLoader>
#include <QStringList>
#include <QVariantMap>

// Declares <concept>PluginManager, the plug-in manager of a concept.
#define ZEB_DECLARE_PLUGIN_MANAGER(concept, exportMacro)                           \
    class exportMacro concept##PluginManager : public zebCorePluginManager<concept##Plugin> \
    {                                                                              \
    };

// State of one concept's plug-in manager and its checks of a plug-in file
// against concept, layer version and dependencies.
template <typename T>
class zebCorePluginManagerPrivate
{
public:
    bool check(const QString &path, bool full);
    bool checkConcept(const QString &path);

    QString concept() const
    {
        return QString::fromLatin1(QMetaType::typeName(qMetaTypeId<T *>())).remove(QStringLiteral("Plugin*"));
    }

    bool verboseLoading = false;
    bool autoLoading = true;
    QString layerVersion;
    QHash<QString, QPluginLoader *> loaders;

private:
    // chain: the plug-ins whose dependencies are being checked, to refuse cycles.
    bool check(const QString &path, bool full, QStringList &chain);
};

// The plug-in manager of one concept, T being the concept's plug-in
// interface: it scans plug-in directories into the shared metadata table,
// then checks and loads the plug-ins that implement the concept.
template <typename T>
class zebCorePluginManager : public zebCorePluginManagerBase
{
public:
    zebCorePluginManager() : d(new zebCorePluginManagerPrivate<T>) {}
    // The loaders go with the manager; deleting a QPluginLoader does not
    // unload its library, so plug-in objects still in use stay valid.
    ~zebCorePluginManager() override
    {
        qDeleteAll(d->loaders);
        delete d;
    }

    void initialize(const QString &path) override;
    void uninitialize() override;

    void setVerboseLoading(bool verbose) override { d->verboseLoading = verbose; }
    bool verboseLoading() const override { return d->verboseLoading; }

    void setAutoLoading(bool autoLoading) override { d->autoLoading = autoLoading; }
    bool autoLoading() const override { return d->autoLoading; }

    // A null layer version (the default) disables the layer check.
    void setLayerVersion(const QString &version) { d->layerVersion = version; }
    QString layerVersion() const { return d->layerVersion; }

    void load(const QString &path) override;
    void unload(const QString &path) override;
    void loadFromName(const QString &name) override;

    // The paths of the loaded plug-ins and the plug-in loaded from one of them (null when none).
    QStringList loadedPaths() const { return d->loaders.keys(); }
    T *plugin(const QString &path) const;

protected:
    zebCorePluginManagerPrivate<T> *d;

private:
    zebCorePluginManager(const zebCorePluginManager &) = delete;
    zebCorePluginManager &operator=(const zebCorePluginManager &) = delete;
};

template <typename T>
bool zebCorePluginManagerPrivate<T>::checkConcept(const QString &path)
{
    const QString ownConcept = concept();
    const QString pluginConcept = zebCorePluginManagerHandler::instance()->concept(path);
    if (ownConcept == pluginConcept)
        return true;
    if (verboseLoading)
        zebLogDebug() << "skip plugin: not an implementation of the current concept" << ownConcept
                      << ", this plugin is for " << pluginConcept;
    return false;
}

template <typename T>
bool zebCorePluginManagerPrivate<T>::check(const QString &path, bool full)
{
    QStringList chain;
    return check(path, full, chain);
}

template <typename T>
bool zebCorePluginManagerPrivate<T>::check(const QString &path, bool full, QStringList &chain)
{
    zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
    if (full) {
        if (!checkConcept(path))
            return false;
        if (!layerVersion.isNull() && !checkVersion(layerVersion, handler->pluginsLayerVersion(path))) {
            zebLogWarn() << "    Version mismatch: layer version " << layerVersion
                         << " plugin compiled for layer version" << handler->pluginsLayerVersion(path)
                         << " for plugin " << path;
            return false;
        }
    }

    chain.append(path);
    bool result = true;
    const QVariantList dependencies = handler->dependencies(path);
    for (const QVariant &dependency : dependencies) {
        const QVariantMap map = dependency.toMap();
        const QString name = map.value(QStringLiteral("name")).toString();
        const QString version = map.value(QStringLiteral("version")).toString();
        // A nameless dependency would match any library scanned without metadata.
        if (name.isEmpty() || !handler->hasName(name)) {
            zebLogWarn() << "  Missing dependency:" << name << "for plugin" << path;
            result = false;
            continue;
        }
        const QString dependencyPath = handler->pluginPath(name);
        if (!checkVersion(handler->version(dependencyPath), version)) {
            zebLogWarn() << "    Version mismatch:" << name << "version" << handler->version(dependencyPath) << "but"
                         << version << "required for plugin" << path;
            result = false;
            continue;
        }
        if (chain.contains(dependencyPath)) {
            zebLogWarn() << "  Dependency cycle:" << name << "for plugin" << path;
            result = false;
            continue;
        }
        if (!check(dependencyPath, false, chain)) {
            zebLogWarn() << "Corrupted dependency:" << name << "for plugin" << path;
            result = false;
        }
    }
    chain.removeLast();
    return result;
}

template <typename T>
void zebCorePluginManager<T>::initialize(const QString &path)
{
    zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
    const QStringList directories = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &directory : directories) {
        if (d->verboseLoading)
            zebLogTrace() << "scanning directory for plugins:" << directory;
        const QDir dir(directory);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries)
            handler->scan(entry.absoluteFilePath(), d->verboseLoading);

        if (!d->autoLoading) {
            zebLogInfo() << "auto loading disabled";
            continue;
        }
        const QFileInfoList candidates = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : candidates) {
            const QString file = entry.absoluteFilePath();
            if (!d->checkConcept(file))
                continue;
            if (d->verboseLoading)
                zebLogInfo() << "load" << file;
            load(file);
        }
    }
}

template <typename T>
void zebCorePluginManager<T>::uninitialize()
{
    const QStringList paths = d->loaders.keys();
    for (const QString &path : paths)
        unload(path);
}

template <typename T>
void zebCorePluginManager<T>::load(const QString &path)
{
    if (!QLibrary::isLibrary(path)) {
        if (d->verboseLoading)
            zebLogWarn() << QString(QStringLiteral("Unable to load non library file ") + path);
        return;
    }
    // Loading twice would initialize the plug-in twice and orphan the first loader.
    if (d->loaders.contains(path)) {
        zebLogWarn() << Q_FUNC_INFO << "plugin already loaded from" << path;
        return;
    }
    if (!d->check(path, true)) {
        if (d->verboseLoading)
            zebLogWarn() << QString(QStringLiteral("check failure for plugin file ") + path);
        return;
    }

    QPluginLoader *loader = new QPluginLoader(path);
    loader->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (d->verboseLoading)
        zebLogTrace() << "Loading plugin from " << path;
    if (!loader->load()) {
        zebLogWarn() << QString(QStringLiteral("Unable to load ") + path + QStringLiteral(" - ") + loader->errorString());
        delete loader;
        return;
    }

    QObject *root = loader->instance();
    T *plugin = root ? static_cast<T *>(root->qt_metacast(qobject_interface_iid<T *>())) : nullptr;
    if (!plugin) {
        zebLogWarn() << QString(QStringLiteral("Unable to retrieve ") + path);
        loader->unload();
        delete loader;
        return;
    }

    // The plug-in's class, declared with Q_OBJECT, has its meta-object in the library.
    holdLibrary(zebCorePluginFactoryBase::libraryOf(root->metaObject()));
    plugin->initialize();
    d->loaders.insert(path, loader);

    if (d->verboseLoading) {
        const QString name =
            loader->metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("name")).toString();
        zebLogTrace() << "Loaded plugin " << name << " from " << path;
    }
}

template <typename T>
void zebCorePluginManager<T>::unload(const QString &path)
{
    QPluginLoader *loader = d->loaders.value(path);
    if (!loader)
        return;
    QObject *root = loader->instance();
    const void *library = root ? zebCorePluginFactoryBase::libraryOf(root->metaObject()) : nullptr;
    if (T *p = plugin(path))
        p->uninitialize();
    // The loader gives up its hold on the library even when the library stays
    // loaded for another holder, so the entry goes either way: keeping it would
    // uninitialize the plug-in a second time on the next unload.
    d->loaders.remove(path);
    // What the plug-in recorded in the factories is forgotten while its code
    // is still mapped, once no other manager holds the library.
    if (releaseLibrary(library)) {
        const QString name = zebCorePluginManagerHandler::instance()->name(path);
        zebCorePluginFactoryBase::forgetLibrary(library, name.isEmpty() ? path : name);
    }
    if (!loader->unload())
        zebLogWarn() << Q_FUNC_INFO << loader->errorString();
    delete loader;
}

template <typename T>
void zebCorePluginManager<T>::loadFromName(const QString &name)
{
    zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
    const QString pluginName = name + QStringLiteral("Plugin");
    for (auto it = handler->namesBegin(), end = handler->namesEnd(); it != end; ++it) {
        if (it.value() == pluginName) {
            load(it.key());
            return;
        }
    }
    zebLogWarn() << Q_FUNC_INFO << name << " not found ";
    zebLogWarn() << Q_FUNC_INFO << "keys" << handler->pluginPaths() << handler->names();
}

template <typename T>
T *zebCorePluginManager<T>::plugin(const QString &path) const
{
    QPluginLoader *loader = d->loaders.value(path);
    if (!loader)
        return nullptr;
    QObject *root = loader->instance();
    return root ? static_cast<T *>(root->qt_metacast(qobject_interface_iid<T *>())) : nullptr;
}
