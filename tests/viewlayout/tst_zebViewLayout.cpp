/*
 * Drives a zebViewLayout through scripted steps, mouse clicks and synthetic drop events, then
 * compares the item tree with an expected shape string such as "H(LabelView0,-)". In the
 * data-driven test, run() finds an item by its path, performs one step and delivers pending
 * deletions, and checkInvariants() inspects the whole tree before the next step. The other tests
 * set up small trees to pin down focus, signals, titles, footer geometry and what remains once
 * views or items are destroyed. The view factory is a singleton shared by the tests, so init()
 * clears it before a test or data row starts.
 */
#include "viewLayoutFixtures.h"

#include <zebViewList.h>

#include <QLayout>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Items by path: "r" is the root, each further digit the first (1) or
// second (2) child.
zebViewLayoutItem *itemAt(zebViewLayout *layout, const QString &path)
{
    // The loop starts at 1 because position 0 holds the root's letter. For "r21" it goes from the
    // root to its second child and then to that item's first child. A path that leads below a leaf
    // ends in null, which run() reports as a failed step.
    zebViewLayoutItem *item = layout->root();
    for (int i = 1; item && i < path.size(); ++i)
        item = path.at(i) == QLatin1Char('1') ? item->first() : item->second();
    return item;
}

// The inverse of itemAt(): a null item reads "none", and an item in the tree gives the path that
// itemAt() would follow back to it.
QString pathOf(zebViewLayout *layout, zebViewLayoutItem *item)
{
    if (!item)
        return QStringLiteral("none");
    // Digits are found from the item upwards, so they are prepended. For the first child of the
    // root's second child the loop adds "1", then puts "2" before it, and the result is "r21".
    QString path;
    for (zebViewLayoutItem *up = item; up->parent(); up = up->parent())
        path.prepend(up->parent()->first() == up ? QLatin1Char('1') : QLatin1Char('2'));
    // The path alone would look valid for an item cut off from the tree, so a second climb finds
    // the topmost ancestor. If that isn't the layout's root, the answer is "detached".
    zebViewLayoutItem *top = item;
    while (top->parent())
        top = top->parent();
    return top == layout->root() ? QStringLiteral("r") + path : QStringLiteral("detached");
}

// Lists an item before its children and the first child's subtree before the second's. The
// recursion ends at null children, so a leaf yields just itself and H(a,V(b,c)) yields five items.
QList<zebViewLayoutItem *> allItems(zebViewLayoutItem *item)
{
    if (!item)
        return {};
    return QList<zebViewLayoutItem *>{item} + allItems(item->first()) + allItems(item->second());
}

// The text a footer must show: "LabelView0" without a title, "LabelView0 - Temperature" with one.
// No view gives a null string, which compares equal to an empty label.
QString expectedLabel(zebAbstractView *view)
{
    if (!view)
        return QString();
    return view->name().isEmpty() ? view->objectName() : view->objectName() + QStringLiteral(" - ") + view->name();
}

} // namespace

// The views are held by QPointer, so an entry turns null when its view is deleted; tests use this
// to prove both that a view died and that it survived. The index in the list is the number a
// "show" step names, and it matches the digit in LabelView0, LabelView1 and so on.
class tst_zebViewLayout : public QObject
{
    Q_OBJECT

    QList<QPointer<zebAbstractView>> views;

    void makeViews(int count)
    {
        for (int k = 0; k < count; ++k)
            views << zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
    }

    // What holds after every step: each item is a leaf (proxy, no children,
    // footer shown) or split (two children that name it as parent, footer
    // hidden); a leaf's label names its view; the current item, if any, is
    // in the tree.
    void checkInvariants(zebViewLayout *layout)
    {
        // The checks return from this helper alone when they fail, so a caller that wants to stop
        // must ask QTest::currentTestFailed() afterwards.
        const QList<zebViewLayoutItem *> items = allItems(layout->root());
        for (zebViewLayoutItem *item : items) {
            Footer footer(item);
            QVERIFY(footer.footer);
            if (item->proxy()) {
                QVERIFY(!item->first() && !item->second());
                QVERIFY(footer.footer->isVisibleTo(item));
                QCOMPARE(footer.label->text(), expectedLabel(item->view()));
                // The buttons of an empty leaf aren't checked here because they depend on its
                // place and past: a fresh empty root has none enabled, while the empty half of a
                // new split has just Close. The rows of treeOperations spell these cases out.
                if (item->view())
                    QCOMPARE(footer.enabled(), QStringLiteral("Horzt Vertc Maxmz Close"));
            } else {
                QVERIFY(item->first() && item->second());
                QCOMPARE(item->first()->parent(), item);
                QCOMPARE(item->second()->parent(), item);
                QVERIFY(!footer.footer->isVisibleTo(item));
            }
            QCOMPARE(item->layout(), layout);
        }
        // The current item is compared by address with the items found, so nothing is read through
        // it even if it has left the tree.
        if (layout->current())
            QVERIFY(items.contains(layout->current()));
    }

    // A step is an operation, a path and, for "show", an index into views: "show r2 1" puts views
    // 1 into the root's second child.
    void run(zebViewLayout *layout, const QString &step)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString op = parts.value(0);
        zebViewLayoutItem *item = itemAt(layout, parts.value(1));
        // "clear" has no path. Its missing part reads as an empty string, which itemAt() resolves
        // to the root, and the item goes unused.
        QVERIFY2(item || op == QLatin1String("clear"), qPrintable(step));
        if (op == QLatin1String("show")) {
            item->proxy()->setView(views.value(parts.value(2).toInt()));
        } else if (op == QLatin1String("clear")) {
            layout->clear();
        } else if (op == QLatin1String("split")) {
            item->split();
        } else if (op == QLatin1String("maximize")) {
            item->maximize();
        } else if (op == QLatin1String("vertc!")) {
            // "split", "maximize" and "vertc!" call the item directly, past the footer. That
            // reaches cases a click can't, such as splitting an empty root whose buttons are
            // disabled, or maximizing a split item whose footer is hidden.
            item->vertc();
        } else {
            // A footer button, clicked as a user does.
            QPushButton *button = Footer(item).buttons.value(op.left(1).toUpper() + op.mid(1));
            // The button's text is the operation with a capital first letter, "horzt" giving
            // "Horzt". A click on a disabled button would do nothing and show up much later as a
            // wrong shape, so the step fails here and names itself.
            QVERIFY2(button, qPrintable(step));
            QVERIFY2(button->isEnabled(), qPrintable(step));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Items taken out of the tree are deleted later, not at once. Running the deletions now
        // means that the next step and check meet the tree as it is after the loop has turned.
        deliverDeletions();
    }

private slots:
    void initTestCase()
    {
        registerTestViews();
        // QSignalSpy keeps signal arguments as QVariants, so the pointer type has to be known to
        // the meta-type system before a spy records focused() or unfocused().
        qRegisterMetaType<zebAbstractView *>();
    }

    void init()
    {
        // Qt Test calls this before each test function and each data row. The rows rely on it, as
        // their expected names start again at LabelView0.
        clearFactory();
        views.clear();
    }

    void treeOperations_data()
    {
        // In a shape, a leaf is its view's name or "-" when empty, and a split is H(first,second)
        // or V(first,second). The buttons column has one string per leaf, where an empty string
        // means that no button is enabled.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("buttons"); // enabled footer buttons of each leaf

        const QString all = QStringLiteral("Horzt Vertc Maxmz Close");
        QTest::newRow("new layout") << QStringList{} << "-"
                                    << "r" << QStringList{""};
        QTest::newRow("show in root") << QStringList{"show r 0"} << "LabelView0"
                                      << "r" << QStringList{"Horzt Vertc Maxmz Close"};
        // Splitting moves the view into the first child, which becomes current, and leaves the
        // second child empty. That empty child can just be closed.
        QTest::newRow("horzt") << QStringList{"show r 0", "horzt r"} << "H(LabelView0,-)"
                               << "r1" << QStringList{all, "Close"};
        QTest::newRow("vertc") << QStringList{"show r 0", "vertc r"} << "V(LabelView0,-)"
                               << "r1" << QStringList{all, "Close"};
        // An empty leaf refuses to split: the shape stays "-" and the root stays current.
        QTest::newRow("split an empty leaf") << QStringList{"vertc! r"} << "-"
                                             << "r" << QStringList{""};
        QTest::newRow("split twice") << QStringList{"show r 0", "horzt r", "show r2 1", "vertc r2"}
                                     << "H(LabelView0,V(LabelView1,-))"
                                     << "r21" << QStringList{all, all, "Close"};
        // Closing one child undoes the split. The sibling's view moves up, so what was r2 is now
        // the root itself and there is no r1 any more.
        QTest::newRow("close first child") << QStringList{"show r 0", "horzt r", "show r2 1", "close r1"}
                                           << "LabelView1"
                                           << "r" << QStringList{all};
        QTest::newRow("close second child") << QStringList{"show r 0", "horzt r", "show r2 1", "close r2"}
                                            << "LabelView0"
                                            << "r" << QStringList{all};
        QTest::newRow("close an empty second child") << QStringList{"show r 0", "vertc r", "close r2"}
                                                     << "LabelView0"
                                                     << "r" << QStringList{all};
        // Here the sibling is itself split, so the root takes over its two children and its
        // direction. The former r21 and r22 become r1 and r2, and the first of them gets the
        // focus.
        QTest::newRow("close beside a split sibling")
            << QStringList{"show r 0", "horzt r", "show r2 1", "vertc r2", "show r22 2", "close r1"}
            << "V(LabelView1,LabelView2)"
            << "r1" << QStringList{all, all};
        // The tree grows as V(0,-), V(H(0,-),-), V(H(0,1),-), V(H(0,1),2). Closing r2 leaves the
        // horizontal pair as the root's own children.
        QTest::newRow("close beside a split sibling, first child split")
            << QStringList{"show r 0", "vertc r", "horzt r1", "show r12 1", "show r2 2", "close r2"}
            << "H(LabelView0,LabelView1)"
            << "r1" << QStringList{all, all};
        QTest::newRow("close the root leaf") << QStringList{"show r 0", "close r"} << "-"
                                             << "r" << QStringList{""};
        QTest::newRow("maxmz on the root") << QStringList{"show r 0", "maxmz r"} << "LabelView0"
                                           << "r" << QStringList{all};
        // Maximizing an item that is split changes nothing; r2 is current from the "show" before
        // it.
        QTest::newRow("maximize a split item") << QStringList{"show r 0", "horzt r", "show r2 1", "maximize r"}
                                               << "H(LabelView0,LabelView1)"
                                               << "r2" << QStringList{all, all};
        QTest::newRow("maxmz a leaf") << QStringList{"show r 0", "horzt r", "show r2 1", "vertc r2", "maxmz r21"}
                                      << "LabelView1"
                                      << "r" << QStringList{all};
        // A view is shown in one leaf at a time, so "show r2 0" empties r1. The emptied leaf still
        // has its four buttons enabled, but with no view to maximize the split stays, and the
        // click just makes r1 current.
        QTest::newRow("maxmz a leaf whose view moved")
            << QStringList{"show r 0", "horzt r", "show r2 0", "maxmz r1"}
            << "H(-,LabelView0)"
            << "r1" << QStringList{all, all};
        QTest::newRow("clear") << QStringList{"show r 0", "horzt r", "show r2 1", "vertc r2", "clear"} << "-"
                               << "r" << QStringList{""};
        QTest::newRow("split after clear") << QStringList{"show r 0", "horzt r", "clear", "show r 1", "vertc r"}
                                           << "V(LabelView1,-)"
                                           << "r1" << QStringList{all, "Close"};
    }
    void treeOperations()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shape);
        QFETCH(QString, current);
        QFETCH(QStringList, buttons);

        // The steps use the indexes 0 to 2. Views that a row never shows count as outside the tree
        // in the last loop below.
        makeViews(3);
        zebViewLayout layout;
        layout.resize(900, 600);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.activateWindow();
        // Keyboard focus reaches widgets in an active window, and the expected current item
        // depends on focus changes, so the test waits for activation before the first step.
        QVERIFY(QTest::qWaitForWindowActive(&layout));

        checkInvariants(&layout);
        for (const QString &step : steps) {
            run(&layout, step);
            // A failed check inside run() has left that function but not this one. Without the
            // question the remaining steps would go on with a tree already known to be wrong.
            if (QTest::currentTestFailed())
                return;
            checkInvariants(&layout);
            if (QTest::currentTestFailed())
                return;
        }
        // The fetched local variable hides the function of the same name, hence the leading "::".
        QCOMPARE(::shape(layout.root()), shape);
        QCOMPARE(pathOf(&layout, layout.current()), current);
        QStringList enabled;
        for (zebViewLayoutItem *leaf : leaves(layout.root()))
            enabled << Footer(leaf).enabled();
        QCOMPARE(enabled, buttons);

        // The focused footer is the current item's, and only that one.
        for (zebViewLayoutItem *item : allItems(layout.root())) {
            if (!item->proxy())
                continue;
            const QString name = Footer(item).footer->objectName();
            QCOMPARE(name, item == layout.current() ? QStringLiteral("zebViewLayoutItemFooterFocused")
                                                    : QStringLiteral("zebViewLayoutItemFooterUnfocused"));
        }

        // Views that left the tree are hidden top-level widgets, still alive.
        for (const QPointer<zebAbstractView> &view : views) {
            QVERIFY(view);
            // A plain substring search is enough, as none of LabelView0, LabelView1 and LabelView2
            // is contained in another.
            const bool shown = ::shape(layout.root()).contains(view->objectName());
            QCOMPARE(view->widget()->parentWidget() != nullptr, shown);
            if (!shown)
                QVERIFY(view->widget()->isHidden());
        }
    }

    void closingTheRootLeafUnfocusesItsView()
    {
        makeViews(1);
        zebViewLayout layout;
        layout.resize(600, 400);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        // The spy is in place before the view is shown, so the single signal counted below also
        // proves that showing the view emitted none.
        QSignalSpy unfocused(&layout, SIGNAL(unfocused(zebAbstractView *)));
        layout.root()->proxy()->setView(views.at(0));
        QVERIFY(views.at(0)->widget()->isVisible());
        QTest::mouseClick(Footer(layout.root()).buttons.value("Close"), Qt::LeftButton);
        QCOMPARE(unfocused.count(), 1);
        QCOMPARE(unfocused.at(0).at(0).value<zebAbstractView *>(), views.at(0).data());
        QVERIFY(views.at(0)->widget()->isHidden());
        QVERIFY(!views.at(0)->widget()->parentWidget());
        QCOMPARE(Footer(layout.root()).enabled(), QString());
    }

    void focusFollowsTheUser()
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        zebAbstractView *label = factory->create(QStringLiteral("label"));
        zebAbstractView *inspected = factory->create(QStringLiteral("inspected"));
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&layout));
        layout.root()->proxy()->setView(label);
        // The split moves the label view from the root into the new first child, so "left" shows
        // it without another setView().
        layout.root()->split();
        zebViewLayoutItem *left = layout.root()->first();
        zebViewLayoutItem *right = layout.root()->second();
        right->proxy()->setView(inspected);
        QCOMPARE(layout.current(), right);

        // Created after the setup, so the signals caused by showing the two views aren't counted.
        QSignalSpy focused(&layout, SIGNAL(focused(zebAbstractView *)));
        // A press on a view widget makes its view announce focused(), and
        // the press gives the leaf's proxy the focus.
        QTest::mouseClick(inspected->widget(), Qt::LeftButton);
        QCOMPARE(layout.current(), right);
        // The press can be reported both by the view's announcement and by the focus change, so
        // the number is left open here. The click on the label below must give exactly one signal.
        QVERIFY(!focused.isEmpty());
        QCOMPARE(focused.last().at(0).value<zebAbstractView *>(), inspected);
        QCOMPARE(QApplication::focusWidget(), right->proxy());

        // A click into the label gives its proxy the focus.
        focused.clear();
        QTest::mouseClick(label->widget(), Qt::LeftButton);
        QCOMPARE(layout.current(), left);
        QCOMPARE(focused.count(), 1);
        QCOMPARE(focused.at(0).at(0).value<zebAbstractView *>(), label);
        QCOMPARE(Footer(left).footer->objectName(), QStringLiteral("zebViewLayoutItemFooterFocused"));
        QCOMPARE(Footer(right).footer->objectName(), QStringLiteral("zebViewLayoutItemFooterUnfocused"));
    }

    void drops_data()
    {
        QTest::addColumn<QString>("payload"); // the view's factory name, or a made-up name
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shape");

        // Every row starts from H(LabelView0,-). A drop is taken by an empty leaf when the text
        // names a known view; a full leaf and a split item refuse it, and a view already on show
        // moves, leaving its old leaf empty.
        QTest::newRow("empty leaf") << "LabelView1"
                                    << "r2" << true << "H(LabelView0,LabelView1)";
        QTest::newRow("unknown name") << "NoSuchView0"
                                      << "r2" << false << "H(LabelView0,-)";
        QTest::newRow("view shown elsewhere") << "LabelView0"
                                              << "r2" << true << "H(-,LabelView0)";
        QTest::newRow("full leaf") << "LabelView1"
                                   << "r1" << false << "H(LabelView0,-)";
        QTest::newRow("split item") << "LabelView1"
                                    << "r" << false << "H(LabelView0,-)";
        QTest::newRow("name with a blank") << "My View0"
                                           << "r2" << true << "H(LabelView0,My View0)";
    }
    void drops()
    {
        QFETCH(QString, payload);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        QFETCH(QString, shape);

        makeViews(2);
        zebAbstractViewFactory::instance()->create(QStringLiteral("blank"));
        zebViewList list;
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.root()->proxy()->setView(views.at(0));
        layout.root()->split();

        // The list's own drag data for the entry, or text no view bears.
        QScopedPointer<QMimeData> data;
        // The list is built after the views, so it has an entry for each. mimeData() hands its
        // result to the caller, hence the scoped pointer, which stays null for "NoSuchView0"
        // because no entry matches.
        for (int k = 0; k < list.count(); ++k)
            if (zebViewList::factoryName(list.item(k)) == payload)
                data.reset(list.model()->mimeData({list.model()->index(k, 0)}));
        if (!data) {
            data.reset(new QMimeData);
            data->setText(payload);
        }
        QCOMPARE(data->text(), payload);
        QVERIFY(data->hasFormat("text/plain"));

        // The events go straight to the item, without a real drag, so the position is in the
        // item's own coordinates.
        zebViewLayoutItem *item = itemAt(&layout, target);
        const QPoint at = item->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &enter);
        // The enter event is accepted in every row, even where the drop is refused afterwards:
        // whether the view fits is decided at the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(::shape(layout.root()), shape);
        for (zebViewLayoutItem *leaf : leaves(layout.root()))
            QCOMPARE(Footer(leaf).label->text(), expectedLabel(leaf->view()));
    }

    void titleFollowsTheViewToItsNewLeaf()
    {
        makeViews(1);
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.root()->proxy()->setView(views.at(0));
        layout.root()->split();
        zebViewLayoutItem *left = layout.root()->first();
        zebViewLayoutItem *right = layout.root()->second();
        QCOMPARE(Footer(left).label->text(), QStringLiteral("LabelView0"));
        right->proxy()->setView(views.at(0));
        QCOMPARE(Footer(left).label->text(), QString());

        // The title changes after the move, so this shows that the new leaf follows the view and
        // that the old one has stopped doing so.
        views.at(0)->setName(QStringLiteral("Temperature"));
        QCOMPARE(Footer(right).label->text(), QStringLiteral("LabelView0 - Temperature"));
        QCOMPARE(Footer(left).label->text(), QString());
    }

    // The factory schedules its views before the layout schedules its items:
    // when the loop turns, the views go first and the proxies find them gone.
    void factoryClearWithViewsOnShow()
    {
        makeViews(3);
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        QSignalSpy unfocused(&layout, SIGNAL(unfocused(zebAbstractView *)));
        for (const char *step : {"show r 0", "horzt r", "show r2 1", "vertc r2", "show r22 2"})
            run(&layout, step);
        QCOMPARE(::shape(layout.root()), QStringLiteral("H(LabelView0,V(LabelView1,LabelView2))"));
        // The label inside the view is watched separately, to prove that the view's widgets are
        // deleted along with it.
        const QPointer<QLabel> shownLabel = static_cast<LabelView *>(views.at(1).data())->label;

        zebAbstractViewFactory::instance()->clear();
        // The tree is already back to one empty leaf before any deletion has run; the views
        // themselves go when the deletions are delivered.
        QCOMPARE(::shape(layout.root()), QStringLiteral("-"));
        deliverDeletions();
        for (const QPointer<zebAbstractView> &view : views)
            QVERIFY(!view);
        QVERIFY(!shownLabel);
        QCOMPARE(allItems(layout.root()).size(), 1);
        QVERIFY(layout.root()->proxy());
        QVERIFY(!layout.root()->view());
        QCOMPARE(Footer(layout.root()).label->text(), QString());
        // Both outcomes are allowed: no current item, or the root. A pointer to one of the deleted
        // items would match neither.
        QVERIFY(!layout.current() || layout.current() == layout.root());
        QCOMPARE(unfocused.count(), 0); // the root was split: no view of its own

        // The emptied layout works on.
        zebAbstractView *next = zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
        layout.root()->proxy()->setView(next);
        QCOMPARE(layout.root()->view(), next);
    }

    void viewDestroyedWhileOnShow()
    {
        makeViews(2);
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.root()->proxy()->setView(views.at(0));
        layout.root()->split();
        layout.root()->second()->proxy()->setView(views.at(1));
        zebAbstractViewFactory::instance()->destroy(views.at(0));
        deliverDeletions();
        QVERIFY(!views.at(0));
        zebViewLayoutItem *left = layout.root()->first();
        // Losing its view empties the leaf but doesn't close it, so the split stays until the user
        // clicks Close.
        QVERIFY(!left->view());
        QCOMPARE(::shape(layout.root()), QStringLiteral("H(-,LabelView1)"));
        // Closing the emptied leaf and clearing touch nothing freed.
        QTest::mouseClick(Footer(left).buttons.value("Close"), Qt::LeftButton);
        deliverDeletions();
        QCOMPARE(::shape(layout.root()), QStringLiteral("LabelView1"));
        layout.clear();
        deliverDeletions();
        QCOMPARE(::shape(layout.root()), QStringLiteral("-"));
    }

    // Without a shown window no focus change follows the close: the closed
    // leaf stays current until it is deleted, and then the layout names no
    // item and calls none.
    void currentItemDeletedWithoutFocusChange()
    {
        makeViews(1);
        zebViewLayout layout;
        layout.root()->proxy()->setView(views.at(0));
        layout.root()->split();
        zebViewLayoutItem *left = layout.root()->first();
        QCOMPARE(layout.current(), left);
        // After the deletion "left" dangles, so the guarded pointer is what shows that the item is
        // gone.
        const QPointer<zebViewLayoutItem> closed = left;
        left->close();
        QCOMPARE(::shape(layout.root()), QStringLiteral("-"));
        QCOMPARE(layout.current(), left);
        deliverDeletions();
        QVERIFY(!closed);
        QVERIFY(!layout.current());
        // Stands in for the focus event that a hidden window doesn't deliver, and shows that the
        // root can become current after the old item was deleted.
        layout.root()->onFocusedIn();
        QCOMPARE(layout.current(), layout.root());
    }

    void unsplitWithoutCurrentChild()
    {
        makeViews(1);
        zebViewLayout layout;
        layout.root()->proxy()->setView(views.at(0));
        layout.root()->split();
        // With the root itself current, neither child is, and unsplit() has no child to keep. It
        // then prints a message and leaves the split alone.
        layout.setCurrent(layout.root());
        // Besides silencing the message, ignoreMessage() fails the test if this exact text isn't
        // printed.
        QTest::ignoreMessage(QtDebugMsg, "void zebViewLayoutItem::unsplit() Unhandled case.");
        layout.root()->unsplit();
        deliverDeletions();
        QCOMPARE(::shape(layout.root()), QStringLiteral("H(LabelView0,-)"));
        // A leaf has nothing to unsplit.
        layout.root()->first()->unsplit();
        QCOMPARE(::shape(layout.root()), QStringLiteral("H(LabelView0,-)"));
    }

    // However narrow its leaf, a footer shows the buttons' whole texts; the
    // title field takes the room they leave, and all the room there is.
    void footerGivesTheTitleTheRoom_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("300 px") << 300;
        QTest::newRow("420 px") << 420;
        QTest::newRow("640 px") << 640;
    }
    void footerGivesTheTitleTheRoom()
    {
        QFETCH(int, width);
        makeViews(1);
        views.at(0)->setName(QStringLiteral("Acceleration along the beam"));
        // The leaf is as narrow as its surroundings make it, below what its
        // footer asks for if need be: a layout placed by hand in a window.
        QWidget window;
        window.resize(width + 40, 300);
        zebViewLayout layout(&window);
        layout.setGeometry(0, 0, width, 300);
        layout.root()->proxy()->setView(views.at(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const Footer footer(layout.root());
        // The width settles as the event loop lays out the window, so the comparison is retried
        // until it does.
        QTRY_COMPARE(footer.footer->width(), width);
        // The area the footer's row may use: the contents rectangle without the layout's margins.
        // Positions and widths below are measured against it.
        const QRect inside = footer.footer->contentsRect().marginsRemoved(footer.footer->layout()->contentsMargins());
        const int spacing = footer.footer->layout()->spacing();
        // QRect::right() is left + width - 1, which is why the next button starts at right +
        // spacing + 1. A title at x 4 and 100 wide ends at 103; with a spacing of 6 the first
        // button starts at 110.
        int right = footer.label->geometry().right();
        int buttons = 0;
        for (const char *text : {"Horzt", "Vertc", "Maxmz", "Close"}) {
            QPushButton *button = footer.buttons.value(QString::fromLatin1(text));
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // Asks the style how much of the button is left for its text after frame and padding,
            // as the button's full width would say too little.
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(room.width() >= button->fontMetrics().horizontalAdvance(button->text()),
                     qPrintable(QStringLiteral("%1: %2 px for its text").arg(text).arg(room.width())));
            // In a row after the title field, none cut off by the footer's edge.
            QCOMPARE(button->geometry().left(), right + spacing + 1);
            QVERIFY(button->geometry().right() <= inside.right());
            QVERIFY(button->width() <= qMax(button->sizeHint().width(), button->minimumSizeHint().width()));
            right = button->geometry().right();
            // Adds one gap per button, the one on its left. With 280 px inside, four buttons of 50
            // and a spacing of 6 make 224, so the title must be 56 wide.
            buttons += button->width() + spacing;
        }
        QCOMPARE(footer.label->x(), inside.left());
        QVERIFY(footer.label->width() > 0);
        QCOMPARE(footer.label->width(), inside.width() - buttons);
        QCOMPARE(footer.label->text(), QStringLiteral("LabelView0 - Acceleration along the beam"));
    }

    void firstViewChildGoesDownFirstChildren()
    {
        makeViews(3);
        zebViewLayout layout;
        layout.resize(800, 500);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&layout));
        // H(V(0, 1), 2): closing 2 adopts the vertical pair; the focus lands
        // in the first leaf of the new first child.
        for (const char *step : {"show r 0", "horzt r", "show r2 2", "vertc r1", "show r12 1", "close r2"})
            run(&layout, step);
        QCOMPARE(::shape(layout.root()), QStringLiteral("V(LabelView0,LabelView1)"));
        QCOMPARE(layout.current(), layout.root()->first());
        QCOMPARE(QApplication::focusWidget(), layout.root()->first()->proxy());
    }
};

// Provides main() with a QApplication. The moc file is included below because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_zebViewLayout)
#include "tst_zebViewLayout.moc"
