/*
 * Exercises a view and the three kinds of handler it holds, under Qt Test. Operations that
 * animators, navigators and interactors have in common go through a table of callables, so that
 * one test body serves all three, while the other tests use the concrete classes directly. Much of
 * the checking is reference counting: a view holds one count on each handler it stores, a handler
 * holds one on its data, and the tests add their own through zebSmartPointer. The handler journal
 * is shared state and is emptied before each test.
 */
#include "logCapture.h"
#include "viewFixtures.h"

#include <zebSmartPointer.h>

#include <QtTest>

#include <functional>

// One kind of handler, driven through the view's operations of that kind.
struct handlerKind
{
    // The new handler has a count of 0, so the caller must hold it, hand it to a view or own it in
    // some other way.
    std::function<zebAbstractObject *(const QString &)> make;
    std::function<void(zebAbstractView &, zebAbstractObject *)> add;
    std::function<void(zebAbstractView &, const QString &)> enable;
    std::function<void(zebAbstractView &, const QString &)> disable;
    std::function<zebAbstractObject *(zebAbstractView &, const QString &)> find;
    std::function<int(zebAbstractView &)> listed;
    std::function<bool(zebAbstractObject *)> enabled;
    std::function<zebAbstractView *(zebAbstractObject *)> view;
    // Whether enabling a handler also sets its view(). It is false for navigators only.
    bool toldTheView;
    const char *name;
};

// Handler must be named by the caller, as it appears in no parameter; Base is deduced from the
// member pointers. The lambdas capture those pointers by value because they outlive this call.
template <class Handler, class Base>
handlerKind kindOf(void (zebAbstractView::*add)(Base *), void (zebAbstractView::*enable)(const QString &),
                   void (zebAbstractView::*disable)(const QString &), Base *(zebAbstractView::*find)(const QString &),
                   QList<Base *> (zebAbstractView::*list)() const, bool toldTheView, const char *name)
{
    handlerKind kind;
    kind.make = [](const QString &identifier) { return new Handler(identifier); };
    // The downcast is unchecked, so the handler must come from the make() of the same kind or be
    // null.
    kind.add = [add](zebAbstractView &view, zebAbstractObject *handler) {
        (view.*add)(static_cast<Base *>(handler));
    };
    kind.enable = [enable](zebAbstractView &view, const QString &identifier) { (view.*enable)(identifier); };
    kind.disable = [disable](zebAbstractView &view, const QString &identifier) { (view.*disable)(identifier); };
    kind.find = [find](zebAbstractView &view, const QString &identifier) { return (view.*find)(identifier); };
    kind.listed = [list](zebAbstractView &view) { return (view.*list)().size(); };
    kind.enabled = [](zebAbstractObject *handler) { return static_cast<Base *>(handler)->enabled(); };
    kind.view = [](zebAbstractObject *handler) { return static_cast<Base *>(handler)->view(); };
    kind.toldTheView = toldTheView;
    kind.name = name;
    return kind;
}

// Any name other than the first two gives the interactor kind, so a new row in
// handlerOperations_data() needs a branch of its own here.
static handlerKind kindNamed(const QString &name)
{
    if (name == QLatin1String("animator"))
        return kindOf<testAnimator>(&zebAbstractView::addAnimator, &zebAbstractView::enableAnimator,
                                    &zebAbstractView::disableAnimator, &zebAbstractView::animator,
                                    &zebAbstractView::animators, true, "animator");
    if (name == QLatin1String("navigator"))
        return kindOf<testNavigator>(&zebAbstractView::addNavigator, &zebAbstractView::enableNavigator,
                                     &zebAbstractView::disableNavigator, &zebAbstractView::navigator,
                                     &zebAbstractView::navigators, false, "navigator");
    return kindOf<testInteractor>(&zebAbstractView::addInteractor, &zebAbstractView::enableInteractor,
                                  &zebAbstractView::disableInteractor, &zebAbstractView::interactor,
                                  &zebAbstractView::interactors, true, "interactor");
}

// Qt Test runs the slots in order of declaration, and a slot ending in _data supplies the rows for
// the slot it is named after.
class tst_zebAbstractView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. setDataRouting() compares the whole journal, so
    // entries of earlier tests would make it fail.
    void init() { handlerJournal().clear(); }

    void newView()
    {
        // The base class itself, which has no widget. The show and resize calls below have to
        // return quietly in that state.
        zebAbstractView view;
        QVERIFY(view.name().isEmpty());
        QVERIFY(!view.stereo());
        QVERIFY(view.animators().isEmpty() && view.navigators().isEmpty() && view.interactors().isEmpty());
        QVERIFY(!view.widget() && !view.view() && !view.data() && !view.data(1));
        view.show();
        view.resize(100, 50);
        view.showMaximized();

        QSignalSpy named(&view, &zebAbstractView::nameChanged);
        QSignalSpy closed(&view, &zebAbstractView::closed);
        view.setName(QStringLiteral("left"));
        view.setName(QStringLiteral("left"));
        // Setting the name it already has emits the signal again, so two calls give two emissions.
        QCOMPARE(named.count(), 2);
        QCOMPARE(view.name(), QStringLiteral("left"));
        // name() and the QObject name are separate: setting one leaves the other empty.
        QVERIFY(view.objectName().isEmpty());
        view.close();
        QCOMPARE(closed.count(), 1);
        view.setStereo(true);
        QVERIFY(view.stereo());
    }

    void widgetForwarding()
    {
        testView view;
        view.resize(120, 80);
        QCOMPARE(view.widget()->size(), QSize(120, 80));
        view.show();
        // Showing a window completes through the window system, so wait for it before asking about
        // visibility.
        QVERIFY(QTest::qWaitForWindowExposed(view.widget()));
        QVERIFY(view.widget()->isVisible());
        view.showMinimized();
        // State changes arrive through events as well. QTRY_VERIFY keeps the event loop turning
        // until the condition holds or its time runs out.
        QTRY_VERIFY(view.widget()->isMinimized());
        view.showNormal();
        QTRY_VERIFY(!view.widget()->isMinimized());
    }

    void handlerOperations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("animator") << "animator";
        QTest::newRow("navigator") << "navigator";
        QTest::newRow("interactor") << "interactor";
    }
    void handlerOperations()
    {
        QFETCH(QString, kind);
        const handlerKind k = kindNamed(kind);
        testView view(QStringLiteral("plot"));
        // The refusals checked below are written at debug level, so the capture has to start that
        // low.
        logCapture log(zebLog::Debug);

        // add
        zebSmartPointer<zebAbstractObject> first(k.make(QStringLiteral("h")));
        k.add(view, first.data());
        // One count belongs to the smart pointer and one to the view.
        QCOMPARE(first->count(), 2);
        QCOMPARE(k.find(view, QStringLiteral("h")), first.data());
        // Adding the same handler under its own identifier must not take a second reference, or
        // the view would never let it go completely.
        k.add(view, first.data());
        QCOMPARE(first->count(), 2);

        // replace: the view lets go of the first one
        zebSmartPointer<zebAbstractObject> second(k.make(QStringLiteral("h")));
        k.add(view, second.data());
        QCOMPARE(first->count(), 1);
        QCOMPARE(second->count(), 2);
        QCOMPARE(k.find(view, QStringLiteral("h")), second.data());
        QCOMPARE(k.listed(view), 1);

        // empty identifier and null: nothing stored, one debug line each
        const QString refused = QStringLiteral("No identifier specified for %1. Not add to").arg(kind);
        // Held by unique_ptr because the view refuses it and takes no count: there is no release
        // that would delete it.
        std::unique_ptr<zebAbstractObject> nameless(k.make(QString()));
        k.add(view, nameless.get());
        QCOMPARE(nameless->count(), 0);
        k.add(view, nullptr);
        QCOMPARE(k.listed(view), 1);
        const QStringList lines = log.matching(refused);
        QCOMPARE(lines.size(), 2);
        // Only the end of the line is compared, so a prefix does not matter. For the animator row
        // it ends with: No identifier specified for animator. Not add to "plot".
        QVERIFY2(lines.first().trimmed().endsWith(refused + QStringLiteral(" \"plot\"")), qPrintable(lines.first()));

        // enable: the animator and the interactor are told the view, the navigator is not
        log.clear();
        k.enable(view, QStringLiteral("h"));
        QVERIFY(k.enabled(second.data()));
        QCOMPARE(k.view(second.data()), k.toldTheView ? static_cast<zebAbstractView *>(&view) : nullptr);
        // Enabling leaves the handler's count alone: still the smart pointer and the view.
        QCOMPARE(second->count(), 2);
        QVERIFY(log.lines().isEmpty());

        // disable keeps the view
        k.disable(view, QStringLiteral("h"));
        QVERIFY(!k.enabled(second.data()));
        QCOMPARE(k.view(second.data()), k.toldTheView ? static_cast<zebAbstractView *>(&view) : nullptr);

        // unknown identifiers: enabling logs, disabling is silent
        k.enable(view, QStringLiteral("other"));
        k.disable(view, QStringLiteral("other"));
        // The single line comes from the enable call; the disable call adds none.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().trimmed().endsWith(
                QStringLiteral("\"plot\"  has no such %1:  \"other\"").arg(kind)));
    }

    void setDataRouting()
    {
        // The view's handlers go at the next loop turn, after this function:
        // the data they hold must live by its count too.
        zebSmartPointer<zebAbstractData> formerHeld(new zebAbstractData);
        zebSmartPointer<zebAbstractData> givenHeld(new zebAbstractData);
        zebAbstractData &former = *formerHeld;
        zebAbstractData &given = *givenHeld;
        testView view;
        auto *a = new testAnimator(QStringLiteral("A"));
        auto *b = new testAnimator(QStringLiteral("B"));
        auto *i = new testInteractor(QStringLiteral("I"));
        auto *n = new testNavigator(QStringLiteral("N"));
        auto *c = new testAnimator(QStringLiteral("C"));
        // Added in the order C, B, A, so the journal order A, C checked below cannot come from the
        // order of adding.
        view.addAnimator(c);
        view.addAnimator(b);
        view.addAnimator(a);
        view.addInteractor(i);
        view.addNavigator(n);
        // The view's count is the only one on each handler, so these raw pointers are valid just
        // as long as the view keeps them.
        for (zebAbstractObject *handler : std::initializer_list<zebAbstractObject *>{a, b, i, n, c})
            QVERIFY(handler->count() == 1);
        // These two must keep their old data for different reasons: B is never enabled, while N is
        // enabled but is a navigator, which setData() on the view does not reach.
        b->setData(&former);
        n->setData(&former);
        view.enableAnimator(QStringLiteral("C"));
        view.enableAnimator(QStringLiteral("A"));
        view.enableInteractor(QStringLiteral("I"));
        view.enableNavigator(QStringLiteral("N"));
        // Drops anything written while setting up, leaving only what view.setData() causes.
        handlerJournal().clear();

        view.setData(&given);
        // Enabled animators in identifier order, then enabled interactors.
        QCOMPARE(handlerJournal(), QStringList({"A", "C", "I"}));
        QCOMPARE(a->data(), &given);
        QCOMPARE(c->data(), &given);
        QCOMPARE(i->data(), &given);
        QCOMPARE(b->data(), &former);
        QCOMPARE(n->data(), &former);
        // The view passes the data on and does not keep it, so its own data() stays null.
        QVERIFY(!view.data());
        QCOMPARE(given.count(), 1 + 3);
        QCOMPARE(former.count(), 1 + 2);

        // A replaced handler goes with the view's reference, and lets go of its data.
        a->enableDeferredDeletion(false);
        // With deferred deletion off, the old A is deleted inside this call and the count falls
        // from 4 to 3 without a loop turn. The new A has no data, and the pointer a must not be
        // used from here on.
        view.addAnimator(new testAnimator(QStringLiteral("A")));
        QCOMPARE(given.count(), 1 + 2);
    }

    void handlerData()
    {
        zebAbstractData d1, d2;
        testAnimator animator(QStringLiteral("a"));
        animator.setData(&d1);
        // Setting the same data twice holds one count, not two.
        animator.setData(&d1);
        QCOMPARE(d1.count(), 1);
        animator.setData(&d2);
        QCOMPARE(d1.count(), 0);
        QCOMPARE(d2.count(), 1);
        animator.enable();
        {
            // A copy takes over the enabled state and its own count on the data: 1 + 1 = 2 inside
            // this scope, back to 1 once the copy is destroyed.
            testAnimator copy(animator);
            QVERIFY(copy.enabled());
            QCOMPARE(copy.data(), &d2);
            QCOMPARE(d2.count(), 2);
        }
        QCOMPARE(d2.count(), 1);
        animator.setData(nullptr);
        QCOMPARE(d2.count(), 0);
        QVERIFY(!animator.data());

        testInteractor interactor;
        testNavigator navigator;
        QVERIFY(!interactor.enabled() && !navigator.enabled());
        QVERIFY(!interactor.output() && !interactor.output(1) && !interactor.output(1, 2));
        QVERIFY(!navigator.output() && !navigator.output(1) && !navigator.output(1, 2));
        // The overloads with further arguments store nothing in these handlers, so data() stays
        // null and d1 gains no count.
        interactor.setData(&d1, 1);
        interactor.setData(&d1, 1, 2);
        QVERIFY(!interactor.data());
        QCOMPARE(d1.count(), 0);
    }

    void copiesShareHandlers()
    {
        QObject owner;
        testView source(QStringLiteral("plot"));
        source.setParent(&owner);
        source.setName(QStringLiteral("source"));
        source.setStereo(true);
        auto *animator = new testAnimator(QStringLiteral("spin"));
        auto *navigator = new testNavigator(QStringLiteral("fly"));
        source.addAnimator(animator);
        source.addNavigator(navigator);
        // Keeps the animator alive and its count readable whatever the views do with it.
        zebSmartPointer<zebAbstractViewAnimator> keep(animator);

        std::unique_ptr<zebAbstractView> clone(source.clone());
        // clone() is called through the base class here, yet has to give the derived class.
        QVERIFY(qobject_cast<testView *>(clone.get()));
        QVERIFY(clone->stereo());
        // Cloning carries over stereo, the parent and the handlers, but not the name.
        QVERIFY(clone->name().isEmpty());
        QCOMPARE(clone->parent(), &owner);
        QCOMPARE(clone->animator(QStringLiteral("spin")), animator);
        // The count is keep, source and clone. The navigator has no smart pointer of its own, so
        // it stands at 2.
        QCOMPARE(animator->count(), 3);
        QCOMPARE(navigator->count(), 2);
        // The clone has owner as its parent too; deleting it here removes it from owner's
        // children, so it is deleted once.
        clone.reset();
        QCOMPARE(animator->count(), 2);
        QCOMPARE(navigator->count(), 1);

        // Assignment between views of one type shares; name and stereo stay.
        testView same(QStringLiteral("plot"));
        same.setName(QStringLiteral("mine"));
        auto *own = new testInteractor(QStringLiteral("pick"));
        // Lets the count of own be read after the assignment has made the view drop it.
        zebSmartPointer<zebAbstractViewInteractor> keepOwn(own);
        same.addInteractor(own);
        same = source;
        QCOMPARE(same.name(), QStringLiteral("mine"));
        QVERIFY(!same.stereo());
        QCOMPARE(same.animator(QStringLiteral("spin")), animator);
        // Assignment replaces the handlers instead of merging them: the interactor is gone and
        // only keepOwn still counts it.
        QVERIFY(same.interactors().isEmpty());
        QCOMPARE(own->count(), 1);

        // Another type: warn line, own handlers kept.
        logCapture log(zebLog::Warn);
        // Both views are of the C++ class testView. What sets them apart is the string passed to
        // the constructor, "table" against "plot", and that is enough to refuse the assignment.
        testView other(QStringLiteral("table"));
        other.addInteractor(own);
        other = source;
        QCOMPARE(log.matching(QStringLiteral("Other is not of same type than this, slicing is occuring.")).size(), 1);
        QCOMPARE(other.interactor(QStringLiteral("pick")), own);
        QVERIFY(other.animators().isEmpty());
        // source is on the stack, so it leaves its parent before the scope ends and can never be
        // deleted by it.
        source.setParent(nullptr);
    }

    void handlerOutlivesView()
    {
        auto *animator = new testAnimator(QStringLiteral("spin"));
        zebSmartPointer<zebAbstractViewAnimator> keep(animator);
        auto *first = new testView;
        first->addAnimator(animator);
        first->enableAnimator(QStringLiteral("spin"));
        std::unique_ptr<zebAbstractView> copy(first->clone());
        // The handler is shared and has a single view(). Cloning does not change it, so it still
        // names the view that enabled it.
        QCOMPARE(animator->view(), first);
        // The handler survives through keep and copy. Its view() has to be cleared here, or it
        // would point to a deleted view.
        delete first;
        QVERIFY(!animator->view());
        QCOMPARE(copy->animator(QStringLiteral("spin")), animator);
        // Enabling through the remaining view points the shared handler at that one.
        copy->enableAnimator(QStringLiteral("spin"));
        QCOMPARE(animator->view(), copy.get());
    }

    void debugStream()
    {
        testView view(QStringLiteral("abc"));
        QString text;
        QDebug(&text) << view << "end";
        // QDebug puts a space after each item, hence the one at the end of the expected text.
        QCOMPARE(text, QStringLiteral("\"abc\" end "));
        text.clear();
        QDebug(&text) << &view;
        QCOMPARE(text, QStringLiteral("\"abc\" "));
        text.clear();
        zebAbstractView *none = nullptr;
        // Streaming a pointer prints the view it points to, so null needs a text of its own
        // instead of being followed.
        QDebug(&text) << none << "end";
        QCOMPARE(text, QStringLiteral("zebAbstractView(nullptr) end "));
    }
};

QTEST_MAIN(tst_zebAbstractView)
#include "tst_zebAbstractView.moc"
