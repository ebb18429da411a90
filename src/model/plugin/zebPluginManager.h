#pragma once

#include "zebModelExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class zebPlugin;
class zebPluginManagerPrivate;

// The process-wide manager of the abstract model's plug-ins. It takes its
// directories from the settings ("velko"/"zeb", plugins/path; the
// application's ../PlugIns by default), reads the metadata of every library
// in them, checks each plug-in's declared dependencies (name and exact
// version), loads and initializes the plug-ins, finds them by name and
// unloads them at the end. Hosts without a Qt application can have it make
// one.
class ZEBMODEL_EXPORT zebPluginManager : public QObject
{
    Q_OBJECT

public:
    static zebPluginManager *instance();

    // Scans and loads every directory of path(), one directory after the other.
    void initialize();
    void uninitialize();

    // Makes a QApplication when there is none, and deletes only that one.
    void initializeApplication();
    void uninitializeApplication();

    virtual void scan(const QString &path);
    // Loads (unloads) the entries of every directory whose file name is
    // name, with or without its library suffix and "lib" prefix; an empty
    // name takes every entry.
    virtual void load(const QString &name);
    virtual void unload(const QString &name);
    virtual void readSettings();
    virtual void writeSettings();
    virtual void loadPlugin(const QString &path);
    virtual void unloadPlugin(const QString &path);

    zebPlugin *plugin(const QString &name);
    QList<zebPlugin *> plugins();
    void printPlugins();

    void setVerboseLoading(bool value);
    bool verboseLoading() const;

    void setPath(const QString &path);
    QString path() const;

signals:
    void loaded(const QString &name);
    void loadError(const QString &message);

protected:
    zebPluginManager();
    ~zebPluginManager() override;

private:
    // Calls step with the absolute path of every entry of every directory.
    template <class Step>
    void walk(Step step);

    zebPluginManagerPrivate *d;
};

// The parts of a ":"-separated path, without empty ones.
ZEBMODEL_EXPORT QStringList zebPluginManagerPathSplitter(QString path);
