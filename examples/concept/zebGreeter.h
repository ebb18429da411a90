#pragma once

#include <zebCorePluginBase.h>
#include <zebCorePluginFactory.h>
#include <zebCorePluginManager.h>

#include <QObject>
#include <QString>

#if defined(ZEBGREETER_LIBRARY)
#define ZEBGREETER_EXPORT Q_DECL_EXPORT
#else
#define ZEBGREETER_EXPORT Q_DECL_IMPORT
#endif

// The example concept: something that greets someone in its own way.
// Implementations come from plug-ins and are created by key.
class ZEBGREETER_EXPORT zebGreeter : public QObject
{
    Q_OBJECT
public:
    explicit zebGreeter(QObject *parent = nullptr);
    ~zebGreeter() override;

    virtual QString greet(const QString &name) const = 0;
};

ZEB_DECLARE_PLUGIN(zebGreeter, ZEBGREETER_EXPORT)
ZEB_DECLARE_PLUGIN_FACTORY(zebGreeter, ZEBGREETER_EXPORT)
ZEB_DECLARE_PLUGIN_MANAGER(zebGreeter, ZEBGREETER_EXPORT)

// The concept's process-wide factory and plug-in manager.
ZEBGREETER_EXPORT zebGreeterPluginFactory *zebGreeterFactory();
ZEBGREETER_EXPORT zebGreeterPluginManager *zebGreeterManager();
