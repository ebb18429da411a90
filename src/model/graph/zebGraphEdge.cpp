/*
 * Gives each edge a private record of two node pointers, so copying an edge duplicates the
 * pointers and leaves the nodes alone.
 */
#include "zebGraphEdge.h"

class zebGraphEdgePrivate
{
public:
    QObject *source = nullptr;
    QObject *destination = nullptr;
};

zebGraphEdge::zebGraphEdge() : d(new zebGraphEdgePrivate)
{
}

zebGraphEdge::zebGraphEdge(QObject *source, QObject *destination) : d(new zebGraphEdgePrivate)
{
    d->source = source;
    d->destination = destination;
}

zebGraphEdge::zebGraphEdge(const zebGraphEdge &other) : d(new zebGraphEdgePrivate(*other.d))
{
}

zebGraphEdge::~zebGraphEdge()
{
    delete d;
}

QObject *zebGraphEdge::source() const
{
    return d->source;
}

QObject *zebGraphEdge::destination() const
{
    return d->destination;
}

void zebGraphEdge::setSource(QObject *source)
{
    d->source = source;
}

void zebGraphEdge::setDestination(QObject *destination)
{
    d->destination = destination;
}

// Overwrites the record this edge already has, so nothing is allocated and self-assignment is
// harmless.
zebGraphEdge &zebGraphEdge::operator=(const zebGraphEdge &other)
{
    *d = *other.d;
    return *this;
}

bool zebGraphEdge::operator==(const zebGraphEdge &other) const
{
    // Direction counts: A to B differs from B to A.
    return d->source == other.d->source && d->destination == other.d->destination;
}
