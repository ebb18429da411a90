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
};
