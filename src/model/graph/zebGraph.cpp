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

// Every pointer the graph meets (a listed node or an edge's end point) gets a
// dense number, so the edges and the neighbour lists are plain arrays. The
// edge list and each node's in and out lists keep insertion order, and every
// edge knows its place in all three: an entry counts only while its edge is
// live and still placed there, so removing an edge touches its record and
// two counters, and adding it back appends. Adding, finding and removing an
// edge cost O(1), and a sort that removes and restores every edge stays
// linear. Stale entries are squeezed out once they outnumber the live ones. A
// removed edge keeps its record, so that adding it back (as the sort does)
// finds it again; the records are rebuilt once the dead ones outnumber the
// live ones.
class zebGraphPrivate
{
public:
    struct Node
    {
        QObject *object = nullptr;
        bool listed = false;
        int listSlot = -1; // place in the node list while listed
        int outLive = 0;
        int inLive = 0;
        QVector<int> out; // edge records, oldest first; -1 where removed
        QVector<int> in;
    };
    struct Edge
    {
        int source;
        int destination;
        int slot;    // place in order
        int outSlot; // place in the source's out list
        int inSlot;  // place in the destination's in list
        bool live;
    };
    using Pair = QPair<QObject *, QObject *>;

    // The two open-addressing tables hold only numbers (-1: empty) and compare
    // through the record they name, which the caller reads next anyway: small
    // tables keep a sort of a million edges in the caches.
    // The node list: node numbers in the order they were listed, -1 where
    // one was removed, so a removal costs O(1) instead of a shift of the
    // whole list; squeezed once the gaps outnumber the nodes.
    QVector<int> nodeOrder;
    int nodesLive = 0;
    QVector<int> ids;         // over pointers; null has nullId
    int idBits = 0;
    int nullId = -1;
    QVector<Node> info;

    QVector<Edge> records;
    int deadRecords = 0;
    QVector<int> buckets; // over (source, destination) numbers
    int bucketBits = 0;
    QVector<int> order; // the edge list: records, -1 where removed
    int orderLive = 0;

    static quint64 keyOf(int source, int destination)
    {
        return (quint64(quint32(source)) << 32) | quint32(destination);
    }

    int bucketOf(quint64 key) const
    {
        return int((key * Q_UINT64_C(0x9E3779B97F4A7C15)) >> (64 - bucketBits));
    }

    // The record of the pair, live or dead, or -1.
    int findRecord(int source, int destination) const
    {
        if (buckets.isEmpty())
            return -1;
        const quint64 key = keyOf(source, destination);
        const int mask = buckets.size() - 1;
        for (int b = bucketOf(key);; b = (b + 1) & mask) {
            const int edge = buckets.at(b);
            if (edge < 0)
                return -1;
            const Edge &e = records.at(edge);
            if (e.source == source && e.destination == destination)
                return edge;
        }
    }

    void placeBucket(quint64 key, int edge)
    {
        const int mask = buckets.size() - 1;
        int b = bucketOf(key);
        while (buckets.at(b) >= 0)
            b = (b + 1) & mask;
        buckets[b] = edge;
    }

    // Whether the table was rebuilt (every record placed, the last one too).
    bool growBuckets()
    {
        if (records.size() * 2 <= buckets.size())
            return false;
        bucketBits = qMax(4, bucketBits + 1);
        while ((1 << bucketBits) < records.size() * 2)
            ++bucketBits;
        buckets = QVector<int>(1 << bucketBits, -1);
        for (int id = 0; id < records.size(); ++id)
            placeBucket(keyOf(records.at(id).source, records.at(id).destination), id);
        return true;
    }

    int slotOf(const QObject *object) const
    {
        return int((quint64(quintptr(object)) * Q_UINT64_C(0x9E3779B97F4A7C15)) >> (64 - idBits));
    }

    int idOf(const QObject *object) const
    {
        if (!object)
            return nullId;
        if (ids.isEmpty())
            return -1;
        const int mask = ids.size() - 1;
        for (int s = slotOf(object);; s = (s + 1) & mask) {
            const int id = ids.at(s);
            if (id < 0)
                return -1;
            if (info.at(id).object == object)
                return id;
        }
    }

    void placeId(QObject *object, int id)
    {
        const int mask = ids.size() - 1;
        int s = slotOf(object);
        while (ids.at(s) >= 0)
            s = (s + 1) & mask;
        ids[s] = id;
    }

    int makeId(QObject *object)
    {
        const int known = idOf(object);
        if (known >= 0)
            return known;
        const int id = info.size();
        info.append(Node());
        info.last().object = object;
        if (!object) {
            nullId = id;
            return id;
        }
        if (info.size() * 2 > ids.size()) {
            idBits = qMax(4, idBits + 1);
            while ((1 << idBits) < info.size() * 2)
                ++idBits;
            ids = QVector<int>(1 << idBits, -1);
            for (int i = 0; i < info.size(); ++i) {
                if (info.at(i).object)
                    placeId(info.at(i).object, i);
            }
        } else {
            placeId(object, id);
        }
        return id;
    }

    bool hasEdge(QObject *source, QObject *destination) const
    {
        const int s = idOf(source);
        const int t = idOf(destination);
        if (s < 0 || t < 0)
            return false;
        const int edge = findRecord(s, t);
        return edge >= 0 && records.at(edge).live;
    }

    int predecessorCount(QObject *node) const
    {
        const int id = idOf(node);
        return id < 0 ? 0 : info.at(id).inLive;
    }

    bool isListed(QObject *node) const
    {
        const int id = idOf(node);
        return id >= 0 && info.at(id).listed;
    }

    // Whether the entry at pos of a list stands for edge.
    bool holds(int edge, int pos, int Edge::*place) const
    {
        const Edge &e = records.at(edge);
        return e.live && e.*place == pos;
    }

    void link(int edge)
    {
        Edge &e = records[edge];
        e.live = true;
        e.slot = order.size();
        order.append(edge);
        ++orderLive;
        Node &from = info[e.source];
        e.outSlot = from.out.size();
        from.out.append(edge);
        ++from.outLive;
        Node &to = info[e.destination];
        records[edge].inSlot = to.in.size();
        to.in.append(edge);
        ++to.inLive;
        squeeze(order, orderLive, &Edge::slot);
        squeeze(info[records.at(edge).source].out, info.at(records.at(edge).source).outLive, &Edge::outSlot);
        squeeze(info[records.at(edge).destination].in, info.at(records.at(edge).destination).inLive, &Edge::inSlot);
    }

    void insert(QObject *source, QObject *destination)
    {
        const int s = makeId(source);
        const int t = makeId(destination);
        int edge = findRecord(s, t);
        if (edge >= 0) {
            if (records.at(edge).live)
                return;
            --deadRecords;
        } else {
            if (deadRecords > 1024 && deadRecords > records.size() - deadRecords) {
                dropDeadRecords();
                insert(source, destination);
                return;
            }
            edge = records.size();
            records.append(Edge{s, t, 0, 0, 0, false});
            if (!growBuckets())
                placeBucket(keyOf(s, t), edge);
        }
        link(edge);
    }

    bool remove(QObject *source, QObject *destination)
    {
        const int s = idOf(source);
        const int t = idOf(destination);
        if (s < 0 || t < 0)
            return false;
        const int edge = findRecord(s, t);
        if (edge < 0 || !records.at(edge).live)
            return false;
        records[edge].live = false;
        ++deadRecords;
        --orderLive;
        --info[s].outLive;
        --info[t].inLive;
        return true;
    }

    void squeeze(QVector<int> &list, int live, int Edge::*place)
    {
        if (list.size() < 16 || list.size() <= 2 * live)
            return;
        int next = 0;
        for (int i = 0; i < list.size(); ++i) {
            const int edge = list.at(i);
            if (!holds(edge, i, place))
                continue;
            records[edge].*place = next;
            list[next++] = edge;
        }
        list.resize(next);
    }

    // Rebuilds the edge records from the live edges, in list order. A node's
    // in and out lists follow the edge list's order, so they come out as before.
    void dropDeadRecords()
    {
        const QVector<QPair<int, int>> live = liveEdges();
        records.clear();
        deadRecords = 0;
        order.clear();
        orderLive = 0;
        buckets.clear();
        bucketBits = 0;
        for (Node &node : info) {
            node.out.clear();
            node.in.clear();
            node.outLive = node.inLive = 0;
        }
        records.reserve(live.size());
        for (const auto &pair : live)
            records.append(Edge{pair.first, pair.second, 0, 0, 0, false});
        growBuckets();
        for (int edge = 0; edge < records.size(); ++edge)
            link(edge);
    }

    QVector<QPair<int, int>> liveEdges() const
    {
        QVector<QPair<int, int>> result;
        result.reserve(orderLive);
        for (int i = 0; i < order.size(); ++i) {
            const int edge = order.at(i);
            if (holds(edge, i, &Edge::slot))
                result.append({records.at(edge).source, records.at(edge).destination});
        }
        return result;
    }

    // The live edges in list order, as end-point pairs.
    QVector<Pair> edgePairs() const
    {
        QVector<Pair> result;
        result.reserve(orderLive);
        for (int i = 0; i < order.size(); ++i) {
            const int edge = order.at(i);
            if (holds(edge, i, &Edge::slot))
                result.append(Pair(info.at(records.at(edge).source).object, info.at(records.at(edge).destination).object));
        }
        return result;
    }

    // Most recently added edge first.
    QList<QObject *> neighbours(QObject *node, bool outgoing) const
    {
        QList<QObject *> result;
        const int id = idOf(node);
        if (id < 0)
            return result;
        const Node &n = info.at(id);
        const QVector<int> &list = outgoing ? n.out : n.in;
        result.reserve(outgoing ? n.outLive : n.inLive);
        for (int i = list.size() - 1; i >= 0; --i) {
            const int edge = list.at(i);
            if (holds(edge, i, outgoing ? &Edge::outSlot : &Edge::inSlot))
                result.append(info.at(outgoing ? records.at(edge).destination : records.at(edge).source).object);
        }
        return result;
    }

    void listNode(int id)
    {
        info[id].listed = true;
        info[id].listSlot = nodeOrder.size();
        nodeOrder.append(id);
        ++nodesLive;
    }

    void unlistNode(int id)
    {
        nodeOrder[info.at(id).listSlot] = -1;
        info[id].listed = false;
        info[id].listSlot = -1;
        --nodesLive;
        if (nodeOrder.size() < 16 || nodeOrder.size() <= 2 * nodesLive)
            return;
        int next = 0;
        for (int i = 0; i < nodeOrder.size(); ++i) {
            const int node = nodeOrder.at(i);
            if (node < 0)
                continue;
            info[node].listSlot = next;
            nodeOrder[next++] = node;
        }
        nodeOrder.resize(next);
    }

    // The listed nodes, in the order they were listed.
    template <class Visit>
    void forEachNode(Visit visit) const
    {
        for (const int id : nodeOrder) {
            if (id >= 0)
                visit(info.at(id).object);
        }
    }

    void clear() { *this = zebGraphPrivate(); }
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
    const int id = d->makeId(node);
    if (d->info.at(id).listed)
        return;
    d->listNode(id);
}

void zebGraph::deleteNode(QObject *node)
{
    if (!d->isListed(node)) {
        zebLogWarn() << "removing unknown node from graph !" << nodeName(node);
        return;
    }
    // The node's edges, from the last of the edge list to the first.
    const int id = d->idOf(node);
    QVector<QPair<int, zebGraphPrivate::Pair>> touching;
    const zebGraphPrivate::Node &n = d->info.at(id);
    for (const QVector<int> *list : {&n.out, &n.in}) {
        const auto place = list == &n.out ? &zebGraphPrivate::Edge::outSlot : &zebGraphPrivate::Edge::inSlot;
        for (int i = 0; i < list->size(); ++i) {
            const int edge = list->at(i);
            if (!d->holds(edge, i, place))
                continue;
            const zebGraphPrivate::Edge &e = d->records.at(edge);
            // A self-loop is in both lists; take it once.
            if (list == &n.in && e.source == id)
                continue;
            touching.append({e.slot, {d->info.at(e.source).object, d->info.at(e.destination).object}});
        }
    }
    std::sort(touching.begin(), touching.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &edge : qAsConst(touching))
        deleteEdge(zebGraphEdge(edge.second.first, edge.second.second));
    // An override of deleteEdge may have removed the node already.
    if (d->isListed(node))
        d->unlistNode(d->idOf(node));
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
    d->forEachNode([&](QObject *node) {
        if (d->predecessorCount(node) == 0)
            result.append(node);
    });
    return result;
}

QList<QObject *> zebGraph::succcessors(QObject *node)
{
    return d->neighbours(node, true);
}

QList<QObject *> zebGraph::predecessors(QObject *node)
{
    return d->neighbours(node, false);
}

QList<QObject *> zebGraph::nodes()
{
    QList<QObject *> result;
    result.reserve(d->nodesLive);
    d->forEachNode([&](QObject *node) { result.append(node); });
    return result;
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
    return d->isListed(node);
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
    const QVector<zebGraphPrivate::Pair> saved = d->edgePairs();

    // Kahn's order. End points the node list does not name take part like
    // listed ones: a source without predecessors starts after the roots.
    QList<QObject *> queue = rootNodes();
    {
        QSet<QObject *> seen;
        for (const auto &pair : saved) {
            QObject *source = pair.first;
            if (!d->isListed(source) && d->predecessorCount(source) == 0 && !seen.contains(source)) {
                seen.insert(source);
                queue.append(source);
            }
        }
    }

    // Every removal goes through the virtual deleteEdge, and the state is read
    // back afterwards, so an override sees (and may change) each step.
    QVector<QPair<int, int>> next; // (edge record, destination) of one node's out edges
    for (int head = 0; head < queue.size(); ++head) {
        QObject *node = queue.at(head);
        const int id = d->idOf(node);
        next.clear();
        if (id >= 0) {
            const QVector<int> &out = d->info.at(id).out;
            for (int i = out.size() - 1; i >= 0; --i) {
                if (d->holds(out.at(i), i, &zebGraphPrivate::Edge::outSlot))
                    next.append({out.at(i), d->records.at(out.at(i)).destination});
            }
        }
        for (const auto &edge : qAsConst(next)) {
            if (edge.first >= d->records.size() || !d->records.at(edge.first).live
                || d->records.at(edge.first).source != id || d->records.at(edge.first).destination != edge.second)
                continue;
            QObject *successor = d->info.at(edge.second).object;
            deleteEdge(zebGraphEdge(node, successor));
            if (edge.second < d->info.size() && d->info.at(edge.second).inLive == 0)
                queue.append(successor);
        }
    }

    QList<QObject *> result;
    if (d->orderLive > 0) {
        const auto first = d->edgePairs().constFirst();
        zebLogError() << "Topological sorting has failed: the graph has at least one cycle"
                      << nodeName(first.first) << "->" << nodeName(first.second);
    } else {
        result = queue;
    }

    for (const auto &pair : saved)
        addEdge(zebGraphEdge(pair.first, pair.second));
    return result;
}

QString zebGraph::description() const
{
    QString text;
    d->forEachNode([&](QObject *node) { text += nodeName(node) + QLatin1Char('\n'); });
    for (const auto &pair : d->edgePairs())
        text += nodeName(pair.first) + QLatin1String(" -> ") + nodeName(pair.second) + QLatin1Char('\n');
    return text;
}
