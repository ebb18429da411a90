#pragma once

#include "zebCoreExport.h"
#include "zebCorePluginBase.h"
#include "zebCorePluginFactoryBase.h"
#include "zebCorePluginFactoryPrivate.h"

#include <zebLog.h>
#include <zebMetaTypeHandler.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

// Declares <concept>PluginFactory, the factory of a concept.
#define ZEB_DECLARE_PLUGIN_FACTORY(concept, exportMacro)                           \
    class exportMacro concept##PluginFactory : public zebCorePluginFactory<concept> \
    {                                                                              \
    };

// The factory of one concept T: makes objects by key, from recorded creator
// functions or from plug-in objects, and announces each new object as a
// variant to the object managers it is connected to.
template <typename T>
class zebCorePluginFactory : public zebCorePluginFactoryBase
{
public:
    typedef T *(*creator)();

    zebCorePluginFactory() : d(new zebCorePluginFactoryPrivate) {}
    ~zebCorePluginFactory() override { delete d; }

    void record(const QString &key, creator func);
    // Records a plug-in object that creates objects for key; the factory takes it over.
    void record(const QString &key, zebCorePluginBase *plugin);
    void recordWidget(const QString &key, std::function<QWidget *()> func);

    T *create(const QString &key) const;
    // A new widget from the widget creator of key; null when there is none.
    QWidget *createWidget(const QString &key) const;

    QStringList keys() const;
    void clear();

    void connect(zebObjectManager *manager) const override { d->connect(manager); }
    void disconnect(zebObjectManager *manager) const override { d->disconnect(manager); }

private:
    // Keys often come from string literals of plug-in libraries; a copy of
    // their text keeps the table valid once such a library is unloaded.
    static QString ownedKey(const QString &key) { return QString(key.constData(), key.size()); }

    zebCorePluginFactory(const zebCorePluginFactory &) = delete;
    zebCorePluginFactory &operator=(const zebCorePluginFactory &) = delete;

    QHash<QString, creator> m_creators;
    QHash<QString, zebCorePluginBase *> m_plugins;
    QHash<QString, std::function<QWidget *()>> m_widgets;
    zebCorePluginFactoryPrivate *d;
};

template <typename T>
void zebCorePluginFactory<T>::record(const QString &key, creator func)
{
    if (m_creators.contains(key)) {
        zebLogTrace() << Q_FUNC_INFO << "Factory already contains key" << key << ". Nothing is done";
        return;
    }
    m_creators.insert(ownedKey(key), func);
}

template <typename T>
void zebCorePluginFactory<T>::record(const QString &key, zebCorePluginBase *plugin)
{
    if (m_plugins.contains(key)) {
        zebLogTrace() << Q_FUNC_INFO << "Factory already contains key" << key << ". Nothing is done";
        return;
    }
    m_plugins.insert(ownedKey(key), plugin);
}

template <typename T>
void zebCorePluginFactory<T>::recordWidget(const QString &key, std::function<QWidget *()> func)
{
    if (m_widgets.contains(key)) {
        zebLogTrace() << Q_FUNC_INFO << "Factory already contains key" << key << ". Nothing is done";
        return;
    }
    m_widgets.insert(ownedKey(key), std::move(func));
}

template <typename T>
T *zebCorePluginFactory<T>::create(const QString &key) const
{
    T *object = nullptr;
    const auto c = m_creators.constFind(key);
    if (c != m_creators.cend()) {
        object = (*c)();
    } else {
        const auto p = m_plugins.constFind(key);
        if (p == m_plugins.cend() || !*p)
            return nullptr;
        object = static_cast<T *>((*p)->create());
        if (!object) {
            zebLogWarn() << Q_FUNC_INFO << "Nullptr is returned by plugin creator.";
            return nullptr;
        }
    }
    if (object && d->announces())
        d->touch(zebMetaTypeHandler<T *>::variantFromValue(object));
    return object;
}

template <typename T>
QWidget *zebCorePluginFactory<T>::createWidget(const QString &key) const
{
    const auto w = m_widgets.constFind(key);
    return w != m_widgets.cend() && *w ? (*w)() : nullptr;
}

template <typename T>
QStringList zebCorePluginFactory<T>::keys() const
{
    QStringList all = m_creators.keys();
    all += m_plugins.keys();
    return all;
}

template <typename T>
void zebCorePluginFactory<T>::clear()
{
    m_creators.clear();
    for (zebCorePluginBase *plugin : qAsConst(m_plugins))
        delete plugin;
    m_plugins.clear();
}
