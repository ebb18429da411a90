#pragma once

#include "zebCoreExport.h"
#include "zebCorePluginBase.h"
#include "zebCorePluginFactoryBase.h"
#include "zebCorePluginFactoryPrivate.h"

#include <zebLog.h>
#include <zebMetaTypeHandler.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <typeinfo>

class QWidget;

// Declares <concept>PluginFactory, the factory of a concept.
#define ZEB_DECLARE_PLUGIN_FACTORY(concept, exportMacro)                           \
    class exportMacro concept##PluginFactory : public zebCorePluginFactory<concept> \
    {                                                                              \
    };

// The factory of one concept T: makes objects by key, from recorded creator
// functions or from plug-in objects, and announces each new object as a
// variant to the object managers it is connected to. When a plug-in's library
// is unloaded the factory forgets the creators, plug-in objects and widget
// creators whose code lies in it; asking for such a key then gives null and a
// warning that names the plug-in. Recording and creating stay on one thread.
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

protected:
    void forget(const void *library, const QString &plugin) override;

private:
    // Keys often come from string literals of plug-in libraries; a copy of
    // their text keeps the table valid once such a library is unloaded.
    static QString ownedKey(const QString &key) { return QString(key.constData(), key.size()); }

    // An address inside the library of the code behind a plug-in object or
    // a widget creator, for libraryOf(): a function's own address, else the
    // type description of the class, which lies in the library that defines it.
    static const void *codeOf(const zebCorePluginBase *object);
    static const void *codeOf(const std::function<QWidget *()> &func);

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
    d->restore(QLatin1String("key"), key);
}

template <typename T>
void zebCorePluginFactory<T>::record(const QString &key, zebCorePluginBase *plugin)
{
    if (m_plugins.contains(key)) {
        zebLogTrace() << Q_FUNC_INFO << "Factory already contains key" << key << ". Nothing is done";
        return;
    }
    m_plugins.insert(ownedKey(key), plugin);
    d->restore(QLatin1String("key"), key);
}

template <typename T>
void zebCorePluginFactory<T>::recordWidget(const QString &key, std::function<QWidget *()> func)
{
    if (m_widgets.contains(key)) {
        zebLogTrace() << Q_FUNC_INFO << "Factory already contains key" << key << ". Nothing is done";
        return;
    }
    m_widgets.insert(ownedKey(key), std::move(func));
    d->restore(QLatin1String("widget key"), key);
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
        if (p == m_plugins.cend() || !*p) {
            d->reportWithdrawn(Q_FUNC_INFO, QLatin1String("key"), key);
            return nullptr;
        }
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
    if (w == m_widgets.cend()) {
        d->reportWithdrawn(Q_FUNC_INFO, QLatin1String("widget key"), key);
        return nullptr;
    }
    return *w ? (*w)() : nullptr;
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

template <typename T>
void zebCorePluginFactory<T>::forget(const void *library, const QString &plugin)
{
    for (auto it = m_creators.begin(); it != m_creators.end();) {
        if (libraryOf(reinterpret_cast<const void *>(it.value())) == library) {
            d->withdraw(QLatin1String("key"), it.key(), plugin);
            it = m_creators.erase(it);
        } else {
            ++it;
        }
    }
    // The factory owns its plug-in objects: they are deleted while their
    // code is still mapped, each once however many keys it serves.
    QSet<zebCorePluginBase *> gone;
    for (auto it = m_plugins.begin(); it != m_plugins.end();) {
        zebCorePluginBase *object = it.value();
        if (object && (gone.contains(object) || libraryOf(codeOf(object)) == library)) {
            gone.insert(object);
            d->withdraw(QLatin1String("key"), it.key(), plugin);
            it = m_plugins.erase(it);
        } else {
            ++it;
        }
    }
    qDeleteAll(gone);
    // A widget creator's own destructor runs code of the library that made it.
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (it.value() && libraryOf(codeOf(it.value())) == library) {
            d->withdraw(QLatin1String("widget key"), it.key(), plugin);
            it = m_widgets.erase(it);
        } else {
            ++it;
        }
    }
}

template <typename T>
const void *zebCorePluginFactory<T>::codeOf(const zebCorePluginBase *object)
{
    return &typeid(*object);
}

template <typename T>
const void *zebCorePluginFactory<T>::codeOf(const std::function<QWidget *()> &func)
{
    if (const auto *plain = func.template target<QWidget *(*)()>())
        return reinterpret_cast<const void *>(*plain);
    return &func.target_type();
}
