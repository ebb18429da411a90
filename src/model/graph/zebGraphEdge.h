#pragma once

#include "zebModelExport.h"

class QObject;
class zebGraphEdgePrivate;

// A directed edge of a zebGraph: two node pointers, compared by identity.
// The graph never owns the nodes an edge names.
class ZEBMODEL_EXPORT zebGraphEdge
{
public:
    zebGraphEdge();
    zebGraphEdge(QObject *source, QObject *destination);
    zebGraphEdge(const zebGraphEdge &other);
    virtual ~zebGraphEdge();

    virtual QObject *source() const;
    virtual QObject *destination() const;

    void setSource(QObject *source);
    void setDestination(QObject *destination);

    zebGraphEdge &operator=(const zebGraphEdge &other);
    bool operator==(const zebGraphEdge &other) const;

private:
    zebGraphEdgePrivate *d;
};
