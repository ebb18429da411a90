#include "zebGraph.h"

#include <zebLog.h>

#include <QHash>
#include <QPair>
#include <QSet>
#include <QVector>

namespace {

QString nodeName(const QObject *node)
{
    return node ? node->objectName() : QString();
}

} // namespace

// The edge list, and each node's in and out edges, are kept in insertion
// order with holes where edges were removed, and every edge knows its place
// in all three: adding, finding and removing an edge costs O(1), so a sort
// that removes and restores every edge stays linear. The holes are squeezed
// out once they outnumber the live entries.
class zebGraphPrivate
{
public:
    struct Edge
    {
        QObject *source;
        QObject *destination;
        int slot;    // place in order
        int outSlot; // place in the source's out list
        int inSlot;  // place in the destination's in list
    };
    struct Adjacency
    {
        QVector<int> out;
        QVector<int> in;
        int outLive = 0;
        int inLive = 0;
    };
    using Key = QPair<QObject *, QObject *>;

    QVector<QObject *> nodes;
    QSet<QObject *> nodeSet;

    QVector<Edge> records;
    QVector<int> freeIds;
    QHash<Key, int> index;
    QVector<int> order;
    int orderLive = 0;
    QHash<QObject *, Adjacency> adjacency;

    bool hasEdge(QObject *source, QObject *destination) const
    {
        return index.contains(Key(source, destination));
    }

    int predecessorCount(QObject *node) const
    {
        const auto it = adjacency.constFind(node);
        return it == adjacency.constEnd() ? 0 : it->inLive;
    }

    void insert(QObject *source, QObject *destination)
    {
        const Key key(source, destination);
        if (index.contains(key))
            return;
        int id;
        if (!freeIds.isEmpty()) {
            id = freeIds.takeLast();
        } else {
            id = records.size();
            records.append(Edge());
        }
        Edge &edge = records[id];
        edge.source = source;
        edge.destination = destination;
        edge.slot = order.size();
        order.append(id);
        ++orderLive;
        Adjacency &from = adjacency[source];
        edge.outSlot = from.out.size();
        from.out.append(id);
        ++from.outLive;
        Adjacency &to = adjacency[destination];
        // adjacency[destination] may have rehashed: reach the record again.
        records[id].inSlot = to.in.size();
        to.in.append(id);
        ++to.inLive;
        index.insert(key, id);
    }

    bool remove(QObject *source, QObject *destination)
    {
        const auto found = index.find(Key(source, destination));
        if (found == index.end())
            return false;
        const int id = found.value();
        index.erase(found);
        const Edge edge = records[id];
        order[edge.slot] = -1;
        --orderLive;
        Adjacency &from = adjacency[source];
        from.out[edge.outSlot] = -1;
        --from.outLive;
        Adjacency &to = adjacency[destination];
        to.in[edge.inSlot] = -1;
        --to.inLive;
        freeIds.append(id);
        squeezeOrder();
        squeezeOut(adjacency[source]);
        squeezeIn(adjacency[destination]);
        return true;
    }

    void squeezeOrder()
    {
        if (order.size() < 16 || orderLive * 2 > order.size())
            return;
        int next = 0;
        for (int id : qAsConst(order)) {
            if (id < 0)
                continue;
            records[id].slot = next;
            order[next++] = id;
        }
        order.resize(next);
    }

    void squeezeOut(Adjacency &adjacent)
    {
        if (adjacent.out.size() < 8 || adjacent.outLive * 2 > adjacent.out.size())
            return;
        int next = 0;
        for (int i = 0; i < adjacent.out.size(); ++i) {
            const int id = adjacent.out.at(i);
            if (id < 0)
                continue;
            records[id].outSlot = next;
            adjacent.out[next++] = id;
        }
        adjacent.out.resize(next);
    }

    void squeezeIn(Adjacency &adjacent)
    {
        if (adjacent.in.size() < 8 || adjacent.inLive * 2 > adjacent.in.size())
            return;
        int next = 0;
        for (int i = 0; i < adjacent.in.size(); ++i) {
            const int id = adjacent.in.at(i);
            if (id < 0)
                continue;
            records[id].inSlot = next;
            adjacent.in[next++] = id;
        }
        adjacent.in.resize(next);
    }

    QList<QObject *> successors(QObject *node) const
    {
        QList<QObject *> result;
        const auto it = adjacency.constFind(node);
        if (it == adjacency.constEnd())
            return result;
        result.reserve(it->outLive);
        for (int i = it->out.size() - 1; i >= 0; --i) {
            const int id = it->out.at(i);
            if (id >= 0)
                result.append(records.at(id).destination);
        }
        return result;
    }

    QList<QObject *> predecessors(QObject *node) const
    {
        QList<QObject *> result;
        const auto it = adjacency.constFind(node);
        if (it == adjacency.constEnd())
            return result;
        result.reserve(it->inLive);
        for (int i = it->in.size() - 1; i >= 0; --i) {
            const int id = it->in.at(i);
            if (id >= 0)
                result.append(records.at(id).source);
        }
        return result;
    }

    // The live edges in list order, as end-point pairs.
    QVector<Key> edgePairs() const
    {
        QVector<Key> result;
        result.reserve(orderLive);
        for (int id : order) {
            if (id >= 0)
                result.append(Key(records.at(id).source, records.at(id).destination));
        }
        return result;
    }

    void clear()
    {
        nodes.clear();
        nodeSet.clear();
        records.clear();
        freeIds.clear();
        index.clear();
        order.clear();
        orderLive = 0;
        adjacency.clear();
    }
};

zebGraph::zebGraph() : QObject(nullptr), d(new zebGraphPrivate)
{
}

zebGraph::zebGraph(const zebGraph &other) : QObject(nullptr), d(new zebGraphPrivate(*other.d))
{
}

zebGraph::~zebGraph()
{
    delete d;
}

zebGraph &zebGraph::operator=(const zebGraph &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

void zebGraph::addNode(QObject *node)
{
    if (d->nodeSet.contains(node))
        return;
    d->nodeSet.insert(node);
    d->nodes.append(node);
}

void zebGraph::deleteNode(QObject *node)
{
    if (!d->nodeSet.contains(node)) {
        zebLogWarn() << "removing unknown node from graph !" << nodeName(node);
        return;
    }
    // The node's edges, from the last of the edge list to the first.
    QVector<QPair<int, zebGraphPrivate::Key>> touching;
    const auto it = d->adjacency.constFind(node);
    if (it != d->adjacency.constEnd()) {
        for (int id : it->out) {
            if (id >= 0)
                touching.append({d->records.at(id).slot, {d->records.at(id).source, d->records.at(id).destination}});
        }
        for (int id : it->in) {
            // A self-loop is in both lists; take it once.
            if (id >= 0 && d->records.at(id).source != node)
                touching.append({d->records.at(id).slot, {d->records.at(id).source, d->records.at(id).destination}});
        }
    }
    std::sort(touching.begin(), touching.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &edge : qAsConst(touching))
        deleteEdge(zebGraphEdge(edge.second.first, edge.second.second));
    d->nodes.removeAll(node);
    d->nodeSet.remove(node);
}

void zebGraph::addEdge(zebGraphEdge edge)
{
    d->insert(edge.source(), edge.destination());
}

void zebGraph::deleteEdge(zebGraphEdge edge)
{
    d->remove(edge.source(), edge.destination());
}

QList<QObject *> zebGraph::rootNodes()
{
    QList<QObject *> result;
    for (QObject *node : qAsConst(d->nodes)) {
        if (d->predecessorCount(node) == 0)
            result.append(node);
    }
    return result;
}

QList<QObject *> zebGraph::succcessors(QObject *node)
{
    return d->successors(node);
}

QList<QObject *> zebGraph::predecessors(QObject *node)
{
    return d->predecessors(node);
}

QList<QObject *> zebGraph::nodes()
{
    return d->nodes.toList();
}

QList<zebGraphEdge> zebGraph::edges()
{
    QList<zebGraphEdge> result;
    result.reserve(d->orderLive);
    for (const auto &pair : d->edgePairs())
        result.append(zebGraphEdge(pair.first, pair.second));
    return result;
}

bool zebGraph::contains(QObject *node)
{
    return d->nodeSet.contains(node);
}

void zebGraph::clear()
{
    d->clear();
}

zebGraph zebGraph::subgraph(QObject *from, QObject *to)
{
    zebGraph g;
    QSet<QObject *> reached;
    g.addNode(from);
    reached.insert(from);

    // Breadth first along successors. The walk never expands to, but goes on
    // past it, and expands every other node once: nodes queued again before
    // they were reached cost nothing more.
    QList<QObject *> queue = succcessors(from);
    for (int head = 0; head < queue.size(); ++head) {
        QObject *node = queue.at(head);
        if (node == to || reached.contains(node))
            continue;
        g.addNode(node);
        reached.insert(node);
        const QList<QObject *> next = succcessors(node);
        for (QObject *successor : next) {
            if (successor != to && !reached.contains(successor))
                queue.append(successor);
        }
    }
    g.addNode(to);
    reached.insert(to);

    for (const auto &pair : d->edgePairs()) {
        if (reached.contains(pair.first) && reached.contains(pair.second))
            g.addEdge(zebGraphEdge(pair.first, pair.second));
    }
    return g;
}

QList<QObject *> zebGraph::topologicalSort()
{
    const QVector<zebGraphPrivate::Key> saved = d->edgePairs();

    // Kahn's order. End points the node list does not name take part like
    // listed ones: a source without predecessors starts after the roots.
    QList<QObject *> queue = rootNodes();
    {
        QSet<QObject *> seen;
        for (const auto &pair : saved) {
            QObject *source = pair.first;
            if (!d->nodeSet.contains(source) && d->predecessorCount(source) == 0 && !seen.contains(source)) {
                seen.insert(source);
                queue.append(source);
            }
        }
    }

    QList<QObject *> result;
    result.reserve(d->nodes.size());
    for (int head = 0; head < queue.size(); ++head) {
        QObject *node = queue.at(head);
        result.append(node);
        const QList<QObject *> next = succcessors(node);
        for (QObject *successor : next) {
            if (!d->hasEdge(node, successor))
                continue;
            deleteEdge(zebGraphEdge(node, successor));
            if (d->predecessorCount(successor) == 0)
                queue.append(successor);
        }
    }

    if (d->orderLive > 0) {
        const auto first = d->edgePairs().constFirst();
        zebLogError() << "Topological sorting has failed: the graph has at least one cycle"
                      << nodeName(first.first) << "->" << nodeName(first.second);
        result.clear();
    }

    for (const auto &pair : saved)
        addEdge(zebGraphEdge(pair.first, pair.second));
    return result;
}

QString zebGraph::description() const
{
    QString text;
    for (QObject *node : qAsConst(d->nodes))
        text += nodeName(node) + QLatin1Char('\n');
    for (const auto &pair : d->edgePairs())
        text += nodeName(pair.first) + QLatin1String(" -> ") + nodeName(pair.second) + QLatin1Char('\n');
    return text;
}
