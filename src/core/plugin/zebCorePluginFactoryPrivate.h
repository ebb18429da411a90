#pragma once

#include "zebCoreExport.h"

#include <QObject>
#include <QVariant>

class zebObjectManager;

// The announcer of a plug-in factory: it carries the signal by which every
// created object, as a variant, reaches the object managers it is connected to.
class ZEBCORE_EXPORT zebCorePluginFactoryPrivate : public QObject
{
    Q_OBJECT
public:
    zebCorePluginFactoryPrivate();
    ~zebCorePluginFactoryPrivate() override;

    void touch(const QVariant &object) const;
    // True when an announcement would reach anyone, so unconnected factories
    // need not build the variant at all.
    bool announces() const;
    void connect(zebObjectManager *manager) const;
    void disconnect(zebObjectManager *manager) const;

signals:
    void created(const QVariant &object) const;
};
