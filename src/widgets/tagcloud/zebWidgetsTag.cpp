/*
 * Keeps each tag's data in a private heap record owned by that tag alone. The three- and
 * four-argument constructors delegate to the next shorter one, so each chain allocates once and
 * every later body adds just its own field. The free comparison functions order tags through the
 * public getters.
 */
#include "zebWidgetsTag.h"

#include <utility>

class zebWidgetsTagPrivate
{
public:
    int count = 0;
    QString text;
    QString color;
    QStringList items;
};

zebWidgetsTag::zebWidgetsTag() : d(new zebWidgetsTagPrivate)
{
}

zebWidgetsTag::zebWidgetsTag(QString text, int count) : d(new zebWidgetsTagPrivate)
{
    d->text = std::move(text);
    d->count = count;
}

zebWidgetsTag::zebWidgetsTag(QString text, int count, QStringList items) : zebWidgetsTag(std::move(text), count)
{
    d->items = std::move(items);
}

zebWidgetsTag::zebWidgetsTag(QString text, int count, QStringList items, QString color)
    : zebWidgetsTag(std::move(text), count, std::move(items))
{
    d->color = std::move(color);
}

// No move constructor is declared, so moving a tag also makes a full copy of the record.
zebWidgetsTag::zebWidgetsTag(const zebWidgetsTag &other) : d(new zebWidgetsTagPrivate(*other.d))
{
}

zebWidgetsTag::~zebWidgetsTag()
{
    delete d;
}

// Overwrites the contents of this tag's own record; d itself keeps its value from construction to
// destruction.
zebWidgetsTag &zebWidgetsTag::operator=(const zebWidgetsTag &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

int zebWidgetsTag::count() const
{
    return d->count;
}

QString zebWidgetsTag::text() const
{
    return d->text;
}

QString zebWidgetsTag::color() const
{
    return d->color;
}

QStringList zebWidgetsTag::items() const
{
    return d->items;
}

void zebWidgetsTag::setCount(int count)
{
    d->count = count;
}

void zebWidgetsTag::setText(QString text)
{
    d->text = std::move(text);
}

void zebWidgetsTag::setColor(QString color)
{
    d->color = std::move(color);
}

void zebWidgetsTag::setItems(QStringList items)
{
    d->items = std::move(items);
}

// QString compares by character code, so case counts: "Z" sorts before "a".
bool zebWidgetsTagAlphaLessThan(const zebWidgetsTag &a, const zebWidgetsTag &b)
{
    return a.text() < b.text();
}

bool zebWidgetsTagAlphaMoreThan(const zebWidgetsTag &a, const zebWidgetsTag &b)
{
    return !(a.text() < b.text());
}

bool zebWidgetsTagNumLessThan(const zebWidgetsTag &a, const zebWidgetsTag &b)
{
    return a.count() < b.count();
}

bool zebWidgetsTagNumMoreThan(const zebWidgetsTag &a, const zebWidgetsTag &b)
{
    return a.count() >= b.count();
}
