#pragma once

#include "zebCoreExport.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class zebObjectManager;

// The announcer of a plug-in factory: it carries the signal by which every
// created object, as a variant, reaches the object managers it is connected to.
// It also remembers the keys the factory dropped when their plug-in's library
// went, so that asking for one says why nothing comes.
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

    // The key of kind ("key", "widget key") went with the plug-in's library;
    // recording the key anew takes the mark away.
    void withdraw(const QString &kind, const QString &key, const QString &plugin);
    void restore(const QString &kind, const QString &key);
    // Logs at warn level, after context, that the key went with its plug-in,
    // when it did. Returns whether it did.
    bool reportWithdrawn(const char *context, const QString &kind, const QString &key) const;

signals:
    void created(const QVariant &object) const;

private:
    // kind and key -> name of the plug-in that took it; copies of their own,
    // as the texts they come from may live in the library that went.
    QHash<QString, QString> m_withdrawn;
};
