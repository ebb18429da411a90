#include "zebCorePluginFactoryPrivate.h"

#include "zebObjectManager.h"

#include <QMetaMethod>

zebCorePluginFactoryPrivate::zebCorePluginFactoryPrivate()
    : QObject(nullptr)
{
}

zebCorePluginFactoryPrivate::~zebCorePluginFactoryPrivate() = default;

void zebCorePluginFactoryPrivate::touch(const QVariant &object) const
{
    emit created(object);
}

bool zebCorePluginFactoryPrivate::announces() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&zebCorePluginFactoryPrivate::created);
    return isSignalConnected(signal);
}

void zebCorePluginFactoryPrivate::connect(zebObjectManager *manager) const
{
    QObject::connect(this, SIGNAL(created(const QVariant &)), manager, SLOT(add(const QVariant &)));
}

void zebCorePluginFactoryPrivate::disconnect(zebObjectManager *manager) const
{
    QObject::disconnect(this, SIGNAL(created(const QVariant &)), manager, SLOT(add(const QVariant &)));
}
