/*
 * Tests a tool box: a scroll area holding a column of items, each with a header button that opens
 * and closes its content. Most of the behaviour runs as short scripts that insert items, click
 * headers and switch mode or order, and then compare what is seen on screen. The other tests deal
 * with refused calls, enforced items, and who owns an item after it is removed, moved or deleted.
 * The last ones cover items built from an object's properties and the size of a header. Boxes are
 * shown before a click or a visibility check, because a widget in a hidden window is never
 * visible.
 */
#include <zebToolBox.h>
#include <zebToolBoxButton.h>
#include <zebToolBoxItem.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStyle>
#include <QtTest>

// The source object for fromObject(). It mixes types on purpose: the int and the string get an
// editor, while the bool shows up in neither of the label lists expected there.
class Panel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int size READ size WRITE setSize)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    int size() const { return m_size; }
    void setSize(int v) { m_size = v; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }

private:
    int m_size = 3;
    bool m_visible = true;
    QString m_caption = "c";
};

// No property here has an editor.
class Switches : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool on READ on WRITE setOn)
public:
    bool on() const { return m_on; }
    void setOn(bool v) { m_on = v; }

private:
    bool m_on = false;
};

// The id becomes the object name by which the helpers find an item, and the name is the header's
// title. Keeping them apart allows two items with the same title. The new item has no parent, so
// the caller owns it until a tool box takes it.
static zebToolBoxItem *makeItem(const QString &id, const QString &name)
{
    auto *item = new zebToolBoxItem;
    item->setObjectName(id);
    item->setWidget(new QLabel("content of " + id), name);
    return item;
}

// findChild() searches the whole subtree, content included, so the content widget must not hold a
// zebToolBoxButton of its own.
static zebToolBoxButton *header(zebToolBoxItem *item)
{
    return item->findChild<zebToolBoxButton *>();
}

// The items as the user sees them, top to bottom.
static QStringList shown(zebToolBox *box)
{
    QList<zebToolBoxItem *> items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemAt(i);
    // The items are siblings in the content frame, so their y values compare directly. They mean
    // something only once the layout has placed the items; until then y values may be equal and
    // the order arbitrary.
    std::sort(items.begin(), items.end(), [](zebToolBoxItem *a, zebToolBoxItem *b) { return a->y() < b->y(); });
    QStringList out;
    for (zebToolBoxItem *item : items)
        out << item->objectName();
    return out;
}

// Lists the open items and checks along the way that flag, content and header agree. A mismatch
// returns a single "inconsistent" entry with the item's id, which makes the caller's comparison
// fail and names the culprit. The box must be on show, or each open item would count as
// inconsistent.
static QStringList open(zebToolBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        zebToolBoxItem *item = box->itemAt(i);
        if (item->isExpanded()) {
            // What the flag says is what the user sees.
            if (!item->widget()->isVisible() || !header(item)->isSelected())
                return {"inconsistent " + item->objectName()};
            out << item->objectName();
        } else if (item->widget()->isVisible()) {
            return {"inconsistent " + item->objectName()};
        }
    }
    // Sorted, so the expected list does not depend on the order in which the box holds its items.
    out.sort();
    return out;
}

// Returns the first item with this id, or null if there is none, which the script checks before it
// clicks.
static zebToolBoxItem *byId(zebToolBox *box, const QString &id)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemAt(i)->objectName() == id)
            return box->itemAt(i);
    }
    return nullptr;
}

class tst_zebToolBox : public QObject
{
    Q_OBJECT

private slots:
    // Scripts of steps: "insert id name index", "click id", "mode m",
    // "order o"; then what is shown top to bottom and which items are open.
    void script_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expanded");

        QTest::newRow("independent toggles")
            << QStringList{"insert A A 0", "insert B B 1", "insert C C 2", "click A", "click C", "click A"}
            << QStringList{"A", "B", "C"} << QStringList{"C"};
        // An index refers to the list as it is at that step: A, then B A, then B C A.
        QTest::newRow("insertion in the middle")
            << QStringList{"insert A A 0", "insert B B 0", "insert C C 1"} << QStringList{"B", "C", "A"} << QStringList{};
        // Indexes go by the list, not by the screen. The steps build C A B, which is shown bottom
        // up as B A C.
        QTest::newRow("reverse: appended items go on top, front items at the bottom")
            << QStringList{"order 1", "insert A A 0", "insert B B 1", "insert C C 0"} << QStringList{"B", "A", "C"}
            << QStringList{};
        // The list grows to A, A B, then A C B, and is shown reversed as B C A.
        QTest::newRow("reverse: insertion in the middle")
            << QStringList{"order 1", "insert A A 0", "insert B B 1", "insert C C 1"} << QStringList{"B", "C", "A"}
            << QStringList{};
        QTest::newRow("alphabetical: code units, case-sensitive")
            << QStringList{"order 2", "insert b b 0", "insert A A 1", "insert a a 2"} << QStringList{"A", "a", "b"}
            << QStringList{};
        // x1 and x2 both carry the name x. The one inserted second comes out on top, and w sorts
        // ahead of both.
        QTest::newRow("alphabetical: equal names, later item first")
            << QStringList{"order 2", "insert x1 x 0", "insert x2 x 1", "insert w w 0"}
            << QStringList{"w", "x2", "x1"} << QStringList{};
        QTest::newRow("order changed after inserts")
            << QStringList{"insert c c 0", "insert a a 1", "insert b b 2", "order 1"} << QStringList{"b", "a", "c"}
            << QStringList{};
        // Alphabetically this would be a, c. Getting c, a back shows that sorting changes the
        // display and leaves the insertion order intact.
        QTest::newRow("order back to insertion")
            << QStringList{"insert c c 0", "insert a a 1", "order 2", "order 0"} << QStringList{"c", "a"} << QStringList{};
        QTest::newRow("one at a time: a click opens one, closes the others")
            << QStringList{"mode 2", "insert A A 0", "insert B B 1", "insert C C 2", "click A", "click B"}
            << QStringList{"A", "B", "C"} << QStringList{"B"};
        QTest::newRow("one at a time: clicking the open item closes it")
            << QStringList{"mode 2", "insert A A 0", "insert B B 1", "click A", "click A"} << QStringList{"A", "B"}
            << QStringList{};
        QTest::newRow("switching to one at a time closes all, the current too")
            << QStringList{"insert A A 0", "insert B B 1", "click A", "click B", "mode 2"} << QStringList{"A", "B"}
            << QStringList{};
        // B is open before the switch, which closes it. The click must therefore open B again
        // instead of being taken as a second click on an open item.
        QTest::newRow("one at a time after the switch")
            << QStringList{"insert A A 0", "insert B B 1", "click B", "mode 2", "click B"} << QStringList{"A", "B"}
            << QStringList{"B"};
        QTest::newRow("all expanded opens all, clicks change nothing")
            << QStringList{"insert A A 0", "insert B B 1", "mode 1", "click A"} << QStringList{"A", "B"}
            << QStringList{"A", "B"};
        QTest::newRow("all expanded: a later item opens on insertion")
            << QStringList{"mode 1", "insert A A 0", "insert B B 0"} << QStringList{"B", "A"} << QStringList{"A", "B"};
        // Going back to independent releases the headers without closing anything, so the click
        // closes A and leaves B open.
        QTest::newRow("back to independent: all stay open, headers toggle again")
            << QStringList{"insert A A 0", "insert B B 1", "mode 1", "mode 0", "click A"} << QStringList{"A", "B"}
            << QStringList{"B"};
        // The second switch closes both items, so the click finds A closed and opens it alone.
        QTest::newRow("all expanded, then one at a time")
            << QStringList{"insert A A 0", "insert B B 1", "mode 1", "mode 2", "click A"} << QStringList{"A", "B"}
            << QStringList{"A"};
    }
    void script()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);
        QFETCH(QStringList, expanded);

        zebToolBox box;
        box.resize(300, 600);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (const QString &step : steps) {
            // Steps are split at each space, so neither an id nor a name may contain one.
            const QStringList words = step.split(' ');
            if (words.at(0) == "insert") {
                box.insertItem(words.at(3).toInt(), makeItem(words.at(1), words.at(2)));
            } else if (words.at(0) == "click") {
                zebToolBoxItem *item = byId(&box, words.at(1));
                QVERIFY(item);
                // An item just inserted may not be visible yet, and a click needs a visible
                // header, so this waits for it.
                QTRY_VERIFY(header(item)->isVisible());
                QTest::mouseClick(header(item), Qt::LeftButton);
            } else if (words.at(0) == "mode") {
                // The digits in the steps are raw enum values: 0 is independent, 1 all expanded, 2
                // one at a time. Orders are cast the same way, so renumbering either enum would
                // change what the rows mean.
                box.setDisplayMode(zebToolBox::DisplayMode(words.at(1).toInt()));
            } else if (words.at(0) == "order") {
                box.setOrder(zebToolBox::Order(words.at(1).toInt()));
            }
            // Let the layout place what changed.
            QCoreApplication::processEvents();
        }
        // The positions are polled until the layout has settled; the open state is then read once.
        QTRY_COMPARE(shown(&box), order);
        QCOMPARE(open(&box), expanded);
        for (int i = 0; i < box.count(); ++i) {
            QCOMPARE(box.itemAt(i)->toolBox(), &box);
            // Closing an item hides its content only. The item itself, with its header, stays
            // visible in each mode.
            QVERIFY(box.itemAt(i)->isVisible());
        }
    }

    void defaults()
    {
        zebToolBox box;
        QCOMPARE(box.order(), zebToolBox::InsertionOrder);
        QCOMPARE(box.displayMode(), zebToolBox::Independent);
        QCOMPARE(box.count(), 0);
        QVERIFY(!box.currentItem());
        QVERIFY(box.widgetResizable());
        QCOMPARE(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        zebToolBoxItem item;
        QVERIFY(!item.isExpanded());
        QVERIFY(!item.isEnforced());
        QVERIFY(!item.toolBox());
        QCOMPARE(header(&item)->focusPolicy(), Qt::NoFocus);
        // Pins the numbers that the script rows pass as "order 1" and "mode 2".
        QCOMPARE(int(zebToolBox::ReverseInsertionOrder), 1);
        QCOMPARE(int(zebToolBox::OneAtATime), 2);
    }

    void misuse()
    {
        zebToolBox box;
        zebToolBoxItem *a = makeItem("A", "A");
        box.insertItem(0, a);
        // An expected message must be announced before the call that prints it, and the test fails
        // if it does not come.
        QTest::ignoreMessage(QtDebugMsg, "void zebToolBox::insertItem(int, zebToolBoxItem *) Item is already in the toolbox.");
        box.insertItem(0, a);
        QCOMPARE(box.count(), 1);
        // The layout is checked next to the list, as a repeated insert could leave the list alone
        // and still add the widget a second time.
        QCOMPARE(box.widget()->layout()->count(), 1);

        QPointer<zebToolBoxItem> b = makeItem("B", "B");
        // Valid positions run from 0 to count(). With one item in the box, 0 and 1 would be
        // accepted, so -1 and 2 are the nearest values outside.
        for (int index : {-1, 2}) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^void zebToolBox::insertItem\\(int, zebToolBoxItem \\*\\) "));
            box.insertItem(index, b);
        }
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^void zebToolBox::insertItem\\(int, zebToolBoxItem \\*\\) "));
        box.insertItem(0, nullptr);
        QCOMPARE(box.count(), 1);
        // A refused item gets no tool box and still belongs to the test, which deletes it below.
        QVERIFY(!b->toolBox());
        QVERIFY(!box.itemAt(-1));
        QVERIFY(!box.itemAt(1));
        QCOMPARE(box.itemAt(0), a);
        // Removing at an index out of range, or removing an item the box does not list, changes
        // nothing.
        box.removeItem(5);
        box.removeItem(b.data());
        QCOMPARE(box.count(), 1);
        delete b;

        zebToolBoxItem empty;
        QTest::ignoreMessage(QtDebugMsg, "void zebToolBoxItem::setExpanded(bool) No widget, nothing is done.");
        empty.setExpanded(true);
        // Despite the wording of the message, the flag is set even though there is no content to
        // show.
        QVERIFY(empty.isExpanded());
        QTest::ignoreMessage(QtDebugMsg,
                             "void zebToolBoxItem::setWidget(QWidget *, const QString &, const QIcon &) Widget is not valid, nothing is done.");
        // A null widget turns down the whole call, so the name passed along with it is not taken
        // over either.
        empty.setWidget(nullptr, "x");
        QVERIFY(!empty.widget());
        QCOMPARE(empty.name(), QString());
    }

    void enforced()
    {
        zebToolBoxItem *item = makeItem("A", "A");
        zebToolBox box;
        box.insertItem(0, item);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Enforcing opens the item without a click, and while it lasts the header cannot close it.
        item->setEnforced(true);
        QVERIFY(item->isExpanded());
        QTest::mouseClick(header(item), Qt::LeftButton);
        QVERIFY(item->isExpanded());
        // Released, it stays open, and its header works again.
        item->setEnforced(false);
        QVERIFY(item->isExpanded());
        QTest::mouseClick(header(item), Qt::LeftButton);
        QVERIFY(!item->isExpanded());
        QVERIFY(!item->widget()->isVisible());
    }

    void removeAndClear()
    {
        zebToolBox box;
        // In this mode the box keeps track of a current item, the pointer that must not outlive
        // its target in the steps below.
        box.setDisplayMode(zebToolBox::OneAtATime);
        // A QPointer turns null when its object is deleted, which lets the test tell a removed
        // item from a deleted one.
        QPointer<zebToolBoxItem> a = makeItem("A", "A");
        QPointer<zebToolBoxItem> b = makeItem("B", "B");
        box.insertItem(0, a);
        box.insertItem(1, b);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(header(a), Qt::LeftButton);
        QCOMPARE(box.currentItem(), a.data());

        // Taken out: neither deleted nor hidden, still under the content
        // frame, and no longer the current item.
        box.removeItem(a.data());
        QCOMPARE(box.count(), 1);
        QVERIFY(a);
        QCOMPARE(a->parentWidget(), box.widget());
        QVERIFY(!a->isHidden());
        QVERIFY(!box.currentItem());
        QCOMPARE(box.widget()->layout()->indexOf(a), -1);

        // The removed current item deleted: nothing points at it.
        delete a;
        QTest::mouseClick(header(b), Qt::LeftButton);
        QCOMPARE(box.currentItem(), b.data());
        // Switching there and back makes the box close its items once more, now that the former
        // current item is gone. B was open from the click and must end up closed.
        box.setDisplayMode(zebToolBox::Independent);
        box.setDisplayMode(zebToolBox::OneAtATime);
        QCOMPARE(open(&box), QStringList{});

        // An item deleted while still listed leaves the list.
        zebToolBoxItem *c = makeItem("C", "C");
        box.insertItem(1, c);
        QTest::mouseClick(header(c), Qt::LeftButton);
        QCOMPARE(box.currentItem(), c);
        delete c;
        QCOMPARE(box.count(), 1);
        QVERIFY(!box.currentItem());
        // Sorting and expanding both have to go through the items, so an entry left behind for the
        // deleted C would be touched here.
        box.setOrder(zebToolBox::AlphabeticalOrder);
        box.setDisplayMode(zebToolBox::AllExpanded);
        QCOMPARE(open(&box), QStringList{"B"});

        box.clear();
        // Unlike removeItem(), clear() deletes the items it takes out.
        QVERIFY(!b);
        QCOMPARE(box.count(), 0);
        QVERIFY(!box.currentItem());
        // A cleared box takes new items, and the layout count of one shows that no old entry
        // stayed behind.
        box.insertItem(0, makeItem("D", "D"));
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.widget()->layout()->count(), 1);
    }

    // A removed item outlives its tool box; its header still works and
    // reports to nothing.
    void removedItemOutlivesToolBox()
    {
        auto *box = new zebToolBox;
        box->setDisplayMode(zebToolBox::OneAtATime);
        zebToolBoxItem *a = makeItem("A", "A");
        box->insertItem(0, a);
        box->insertItem(1, makeItem("B", "B"));
        box->removeItem(0);
        // Removal leaves the item's link to its box in place; the box's destruction is what resets
        // it.
        QCOMPARE(a->toolBox(), box);
        QWidget holder;
        // A removed item is still a child of the box's content frame and would be deleted along
        // with it. Moving it to another parent first keeps it alive.
        a->setParent(&holder);
        delete box;
        QVERIFY(!a->toolBox());
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QTest::mouseClick(header(a), Qt::LeftButton);
        QVERIFY(a->isExpanded());
        QTest::mouseClick(header(a), Qt::LeftButton);
        QVERIFY(!a->isExpanded());
    }

    // An item moves to another tool box instead of being listed twice.
    void itemMovesBetweenToolBoxes()
    {
        zebToolBox first;
        zebToolBox second;
        zebToolBoxItem *a = makeItem("A", "A");
        first.insertItem(0, a);
        // No removal from the first box is asked for. The second box's insert has to take the item
        // out of the first list and give it a new parent.
        second.insertItem(0, a);
        QCOMPARE(first.count(), 0);
        QCOMPARE(second.count(), 1);
        QCOMPARE(a->toolBox(), &second);
        QCOMPARE(a->parentWidget(), second.widget());
    }

    // Depth 0 keeps to the properties the object's own class declares, while -1 takes in the base
    // class as well, which adds objectName in front.
    void fromObject_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("own properties") << 0 << QStringList{"size:", "caption:"};
        QTest::newRow("all properties") << -1 << QStringList{"objectName:", "size:", "caption:"};
    }
    void fromObject()
    {
        QFETCH(int, depth);
        QFETCH(QStringList, labels);
        Panel panel;
        panel.setObjectName("panel one");
        // The item comes back without a parent, so it belongs to the caller. The scoped pointer
        // frees it if a check ends the test early.
        QScopedPointer<zebToolBoxItem> item(zebToolBoxItem::fromObject(&panel, depth));
        QVERIFY(item);
        QVERIFY(!item->parent());
        QCOMPARE(item->name(), QString("panel one"));
        QVERIFY(!item->isExpanded());
        QWidget *content = item->widget();
        QVERIFY(content);
        QVERIFY(!content->parent() || content->parent() == item.data());
        QCOMPARE(content->layout()->spacing(), 2);
        QStringList seen;
        QStringList editors;
        // Labels and editors share one layout. Labels are compared by text and in order; editors
        // are just counted, one for each label.
        for (int i = 0; i < content->layout()->count(); ++i) {
            QWidget *widget = content->layout()->itemAt(i)->widget();
            if (auto *label = qobject_cast<QLabel *>(widget))
                seen << label->text();
            else
                editors << widget->objectName();
        }
        QCOMPARE(seen, labels);
        QCOMPARE(editors.count(), labels.count());

        zebToolBox box;
        // take() hands the item over to the box. Without it the scoped pointer and the box would
        // both delete it.
        box.insertItem(0, item.take());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(header(box.itemAt(0)), Qt::LeftButton);
        QVERIFY(content->isVisible());
    }

    void fromObjectWithoutEditors()
    {
        Switches switches;
        switches.setObjectName("switches");
        // An object whose properties have no editor still gives an item, with a name and an empty
        // layout. Null is returned for a null object.
        QScopedPointer<zebToolBoxItem> item(zebToolBoxItem::fromObject(&switches, 0));
        QVERIFY(item);
        QCOMPARE(item->name(), QString("switches"));
        QCOMPARE(item->widget()->layout()->count(), 0);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("fromObject"));
        QVERIFY(!zebToolBoxItem::fromObject(nullptr, 0));
    }

    void headerSize()
    {
        zebToolBoxItem item;
        item.setName("Header");
        zebToolBoxButton *button = header(&item);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, "Header");
        // Without an icon the header adds 8 to the text in each direction. A text of 40 by 14
        // gives 48 by 22.
        QCOMPARE(button->sizeHint(), QSize(8 + text.width(), qMax(8, text.height() + 8)));
        // With no icon there is no minimum size, which is reported as an invalid QSize.
        QVERIFY(!button->minimumSizeHint().isValid());
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        item.setWidget(new QLabel("x"), "Header", QIcon(pixmap));
        // The icon's share of the size comes from the style's small icon metric and not from the
        // pixmap's own 16 pixels.
        const int m = button->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &item);
        // With a metric of 16 and a text of 40 by 14 the width is 16 + 10 + 40 = 66. The height is
        // the larger of 24 and 22, so here the icon decides it, and the minimum is the 24 by 24
        // square around the icon.
        QCOMPARE(button->sizeHint(), QSize(m + 10 + text.width(), qMax(m + 8, text.height() + 8)));
        QCOMPARE(button->minimumSizeHint(), QSize(m + 8, m + 8));
    }
};

QTEST_MAIN(tst_zebToolBox)
#include "tst_zebToolBox.moc"
