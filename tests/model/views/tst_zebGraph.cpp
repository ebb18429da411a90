/*
 * Checks a directed graph of QObject pointers: neighbour queries, topological sort, node deletion,
 * subgraphs, description and copying. The text-based tests build a graph through nodePool, which
 * turns strings such as "a>b a>c" into nodes and edges, and turn results back into text with
 * names(), so order is compared along with content. Two subclasses override the virtual edge calls
 * to log or count what the graph does to itself. The graph is handed bare pointers, so a test
 * declares its nodes before its graph and keeps them until the graph is gone.
 */
#include "logCapture.h"

#include <zebGraph.h>

#include <QtTest>

#include <memory>
#include <numeric>
#include <random>

// Named nodes made on demand from a compact text: "a>b a>c" are two edges,
// "a b c" a node list.
class nodePool
{
public:
    // The same name gives the same pointer for the life of the pool, which owns the objects.
    // Asking for an unknown name creates a node but puts it in no graph, so pool("d") can serve as
    // a node the graph has not seen.
    QObject *operator()(const QString &name)
    {
        // operator[] inserts an empty pointer for a new name, and that emptiness is what marks the
        // object as still to be made.
        auto &slot = m_nodes[name];
        if (!slot) {
            slot.reset(new QObject);
            slot->setObjectName(name);
        }
        return slot.get();
    }

    // Lists the nodes in text order. Empty parts are skipped, so an empty string adds nothing.
    void addNodes(zebGraph &graph, const QString &names)
    {
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            graph.addNode((*this)(name));
    }

    // Adds edges without listing their ends by addNode(), so an edge may join nodes that were not
    // listed; the "unlisted" rows of sort_data() rely on this. Each part needs a '>', since
    // ends.at(1) is read unchecked.
    void addEdges(zebGraph &graph, const QString &edges)
    {
        for (const QString &edge : edges.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList ends = edge.split(QLatin1Char('>'));
            graph.addEdge(zebGraphEdge((*this)(ends.at(0)), (*this)(ends.at(1))));
        }
    }

private:
    std::map<QString, std::unique_ptr<QObject>> m_nodes;
};

// An empty list gives an empty string, which is how sort_data() writes the result of a failed
// sort.
static QString names(const QList<QObject *> &nodes)
{
    QStringList out;
    for (QObject *node : nodes)
        out << (node ? node->objectName() : QStringLiteral("<null>"));
    return out.join(QLatin1Char(' '));
}

// Reads both ends without a null check, unlike the overload for nodes, so it must not be given an
// edge with a null end. description() covers that case through the graph's own text.
static QString names(const QList<zebGraphEdge> &edges)
{
    QStringList out;
    for (const zebGraphEdge &edge : edges)
        out << edge.source()->objectName() + QLatin1Char('>') + edge.destination()->objectName();
    return out.join(QLatin1Char(' '));
}

// Records the calls the graph's own operations make through the virtual table.
class countingGraph : public zebGraph
{
public:
    // Logs first and forwards afterwards, so the list keeps the order in which the calls arrive.
    void addEdge(zebGraphEdge edge) override
    {
        calls << QStringLiteral("add ") + edge.source()->objectName() + QLatin1Char('>') + edge.destination()->objectName();
        zebGraph::addEdge(edge);
    }
    void deleteEdge(zebGraphEdge edge) override
    {
        calls << QStringLiteral("delete ") + edge.source()->objectName() + QLatin1Char('>')
                + edge.destination()->objectName();
        zebGraph::deleteEdge(edge);
    }
    // Also holds the calls a test makes while it builds the graph; clear it before the operation
    // to be observed.
    QStringList calls;
};

// Counts the edge deletions the graph makes, without looking at the nodes.
class deletionCountingGraph : public zebGraph
{
public:
    // The ends may be addresses at which no QObject lives, as in deleteEveryNodeOfALargeGraph(),
    // so nothing here may dereference them.
    void deleteEdge(zebGraphEdge edge) override
    {
        ++deletions;
        zebGraph::deleteEdge(edge);
    }
    int deletions = 0;
};

class tst_zebGraph : public QObject
{
    Q_OBJECT

private slots:
    // An edge is a plain value: a changed copy leaves the edge it was copied from as it was, and
    // equality takes direction into account, so b>a differs from a>b.
    void edge()
    {
        QObject a, b;
        zebGraphEdge empty;
        QVERIFY(!empty.source() && !empty.destination());
        zebGraphEdge ab(&a, &b);
        zebGraphEdge copy(ab);
        QVERIFY(copy == ab);
        QVERIFY(!(zebGraphEdge(&b, &a) == ab));
        copy.setSource(&b);
        QCOMPARE(copy.source(), &b);
        QCOMPARE(ab.source(), &a);
        empty = ab;
        QVERIFY(empty == ab);
        empty.setDestination(&a);
        QCOMPARE(ab.destination(), &b);
    }

    void neighbours()
    {
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("a b c"));
        // The second a>b is a duplicate and is dropped, which leaves two edges.
        pool.addEdges(graph, QStringLiteral("a>b a>c a>b"));
        QCOMPARE(graph.edges().size(), 2);
        // Successors come newest first: c was linked after b, so the answer is "c b". The orders
        // expected from the sort and the subgraph walk follow from this.
        QCOMPARE(names(graph.succcessors(pool("a"))), QStringLiteral("c b"));
        QCOMPARE(names(graph.predecessors(pool("b"))), QStringLiteral("a"));
        QCOMPARE(names(graph.rootNodes()), QStringLiteral("a"));
        QVERIFY(graph.contains(pool("c")));
        QVERIFY(!graph.contains(pool("d")));

        // There is an a>c but no c>a, so this deletion must change nothing.
        graph.deleteEdge(zebGraphEdge(pool("c"), pool("a")));
        QCOMPARE(graph.edges().size(), 2);
        graph.deleteEdge(zebGraphEdge(pool("a"), pool("c")));
        QCOMPARE(names(graph.edges()), QStringLiteral("a>b"));
        QCOMPARE(names(graph.succcessors(pool("a"))), QStringLiteral("b"));
        // c lost its one incoming edge and becomes a root again, while b is still held by a. Roots
        // come in the order of the node list.
        QCOMPARE(names(graph.rootNodes()), QStringLiteral("a c"));

        graph.clear();
        QVERIFY(graph.nodes().isEmpty());
        QVERIFY(graph.edges().isEmpty());
        // The neighbour tables must be emptied too, not just the node and edge lists.
        QVERIFY(graph.succcessors(pool("a")).isEmpty());
        QCOMPARE(graph.description(), QString());
    }

    void sort_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("edges");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("cycle"); // the edge named by the error line, or empty

        // Both b and c are free once a is taken; c comes first because successors are walked
        // newest first.
        QTest::newRow("fan out") << "a b c" << "a>b a>c" << "a c b" << "";
        QTest::newRow("isolated nodes") << "x y" << "" << "x y" << "";
        QTest::newRow("chain") << "c b a" << "a>b b>c" << "a b c" << "";
        // Taking a frees c and then b. d has two incoming edges and appears after both c and b are
        // taken.
        QTest::newRow("diamond") << "a b c d" << "a>b a>c b>d c>d" << "a c b d" << "";
        // A node known only from an edge is still part of the result, whether it is the
        // destination, as here, or the source, as in the next row.
        QTest::newRow("unlisted destination") << "a" << "a>b" << "a b" << "";
        QTest::newRow("unlisted source") << "b" << "a>b" << "a b" << "";
        QTest::newRow("unlisted sources after roots, in edge order")
                << "c r" << "y>c x>c" << "r y x c" << "";
        QTest::newRow("two-cycle") << "a b" << "a>b b>a" << "" << "a->b";
        QTest::newRow("self-loop") << "a" << "a>a" << "" << "a->a";
        // r is sorted and its edge set aside before the sort gets stuck, so the error names the
        // first edge left, a->b, and not r->a.
        QTest::newRow("cycle behind a root") << "r a b" << "r>a a>b b>a" << "" << "a->b";
        QTest::newRow("unlisted cycle") << "a" << "x>y y>x" << "" << "x->y";
    }
    void sort()
    {
        QFETCH(QString, listed);
        QFETCH(QString, edges);
        QFETCH(QString, order);
        QFETCH(QString, cycle);

        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, listed);
        pool.addEdges(graph, edges);
        // Taken before the sort, which removes edges while it works and has to put them back.
        const QString before = names(graph.edges());

        logCapture log(zebLog::Error);
        QCOMPARE(names(graph.topologicalSort()), order);
        const QStringList errors = log.matching(QStringLiteral("Topological sorting has failed: the graph has at least one cycle"));
        if (cycle.isEmpty()) {
            QVERIFY(errors.isEmpty());
            // After a successful sort the edges are back in their former order, not merely all
            // present.
            QCOMPARE(names(graph.edges()), before);
        } else {
            QCOMPARE(errors.size(), 1);
            const QStringList ends = cycle.split(QStringLiteral("->"));
            // The column's "a->b" becomes the logged form, with each name in quotes. The line is
            // trimmed because the log stream may leave a blank at its end.
            QVERIFY2(errors.first().trimmed().endsWith(QStringLiteral("cycle \"%1\" -> \"%2\"").arg(ends.at(0), ends.at(1))),
                     qPrintable(errors.first()));
            // Every edge is back, whatever the order.
            QStringList now = names(graph.edges()).split(QLatin1Char(' '));
            QStringList was = before.split(QLatin1Char(' '));
            now.sort();
            was.sort();
            QCOMPARE(now, was);
        }
    }

    // The sort takes out r>a and s>b, then stops at the cycle of a and b. The two edges left in
    // the graph stay in front, and the removed ones are appended in the order they were taken out.
    void failedSortRestoresRemainingEdgesFirst()
    {
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("r a b"));
        pool.addEdges(graph, QStringLiteral("r>a a>b s>b b>a"));
        logCapture log(zebLog::Error);
        QVERIFY(graph.topologicalSort().isEmpty());
        QCOMPARE(names(graph.edges()), QStringLiteral("a>b b>a r>a s>b"));
        QCOMPARE(names(graph.predecessors(pool("b"))), QStringLiteral("s a"));
        // Predecessors also come newest first. r>a was added before b>a but is put back after it,
        // so r now leads, where the original order would give "b r".
        QCOMPARE(names(graph.predecessors(pool("a"))), QStringLiteral("r b"));
    }

    // Each row has a fixed seed, so the generator yields the same numbers on every run and a
    // failure can be repeated.
    void randomDags_data()
    {
        QTest::addColumn<int>("nodeCount");
        QTest::addColumn<int>("edgeCount");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("sparse") << 200 << 300 << 1u;
        QTest::newRow("dense") << 60 << 1200 << 2u;
        QTest::newRow("hubs") << 500 << 5000 << 3u;
        QTest::newRow("some unlisted") << 300 << 900 << 4u;
    }
    // Checks the properties of a valid order instead of one expected order, since a graph has many
    // and the standard leaves the results of std::shuffle and the distribution to the library.
    void randomDags()
    {
        QFETCH(int, nodeCount);
        QFETCH(int, edgeCount);
        QFETCH(unsigned, seed);

        std::mt19937 random(seed);
        std::vector<std::unique_ptr<QObject>> objects;
        for (int i = 0; i < nodeCount; ++i) {
            objects.emplace_back(new QObject);
            objects.back()->setObjectName(QString::number(i));
        }
        // Edges go from a lower to a higher rank of a shuffled order, so the graph is acyclic.
        std::vector<int> rank(nodeCount);
        std::iota(rank.begin(), rank.end(), 0);
        std::shuffle(rank.begin(), rank.end(), random);
        // In this row positions 0, 7, 14 and so on are not listed, 43 of the 300 nodes, so the
        // graph can learn of them through edges alone.
        const bool someUnlisted = QByteArray(QTest::currentDataTag()) == "some unlisted";
        zebGraph graph;
        for (int i = 0; i < nodeCount; ++i) {
            if (!someUnlisted || i % 7)
                graph.addNode(objects[rank[i]].get());
        }
        // Hubs: most edges leave a few nodes.
        const bool hubs = QByteArray(QTest::currentDataTag()) == "hubs";
        std::uniform_int_distribution<int> any(0, nodeCount - 1);
        for (int i = 0; i < edgeCount; ++i) {
            // For hubs, every odd draw takes one end from positions 0 to 4, so about half of the
            // edges share five nodes.
            int a = hubs && i % 2 ? any(random) % 5 : any(random);
            int b = any(random);
            // An edge from a node to itself would be a cycle. Skipped draws and repeated pairs
            // mean the graph may end up with fewer than edgeCount edges.
            if (a == b)
                continue;
            // Keeps a below b, which is what makes the graph acyclic.
            if (a > b)
                std::swap(a, b);
            graph.addEdge(zebGraphEdge(objects[rank[a]].get(), objects[rank[b]].get()));
        }
        const QList<zebGraphEdge> edgesBefore = graph.edges();
        QVector<QList<QObject *>> successorsBefore;
        QVector<QList<QObject *>> predecessorsBefore;
        // Goes through all objects and not graph.nodes(), so unlisted nodes are compared too.
        for (auto &object : objects) {
            successorsBefore << graph.succcessors(object.get());
            predecessorsBefore << graph.predecessors(object.get());
        }

        const QList<QObject *> order = graph.topologicalSort();
        QHash<QObject *, int> position;
        for (int i = 0; i < order.size(); ++i) {
            // No node may appear twice in the order.
            QVERIFY(!position.contains(order.at(i)));
            position.insert(order.at(i), i);
        }
        for (const QObject *node : graph.nodes())
            QVERIFY(position.contains(const_cast<QObject *>(node)));
        for (const zebGraphEdge &edge : edgesBefore) {
            // The ends are checked as well as the listed nodes, because an end may be unlisted.
            QVERIFY(position.contains(edge.source()) && position.contains(edge.destination()));
            QVERIFY(position.value(edge.source()) < position.value(edge.destination()));
        }
        QVERIFY(graph.edges() == edgesBefore);
        for (int i = 0; i < nodeCount; ++i) {
            // The neighbour lists must come back in the same order too; sorting empties and
            // refills them.
            QCOMPARE(graph.succcessors(objects[i].get()), successorsBefore.at(i));
            QCOMPARE(graph.predecessors(objects[i].get()), predecessorsBefore.at(i));
        }
    }

    void virtualCalls()
    {
        nodePool pool;
        countingGraph graph;
        pool.addNodes(graph, QStringLiteral("a b c"));
        pool.addEdges(graph, QStringLiteral("a>b b>c a>c"));
        graph.calls.clear();

        QCOMPARE(names(graph.topologicalSort()), QStringLiteral("a b c"));
        // a's successors are walked newest first, so a>c goes first, but c is still held by b>c.
        // a>b then frees b, and b>c frees c. The edges return in their original order, not in the
        // order of deletion, which keeps edges() unchanged.
        QCOMPARE(graph.calls, QStringList({"delete a>c", "delete a>b", "delete b>c", "add a>b", "add b>c", "add a>c"}));
        QCOMPARE(names(graph.edges()), QStringLiteral("a>b b>c a>c"));

        graph.calls.clear();
        graph.deleteNode(pool("b"));
        // Deleting a node removes its outgoing edges before its incoming ones, each through the
        // virtual deleteEdge().
        QCOMPARE(graph.calls, QStringList({"delete b>c", "delete a>b"}));
        QCOMPARE(names(graph.nodes()), QStringLiteral("a c"));
        QCOMPARE(names(graph.succcessors(pool("a"))), QStringLiteral("c"));
    }

    void deleteNode()
    {
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("a b c"));
        // b>b is both an outgoing and an incoming edge of b, so the deletion must cope with
        // meeting it from both sides.
        pool.addEdges(graph, QStringLiteral("a>b b>c b>b"));
        graph.deleteNode(pool("b"));
        QCOMPARE(names(graph.nodes()), QStringLiteral("a c"));
        QVERIFY(graph.edges().isEmpty());
        QVERIFY(graph.succcessors(pool("a")).isEmpty());
        QVERIFY(graph.predecessors(pool("c")).isEmpty());

        // Deleting an unknown node or a null one gives one warning each and leaves the graph as it
        // was.
        logCapture log(zebLog::Warn);
        graph.deleteNode(pool("z"));
        graph.deleteNode(nullptr);
        const QStringList warnings = log.matching(QStringLiteral("removing unknown node from graph !"));
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings.at(0).trimmed().endsWith(QStringLiteral("! \"z\"")));
        QCOMPARE(names(graph.nodes()), QStringLiteral("a c"));
    }

    // The two directions break the chain from opposite ends: first to last deletes each edge
    // through its source, last to first through its destination.
    void deleteEveryNodeOfALargeGraph_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("first to last") << false;
        QTest::newRow("last to first") << true;
    }
    // Two million nodes, the first 200000 a chain: as long as each deletion
    // costs a walk over the node list, this takes far longer than the test
    // may run.
    void deleteEveryNodeOfALargeGraph()
    {
        QFETCH(bool, backwards);
        const int nodeCount = 2000000, chained = 200000;
        // The graph compares and hashes node pointers and reads a node only
        // for its name, which this test never asks for: distinct addresses
        // stand in for two million objects.
        std::vector<char> storage(nodeCount);
        std::vector<QObject *> nodes(nodeCount);
        for (int i = 0; i < nodeCount; ++i)
            nodes[i] = reinterpret_cast<QObject *>(&storage[i]);

        deletionCountingGraph graph;
        for (QObject *node : nodes)
            graph.addNode(node);
        // Links 200000 nodes with 199999 edges, the number of deletions expected at the end.
        for (int i = 0; i + 1 < chained; ++i)
            graph.addEdge(zebGraphEdge(nodes[i], nodes[i + 1]));

        for (int step = 0; step < nodeCount; ++step) {
            const int i = backwards ? nodeCount - 1 - step : step;
            graph.deleteNode(nodes[i]);
            // At step 1000000, 1000001 nodes are gone and 999999 are left. Going forwards the list
            // starts at node 1000001; going backwards i is 999999 and the list ends at node
            // 999998.
            if (step == nodeCount / 2) {
                const QList<QObject *> left = graph.nodes();
                QCOMPARE(left.size(), nodeCount / 2 - 1);
                QCOMPARE(left.first(), nodes[backwards ? 0 : step + 1]);
                QCOMPARE(left.last(), nodes[backwards ? i - 1 : nodeCount - 1]);
            }
        }
        // Each edge is deleted once, by the first of its ends to go.
        QCOMPARE(graph.deletions, chained - 1);
        QVERIFY(graph.nodes().isEmpty());
        QVERIFY(graph.edges().isEmpty());
        QVERIFY(graph.rootNodes().isEmpty());
        QVERIFY(!graph.contains(nodes[0]));

        // Nodes listed again come in the order they are added.
        graph.addNode(nodes[7]);
        graph.addNode(nodes[3]);
        // Adding a listed node again neither repeats nor moves it, so 7 stays ahead of 3.
        graph.addNode(nodes[7]);
        QCOMPARE(graph.nodes(), QList<QObject *>({nodes[7], nodes[3]}));
    }

    void subgraph_data()
    {
        QTest::addColumn<QString>("edges");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("subEdges");
        QTest::newRow("chain and branch") << "a>b b>c c>d a>x" << "a x b c d" << "a>b b>c c>d a>x";
        // The walk goes on past d, which it meets first.
        QTest::newRow("shortcut to the end added last")
                << "a>b b>c c>d a>x a>d" << "a x b c d" << "a>b b>c c>d a>x a>d";
        // The walk stops at the end node: d>e and what follows it are left out.
        QTest::newRow("nothing past the end") << "a>b b>d d>e e>f" << "a b d" << "a>b b>d";
        // The end node is listed even though no path leads to it, while c, which is neither
        // reached nor the end, is not.
        QTest::newRow("unreachable end") << "a>b c>d" << "a b d" << "a>b";
        // e is reached through c and through b but listed once. Nodes come in walking order, c
        // before b, whereas the edges keep the order of the full graph.
        QTest::newRow("diamond met twice") << "a>b a>c b>e c>e e>d" << "a c b e d" << "a>b a>c b>e c>e e>d";
    }
    void subgraph()
    {
        QFETCH(QString, edges);
        QFETCH(QString, nodes);
        QFETCH(QString, subEdges);
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("a b c d e f x"));
        pool.addEdges(graph, edges);
        zebGraph part = graph.subgraph(pool("a"), pool("d"));
        QCOMPARE(names(part.nodes()), nodes);
        QCOMPARE(names(part.edges()), subEdges);
        QVERIFY(!part.parent());
    }

    void layeredSubgraphExpandsEachNodeOnce()
    {
        // Thirty layers of two nodes, each linked to both nodes of the next:
        // a walk that expands a node every time it is queued never ends.
        std::vector<std::unique_ptr<QObject>> objects;
        zebGraph graph;
        for (int i = 0; i < 62; ++i) {
            objects.emplace_back(new QObject);
            graph.addNode(objects.back().get());
        }
        // Node k of a layer has index 2 * layer + k. The last pass links nodes 58 and 59 to 60 and
        // 61, hence 62 objects.
        for (int layer = 0; layer < 30; ++layer) {
            for (int from = 0; from < 2; ++from) {
                for (int to = 0; to < 2; ++to)
                    graph.addEdge(zebGraphEdge(objects[2 * layer + from].get(), objects[2 * layer + 2 + to].get()));
            }
        }
        zebGraph part = graph.subgraph(objects[0].get(), objects[61].get());
        QCOMPARE(part.nodes().size(), 61); // node 1 lies beside the start, not after it
        // Of the 120 edges, the two that leave node 1 are absent, which gives 118.
        QCOMPARE(part.edges().size(), 4 * 30 - 2);
    }

    void description()
    {
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("alpha beta"));
        pool.addEdges(graph, QStringLiteral("alpha>beta"));
        // One line for each listed node, followed by one line for each edge.
        QCOMPARE(graph.description(), QStringLiteral("alpha\nbeta\nalpha -> beta\n"));

        // Null nodes and end points are named by an empty string.
        zebGraph withNull;
        withNull.addNode(nullptr);
        // alpha is not listed here, so it shows up in the edge line alone.
        withNull.addEdge(zebGraphEdge(pool("alpha"), nullptr));
        QCOMPARE(withNull.description(), QStringLiteral("\nalpha -> \n"));
        logCapture log(zebLog::Error);
        // An edge from null to null counts as a self-loop, so the sort must fail and name both
        // ends by empty strings without dereferencing them.
        withNull.addEdge(zebGraphEdge(nullptr, nullptr));
        QVERIFY(withNull.topologicalSort().isEmpty());
        QCOMPARE(log.matching(QStringLiteral("cycle \"\" -> \"\"")).size(), 1);
    }

    void copyAndAssign()
    {
        nodePool pool;
        zebGraph graph;
        pool.addNodes(graph, QStringLiteral("a b c"));
        pool.addEdges(graph, QStringLiteral("a>b a>c"));

        zebGraph copy(graph);
        zebGraph assigned;
        // Gives the target a node of its own, to show that assignment replaces the old content
        // instead of adding to it.
        pool.addNodes(assigned, QStringLiteral("x"));
        assigned = graph;
        for (zebGraph *g : {&copy, &assigned}) {
            QCOMPARE(names(g->nodes()), QStringLiteral("a b c"));
            QCOMPARE(names(g->edges()), QStringLiteral("a>b a>c"));
            QCOMPARE(names(g->succcessors(pool("a"))), QStringLiteral("c b"));
            QCOMPARE(names(g->predecessors(pool("c"))), QStringLiteral("a"));
        }
        // Changing the assigned graph must leave the source alone. The graphs share the pool's
        // nodes, but not their lists or neighbour tables.
        assigned.deleteNode(pool("c"));
        QCOMPARE(names(graph.nodes()), QStringLiteral("a b c"));
        QCOMPARE(names(graph.succcessors(pool("a"))), QStringLiteral("c b"));
        QCOMPARE(names(assigned.succcessors(pool("a"))), QStringLiteral("b"));
    }
};

// The graph needs no GUI, so this main creates a plain QCoreApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_zebGraph)
#include "tst_zebGraph.moc"
