/*
 * Keeps an item's five fields in a private struct beside the data of its list row. The shorter
 * constructors fill missing fields with empty strings and pass on to the longest one. Copies
 * duplicate the struct, so each item deletes its own.
 */
#include "zebItem.h"

#include <utility>

class zebItemPrivate
{
public:
    QString name;
    QString description;
    QStringList tags;
    QString kind;
    QString type;
};

zebItem::zebItem(QString name) : zebItem(std::move(name), QString(), QStringList(), QString(), QString())
{
}

zebItem::zebItem(QString name, QString description)
    : zebItem(std::move(name), std::move(description), QStringList(), QString(), QString())
{
}

zebItem::zebItem(QString name, QString description, QStringList tags)
    : zebItem(std::move(name), std::move(description), std::move(tags), QString(), QString())
{
}

// The base class is initialised first and copies name for the row's text; only then may the body
// move name away.
zebItem::zebItem(QString name, QString description, QStringList tags, QString kind, QString type)
    : QListWidgetItem(name, nullptr, QListWidgetItem::Type), d(new zebItemPrivate)
{
    d->name = std::move(name);
    d->description = std::move(description);
    d->tags = std::move(tags);
    d->kind = std::move(kind);
    d->type = std::move(type);
}

// Takes over the fields and the row's text only; other row data and flags are left to clone().
zebItem::zebItem(const zebItem &other)
    : QListWidgetItem(other.name(), nullptr, QListWidgetItem::Type), d(new zebItemPrivate(*other.d))
{
}

zebItem::~zebItem()
{
    delete d;
}

zebItem &zebItem::operator=(const zebItem &other)
{
    if (this != &other) {
        QListWidgetItem::operator=(other);
        *d = *other.d;
    }
    return *this;
}

QListWidgetItem *zebItem::clone() const
{
    auto *copy = new zebItem(*this);
    // The qualified call copies just the row's data and flags, since the fields were already
    // copied by the constructor.
    copy->QListWidgetItem::operator=(*this);
    return copy;
}

QString zebItem::name() const
{
    return d->name;
}

QString zebItem::description() const
{
    return d->description;
}

QStringList zebItem::tags() const
{
    return d->tags;
}

QString zebItem::kind() const
{
    return d->kind;
}

QString zebItem::type() const
{
    return d->type;
}
