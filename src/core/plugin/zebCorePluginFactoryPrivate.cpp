/*
 * Relays created objects to object managers through a signal, and keeps a table of withdrawn keys.
 * A factory calls withdraw() as it drops a key, restore() as it records one, and reportWithdrawn()
 * when a lookup finds nothing.
 */
#include "zebCorePluginFactoryPrivate.h"

#include "zebObjectManager.h"

#include <zebLog.h>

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
    // The signal is looked up once and reused, since a factory asks this for every object it
    // creates.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&zebCorePluginFactoryPrivate::created);
    return isSignalConnected(signal);
}

void zebCorePluginFactoryPrivate::connect(zebObjectManager *manager) const
{
    // Connecting one manager twice makes add() run twice for each object; a single disconnect()
    // removes both connections.
    QObject::connect(this, SIGNAL(created(const QVariant &)), manager, SLOT(add(const QVariant &)));
}

void zebCorePluginFactoryPrivate::disconnect(zebObjectManager *manager) const
{
    QObject::disconnect(this, SIGNAL(created(const QVariant &)), manager, SLOT(add(const QVariant &)));
}

namespace {

QString markOf(const QString &kind, const QString &key)
{
    // The kind keeps equal keys apart: "cube" becomes "key cube" or "widget key cube".
    return kind + QLatin1Char(' ') + key;
}

} // namespace

void zebCorePluginFactoryPrivate::withdraw(const QString &kind, const QString &key, const QString &plugin)
{
    m_withdrawn.insert(markOf(kind, key), QString(plugin.constData(), plugin.size()));
}

void zebCorePluginFactoryPrivate::restore(const QString &kind, const QString &key)
{
    if (!m_withdrawn.isEmpty())
        m_withdrawn.remove(markOf(kind, key));
}

bool zebCorePluginFactoryPrivate::reportWithdrawn(const char *context, const QString &kind, const QString &key) const
{
    if (m_withdrawn.isEmpty())
        return false;
    const auto entry = m_withdrawn.constFind(markOf(kind, key));
    // A key that was never recorded has no mark, so nothing is logged for it.
    if (entry == m_withdrawn.constEnd())
        return false;
    zebLogWarn() << context << "- the" << qPrintable(kind) << key << "went with the plug-in" << entry.value()
                 << "that registered it: its library has been unloaded";
    return true;
}
