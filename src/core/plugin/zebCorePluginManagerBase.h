#pragma once

#include "zebCoreExport.h"

#include <QObject>
#include <QString>

// True when version ref satisfies the required version target: same major,
// minor not lower, and, when both give one, patch not lower at equal minors.
ZEBCORE_EXPORT bool checkVersion(const QString &ref, const QString &target);

// The concept-independent interface of plug-in managers, through which a
// layer initializes and configures the managers of all its concepts.
class ZEBCORE_EXPORT zebCorePluginManagerBase : public QObject
{
public:
    zebCorePluginManagerBase();
    ~zebCorePluginManagerBase() override;

    virtual void initialize(const QString &path) = 0;
    virtual void uninitialize() = 0;

    virtual void setVerboseLoading(bool verbose) = 0;
    virtual bool verboseLoading() const = 0;

    virtual void setAutoLoading(bool autoLoading) = 0;
    virtual bool autoLoading() const = 0;

    virtual void load(const QString &path) = 0;
    virtual void unload(const QString &path) = 0;
    virtual void loadFromName(const QString &name) = 0;

protected:
    // The loads of each library (as zebCorePluginFactoryBase::libraryOf()
    // names it) by the plug-in managers of all concepts. A library two
    // managers loaded stays mapped when the first lets it go, and so does
    // what its plug-in recorded in the factories. releaseLibrary() returns
    // true when the last load has gone; a null library is never counted.
    static void holdLibrary(const void *library);
    static bool releaseLibrary(const void *library);
};
