/*
 * Files variants by name in a sorted map, so keys() comes back in name order. Named values replace
 * an earlier entry of the same name, while unnamed ones get a generated name that is still free.
 */
#include "zebObjectManager.h"

#include <QMap>

class zebObjectManagerPrivate
{
public:
    QMap<QString, QVariant> values;
};

zebObjectManager *zebObjectManager::s_instance = nullptr;

zebObjectManager::zebObjectManager(QObject *parent)
    : QObject(parent), d(new zebObjectManagerPrivate)
{
}

zebObjectManager::~zebObjectManager()
{
    delete d;
}

zebObjectManager *zebObjectManager::instance()
{
    if (!s_instance)
        s_instance = new zebObjectManager;
    return s_instance;
}

int zebObjectManager::count()
{
    return d->values.size();
}

void zebObjectManager::add(const QVariant &value, const QString &name)
{
    d->values.insert(name, value);
}

void zebObjectManager::add(const QVariant &value)
{
    // Shared by all types: with the counter at 4 and "int 4" taken, an int is filed as "int 5" and
    // the counter ends at 6.
    static int counter = 0;
    const QString type = QString::fromLatin1(value.typeName());
    // A generated name never replaces an entry that is already filed, for
    // instance one a program named the same way.
    QString name;
    do
        name = QStringLiteral("%1 %2").arg(type).arg(counter++);
    while (d->values.contains(name));
    d->values.insert(name, value);
}

QVariant zebObjectManager::value(const QString &name) const
{
    // An unknown name gives an invalid variant.
    return d->values.value(name);
}

QStringList zebObjectManager::keys() const
{
    return d->values.keys();
}

bool zebObjectManager::remove(const QVariant &value)
{
    // Every entry equal to the value goes, whatever its name; names are collected first so that
    // the walk's iterators stay valid.
    QStringList names;
    for (auto it = d->values.cbegin(), end = d->values.cend(); it != end; ++it)
        if (it.value() == value)
            names.append(it.key());
    for (const QString &name : names)
        d->values.remove(name);
    return !names.isEmpty();
}
