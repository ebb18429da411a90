/*
 * Checks that a zebViewList mirrors the views of the factory and that a zebViewListControl
 * arranges the listed views in a zebViewLayout. The list tests create, rename and destroy views,
 * then compare the entries with what rebuilt() reads from the factory. The control tests put list,
 * layout and control into one Window, click a button, deliver the pending deletions and compare
 * the tree's shape. The factory is shared, so init() empties it before a test or data row runs.
 */
#include "viewLayoutFixtures.h"

#include <zebViewList.h>
#include <zebViewListControl.h>

#include <QHBoxLayout>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

QStringList texts(const QListWidget &list)
{
    QStringList all;
    for (int k = 0; k < list.count(); ++k)
        all << list.item(k)->text();
    return all;
}

// The entries a rebuild from scratch gives: the factory's names, each
// followed by the view's title when it has one (sorted, as the list keeps
// its rows in place and the factory promises no order).
QStringList sorted(QStringList all)
{
    all.sort();
    return all;
}

// Asks the factory afresh and uses nothing the list has stored, so it can serve as the reference.
// A view named LabelView0 with the title "Temperature" gives "LabelView0 - Temperature".
QStringList rebuilt()
{
    QStringList all;
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    for (const QString &name : factory->viewNames()) {
        const QString title = factory->view(name)->name();
        all << (title.isEmpty() ? name : name + QStringLiteral(" - ") + title);
    }
    return sorted(all);
}

// Looks among direct children, because the items below have splitters of their own. The item must
// be split, as the splitter found is used without a check. Strings are returned so that a failure
// message can join them.
QStringList splitterSizes(zebViewLayoutItem *item)
{
    QStringList sizes;
    for (int size : item->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly)->sizes())
        sizes << QString::number(size);
    return sizes;
}

} // namespace

class tst_zebViewList : public QObject
{
    Q_OBJECT

    // A window with the layout beside the list, and the control over both.
    struct Window
    {
        // Adding the three widgets to the box makes them children of the frame, so they are
        // deleted with it and need no destructor here. The control is given its layout and list
        // first; its buttons act on these two.
        Window()
        {
            auto *box = new QHBoxLayout(&frame);
            list = new zebViewList;
            layout = new zebViewLayout;
            control = new zebViewListControl;
            control->setLayout(layout);
            control->setList(list);
            box->addWidget(control);
            box->addWidget(list);
            box->addWidget(layout, 1);
            // Wide enough for five leaves side by side, each with its footer.
            frame.resize(3200, 900);
            frame.show();
        }
        QPushButton *button(const QString &text)
        {
            for (QPushButton *button : control->findChildren<QPushButton *>())
                if (button->text() == text)
                    return button;
            return nullptr;
        }
        // Gives the bare factory name without the title, so it can be used to look up the view or
        // to match a shape.
        QString name(int k) const { return zebViewList::factoryName(list->item(k)); }
        QWidget frame;
        zebViewList *list = nullptr;
        zebViewLayout *layout = nullptr;
        zebViewListControl *control = nullptr;
    };

private slots:
    void initTestCase()
    {
        registerTestViews();
    }

    void init()
    {
        clearFactory();
    }

    void entriesFollowTheFactory()
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        // This view exists before the list, which has to pick it up when constructed; the next one
        // is created while the list is already there.
        zebAbstractView *first = factory->create(QStringLiteral("label"));
        zebViewList list;
        QCOMPARE(texts(list), QStringList{"LabelView0"});
        factory->create(QStringLiteral("blank"));
        QCOMPARE(sorted(texts(list)), rebuilt());
        QVERIFY(texts(list).contains("My View0"));

        first->setName(QStringLiteral("Temperature"));
        QVERIFY(texts(list).contains("LabelView0 - Temperature"));
        QCOMPARE(sorted(texts(list)), rebuilt());

        // The drag carries the bare factory name, blanks included.
        for (int k = 0; k < list.count(); ++k) {
            QScopedPointer<QMimeData> data(list.model()->mimeData({list.model()->index(k, 0)}));
            QVERIFY(data);
            QCOMPARE(list.model()->mimeTypes(), QStringList{"text/plain"});
            // The lookup works with the unshortened name alone, so "My View0" must come through
            // with its blank.
            QVERIFY(factory->view(data->text()));
            QVERIFY(list.item(k)->text().startsWith(data->text()));
        }
        // No item, no data.
        QVERIFY(!list.model()->mimeData({}));

        factory->clear();
        // The entries go as soon as the factory is cleared, before the views are deleted.
        QCOMPARE(list.count(), 0);
        deliverDeletions();
        factory->create(QStringLiteral("label"));
        QCOMPARE(texts(list), QStringList{"LabelView0"});
    }

    // Each change touches only the entries it changes: after every one the
    // list holds what a rebuild from scratch gives, through the factory's
    // rehashing, single destructions and titles; rows keep their places.
    void incrementalUpdatesMatchARebuild()
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        zebViewList list;
        QList<QPointer<zebAbstractView>> made;
        QStringList order; // the factory names in the order they were listed
        // A fixed seed gives the same sequence in each run, so a step number reported by a failure
        // can be reached again.
        QRandomGenerator random(7);
        for (int step = 0; step < 400; ++step) {
            // Of the values 0 to 9, six create a view, three set a title and one destroys a view,
            // so the list grows over the 400 steps. With no view left, a step creates one whatever
            // the value.
            const int what = int(random.bounded(10));
            if (what < 6 || made.isEmpty()) {
                made << factory->create(what % 2 ? QStringLiteral("label") : QStringLiteral("inspected"));
                order << made.last()->objectName();
            } else if (what < 9) {
                zebAbstractView *view = made.at(int(random.bounded(made.size())));
                // 8 takes the title away; 6 and 7 set a new one, which contains the step number
                // and so differs from earlier titles.
                if (view)
                    view->setName(what == 8 ? QString() : QStringLiteral("title %1").arg(step));
            } else {
                // Destroyed singly, announced by nothing until the next update.
                zebAbstractView *view = made.takeAt(int(random.bounded(made.size())));
                // The name is read while the view still exists. The entry itself goes when the
                // deletion is delivered, so the comparison has to come after that.
                order.removeOne(view->objectName());
                factory->destroy(view);
                deliverDeletions();
            }
            if (sorted(texts(list)) != rebuilt())
                QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
            QCOMPARE(list.count(), factory->viewNames().size());
        }
        list.update();
        QCOMPARE(sorted(texts(list)), rebuilt());
        QStringList rows;
        for (int k = 0; k < list.count(); ++k)
            rows << zebViewList::factoryName(list.item(k));
        // The sorted comparisons above can't see a moved row. This one shows that the remaining
        // entries are still in the order of creation, even after a full update().
        QCOMPARE(rows, order);
    }

    // A destroyed view leaves the followed views: a new view, even at the
    // freed address, is followed anew.
    void destroyedViewLeavesTheFollowed()
    {
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        zebViewList list;
        zebAbstractView *gone = factory->create(QStringLiteral("label"));
        // Kept as a number, since the pointer may not be used once the view is deleted.
        const quintptr address = quintptr(gone);
        factory->destroy(gone);
        deliverDeletions();
        zebAbstractView *next = factory->create(QStringLiteral("label"));
        // Reuse of the address is up to the allocator. Without it the test still checks that the
        // new view is followed, and the message tells that the harder case didn't occur.
        if (quintptr(next) != address)
            qInfo("the new view did not land at the freed address");
        next->setName(QStringLiteral("Pressure"));
        QCOMPARE(texts(list), QStringList{next->objectName() + " - Pressure"});
    }

    void arrangements_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shape"); // with e0... for the entries' names
        QTest::addColumn<QString>("current");

        for (const char *button : {"Horizontal", "Vertical"}) {
            const QString o = QString::fromLatin1(button).left(1);
            QString shape = QStringLiteral("e0");
            for (int n = 1; n <= 5; ++n) {
                if (n > 1) {
                    // Each further view splits the last leaf of the chain.
                    const QString last = QStringLiteral("e%1").arg(n - 2);
                    // Replaces the last leaf by a split of itself and the new entry: e0, then
                    // H(e0,e1), then H(e0,H(e1,e2)).
                    shape.replace(last, QStringLiteral("%1(%2,e%3)").arg(o, last).arg(n - 1));
                }
                QTest::addRow("%s %d", button, n) << button << n << shape << "none";
            }
        }
        QTest::newRow("Grid 1") << "Grid" << 1 << "e0"
                                << "r";
        QTest::newRow("Grid 2") << "Grid" << 2 << "H(e0,e1)"
                                << "e1";
        QTest::newRow("Grid 3") << "Grid" << 3 << "H(V(e0,e2),e1)"
                                << "e2";
        QTest::newRow("Grid 4") << "Grid" << 4 << "H(V(e0,e2),V(e1,e3))"
                                << "e3";
        // The grid splits leaves in turn: e1 goes beside e0, e2 below e0, e3 below e1, and e4
        // beside e0 again. The last view placed is the current one.
        QTest::newRow("Grid 5") << "Grid" << 5 << "H(V(H(e0,e4),e2),V(e1,e3))"
                                << "e4";
    }
    void arrangements()
    {
        QFETCH(QString, button);
        QFETCH(int, count);
        QFETCH(QString, shape);
        QFETCH(QString, current);

        for (int k = 0; k < count; ++k)
            zebAbstractViewFactory::instance()->create(k % 2 ? QStringLiteral("inspected") : QStringLiteral("label"));
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        // Something to be replaced.
        window.layout->root()->proxy()->setView(zebAbstractViewFactory::instance()->view(window.name(0)));
        window.layout->root()->split();
        QCOMPARE(window.list->count(), count);
        QVERIFY(!window.control->isEmpty());

        // Measured before the click, while the root still has the size that the arrangement will
        // divide.
        const int width = window.layout->root()->width();
        const int height = window.layout->root()->height();
        const int footer = window.layout->root()->footerHeight();
        QTest::mouseClick(window.button(button), Qt::LeftButton);
        deliverDeletions();

        // Puts the listed names in place of e0, e1 and so on. They are read from the list because
        // the factory promises no order. Going down from the highest number would keep e1 from
        // matching inside e10.
        for (int k = count - 1; k >= 0; --k)
            shape.replace(QStringLiteral("e%1").arg(k), window.name(k));
        QCOMPARE(::shape(window.layout->root()), shape);
        if (current == QLatin1String("none"))
            QVERIFY(!window.layout->current());
        else if (current == QLatin1String("r"))
            QCOMPARE(window.layout->current(), window.layout->root());
        else
            QCOMPARE(window.layout->current()->view()->objectName(), window.name(current.mid(1).toInt()));

        if (button == QLatin1String("Grid"))
            return;
        // Every view but the last gets the same room along the chain: the
        // width (height with its footer) the formula gives.
        const bool across = button == QLatin1String("Horizontal");
        // With a width of 2000 and five views each gets (2000 - 28) / 5 = 394. With a height of
        // 800, a footer of 30 and three views it is (800 - 90 - 14) / 3 + 30 = 262.
        const int each = across ? (width - 7 * (count - 1)) / count
                                : (height - count * footer - 7 * (count - 1)) / count + footer;
        zebViewLayoutItem *q = window.layout->root();
        // Each splitter of the chain holds one view first and the rest of the chain second. The
        // last leaf has no splitter, so the loop stops one short, and a single view isn't
        // measured.
        for (int k = 0; k + 1 < count; ++k) {
            const QStringList sizes = splitterSizes(q);
            QCOMPARE(sizes.size(), 2);
            // The formula divides integers, so a difference of up to two pixels is accepted.
            QVERIFY2(qAbs(sizes.at(0).toInt() - each) <= 2,
                     qPrintable(QStringLiteral("leaf %1: %2, formula %3").arg(k).arg(sizes.join(' ')).arg(each)));
            q = q->second();
        }
    }

    void emptyListDoesNothing()
    {
        zebAbstractView *view = zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        window.layout->root()->proxy()->setView(view);
        window.layout->root()->split();
        // Empties the list alone. The view remains in the factory and on show, so a button that
        // touched the layout would change the shape.
        window.list->clear();
        QVERIFY(window.control->isEmpty());
        for (const char *text : {"Horizontal", "Vertical", "Grid", "Close All"}) {
            QTest::mouseClick(window.button(QString::fromLatin1(text)), Qt::LeftButton);
            deliverDeletions();
            QCOMPARE(::shape(window.layout->root()), QStringLiteral("H(LabelView0,-)"));
        }
        // A control with neither list nor layout counts as empty, and calling it must do no harm.
        zebViewListControl bare;
        QVERIFY(bare.isEmpty());
        bare.layoutGrid();
        bare.onActorStarted(QStringLiteral("LabelView0"));
    }

    void closeAllEmptiesTheLayout()
    {
        zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
        zebAbstractViewFactory::instance()->create(QStringLiteral("label"));
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        window.control->layoutGrid();
        // Two views in a grid stand side by side, in the order of the list.
        QCOMPARE(::shape(window.layout->root()), QStringLiteral("H(%1,%2)").arg(window.name(0), window.name(1)));
        QTest::mouseClick(window.button("Close All"), Qt::LeftButton);
        deliverDeletions();
        QCOMPARE(::shape(window.layout->root()), QStringLiteral("-"));
        QCOMPARE(window.layout->current(), window.layout->root());
    }

    // A view destroyed singly is forgotten by the factory at once and
    // deleted at the next loop turn, which takes its entry away; in between
    // the entry names no view, and arrangements pass over it.
    void arrangementSkipsAGoneView_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Horizontal") << "Horizontal";
        QTest::newRow("Vertical") << "Vertical";
        QTest::newRow("Grid") << "Grid";
    }
    void arrangementSkipsAGoneView()
    {
        QFETCH(QString, button);
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        for (int k = 0; k < 3; ++k)
            factory->create(QStringLiteral("label"));
        // Stays in the list to the end, yet the expected shape leaves it out: arrangements pass
        // over this kind of view as well.
        factory->create(QStringLiteral("bare"));
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        QCOMPARE(window.list->count(), 4);
        QStringList kept;
        // The order of the entries isn't fixed, so the label names are collected as listed, which
        // is the order they are arranged in.
        for (int k = 0; k < 4; ++k)
            if (window.name(k).startsWith("LabelView"))
                kept << window.name(k);
        // Takes the middle one of the three label names out of "kept" and destroys its view, so
        // the gap lies between two views that must still be placed.
        factory->destroy(factory->view(kept.takeAt(1)));
        QCOMPARE(window.list->count(), 4);
        // The click comes before the deletions are delivered, while the list still has four
        // entries and one of them names no view.
        QTest::mouseClick(window.button(button), Qt::LeftButton);
        deliverDeletions();
        QCOMPARE(window.list->count(), 3);
        const QString o = button.left(1);
        // Two views are left to place. For two, the grid is the same as a horizontal split, so "G"
        // becomes "H" and Vertical gives V(first,third).
        QCOMPARE(::shape(window.layout->root()), QStringLiteral("%1(%2,%3)").arg(o == "G" ? "H" : o, kept.at(0), kept.at(1)));
    }

    void actorStarted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("full"); // the current leaf shows a view already
        QTest::addColumn<QString>("shape");
        QTest::newRow("empty current leaf") << "LabelView1" << false << "H(LabelView0,LabelView1)";
        QTest::newRow("full current leaf") << "LabelView1" << true << "H(LabelView0,-)";
        QTest::newRow("unknown name") << "NoSuchView0" << false << "H(LabelView0,-)";
    }
    void actorStarted()
    {
        QFETCH(QString, name);
        QFETCH(bool, full);
        QFETCH(QString, shape);
        zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
        factory->create(QStringLiteral("label"));
        factory->create(QStringLiteral("label"));
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        zebViewLayoutItem *root = window.layout->root();
        root->proxy()->setView(factory->view(QStringLiteral("LabelView0")));
        root->split();
        // Chooses the leaf the started view would go to: the first child already shows LabelView0,
        // the second is empty. A full leaf keeps its view, and an unknown name changes nothing.
        window.layout->setCurrent(full ? root->first() : root->second());
        window.control->onActorStarted(name);
        QCOMPARE(::shape(root), shape);
    }
};

QTEST_MAIN(tst_zebViewList)
#include "tst_zebViewList.moc"
