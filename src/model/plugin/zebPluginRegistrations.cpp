#include "zebPluginRegistrations_p.h"

#include <zebLog.h>

#include <QFile>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QVector>

#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>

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

// A plug-in being initialized on this thread, and the identity of its
// library file. Links and other names of the file are the same file.
struct Recording
{
    QString path;
    QString name;
    bool known = false; // whether the library file could be examined
    dev_t device = 0;
    ino_t inode = 0;
};

// The plug-ins this thread records for, innermost last; registrations of
// other threads are theirs.
thread_local QVector<Recording> t_recordings;

// Whether code lies in the library of recording. A library that could not be
// examined is taken to hold everything, as a creator left behind after its
// library is unmapped is worse than a type forgotten too early.
bool holds(const Recording &recording, const void *code)
{
    if (!recording.known)
        return true;
    Dl_info info;
    if (dladdr(code, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return false;
    struct stat file;
    return ::stat(info.dli_fname, &file) == 0 && file.st_dev == recording.device && file.st_ino == recording.inode;
}

}

void zebPluginRegistrations::begin(const QString &path, const QString &name, const QString &library)
{
    Recording recording;
    recording.path = ownCopy(path);
    recording.name = ownCopy(name);
    struct stat file;
    if (!library.isEmpty() && ::stat(QFile::encodeName(library).constData(), &file) == 0) {
        recording.known = true;
        recording.device = file.st_dev;
        recording.inode = file.st_ino;
    }
    t_recordings.append(recording);
}

void zebPluginRegistrations::finish()
{
    if (!t_recordings.isEmpty())
        t_recordings.removeLast();
}

void zebPluginRegistrations::accepted(QObject *factory, const QString &kind, const QString &name, const void *code,
                                      std::function<void()> forget)
{
    // The host may register its own types from inside a plug-in's
    // initialize() (a function-local static, events processed there): only
    // what the plug-in's own code creates is the plug-in's.
    const Recording *owner = nullptr;
    for (int i = t_recordings.size() - 1; i >= 0 && !owner; --i) {
        if (!code || holds(t_recordings.at(i), code))
            owner = &t_recordings.at(i);
    }

    Registry &r = registry();
    std::lock_guard<std::mutex> locker(r.mutex);
    r.withdrawn.remove(keyOf(factory, kind, name));
    if (!owner)
        return;
    r.byPath[owner->path].append(Registration{factory, ownCopy(kind), ownCopy(name), std::move(forget)});
    r.names.insert(owner->path, owner->name);
}

void zebPluginRegistrations::addInterfaceEntry(QObject *factory, QMultiHash<QString, QString> &interfaces,
                                               const QString &interface, const QString &type, const void *code)
{
    const QString entry = ownCopy(interface);
    const QString key = ownCopy(type);
    interfaces.insert(entry, key);
    QMultiHash<QString, QString> *table = &interfaces;
    accepted(factory, QStringLiteral("interface entry"), entry + QLatin1Char(' ') + key, code,
             [table, entry, key] { table->remove(entry, key); });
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
