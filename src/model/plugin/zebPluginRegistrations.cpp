#include "zebPluginRegistrations_p.h"

#include <zebLog.h>

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QVector>

#include <mutex>

namespace {

struct Registration
{
    QPointer<QObject> factory;
    QString kind;
    QString name;
    std::function<void()> forget;
};

using Key = QPair<const QObject *, QString>; // factory, kind + name

Key keyOf(const QObject *factory, const QString &kind, const QString &name)
{
    return Key(factory, kind + QLatin1Char(' ') + name);
}

struct Registry
{
    std::mutex mutex;
    QHash<QString, QVector<Registration>> byPath;
    QHash<QString, QString> names; // path -> plug-in name
    QHash<Key, QString> withdrawn; // -> name of the plug-in that took it
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// The plug-in this thread records for (no path: none); registrations of
// other threads are theirs.
thread_local QString t_path;
thread_local QString t_name;

}

void zebPluginRegistrations::begin(const QString &path, const QString &name)
{
    t_path = ownCopy(path);
    t_name = ownCopy(name);
}

void zebPluginRegistrations::finish()
{
    t_path.clear();
    t_name.clear();
}

void zebPluginRegistrations::accepted(QObject *factory, const QString &kind, const QString &name,
                                      std::function<void()> forget)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> locker(r.mutex);
    r.withdrawn.remove(keyOf(factory, kind, name));
    if (t_path.isEmpty())
        return;
    r.byPath[t_path].append(Registration{factory, ownCopy(kind), ownCopy(name), std::move(forget)});
    r.names.insert(t_path, t_name);
}

int zebPluginRegistrations::forget(const QString &path)
{
    Registry &r = registry();
    QVector<Registration> made;
    QString plugin;
    {
        std::lock_guard<std::mutex> locker(r.mutex);
        made = r.byPath.take(path);
        plugin = r.names.take(path);
        for (const Registration &registration : qAsConst(made)) {
            if (registration.factory)
                r.withdrawn.insert(keyOf(registration.factory, registration.kind, registration.name), plugin);
        }
    }
    // The factories change their own tables; no lock of ours is held then.
    for (int i = made.size() - 1; i >= 0; --i) {
        if (made.at(i).factory)
            made.at(i).forget();
    }
    return made.size();
}

bool zebPluginRegistrations::reportWithdrawn(const QObject *factory, const QString &kind, const QString &name,
                                             const char *context)
{
    Registry &r = registry();
    QString plugin;
    {
        std::lock_guard<std::mutex> locker(r.mutex);
        const auto entry = r.withdrawn.constFind(keyOf(factory, kind, name));
        if (entry == r.withdrawn.constEnd())
            return false;
        plugin = entry.value();
    }
    zebLogWarn() << context << "- the" << qPrintable(kind) << name << "went with the plug-in" << plugin
                 << "that registered it: its library has been unloaded";
    return true;
}

QString zebPluginRegistrations::ownCopy(const QString &text)
{
    if (text.isNull())
        return QString();
    return QString(text.constData(), text.size());
}

QStringList zebPluginRegistrations::ownCopy(const QStringList &texts)
{
    QStringList copies;
    copies.reserve(texts.size());
    for (const QString &text : texts)
        copies.append(ownCopy(text));
    return copies;
}
