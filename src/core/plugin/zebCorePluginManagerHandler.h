#pragma once

#include "zebCoreExport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

class zebCorePluginManagerHandlerPrivate;

// The process-wide table of plug-in metadata, keyed by plug-in file path.
// Every plug-in manager scans into it and decides from it, without loading
// a library, which files implement its concept and what they depend on.
class ZEBCORE_EXPORT zebCorePluginManagerHandler
{
public:
    static zebCorePluginManagerHandler *instance();

    // Reads one file's metadata; with skipScanned true a known path is not read again.
    void scan(const QString &path, bool skipScanned);

    QString pluginPath(const QString &name) const;
    QString name(const QString &path) const;
    QString version(const QString &path) const;
    QString concept(const QString &path) const;
    QString pluginsLayerVersion(const QString &path) const;
    QVariantList dependencies(const QString &path) const;

    bool hasName(const QString &name) const;
    bool hasVersion(const QString &version) const;
    bool hasConcept(const QString &concept) const;

    QHash<QString, QString>::const_iterator namesBegin() const;
    QHash<QString, QString>::const_iterator namesEnd() const;
    QHash<QString, QString>::const_iterator versionsBegin() const;
    QHash<QString, QString>::const_iterator versionsEnd() const;
    QHash<QString, QString>::const_iterator conceptsBegin() const;
    QHash<QString, QString>::const_iterator conceptsEnd() const;

    QStringList pluginPaths() const;
    QStringList names() const;
    QStringList versions() const;
    QStringList concepts() const;

private:
    zebCorePluginManagerHandler();
    ~zebCorePluginManagerHandler();
    zebCorePluginManagerHandler(const zebCorePluginManagerHandler &) = delete;
    zebCorePluginManagerHandler &operator=(const zebCorePluginManagerHandler &) = delete;

    zebCorePluginManagerHandlerPrivate *d;
};
