/*
 * Tests how view widgets get their names in the shared controller, when a view widget reports
 * focus, and how the manager arranges and feeds its list, layout and inspector stack. The views
 * come from the real factory; it and the controller are singletons, so what one test leaves behind
 * would reach the next. Each test therefore starts by emptying the factory and checking that no
 * name is left. The manager tests put views into layout items and then look at the splitters, the
 * stack and the signals.
 */
#include "viewLayoutFixtures.h"

#include <zebViewController.h>
#include <zebViewList.h>
#include <zebViewListControl.h>
#include <zebViewManager.h>

#include <QStackedWidget>

class tst_zebViewManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerTestViews();
        // QSignalSpy keeps arguments as QVariant, so this pointer type must be registered before a
        // spy watches inserted() or focused().
        qRegisterMetaType<zebViewWidget *>();
    }

    // Qt Test calls this before each data row too, not just once per function. The numbers in the
    // expected names count from the names present, so a single leftover would shift them.
    void init()
    {
        clearFactory();
        // Widgets of the rows before are gone, and so are their names.
        QCOMPARE(zebViewController::instance()->viewNames(), QStringList());
    }

    // The expected numbers start at the count of registered names plus one and rise until a name
    // is free.
    void controllerNames_data()
    {
        QTest::addColumn<QStringList>("objectNames"); // of the widgets inserted, in order
        QTest::addColumn<QStringList>("inserted");    // the names announced
        QTest::addColumn<QStringList>("registered");  // sorted

        QTest::newRow("two unnamed") << QStringList{"", ""} << QStringList{"View 1", "View 2"}
                                     << QStringList{"View 1", "View 2"};
        QTest::newRow("unnamed beside View 2") << QStringList{"View 2", ""} << QStringList{"View 2", "View 3"}
                                               << QStringList{"View 2", "View 3"};
        // With two names present counting starts at 3, which is taken, so View 4. Then three are
        // present, View 4 is taken, and the last gets View 5.
        QTest::newRow("unnamed beside View 1 and View 3")
            << QStringList{"View 3", "View 1", "", ""} << QStringList{"View 3", "View 1", "View 4", "View 5"}
            << QStringList{"View 1", "View 3", "View 4", "View 5"};
        QTest::newRow("named") << QStringList{"Plot", ""} << QStringList{"Plot", "View 2"}
                               << QStringList{"Plot", "View 2"};
        // Both inserts are announced, but one name stays registered and belongs to the second
        // widget.
        QTest::newRow("same name replaces") << QStringList{"Plot", "Plot"} << QStringList{"Plot", "Plot"}
                                            << QStringList{"Plot"};
    }
    void controllerNames()
    {
        QFETCH(QStringList, objectNames);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, registered);

        zebViewController *controller = zebViewController::instance();
        QCOMPARE(zebViewController::instance(), controller);
        QSignalSpy spy(controller, SIGNAL(inserted(zebViewWidget *, const QString&)));
        // The shared pointers keep the widgets alive through the checks and delete them at the end
        // of the row, which also frees their names for the next one.
        QList<QSharedPointer<zebViewWidget>> widgets;
        for (const QString &name : objectNames) {
            widgets << QSharedPointer<zebViewWidget>::create();
            widgets.last()->setObjectName(name);
            controller->insert(widgets.last().data());
        }
        QStringList announced;
        for (const QList<QVariant> &args : spy) {
            announced << args.at(1).toString();
            QVERIFY(controller->view(args.at(1).toString()));
        }
        QCOMPARE(announced, inserted);
        // Sorted because the order in which the controller returns its names is not part of the
        // test.
        QStringList names = controller->viewNames();
        names.sort();
        QCOMPARE(names, registered);
        // The last one under each name is the one found.
        for (int k = 0; k < widgets.size(); ++k)
            if (inserted.lastIndexOf(inserted.at(k)) == k)
                QCOMPARE(controller->view(inserted.at(k)), widgets.at(k).data());
        // The widget's own object name is left as it was.
        for (int k = 0; k < widgets.size(); ++k)
            QCOMPARE(widgets.at(k)->objectName(), objectNames.at(k));
        QVERIFY(!controller->view(QStringLiteral("Never registered")));
    }

    void controllerForgetsDestroyedWidgets()
    {
        zebViewController *controller = zebViewController::instance();
        // The child dies through its parent, without any call to the controller, which has to
        // notice by itself.
        auto *parent = new QWidget;
        auto *child = new zebViewWidget(parent);
        zebViewWidget kept;
        controller->insert(child);
        controller->insert(&kept);
        QCOMPARE(controller->view(QStringLiteral("View 1")), child);
        delete parent;
        QVERIFY(!controller->view(QStringLiteral("View 1")));
        QCOMPARE(controller->viewNames(), QStringList{"View 2"});
        // Counting from the one name left, View 2 is taken: View 3.
        zebViewWidget next;
        controller->insert(&next);
        QCOMPARE(controller->view(QStringLiteral("View 3")), &next);
        QCOMPARE(controller->view(QStringLiteral("View 2")), &kept);
        // A null widget is ignored: the names are still View 2 and View 3.
        controller->insert(nullptr);
        QCOMPARE(controller->viewNames().size(), 2);
    }

    void viewWidgetPress()
    {
        zebViewWidget widget;
        QVERIFY(!widget.widget());
        QVERIFY(!widget.inspector());
        // Large enough for the press at (50, 50) to land inside the widget.
        widget.resize(200, 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy focused(&widget, SIGNAL(focused()));
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(focused.count(), 1);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(focused.count(), 1);
    }

    void managerTree()
    {
        QWidget window;
        window.resize(1200, 800);
        auto *manager = new zebViewManager(&window);
        // Direct children only, because the side column is a splitter as well, one level further
        // down.
        auto *main = manager->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(main);
        QCOMPARE(main->orientation(), Qt::Horizontal);
        QCOMPARE(main->handleWidth(), 2);
        QCOMPARE(main->count(), 2);
        QCOMPARE(main->widget(1), manager->layout());
        auto *side = qobject_cast<QSplitter *>(main->widget(0));
        QVERIFY(side);
        QCOMPARE(side->orientation(), Qt::Vertical);
        QCOMPARE(side->handleWidth(), 2);
        QCOMPARE(side->count(), 3);
        QVERIFY(qobject_cast<zebViewListControl *>(side->widget(0)));
        QVERIFY(qobject_cast<zebViewList *>(side->widget(1)));
        QVERIFY(qobject_cast<QStackedWidget *>(side->widget(2)));

        // The list control drives this manager's list and layout.
        zebAbstractView *view = zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *control = qobject_cast<zebViewListControl *>(side->widget(0));
        QVERIFY(!control->isEmpty());
        // With a single view in the factory the grid is one cell, so the root itself stays a leaf
        // and shows the view.
        control->layoutGrid();
        QCOMPARE(manager->layout()->root()->view(), view);
        manager->clear();
        QCOMPARE(qobject_cast<zebViewList *>(side->widget(1))->count(), 0);
        QVERIFY(!manager->layout()->root()->view());
    }

    // Without a parent the manager takes its splitter sizes from its own
    // size when it is first shown: a narrow side column, the layout wide.
    void parentlessManagerSizesOnShow()
    {
        zebViewManager manager;
        manager.resize(1600, 900);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        auto *main = manager.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
        const QList<int> sizes = main->sizes();
        QCOMPARE(sizes.size(), 2);
        // The side column must be less than half as wide as the layout: 300 and 1300 pass, 600 and
        // 1000 do not, as 600 is not below 500. A width of 0 would mean a collapsed column.
        QVERIFY2(sizes.at(0) < sizes.at(1) / 2, qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
        QVERIFY(sizes.at(0) > 0);
    }

    void inspectorStack()
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        // The casts hold because the type name "inspected" is registered with a creator that
        // returns an InspectedView.
        auto *inspected = static_cast<InspectedView *>(factory->create(QStringLiteral("inspected")));
        auto *other = static_cast<InspectedView *>(factory->create(QStringLiteral("inspected")));
        zebAbstractView *plain = factory->create(QStringLiteral("label"));
        zebViewManager manager;
        manager.resize(1600, 900);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        auto *stack = manager.findChild<QStackedWidget *>();
        // Watches from before the first view is set, since setting it already has to announce
        // focus.
        QSignalSpy focused(&manager, SIGNAL(focused(zebViewWidget *)));

        zebViewLayoutItem *root = manager.layout()->root();
        root->proxy()->setView(inspected);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->currentWidget(), inspected->shown->inspector());
        QVERIFY(!focused.isEmpty());
        QCOMPARE(focused.last().at(0).value<zebViewWidget *>(), inspected->shown.data());

        // Splitting moves the root's view into its first child and leaves the second empty for the
        // other view.
        root->split();
        root->second()->proxy()->setView(other);
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->currentWidget(), other->shown->inspector());
        // Back to the first: its panel comes to the front, not twice.
        QTest::mouseClick(inspected->widget(), Qt::LeftButton);
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->currentWidget(), inspected->shown->inspector());

        // A view without view widget changes nothing.
        root->second()->close();
        // Carries out whatever close() left to deleteLater, so the root is split again in a
        // settled tree.
        deliverDeletions();
        root->split();
        const int before = focused.count();
        root->second()->proxy()->setView(plain);
        // The layout does make the new item current, yet the manager stays silent because the
        // plain view's widget is a QLabel.
        QCOMPARE(manager.layout()->current(), root->second());
        QCOMPARE(focused.count(), before);
        QCOMPARE(stack->currentWidget(), inspected->shown->inspector());
        zebViewWidget bare;
        manager.onViewFocused(&bare);
        manager.onViewUnfocused(&bare);
        manager.onViewFocused(nullptr);
        // These are the panels of inspected and other. Closing the item of other left its panel in
        // the stack, and bare adds none because its inspector is null.
        QCOMPARE(stack->count(), 2);

        // Taken out of the layout, a view takes its panel out of the stack;
        // the panel lives on with its view.
        root->first()->close();
        deliverDeletions();
        // Closing one half folds the split, and the root becomes a leaf with the view of the other
        // half.
        QCOMPARE(root->view(), plain);
        manager.layout()->root()->proxy()->setView(inspected);
        manager.layout()->clear();
        QCOMPARE(stack->indexOf(inspected->shown->inspector()), -1);
        // The QPointer would be null had the stack deleted the panel. It is alive but hidden, so
        // it does not turn up on screen by itself.
        QVERIFY(inspected->shown->panel);
        QVERIFY(inspected->shown->panel->isHidden());
        // The panel left is that of other, whose item was closed earlier.
        QCOMPARE(stack->count(), 1);
    }
};

// Creates the QApplication that widgets need before any of them is built.
QTEST_MAIN(tst_zebViewManager)
#include "tst_zebViewManager.moc"
