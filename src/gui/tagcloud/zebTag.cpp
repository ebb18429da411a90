/*
 * Stores a tag's count, text, colour and item names in a heap record that each zebTag owns alone.
 * The longer constructors delegate to the shorter ones, the copy operations duplicate the record,
 * and the free functions compare tags through the getters.
 */
#include "zebTag.h"

#include <utility>

class zebTagPrivate
{
public:
    int count = 0;
    QString text;
    QString color;
    QStringList items;
};

zebTag::zebTag() : d(new zebTagPrivate)
{
}

zebTag::zebTag(QString text, int count) : d(new zebTagPrivate)
{
    d->text = std::move(text);
    d->count = count;
}

zebTag::zebTag(QString text, int count, QStringList items) : zebTag(std::move(text), count)
{
    d->items = std::move(items);
}

zebTag::zebTag(QString text, int count, QStringList items, QString color)
    : zebTag(std::move(text), count, std::move(items))
{
    d->color = std::move(color);
}

// Copies the record, not the pointer, so that each destructor deletes its own.
zebTag::zebTag(const zebTag &other) : d(new zebTagPrivate(*other.d))
{
}

zebTag::~zebTag()
{
    delete d;
}

zebTag &zebTag::operator=(const zebTag &other)
{
    // The existing record is overwritten in place; assigning a tag to itself changes nothing.
    if (this != &other)
        *d = *other.d;
    return *this;
}

int zebTag::count() const
{
    return d->count;
}

QString zebTag::text() const
{
    return d->text;
}

QString zebTag::color() const
{
    return d->color;
}

QStringList zebTag::items() const
{
    return d->items;
}

void zebTag::setCount(int count)
{
    d->count = count;
}

void zebTag::setText(QString text)
{
    d->text = std::move(text);
}

void zebTag::setColor(QString color)
{
    d->color = std::move(color);
}

void zebTag::setItems(QStringList items)
{
    d->items = std::move(items);
}

bool zebTagAlphaLessThan(const zebTag &a, const zebTag &b)
{
    // QString compares by code unit, so "Z" sorts before "a".
    return a.text() < b.text();
}

bool zebTagAlphaMoreThan(const zebTag &a, const zebTag &b)
{
    return !(a.text() < b.text());
}

bool zebTagNumLessThan(const zebTag &a, const zebTag &b)
{
    return a.count() < b.count();
}

bool zebTagNumMoreThan(const zebTag &a, const zebTag &b)
{
    return a.count() >= b.count();
}
