#pragma once

#include "zebModelExport.h"
#include "zebGraphEdge.h"

#include <QList>
#include <QObject>
#include <QString>

class zebGraphPrivate;

// A small directed graph over arbitrary QObject pointers, for pipelines of
// model objects: roots, neighbours, the part between two nodes, an order in
// which every node follows its predecessors, and a plain-text dump. The
// graph stores and compares pointers; it never owns or deletes a node.
//
// The node list and the edge list are kept apart: adding an edge does not
// list its end points as nodes.
class ZEBMODEL_EXPORT zebGraph : public QObject
{
    Q_OBJECT

public:
    zebGraph();
    zebGraph(const zebGraph &other);
    ~zebGraph() override;

    zebGraph &operator=(const zebGraph &other);

    virtual void addNode(QObject *node);
    virtual void deleteNode(QObject *node);
    virtual void addEdge(zebGraphEdge edge);
    virtual void deleteEdge(zebGraphEdge edge);

    QList<QObject *> rootNodes();
    // Most recently added edge first.
    QList<QObject *> succcessors(QObject *node);
    QList<QObject *> predecessors(QObject *node);

    QList<QObject *> nodes();
    QList<zebGraphEdge> edges();
    bool contains(QObject *node);

    void clear();

    zebGraph subgraph(QObject *from, QObject *to);
    QList<QObject *> topologicalSort();

    QString description() const;

private:
    zebGraphPrivate *d;
};
