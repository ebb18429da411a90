/*
 * Checks a tool bar that keeps a back and next history, switches between two view modes and
 * toggles hidden files. Paths go in through setPath, which stays silent; changed comes out when
 * back or next moves to another entry. The tests find the buttons by tool tip and either click
 * them or call the slots directly, because the slots have to respect the same limits as the
 * disabled buttons. Tests that click show the bar first.
 */
#include "finderTestSupport.h"

#include <zebFinderToolBar.h>

#include <QSignalSpy>
#include <QToolButton>

class tst_zebFinderToolBar : public QObject
{
    Q_OBJECT

    static QToolButton *button(zebFinderToolBar &bar, const QString &tip)
    {
        // The tool tip is the key, so rewording one in the tool bar makes this return nullptr and
        // the tests that use the button break.
        for (QToolButton *b : bar.findChildren<QToolButton *>())
            if (b->toolTip() == tip)
                return b;
        return nullptr;
    }

private slots:
    void buttons()
    {
        zebFinderToolBar bar;
        QStringList order;
        // The action list gives the order on the bar, which findChildren() does not promise. The
        // cast passes over separators and other widgets.
        for (QAction *action : bar.actions())
            if (auto b = qobject_cast<QToolButton *>(bar.widgetForAction(action)))
                order << b->toolTip();
        QCOMPARE(order, (QStringList{"Back", "Next", "List view", "Icon view", "Show/Hide hidden files"}));
        QCOMPARE(button(bar, "Back")->arrowType(), Qt::LeftArrow);
        QCOMPARE(button(bar, "Next")->arrowType(), Qt::RightArrow);
        // State of a new bar: no history in either direction, icon view on, hidden files shown.
        // The other tests start from here.
        QVERIFY(!button(bar, "Back")->isEnabled());
        QVERIFY(!button(bar, "Next")->isEnabled());
        QVERIFY(button(bar, "Icon view")->isChecked());
        QVERIFY(!button(bar, "List view")->isChecked());
        QVERIFY(button(bar, "Show/Hide hidden files")->isChecked());
        for (const char *tip : {"Icon view", "List view", "Show/Hide hidden files"}) {
            QToolButton *b = button(bar, tip);
            QCOMPARE(b->iconSize(), QSize(16, 16));
            // A missing image would leave the button working but blank, so the icon is actually
            // drawn.
            QVERIFY(!b->icon().pixmap(16, 16).isNull());
        }
        QCOMPARE(bar.sizeHint().height(), 23);
    }

    void history_data()
    {
        // A path is shown with setPath; "<" and ">" click back and next.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<bool>("nextEnabled");
        QTest::newRow("nothing") << QStringList() << QStringList() << false << false;
        QTest::newRow("one path") << QStringList{"A"} << QStringList() << false << false;
        QTest::newRow("two paths") << QStringList{"A", "B"} << QStringList() << true << false;
        QTest::newRow("A B C, back, back")
            << QStringList{"A", "B", "C", "<", "<"} << QStringList{"B", "A"} << false << true;
        QTest::newRow("A B C, back, back, next")
            << QStringList{"A", "B", "C", "<", "<", ">"} << QStringList{"B", "A", "B"} << true << true;
        // Traced: "<" from C emits B. Showing D there cuts off C, leaving A B D. Two steps back
        // emit B and A, and the third finds nothing. Two steps forward emit B and D, and the last
        // again finds nothing. The position is then at the end, so only back is enabled.
        QTest::newRow("A B C, back, D drops C")
            << QStringList{"A", "B", "C", "<", "D", "<", "<", "<", ">", ">", ">"}
            << QStringList{"B", "B", "A", "B", "D"} << true << false;
        // Equal neighbours are not merged: the history is A A, and going back emits "A" although
        // the path stays the same.
        QTest::newRow("a repeated path is a second entry")
            << QStringList{"A", "A", "<"} << QStringList{"A"} << false << true;
        QTest::newRow("all the way forward")
            << QStringList{"A", "B", "<", ">", ">"} << QStringList{"A", "B"} << true << false;
    }
    void history()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, emitted);
        QFETCH(bool, backEnabled);
        QFETCH(bool, nextEnabled);
        zebFinderToolBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QToolButton *back = button(bar, "Back");
        QToolButton *next = button(bar, "Next");
        QSignalSpy changed(&bar, &zebFinderToolBar::changed);
        // A click on a disabled button does nothing, so rows may contain more "<" or ">" than
        // there are entries. Nothing is expected for setPath(), even though it changes the
        // history.
        for (const QString &step : steps) {
            if (step == "<")
                QTest::mouseClick(back, Qt::LeftButton);
            else if (step == ">")
                QTest::mouseClick(next, Qt::LeftButton);
            else
                bar.setPath(step);
        }
        QStringList got;
        for (const QList<QVariant> &args : changed)
            got << args.at(0).toString();
        QCOMPARE(got, emitted);
        QCOMPARE(back->isEnabled(), backEnabled);
        QCOMPARE(next->isEnabled(), nextEnabled);
    }

    // Direct calls get past the disabled buttons, so the slots need bounds checks of their own.
    // With a single path the position is at both ends at once, and neither call may emit.
    void slotsOnAnEmptyHistory()
    {
        zebFinderToolBar bar;
        QSignalSpy changed(&bar, &zebFinderToolBar::changed);
        bar.onPrev();
        bar.onNext();
        QCOMPARE(changed.count(), 0);
        bar.setPath("A");
        bar.onPrev();
        bar.onNext();
        QCOMPARE(changed.count(), 0);
    }

    void viewButtons()
    {
        zebFinderToolBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QToolButton *icons = button(bar, "Icon view");
        QToolButton *list = button(bar, "List view");
        // The names cross over: the "Icon view" button emits listView, the "List view" button
        // emits treeView. This fits zebFinderListView, which works in icon mode.
        QSignalSpy listView(&bar, SIGNAL(listView()));
        QSignalSpy treeView(&bar, SIGNAL(treeView()));
        QTest::mouseClick(list, Qt::LeftButton);
        QCOMPARE(treeView.count(), 1);
        QVERIFY(list->isChecked() && !icons->isChecked());
        QTest::mouseClick(icons, Qt::LeftButton);
        QCOMPARE(listView.count(), 1);
        QVERIFY(icons->isChecked() && !list->isChecked());
        // Following the finder changes the buttons without a signal.
        bar.onTreeView();
        QVERIFY(list->isChecked() && !icons->isChecked());
        bar.onListView();
        QVERIFY(icons->isChecked() && !list->isChecked());
        // Still one each, from the two clicks. If the slots emitted as well, a finder connected
        // both ways would answer its own signal.
        QCOMPARE(listView.count(), 1);
        QCOMPARE(treeView.count(), 1);
    }

    void hiddenFilesButton_data()
    {
        QTest::addColumn<QList<bool>>("calls");
        QTest::addColumn<QList<bool>>("emitted");
        QTest::addColumn<bool>("checked");
        QTest::newRow("hide") << QList<bool>{false} << QList<bool>{false} << false;
        QTest::newRow("hide twice") << QList<bool>{false, false} << QList<bool>{false} << false;
        QTest::newRow("show while shown") << QList<bool>{true} << QList<bool>() << true;
        // The button starts checked, so false is a change and so is the true after it; both are
        // emitted. In "hide twice" the second false changes nothing and stays silent.
        QTest::newRow("hide, show") << QList<bool>{false, true} << QList<bool>{false, true} << true;
    }
    void hiddenFilesButton()
    {
        QFETCH(QList<bool>, calls);
        QFETCH(QList<bool>, emitted);
        QFETCH(bool, checked);
        zebFinderToolBar bar;
        QSignalSpy spy(&bar, &zebFinderToolBar::showHiddenFiles);
        for (bool show : calls)
            bar.onShowHiddenFiles(show);
        QList<bool> got;
        for (const QList<QVariant> &args : spy)
            got << args.at(0).toBool();
        QCOMPARE(got, emitted);
        QCOMPARE(button(bar, "Show/Hide hidden files")->isChecked(), checked);
    }

    void hiddenFilesClick()
    {
        zebFinderToolBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy spy(&bar, &zebFinderToolBar::showHiddenFiles);
        // Starts from the checked state, so one click has to give exactly one signal, carrying
        // false.
        QTest::mouseClick(button(bar, "Show/Hide hidden files"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }
};

QTEST_MAIN(tst_zebFinderToolBar)
#include "tst_zebFinderToolBar.moc"
