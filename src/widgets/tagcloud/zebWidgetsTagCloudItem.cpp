/*
 * Adds a private record of five fields to a list row. The shorter constructors delegate to the
 * five-argument one, which also hands the name to the base as the row's text. The copy constructor
 * takes over the record and the name as text, while clone() and assignment carry the row's other
 * data too.
 */
#include "zebWidgetsTagCloudItem.h"

#include <utility>

class zebWidgetsTagCloudItemPrivate
{
public:
    QString name;
    QString description;
    QStringList tags;
    QString kind;
    QString type;
};

zebWidgetsTagCloudItem::zebWidgetsTagCloudItem(QString name) : zebWidgetsTagCloudItem(std::move(name), QString(), QStringList(), QString(), QString())
{
}

zebWidgetsTagCloudItem::zebWidgetsTagCloudItem(QString name, QString description)
    : zebWidgetsTagCloudItem(std::move(name), std::move(description), QStringList(), QString(), QString())
{
}

zebWidgetsTagCloudItem::zebWidgetsTagCloudItem(QString name, QString description, QStringList tags)
    : zebWidgetsTagCloudItem(std::move(name), std::move(description), std::move(tags), QString(), QString())
{
}

// The base is initialised before the body runs, so it copies the name while it is still intact;
// the move comes afterwards.
zebWidgetsTagCloudItem::zebWidgetsTagCloudItem(QString name, QString description, QStringList tags, QString kind, QString type)
    : QListWidgetItem(name, nullptr, QListWidgetItem::Type), d(new zebWidgetsTagCloudItemPrivate)
{
    d->name = std::move(name);
    d->description = std::move(description);
    d->tags = std::move(tags);
    d->kind = std::move(kind);
    d->type = std::move(type);
}

// The null parent leaves the copy outside any list, so its creator owns it until it is inserted
// into one.
zebWidgetsTagCloudItem::zebWidgetsTagCloudItem(const zebWidgetsTagCloudItem &other)
    : QListWidgetItem(other.name(), nullptr, QListWidgetItem::Type), d(new zebWidgetsTagCloudItemPrivate(*other.d))
{
}

zebWidgetsTagCloudItem::~zebWidgetsTagCloudItem()
{
    delete d;
}

zebWidgetsTagCloudItem &zebWidgetsTagCloudItem::operator=(const zebWidgetsTagCloudItem &other)
{
    if (this != &other) {
        QListWidgetItem::operator=(other);
        *d = *other.d;
    }
    return *this;
}

QListWidgetItem *zebWidgetsTagCloudItem::clone() const
{
    auto *copy = new zebWidgetsTagCloudItem(*this);
    // Brings over the row's remaining data and flags, such as an icon. The qualified call touches
    // the base part only, as the constructor has already copied the record.
    copy->QListWidgetItem::operator=(*this);
    return copy;
}

QString zebWidgetsTagCloudItem::name() const
{
    return d->name;
}

QString zebWidgetsTagCloudItem::description() const
{
    return d->description;
}

QStringList zebWidgetsTagCloudItem::tags() const
{
    return d->tags;
}

QString zebWidgetsTagCloudItem::kind() const
{
    return d->kind;
}

// Hides the non-virtual int QListWidgetItem::type(), which still answers when called through a
// base pointer.
QString zebWidgetsTagCloudItem::type() const
{
    return d->type;
}
