/*
 * Checks the process-wide view factory: registering creators, naming and recording the views it
 * makes, counting them by type, deleting them, and attaching matching handlers to them. All tests
 * share the one factory instance, and registrations outlast clear(), so later tests see what
 * earlier ones registered. Before each test init() empties the records and completes pending
 * deletions, which makes names start at index 0 again. Views are normally deleted by deferred
 * deletion, so the tests watch them with QPointer and call flushDeletions() before checking that
 * they are gone.
 */
#include "viewFixtures.h"

#include <zebAbstractViewFactory.h>
#include <zebSmartPointer.h>

#include <QtTest>

// Views of two classes, one of them naming itself.
class plotView : public testView
{
    Q_OBJECT
public:
    // Sets no object name, so the factory's views of this class are called plotView0, plotView1
    // and so on.
    plotView() : testView(QStringLiteral("plotView")) {}
};

class namedView : public testView
{
    Q_OBJECT
public:
    // The object name set here becomes the base of the generated one: N0, then N1.
    namedView() : testView(QStringLiteral("namedView")) { setObjectName(QStringLiteral("N")); }
};

// Registered under both "plot" and "plot2", which gives two view types with one class.
static zebAbstractView *createPlot() { return new plotView; }
static zebAbstractView *createNamed() { return new namedView; }
// A creator that yields nothing: create() must then return null without recording, counting or
// signalling anything.
static zebAbstractView *createNothing() { return nullptr; }

// Number of countedHandler objects alive, over all handler kinds. handlerMatching() sets it to 0
// before it counts.
static int s_handlersAlive = 0;
template <class Handler>
class countedHandler : public Handler
{
public:
    explicit countedHandler(const QString &identifier) : Handler(identifier) { ++s_handlersAlive; }
    // The override shows that the base destructor is virtual, so deleting through a base pointer
    // is counted too.
    ~countedHandler() override { --s_handlersAlive; }
};

static zebAbstractViewAnimator *createAnyAnimator() { return new countedHandler<testAnimator>(QStringLiteral("anyAnimator")); }
static zebAbstractViewAnimator *createPlotAnimator() { return new countedHandler<testAnimator>(QStringLiteral("plotAnimator")); }
static zebAbstractViewAnimator *createUpperAnimator() { return new countedHandler<testAnimator>(QStringLiteral("upperAnimator")); }
// An empty identifier, which a view refuses to store. This is how a handler that is created but
// never attached comes about.
static zebAbstractViewAnimator *createNamelessAnimator() { return new countedHandler<testAnimator>(QString()); }
static zebAbstractViewAnimator *createNoAnimator() { return nullptr; }
static zebAbstractViewNavigator *createPlotNavigator() { return new countedHandler<testNavigator>(QStringLiteral("plotNavigator")); }
static zebAbstractViewInteractor *createPlotInteractor() { return new countedHandler<testInteractor>(QStringLiteral("plotInteractor")); }

// A view's deletion releases its handlers, whose deletion is deferred again.
static void flushDeletions()
{
    // Delivers waiting deferred deletions at once, without running an event loop. A later round
    // picks up deletions posted during an earlier one, as when a view releases its handlers.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The handler types registered in handlerMatching() and handlerKeys() stay registered, so "plot"
// views made by the tests after them carry handlers as well.
class tst_zebAbstractViewFactory : public QObject
{
    Q_OBJECT

    zebAbstractViewFactory *factory = nullptr;

private slots:
    void initTestCase()
    {
        factory = zebAbstractViewFactory::instance();
        QCOMPARE(zebAbstractViewFactory::instance(), factory);
        QVERIFY(factory->registerViewType(QStringLiteral("plot"), &createPlot));
        // The optional third argument is the interface the type is listed under; interfaces()
        // below relies on "plot2" and "named" sharing "chart".
        QVERIFY(factory->registerViewType(QStringLiteral("plot2"), &createPlot, QStringLiteral("chart")));
        QVERIFY(factory->registerViewType(QStringLiteral("named"), &createNamed, QStringLiteral("chart")));
        QVERIFY(factory->registerViewType(QStringLiteral("nothing"), &createNothing));
        // A type name can be taken once. The first creator stays in place, which is why "plot"
        // keeps giving plotView objects in the tests below.
        QVERIFY(!factory->registerViewType(QStringLiteral("plot"), &createNamed));
    }

    void init()
    {
        // clear() schedules the deletions and the flush carries them out, so the order matters:
        // the other way round, old views would live on into the test.
        factory->clear();
        flushDeletions();
    }

    void unregisteredAndNullCreators_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("no creator") << "table";
        QTest::newRow("creator gives null") << "nothing";
    }
    void unregisteredAndNullCreators()
    {
        QFETCH(QString, type);
        QSignalSpy created(factory, SIGNAL(created(zebAbstractView *, const QString&)));
        QVERIFY(!factory->create(type));
        // The smart pointer variant has to fail in the same way, with an empty pointer.
        QVERIFY(factory->createSmartPointer(type).isNull());
        QCOMPARE(created.count(), 0);
        QCOMPARE(factory->size(type), 0u);
        QVERIFY(factory->viewNames().isEmpty());
    }

    void naming()
    {
        QSignalSpy created(factory, SIGNAL(created(zebAbstractView *, const QString&)));
        zebAbstractView *c0 = factory->create(QStringLiteral("plot"));
        zebAbstractView *c1 = factory->create(QStringLiteral("plot"));
        zebAbstractView *c2 = factory->create(QStringLiteral("plot"));
        QCOMPARE(c0->objectName(), QStringLiteral("plotView0"));
        QCOMPARE(c1->objectName(), QStringLiteral("plotView1"));
        QCOMPARE(c2->objectName(), QStringLiteral("plotView2"));
        // Only the object name is generated; name() is left to the user of the view.
        QVERIFY(c0->name().isEmpty());
        QCOMPARE(factory->size(QStringLiteral("plot")), 3u);
        QCOMPARE(created.count(), 3);
        QCOMPARE(created.at(0).at(0).value<zebAbstractView *>(), c0);
        QCOMPARE(created.at(0).at(1).toString(), QStringLiteral("plot"));

        // destroy then create: the counter goes down, the free index is skipped.
        QPointer<zebAbstractView> gone(c0);
        // The record and the counter go at once, but the object itself lives until the flush
        // below, where gone turns null.
        factory->destroy(c0);
        QCOMPARE(factory->size(QStringLiteral("plot")), 2u);
        QVERIFY(!factory->view(QStringLiteral("plotView0")));
        zebAbstractView *c3 = factory->create(QStringLiteral("plot"));
        // Two views are left, plotView1 and plotView2, and plotView0 is free again, yet the new
        // view gets index 3.
        QCOMPARE(c3->objectName(), QStringLiteral("plotView3"));
        QCOMPARE(factory->size(QStringLiteral("plot")), 3u);
        flushDeletions();
        QVERIFY(!gone);

        // Two types of one class share the name space.
        zebAbstractView *u = factory->create(QStringLiteral("plot2"));
        // This is the first view of its type and c0 has given the name back, so index 0 is
        // available. The counters stay separate: 1 here, still 3 for "plot".
        QCOMPARE(u->objectName(), QStringLiteral("plotView0"));
        QCOMPARE(factory->size(QStringLiteral("plot2")), 1u);

        // The object-name base.
        QCOMPARE(factory->create(QStringLiteral("named"))->objectName(), QStringLiteral("N0"));
        QCOMPARE(factory->create(QStringLiteral("named"))->objectName(), QStringLiteral("N1"));

        QStringList names = factory->viewNames();
        // Sorted so that the comparison does not depend on the order in which the factory lists
        // its views.
        names.sort();
        QCOMPARE(names, QStringList({"N0", "N1", "plotView0", "plotView1", "plotView2", "plotView3"}));
        // Three of "plot" after one was destroyed, one of "plot2" and two of "named".
        QCOMPARE(factory->views().size(), 6);
        QCOMPARE(factory->view(QStringLiteral("plotView2")), c2);

        // clear(): everything forgotten and deleted at the next loop turn, the
        // registrations stay and the names start again.
        QSignalSpy cleared(factory, SIGNAL(cleared()));
        QPointer<zebAbstractView> watched(c2);
        factory->clear();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(factory->viewNames().isEmpty());
        QCOMPARE(factory->size(QStringLiteral("plot")), 0u);
        QVERIFY(factory->creators().contains(QStringLiteral("plot")));
        // Already forgotten by the factory, but not deleted before the flush.
        QVERIFY(watched);
        flushDeletions();
        QVERIFY(!watched);
        QCOMPARE(factory->create(QStringLiteral("plot"))->objectName(), QStringLiteral("plotView0"));
    }

    void viewThatDiedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("last release") << "release";
        QTest::newRow("its parent") << "parent";
        QTest::newRow("clear") << "clear";
    }
    void viewThatDiedElsewhere()
    {
        QFETCH(QString, how);
        // Takes the name plotView0, so the view that dies is plotView1 in each row.
        zebAbstractView *other = factory->create(QStringLiteral("plot"));
        QPointer<zebAbstractView> view;
        if (how == QLatin1String("release")) {
            zebSmartPointer<zebAbstractView> held = factory->createSmartPointer(QStringLiteral("plot"));
            view = held.data();
            // The smart pointer holds the only count, as the factory takes none. Leaving this
            // block is therefore the last release.
            QCOMPARE(view->count(), 1);
        } else if (how == QLatin1String("parent")) {
            auto *owner = new QObject;
            view = factory->create(QStringLiteral("plot"));
            view->setParent(owner);
            // A parent deletes its children directly, without a call to the factory, which must
            // still drop its record of the view.
            delete owner;
        } else {
            view = factory->create(QStringLiteral("plot"));
            factory->clear();
        }
        flushDeletions();
        QVERIFY(!view);
        QVERIFY(!factory->view(QStringLiteral("plotView1")));
        QVERIFY(!factory->viewNames().contains(QStringLiteral("plotView1")));
        // A dead view must leave no null entry behind in its place.
        QVERIFY(!factory->views().contains(nullptr));
        // In the "clear" row the other view is gone too, so these checks suit only the first two
        // rows. The size of 1 shows that the dead view was taken off the counter.
        if (how != QLatin1String("clear")) {
            QCOMPARE(factory->views(), QList<zebAbstractView *>{other});
            QCOMPARE(factory->size(QStringLiteral("plot")), 1u);
        }
        // clear() touches only what is alive.
        factory->clear();
        flushDeletions();
        QVERIFY(factory->views().isEmpty());
    }

    void heldViewSurvivesClear()
    {
        zebSmartPointer<zebAbstractView> held = factory->createSmartPointer(QStringLiteral("plot"));
        // Nothing counts this view, so clear() may delete it, while the held one is only
        // forgotten.
        QPointer<zebAbstractView> unheld(factory->create(QStringLiteral("plot")));
        QPointer<zebAbstractView> watched(held.data());
        factory->clear();
        flushDeletions();
        QVERIFY(!unheld);
        QVERIFY(watched);
        // The held view is alive but can no longer be found by name.
        QVERIFY(!factory->view(QStringLiteral("plotView0")));
        held->setName(QStringLiteral("still here"));
        // The last release only schedules the deletion, so the view is still there until the
        // flush.
        held = zebSmartPointer<zebAbstractView>();
        QVERIFY(watched);
        flushDeletions();
        QVERIFY(!watched);
    }

    void destroyRecords_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("renamed after create") << "renamed";
        QTest::newRow("never recorded") << "unrecorded";
        QTest::newRow("held") << "held";
        QTest::newRow("null") << "null";
    }
    void destroyRecords()
    {
        QFETCH(QString, which);
        // Takes plotView0 and must come through each row with its record and name intact.
        zebAbstractView *keep = factory->create(QStringLiteral("plot"));
        zebAbstractView *target = nullptr;
        zebSmartPointer<zebAbstractView> held;
        if (which == QLatin1String("renamed")) {
            target = factory->create(QStringLiteral("plot"));
            // The record was made under plotView1. destroy() has to find it although the object
            // now has another name.
            target->setObjectName(QStringLiteral("renamed"));
        } else if (which == QLatin1String("unrecorded")) {
            // Built without the factory and given the name of keep. Going by name alone, destroy()
            // would drop the record of the wrong view.
            target = new plotView;
            target->setObjectName(QStringLiteral("plotView0")); // the name of a recorded view
        } else if (which == QLatin1String("held")) {
            held = factory->createSmartPointer(QStringLiteral("plot"));
            target = held.data();
        }
        // 2 in the "renamed" and "held" rows, where the factory made the target, and 1 in the
        // other two.
        const unsigned int before = factory->size(QStringLiteral("plot"));
        QPointer<zebAbstractView> watched(target);
        factory->destroy(target);
        QCOMPARE(factory->viewNames(), QStringList{QStringLiteral("plotView0")});
        QCOMPARE(factory->view(QStringLiteral("plotView0")), keep);
        QCOMPARE(factory->size(QString()), 0u);
        const bool recorded = which == QLatin1String("renamed") || which == QLatin1String("held");
        // Only a recorded target lowers the counter, from 2 to 1; otherwise it stays at 1.
        QCOMPARE(factory->size(QStringLiteral("plot")), recorded ? before - 1 : before);
        flushDeletions();
        // The held view outlives destroy() through its count. The other targets are deleted by the
        // flush, and in the null row watched was empty from the start.
        QCOMPARE(bool(watched), which == QLatin1String("held"));
        QCOMPARE(keep->objectName(), QStringLiteral("plotView0"));
    }

    void countersStayAtZero()
    {
        zebAbstractView *view = factory->create(QStringLiteral("plot"));
        factory->destroy(view);
        // The pointer is still valid because no deferred deletion has run. The size is unsigned,
        // so a second decrement would wrap from 0 to a huge number.
        factory->destroy(view); // already forgotten, and not yet deleted
        QCOMPARE(factory->size(QStringLiteral("plot")), 0u);
        flushDeletions();
    }

    void handlerMatching()
    {
        // The list names the view types a handler is attached to; "any" matches every type, as the
        // "plot2" view below shows.
        QVERIFY(factory->registerViewAnimatorType(QStringLiteral("anyAnimator"), {QStringLiteral("any")}, &createAnyAnimator));
        QVERIFY(factory->registerViewAnimatorType(QStringLiteral("plotAnimator"), {QStringLiteral("plot")}, &createPlotAnimator));
        // Matching is case sensitive: "Plot" does not match the type "plot", so this animator is
        // missing from the list below.
        QVERIFY(factory->registerViewAnimatorType(QStringLiteral("upperAnimator"), {QStringLiteral("Plot")}, &createUpperAnimator));
        QVERIFY(factory->registerViewAnimatorType(QStringLiteral("nameless"), {QStringLiteral("plot")}, &createNamelessAnimator));
        QVERIFY(factory->registerViewAnimatorType(QStringLiteral("none"), {QStringLiteral("plot")}, &createNoAnimator));
        QVERIFY(factory->registerViewNavigatorType(QStringLiteral("plotNavigator"), {QStringLiteral("named"), QStringLiteral("plot")}, &createPlotNavigator));
        QVERIFY(factory->registerViewInteractorType(QStringLiteral("plotInteractor"), {QStringLiteral("plot")}, &createPlotInteractor));

        s_handlersAlive = 0;
        {
            zebSmartPointer<zebAbstractView> plot = factory->createSmartPointer(QStringLiteral("plot"));
            QStringList animators;
            for (zebAbstractViewAnimator *animator : plot->animators()) {
                animators << animator->identifier();
                QVERIFY(!animator->enabled());
                // The view holds the only count, so the factory keeps no reference to the handlers
                // it attaches.
                QCOMPARE(animator->count(), 1);
            }
            // In identifier order. The nameless animator was refused and the creator of "none"
            // gave null.
            QCOMPARE(animators, QStringList({"anyAnimator", "plotAnimator"}));
            // One navigator and one interactor join the two animators, which makes the 4 handlers
            // counted below.
            QCOMPARE(plot->navigators().size(), 1);
            QCOMPARE(plot->interactors().size(), 1);
            // The nameless animator was refused and deleted at once.
            QCOMPARE(s_handlersAlive, 4);

            zebSmartPointer<zebAbstractView> other = factory->createSmartPointer(QStringLiteral("plot2"));
            // The class is the same as for "plot", but matching goes by the registered type name,
            // so only the "any" animator is attached.
            QCOMPARE(other->animators().size(), 1);
            QCOMPARE(other->animators().first()->identifier(), QStringLiteral("anyAnimator"));
            QVERIFY(other->navigators().isEmpty() && other->interactors().isEmpty());
            // Called while both views are held: they survive it, are released at the end of this
            // block, and the flush then deletes them and their handlers.
            factory->clear();
        }
        flushDeletions();
        QCOMPARE(s_handlersAlive, 0);

        // Handlers by registration identifier, not named or recorded.
        zebSmartPointer<zebAbstractViewAnimator> animator = factory->animatorSmartPointer(QStringLiteral("plotAnimator"));
        QCOMPARE(animator->identifier(), QStringLiteral("plotAnimator"));
        QCOMPARE(animator->count(), 1);
        QVERIFY(animator->objectName().isEmpty());
        QVERIFY(factory->navigatorSmartPointer(QStringLiteral("plotNavigator")));
        QVERIFY(factory->interactorSmartPointer(QStringLiteral("plotInteractor")));
        // An unknown identifier and a creator that yields null give the same result.
        QVERIFY(!factory->animator(QStringLiteral("missing")));
        QVERIFY(!factory->animator(QStringLiteral("none")));
        // Each kind has identifiers of its own: one registered for an animator is not found among
        // the navigators.
        QVERIFY(!factory->navigator(QStringLiteral("plotAnimator")));
        flushDeletions();
    }

    void handlerKeys()
    {
        const QString id = QStringLiteral("keyed");
        // The key is the identifier together with the list of view types, order included. The same
        // pair is refused, while the reversed list and the shorter one count as new.
        QVERIFY(factory->registerViewInteractorType(id, {"a", "b"}, &createPlotInteractor));
        QVERIFY(!factory->registerViewInteractorType(id, {"a", "b"}, &createPlotInteractor));
        QVERIFY(factory->registerViewInteractorType(id, {"b", "a"}, &createPlotInteractor));
        QVERIFY(factory->registerViewInteractorType(id, {"a"}, &createPlotInteractor));
        int entries = 0;
        // The interactor registered by handlerMatching() is listed too, so only keys with this
        // identifier are counted; each match adds 1.
        for (const auto &key : factory->interactors())
            entries += key.first == id;
        QCOMPARE(entries, 3);
    }

    void keyHash_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<bool>("keysEqual");
        QTest::newRow("same order") << QStringList{"a", "b"} << QStringList{"a", "b"} << true;
        QTest::newRow("other order") << QStringList{"a", "b"} << QStringList{"b", "a"} << false;
        // XOR of two equal hashes is 0, so this list hashes like the empty one. The keys must
        // still compare unequal.
        QTest::newRow("equal strings cancel") << QStringList{"a", "a"} << QStringList{} << false;
        QTest::newRow("three, rotated") << QStringList{"x", "y", "z"} << QStringList{"z", "x", "y"} << false;
    }
    void keyHash()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(bool, keysEqual);
        const zebAbstractViewFactory::zebHandlerKey a(QStringLiteral("id"), left), b(QStringLiteral("id"), right);
        QCOMPARE(a == b, keysEqual);
        // The hashes agree in every row, even where the keys differ, because XOR ignores order.
        // Telling such keys apart is left to operator==.
        for (uint seed : {0u, 77u}) {
            QCOMPARE(qHash(a, seed), qHash(b, seed));
            // The identifier's hash, seeded and turned by 16 bits, then the list's.
            const uint identifier = qHash(QStringLiteral("id"), seed);
            uint list = 0;
            // The list items are hashed with 0 whatever the seed is; only the identifier takes the
            // seed.
            for (const QString &type : left)
                list ^= qHash(type, 0);
            // The two halves of the 32-bit value change places: 0x12345678 becomes 0x56781234, and
            // the list's hash is then mixed in by XOR.
            QCOMPARE(qHash(a, seed), ((identifier << 16) | (identifier >> 16)) ^ list);
        }
        const zebAbstractViewFactory::zebHandlerKey empty(QStringLiteral("id"), {});
        const uint identifier = qHash(QStringLiteral("id"), 0);
        // An empty list adds nothing, and leaving out the seed is the same as passing 0.
        QCOMPARE(qHash(empty), (identifier << 16) | (identifier >> 16));
    }

    void interfaces()
    {
        QStringList types = factory->implementations(QStringLiteral("chart"));
        // Compared without sorting, although "plot2" was registered first: the names under one
        // interface come in alphabetical order.
        QCOMPARE(types, QStringList({"named", "plot2"}));
        // One entry per registered type, not per distinct interface, so "chart" appears twice.
        QCOMPARE(factory->interfaces(), QStringList({"chart", "chart"}));
        QStringList all = factory->implementations();
        all.sort();
        // Without an argument, every type that has an interface is listed. "plot" and "nothing"
        // were registered without one and do not appear.
        QCOMPARE(all, QStringList({"named", "plot2"}));
        // Besides silencing the message, this makes the test fail if it is not written. It must
        // come before the call that logs it.
        QTest::ignoreMessage(QtDebugMsg, "There is no available implementation of  \"table\"");
        QVERIFY(factory->implementations(QStringLiteral("table")).isEmpty());
        // The name is taken, so the registration fails, and it must not leave its interface behind
        // either.
        QVERIFY(!factory->registerViewType(QStringLiteral("named"), &createPlot, QStringLiteral("other")));
        QVERIFY(!factory->interfaces().contains(QStringLiteral("other")));
    }

    // Last: the application's quit reaches clear(), and a view held past it
    // goes only with its last release.
    void heldViewSurvivesQuit()
    {
        zebSmartPointer<zebAbstractView> held = factory->createSmartPointer(QStringLiteral("plot"));
        QPointer<zebAbstractView> unheld(factory->create(QStringLiteral("plot")));
        QSignalSpy cleared(factory, SIGNAL(cleared()));
        // A quit() called before exec() has no effect, so it is queued to run once the loop has
        // started.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        // Leaving the loop brings about exactly one clear(), without a call from the test.
        QCOMPARE(cleared.count(), 1);
        flushDeletions();
        QVERIFY(!unheld);
        QVERIFY(held);
        // Only the smart pointer counts the view, so the release below is the last one.
        QCOMPARE(held->count(), 1);
        QPointer<zebAbstractView> watched(held.data());
        held = zebSmartPointer<zebAbstractView>();
        flushDeletions();
        QVERIFY(!watched);
    }
};

// The moc output is included by hand below because the Q_OBJECT classes are declared in a source
// file and not in a header.
QTEST_MAIN(tst_zebAbstractViewFactory)
#include "tst_zebAbstractViewFactory.moc"
