#include "zebPluginManager.h"

#include "zebPlugin.h"
#include "zebPluginRegistrations_p.h"

#include <zebAbstractData.h>
#include <zebAbstractObject.h>
#include <zebLog.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QVariant>

namespace {

// The one argument of an application made for an embedding host. It lives as
// long as the process, as the application keeps pointing at it.
char s_embeddedName[] = "zeb-embedded";

// Whether the library file name stands for name: equal as it is, without its
// suffix (and version, as in .so.1), or without suffix and "lib" prefix.
bool namesLibrary(const QString &fileName, const QString &name)
{
    if (name.isEmpty() || fileName == name)
        return true;
    static const QRegularExpression suffix(QStringLiteral("\\.(so|dylib|bundle|dll)(\\.[0-9]+)*$"));
    QString base = fileName;
    base.remove(suffix);
    if (base == name)
        return true;
    return base.startsWith(QLatin1String("lib")) && base.mid(3) == name;
}

} // namespace

class zebPluginManagerPrivate
{
public:
    bool check(const QString &path);
    bool check(const QString &path, QSet<QString> &chain, QHash<QString, bool> &checked);

    QHash<QString, QVariant> names;
    QHash<QString, QVariant> versions;
    QHash<QString, QVariantList> dependencies;
    QString path;
    QHash<QString, QPluginLoader *> loaders;
    bool verboseLoading = false;
    int argc = 0;
    char *argv = nullptr;

    // The application initializeApplication() made, the only one
    // uninitializeApplication() deletes.
    QPointer<QCoreApplication> application;
};

bool zebPluginManagerPrivate::check(const QString &path)
{
    QSet<QString> chain;
    QHash<QString, bool> checked;
    return check(path, chain, checked);
}

// chain holds the plug-ins being checked above this one: meeting one of them
// again is a cycle, which fails instead of recursing for ever. A plug-in
// reached again by another way (a diamond) is no cycle: its result is
// remembered in checked, so each plug-in is examined, and its problems
// logged, once per check, however many plug-ins need it.
bool zebPluginManagerPrivate::check(const QString &path, QSet<QString> &chain, QHash<QString, bool> &checked)
{
    chain.insert(path);
    bool result = true;
    const QVariantList needed = dependencies.value(path);
    for (const QVariant &dependency : needed) {
        const QVariantMap map = dependency.toMap();
        const QVariant name = map.value(QStringLiteral("name"));
        const QVariant version = map.value(QStringLiteral("version"));
        // A nameless dependency would match any scanned plug-in without a name.
        const bool named = name.isValid() && !name.toString().isEmpty();
        const QString dependencyPath = named ? names.key(name) : QString();
        if (dependencyPath.isNull()) {
            zebLogWarn() << "  Missing dependency:" << name.toString() << "for plugin" << path;
            result = false;
            continue;
        }
        if (versions.value(dependencyPath) != version) {
            zebLogWarn() << "    Version mismatch:" << name.toString() << "version"
                         << versions.value(dependencyPath).toString() << "but" << version.toString()
                         << "required for plugin" << path;
            result = false;
            continue;
        }
        if (chain.contains(dependencyPath)) {
            zebLogWarn() << "  Dependency cycle:" << name.toString() << "for plugin" << path;
            result = false;
            continue;
        }
        const auto known = checked.constFind(dependencyPath);
        const bool sound = known != checked.constEnd() ? known.value() : check(dependencyPath, chain, checked);
        if (!sound) {
            zebLogWarn() << "Corrupted dependency:" << name.toString() << "for plugin" << path;
            result = false;
        }
    }
    chain.remove(path);
    checked.insert(path, result);
    return result;
}

zebPluginManager *zebPluginManager::instance()
{
    // A function-local static: racing first calls make one manager, and
    // every caller finds the types registered.
    static zebPluginManager *const manager = [] {
        auto *made = new zebPluginManager;
        qRegisterMetaType<zebAbstractObject>("zebAbstractObject");
        qRegisterMetaType<zebAbstractObject *>("zebAbstractObject*");
        qRegisterMetaType<zebAbstractData>("zebAbstractData");
        qRegisterMetaType<zebAbstractData *>("zebAbstractData*");
        return made;
    }();
    return manager;
}

zebPluginManager::zebPluginManager() : QObject(nullptr), d(new zebPluginManagerPrivate)
{
}

zebPluginManager::~zebPluginManager()
{
    // The loaders go, the libraries stay loaded.
    qDeleteAll(d->loaders);
    delete d;
}

template <class Step>
void zebPluginManager::walk(Step step)
{
    if (d->path.isNull())
        readSettings();
    const QStringList parts = zebPluginManagerPathSplitter(d->path);
    for (const QString &part : parts) {
        QDir dir(QCoreApplication::applicationDirPath());
        if (!dir.cd(part)) {
            zebLogWarn() << "Failed to load plugins from path " << part << ". Could not cd to directory.";
            continue;
        }
        step(dir);
    }
}

void zebPluginManager::initialize()
{
    // A directory is scanned and loaded before the next one is scanned.
    walk([this](const QDir &dir) {
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            scan(entry.absoluteFilePath());
        const QFileInfoList again = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : again)
            loadPlugin(entry.absoluteFilePath());
    });
}

void zebPluginManager::uninitialize()
{
    writeSettings();
    const QStringList paths = d->loaders.keys();
    for (const QString &path : paths)
        unloadPlugin(path);
}

void zebPluginManager::initializeApplication()
{
    // Qt refuses a second application.
    if (QCoreApplication::instance())
        return;
    d->argc = 1;
    d->argv = s_embeddedName;
    d->application = new QApplication(d->argc, &d->argv);
}

void zebPluginManager::uninitializeApplication()
{
    // The host's own application, often an object on its stack, is not ours.
    if (d->application && d->application == QCoreApplication::instance())
        delete d->application.data();
    d->application = nullptr;
}

void zebPluginManager::scan(const QString &path)
{
    if (!QLibrary::isLibrary(path))
        return;
    const QPluginLoader loader(path);
    const QJsonObject metaData = loader.metaData().value(QStringLiteral("MetaData")).toObject();
    // The tables outlive a plug-in that scans with a literal of its own.
    const QString key = zebPluginRegistrations::ownCopy(path);
    d->names.insert(key, metaData.value(QStringLiteral("name")).toVariant());
    d->versions.insert(key, metaData.value(QStringLiteral("version")).toVariant());
    d->dependencies.insert(key, metaData.value(QStringLiteral("dependencies")).toArray().toVariantList());
}

void zebPluginManager::load(const QString &name)
{
    walk([this, &name](const QDir &dir) {
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (namesLibrary(entry.fileName(), name))
                loadPlugin(entry.absoluteFilePath());
        }
    });
}

void zebPluginManager::unload(const QString &name)
{
    walk([this, &name](const QDir &dir) {
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (namesLibrary(entry.fileName(), name))
                unloadPlugin(entry.absoluteFilePath());
        }
    });
}

void zebPluginManager::readSettings()
{
    QSettings settings(QStringLiteral("velko"), QStringLiteral("zeb"));
    const QString defaultPath = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../PlugIns")).absolutePath();
    settings.beginGroup(QStringLiteral("plugins"));
    if (!settings.contains(QStringLiteral("path"))) {
        zebLogDebug() << "Filling in empty path in settings with default path:" << defaultPath;
        settings.setValue(QStringLiteral("path"), defaultPath);
    }
    d->path = settings.value(QStringLiteral("path"), defaultPath).toString();
    settings.endGroup();
    if (d->path.isEmpty()) {
        zebLogWarn() << "Your zeb config does not seem to be set correctly.";
        zebLogWarn() << "Please set plugins.path.";
    }
}

void zebPluginManager::writeSettings()
{
}

void zebPluginManager::loadPlugin(const QString &path)
{
    // Loading a plug-in twice would initialize it twice and orphan its loader.
    if (d->loaders.contains(path))
        return;

    if (!d->check(path)) {
        if (d->verboseLoading)
            zebLogWarn() << QStringLiteral("check failure for plugin file ") + path;
        return;
    }

    auto *loader = new QPluginLoader(path);
    loader->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!loader->load()) {
        const QString message = QStringLiteral("Unable to load ") + path + QStringLiteral(" - ") + loader->errorString();
        if (d->verboseLoading)
            zebLogWarn() << message;
        emit loadError(message);
        delete loader;
        return;
    }

    // A refused plug-in's loader goes; its library stays loaded, since
    // initialize() may already have registered creators that live in it.
    zebPlugin *plugin = qobject_cast<zebPlugin *>(loader->instance());
    if (!plugin) {
        const QString message = QStringLiteral("Unable to retrieve ") + path;
        if (d->verboseLoading)
            zebLogWarn() << message;
        emit loadError(message);
        delete loader;
        return;
    }
    // What initialize() registers in the factories with creators of this
    // library is recorded, so that the factories forget it when the library
    // goes.
    zebPluginRegistrations::begin(path, plugin->name(), loader->fileName());
    const bool initialized = plugin->initialize();
    zebPluginRegistrations::finish();
    if (!initialized) {
        const QString message = QStringLiteral("Unable to initialize ") + plugin->name() + QStringLiteral(" plugin");
        if (d->verboseLoading)
            zebLogWarn() << message;
        emit loadError(message);
        delete loader;
        return;
    }

    // The table outlives a plug-in that loads another one with a literal of
    // its own, and receivers may keep the name after the library is gone.
    d->loaders.insert(zebPluginRegistrations::ownCopy(path), loader);
    if (d->verboseLoading)
        zebLogTrace() << "Loaded plugin " << plugin->name() << " from " << path;
    emit loaded(zebPluginRegistrations::ownCopy(plugin->name()));
}

void zebPluginManager::unloadPlugin(const QString &path)
{
    QPluginLoader *loader = d->loaders.value(path);
    zebPlugin *plugin = loader ? qobject_cast<zebPlugin *>(loader->instance()) : nullptr;
    if (!plugin) {
        if (d->verboseLoading)
            zebLogDebug() << QStringLiteral("zebPluginManager - Unable to retrieve ") + path;
        return;
    }
    if (!plugin->uninitialize()) {
        if (d->verboseLoading)
            zebLogTrace() << "Unable to uninitialize " << plugin->name() << " plugin";
        return;
    }
    // No creator may point into the code that goes with the library. The
    // factories forget while it is still mapped: the names they drop may
    // share the data of the plug-in's literals.
    zebPluginRegistrations::forget(path);
    if (!loader->unload()) {
        if (d->verboseLoading)
            zebLogDebug() << QStringLiteral("zebPluginManager - Unable to unload plugin: ") + loader->errorString();
        return;
    }
    delete loader;
    d->loaders.remove(path);
}

zebPlugin *zebPluginManager::plugin(const QString &name)
{
    for (QPluginLoader *loader : qAsConst(d->loaders)) {
        zebPlugin *plugin = qobject_cast<zebPlugin *>(loader->instance());
        if (plugin && plugin->name() == name)
            return plugin;
    }
    return nullptr;
}

QList<zebPlugin *> zebPluginManager::plugins()
{
    QList<zebPlugin *> result;
    for (QPluginLoader *loader : qAsConst(d->loaders)) {
        if (zebPlugin *plugin = qobject_cast<zebPlugin *>(loader->instance()))
            result.append(plugin);
    }
    return result;
}

void zebPluginManager::printPlugins()
{
    for (auto it = d->loaders.cbegin(); it != d->loaders.cend(); ++it)
        qDebug() << it.key();
}

void zebPluginManager::setVerboseLoading(bool value)
{
    d->verboseLoading = value;
}

bool zebPluginManager::verboseLoading() const
{
    return d->verboseLoading;
}

void zebPluginManager::setPath(const QString &path)
{
    d->path = path;
}

QString zebPluginManager::path() const
{
    return d->path;
}

QStringList zebPluginManagerPathSplitter(QString path)
{
    return path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}
