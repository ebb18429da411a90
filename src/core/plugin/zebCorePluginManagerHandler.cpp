/*
 * Keeps what each library's embedded JSON metadata says in hashes keyed by file path and answers
 * lookups from them. scan() is the single writer: it reads the metadata through QPluginLoader and
 * files one entry per table, while the other members only read. A lookup by path is a direct hash
 * access, and a lookup by name, version or concept walks a whole table. Iterators handed out point
 * straight into these tables, so a caller has to finish with them before the next scan().
 */
#include "zebCorePluginManagerHandler.h"

#include <zebLog.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

class zebCorePluginManagerHandlerPrivate
{
public:
    // All five tables always hold the same keys; the names table defines "scanned".
    QHash<QString, QString> layerVersions;
    QHash<QString, QVariantList> dependencies;
    QHash<QString, QString> names;
    QHash<QString, QString> versions;
    QHash<QString, QString> concepts;
};

namespace {

// A missing key or a value of another JSON type gives a null string: a version written as the
// number 2 is dropped, not turned into "2".
QString stringMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool containsValue(const QHash<QString, QString> &table, const QString &value)
{
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it)
        if (it.value() == value)
            return true;
    return false;
}

} // namespace

zebCorePluginManagerHandler *zebCorePluginManagerHandler::instance()
{
    // Never destroyed: plug-in managers may still read it while the process ends.
    static zebCorePluginManagerHandler *handler = new zebCorePluginManagerHandler;
    return handler;
}

zebCorePluginManagerHandler::zebCorePluginManagerHandler()
    : d(new zebCorePluginManagerHandlerPrivate)
{
}

zebCorePluginManagerHandler::~zebCorePluginManagerHandler()
{
    delete d;
}

void zebCorePluginManagerHandler::scan(const QString &path, bool skipScanned)
{
    // isLibrary() judges by the file name's suffix alone, so other files are turned away unopened
    // and get no entry.
    if (!QLibrary::isLibrary(path))
        return;
    // Tests for the key, not for a non-empty name, because a library without metadata is filed
    // too, under an empty name.
    if (skipScanned && d->names.contains(path)) {
        zebLogTrace() << "scan: skip path" << path << ", already scanned";
        return;
    }

    // Reading the metadata never loads the library.
    const QPluginLoader loader(path);
    // A file that can't be read as a plug-in yields an empty object here, and its path is still
    // filed, with empty fields.
    const QJsonObject meta = loader.metaData().value(QLatin1String("MetaData")).toObject();

    // The inserts belong together, even for empty fields, to keep the key sets equal. On a rescan
    // insert() replaces the earlier values.
    d->names.insert(path, stringMember(meta, "name"));
    d->versions.insert(path, stringMember(meta, "version"));
    d->concepts.insert(path, stringMember(meta, "concept"));
    const QJsonValue deps = meta.value(QLatin1String("dependencies"));
    d->dependencies.insert(path, deps.isArray() ? deps.toArray().toVariantList() : QVariantList());
    d->layerVersions.insert(path, stringMember(meta, "layerVersion"));
}

// Hash order is unspecified, so when two paths carry the same name either one may be returned.
QString zebCorePluginManagerHandler::pluginPath(const QString &name) const
{
    for (auto it = d->names.cbegin(), end = d->names.cend(); it != end; ++it)
        if (it.value() == name)
            return it.key();
    return QString();
}

QString zebCorePluginManagerHandler::name(const QString &path) const
{
    // An unknown path and a plug-in that gives no name both read as an empty string; pluginPaths()
    // tells them apart.
    return d->names.value(path);
}

QString zebCorePluginManagerHandler::version(const QString &path) const
{
    return d->versions.value(path);
}

QString zebCorePluginManagerHandler::concept(const QString &path) const
{
    return d->concepts.value(path);
}

QString zebCorePluginManagerHandler::pluginsLayerVersion(const QString &path) const
{
    return d->layerVersions.value(path);
}

QVariantList zebCorePluginManagerHandler::dependencies(const QString &path) const
{
    return d->dependencies.value(path);
}

bool zebCorePluginManagerHandler::hasName(const QString &name) const
{
    return containsValue(d->names, name);
}

bool zebCorePluginManagerHandler::hasVersion(const QString &version) const
{
    return containsValue(d->versions, version);
}

bool zebCorePluginManagerHandler::hasConcept(const QString &concept) const
{
    return containsValue(d->concepts, concept);
}

// The iterator's key() is the plug-in's path and value() its name.
QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::namesBegin() const
{
    return d->names.cbegin();
}

QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::namesEnd() const
{
    return d->names.cend();
}

QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::versionsBegin() const
{
    return d->versions.cbegin();
}

QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::versionsEnd() const
{
    return d->versions.cend();
}

QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::conceptsBegin() const
{
    return d->concepts.cbegin();
}

QHash<QString, QString>::const_iterator zebCorePluginManagerHandler::conceptsEnd() const
{
    return d->concepts.cend();
}

QStringList zebCorePluginManagerHandler::pluginPaths() const
{
    return d->names.keys();
}

QStringList zebCorePluginManagerHandler::names() const
{
    // One element per path, so duplicates stay. Positions can't be matched with versions() or
    // concepts(), whose hashes may be ordered differently; pair them by path.
    return d->names.values();
}

QStringList zebCorePluginManagerHandler::versions() const
{
    return d->versions.values();
}

QStringList zebCorePluginManagerHandler::concepts() const
{
    return d->concepts.values();
}
