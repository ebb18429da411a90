#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QString>
#include <QStringList>
#include <QtPlugin>

class zebPluginPrivate;

// The interface of the abstract model's plug-ins: the root object of such a
// Qt plug-in derives from zebPlugin, declares Q_INTERFACES(zebPlugin), and
// registers its data, process and view types in the model's factories from
// initialize(). name(), description(), version() and the lists describe the
// plug-in to the plug-in information widgets.
class ZEBMODEL_EXPORT zebPlugin : public zebAbstractObject
{
    Q_OBJECT

public:
    explicit zebPlugin(QObject *parent = nullptr);
    zebPlugin(const zebPlugin &other);
    ~zebPlugin() override;

    // True when the plug-in is ready.
    virtual bool initialize() = 0;
    // True when the plug-in may be unloaded.
    virtual bool uninitialize() = 0;

    virtual QString contact() const;
    virtual QString version() const;
    virtual QStringList authors() const;
    virtual QStringList contributors() const;
    virtual QStringList dependencies() const;
};

#define ZEB_PLUGIN_INTERFACE_IID "zeb.zebPlugin/1.0"
Q_DECLARE_INTERFACE(zebPlugin, ZEB_PLUGIN_INTERFACE_IID)
