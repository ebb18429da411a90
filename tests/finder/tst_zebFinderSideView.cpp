/*
 * Drives the side view through its public calls and through real mouse, context menu and drag
 * events, against folders made on disk. Settings and the drive folder are redirected once, before
 * any view is built; the bookmark list and the test folders are then reset before each test and
 * each data row, so a row can delete folders freely. Bookmarks live in QSettings and the view
 * shows them from there, which is why many checks look at both the stored list and the shown tree.
 * The stored list holds full paths, while the tree shows short labels and keeps the path in
 * Qt::UserRole.
 */
#include "finderTestSupport.h"

#include <zebFinderSideView.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace finderTest;

// Reads the direct children in the order they are shown, so a comparison with the result checks
// the order as well as the labels.
static QStringList texts(const QTreeWidgetItem *section)
{
    QStringList out;
    for (int i = 0; i < section->childCount(); ++i)
        out << section->child(i)->text(0);
    return out;
}

// A new QSettings object sees what the view has just written, because objects for the same file
// share their values within one process. A removed or never written key gives an empty list.
static QStringList stored()
{
    return QSettings().value("zebFinderBookmarks").toStringList();
}

class tst_zebFinderSideView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // The subfolders of this folder are what the view lists as drives; its path reaches the view
    // through ZEB_FINDER_DRIVE_FOLDER.
    QTemporaryDir m_drives;
    QTemporaryDir m_dir;
    // Canonical form of the test folder's path. Paths are compared as strings here, so a symbolic
    // link in the temporary path would otherwise make equal folders look different.
    QString m_root;

    QString path(const QString &name) const { return m_root + '/' + name; }

    // Titles are matched as they are stored, for example "Drives"; the capitals on screen come
    // from the font alone. Gives nullptr when no section has the title.
    static QTreeWidgetItem *section(zebFinderSideView &view, const QString &title)
    {
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            if (view.topLevelItem(i)->text(0) == title)
                return view.topLevelItem(i);
        return nullptr;
    }

    // Searches all levels by the stored path, since a label such as "c" for "c.d" does not
    // identify a folder. If two sections hold the same path, the upper one wins.
    static QTreeWidgetItem *entry(zebFinderSideView &view, const QString &path)
    {
        for (QTreeWidgetItemIterator it(&view); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == path)
                return *it;
        return nullptr;
    }

    // Needed before a test aims at an item: visualItemRect gives a usable position once the view
    // has a size and is on screen.
    static void show(zebFinderSideView &view)
    {
        view.resize(300, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

private slots:
    // A failure here stops the whole run before a test has started. That matters for the settings
    // check: init() removes the bookmark key, and with the default store outside the temporary
    // folder it would remove the user's own bookmarks.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid() && m_drives.isValid() && m_dir.isValid());
        useSettingsIn(m_settings.path());
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(QSettings().fileName().startsWith(m_settings.path()));
        // Has to be set before the first view is built, as the drives listed there are expected to
        // be the folders made below.
        qputenv("ZEB_FINDER_DRIVE_FOLDER", m_drives.path().toLocal8Bit());
        QDir drives(m_drives.path());
        // One name for each labelling case: a space is kept, the text from the first dot on is
        // dropped ("backup.2024.01" becomes "backup"), and a leading dot keeps the folder out of
        // the list.
        QVERIFY(drives.mkpath("USB STICK") && drives.mkpath("backup.2024.01") && drives.mkpath(".hidden"));
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    }

    // Runs before each data row too, not just once per test function. The root goes with all its
    // contents and is made again, so a row that deleted "a" leaves nothing behind for the next
    // one. The _data functions run earlier than this and may use path(), but not rely on the
    // files.
    void init()
    {
        QSettings().remove("zebFinderBookmarks");
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root));
        QVERIFY(QDir(m_root).mkpath("a") && QDir(m_root).mkpath("b") && QDir(m_root).mkpath("c.d"));
        QVERIFY(touch(path("f.txt")));
    }

    void sections()
    {
        zebFinderSideView view;
        QCOMPARE(view.topLevelItemCount(), 3);
        QCOMPARE(view.topLevelItem(0)->text(0), QString("Drives"));
        QCOMPARE(view.topLevelItem(1)->text(0), QString("Places"));
        QCOMPARE(view.topLevelItem(2)->text(0), QString("Bookmarks"));
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem *title = view.topLevelItem(i);
            // The exact comparison means a title can be clicked but not selected or dragged,
            // because those flags are absent.
            QCOMPARE(title->flags(), Qt::ItemIsEnabled);
            QVERIFY(title->isExpanded());
            // 12 points is the size in use until setHeaderFontSize() is called.
            QCOMPARE(title->font(0).pointSize(), 12);
            QCOMPARE(title->font(0).capitalization(), QFont::AllUppercase);
            QCOMPARE(title->foreground(0).color(), QColor("#758192"));
        }
        QCOMPARE(texts(view.topLevelItem(1)), (QStringList{"Desktop", "Home", "Documents"}));
        // Home has to stay the second place: contextMenu() also picks it by this position.
        QCOMPARE(view.topLevelItem(1)->child(1)->data(0, Qt::UserRole).toString(),
                 QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
        // An invalid size, -1 by -1, tells a layout that the view has no preferred size of its
        // own.
        QCOMPARE(view.sizeHint(), QSize());
    }

    void driveLabels()
    {
        zebFinderSideView view;
        // Listed in directory order; hidden entries are not listed.
        QStringList drives = texts(section(view, "Drives"));
        drives.sort();
        QCOMPARE(drives, (QStringList{"USB STICK", "backup"}));
        // The key is the drive folder's path exactly as it was put in the environment, not its
        // canonical form.
        QTreeWidgetItem *usb = entry(view, m_drives.path() + "/USB STICK");
        QVERIFY(usb);
        QVERIFY(usb->flags() & Qt::ItemIsSelectable);
        // The label is cut at the first dot, not the last: "Data.Disk.2" gives "Data", not
        // "Data.Disk". With a leading dot nothing is left in front of it, so the label is empty.
        QCOMPARE(view.driveLabel("/media/x/Data.Disk.2"), QString("Data"));
        QCOMPARE(view.driveLabel("/media/x/.fsroot"), QString());
    }

    void bookmarks_data()
    {
        // "+x" adds, "-x" removes, "~x" deletes the folder on disk, "rebuild"
        // repopulates, "clear" clears.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expectedStored");
        QTest::addColumn<QStringList>("expectedShown");
        QTest::newRow("add a folder") << QStringList{"+a"} << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("add a file") << QStringList{"+f.txt"} << QStringList() << QStringList();
        QTest::newRow("add a missing path") << QStringList{"+missing"} << QStringList() << QStringList();
        // Traced: the list is "a", then "a b"; the second "+a" takes out the old entry and appends
        // the folder again, giving "b a". A path is therefore stored once at most.
        QTest::newRow("add a folder again moves it last")
            << QStringList{"+a", "+b", "+a"} << QStringList{"b", "a"} << QStringList{"b", "a"};
        QTest::newRow("dotted folder shows its base name")
            << QStringList{"+c.d"} << QStringList{"c.d"} << QStringList{"c"};
        QTest::newRow("remove") << QStringList{"+a", "+b", "-a"} << QStringList{"b"} << QStringList{"b"};
        QTest::newRow("remove a folder not bookmarked")
            << QStringList{"+a", "-b"} << QStringList{"a"} << QStringList{"a"};
        // Storing and showing differ here. The store keeps "a" and "b" although "a" is gone from
        // disk, and populate() leaves out the entry whose folder is missing.
        QTest::newRow("deleted folder is skipped but stays stored")
            << QStringList{"+a", "+b", "~a", "rebuild"} << QStringList{"a", "b"} << QStringList{"b"};
        // Removal goes by the path, so it must work without the folder on disk; a check for
        // existence, as adding has it, would leave a dead entry in the store.
        QTest::newRow("remove after the folder was deleted")
            << QStringList{"+a", "+b", "~a", "-a"} << QStringList{"b"} << QStringList{"b"};
        QTest::newRow("clear") << QStringList{"+a", "+b", "clear"} << QStringList() << QStringList();
    }
    // Plays the steps on one view, then compares the store, that view and a newly built one. Both
    // comparisons are sensitive to order.
    void bookmarks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expectedStored);
        QFETCH(QStringList, expectedShown);
        zebFinderSideView view;
        for (const QString &step : steps) {
            // Takes the mark off the front: "+a" gives the path of "a". For "rebuild" and "clear"
            // the result is meaningless and is not used.
            const QString target = path(step.mid(1));
            if (step == "rebuild")
                view.populate();
            else if (step == "clear")
                view.clearBookmarks();
            else if (step.startsWith('+'))
                view.addBookmark(target);
            else if (step.startsWith('-'))
                view.removeBookmark(target);
            else if (step.startsWith('~'))
                QVERIFY(QDir(target).removeRecursively());
        }
        QStringList expected;
        for (const QString &name : expectedStored)
            expected << path(name);
        QCOMPARE(stored(), expected);
        QCOMPARE(texts(section(view, "Bookmarks")), expectedShown);
        // A second side view reads the same store.
        zebFinderSideView other;
        QCOMPARE(texts(section(other, "Bookmarks")), expectedShown);
    }

    // Compares item addresses, since a rebuild would replace the items even where the labels stay
    // the same. The old pointer is compared but not followed, so the check holds up even if the
    // item was deleted.
    void addingAFileDoesNotRebuild()
    {
        zebFinderSideView view;
        view.addBookmark(path("a"));
        QTreeWidgetItem *before = entry(view, path("a"));
        view.addBookmark(path("f.txt"));
        QCOMPARE(entry(view, path("a")), before);
    }

    void setPathMarksTheMatchingEntry_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("a bookmark") << path("a") << QStringList{path("a")};
        QTest::newRow("no match") << path("nowhere") << QStringList();
        // The match is by exact string, so "A" does not mark "a", even on a file system that
        // treats both as one folder.
        QTest::newRow("case differs") << path("A") << QStringList();
    }
    void setPathMarksTheMatchingEntry()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, selected);
        zebFinderSideView view;
        view.addBookmark(path("a"));
        view.addBookmark(path("b"));
        // Selects another entry first. Without it the rows that expect no selection would pass on
        // a view that had never marked anything; now they show that the old mark is taken away.
        view.setPath(path("b"));
        QSignalSpy changed(&view, &zebFinderSideView::changed);
        view.setPath(given);
        QStringList got;
        for (QTreeWidgetItem *item : view.selectedItems())
            got << item->data(0, Qt::UserRole).toString();
        QCOMPARE(got, selected);
        // setPath() follows a change made elsewhere and stays silent; a signal here could send the
        // path round in a circle between connected parts.
        QCOMPARE(changed.count(), 0);
    }

    void clickAnnouncesThePath_data()
    {
        QTest::addColumn<bool>("onSection");
        QTest::newRow("entry") << false;
        QTest::newRow("section title") << true;
    }
    // A click on a title also emits changed, with an empty path, so receivers must cope with an
    // empty string.
    void clickAnnouncesThePath()
    {
        QFETCH(bool, onSection);
        zebFinderSideView view;
        view.addBookmark(path("a"));
        show(view);
        QTreeWidgetItem *item = onSection ? section(view, "Bookmarks") : entry(view, path("a"));
        QVERIFY(item);
        QSignalSpy changed(&view, &zebFinderSideView::changed);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualItemRect(item).center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), onSection ? QString() : path("a"));
    }

    void headerFontSize()
    {
        zebFinderSideView view;
        view.addBookmark(path("a"));
        view.setPath(path("a"));
        // Makes sure there is a selection to lose, or the last check would prove nothing.
        QCOMPARE(view.selectedItems().size(), 1);
        view.setHeaderFontSize(14);
        QCOMPARE(view.headerFontSize(), 14);
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            QCOMPARE(view.topLevelItem(i)->font(0).pointSize(), 14);
        // Changing the size costs the selection. A caller that wants the mark back has to call
        // setPath() again.
        QVERIFY(view.selectedItems().isEmpty());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("storedAfter");
        QTest::newRow("bookmark, chosen") << "a" << true << true << QStringList{"b"};
        QTest::newRow("bookmark, dismissed") << "a" << false << true << QStringList{"a", "b"};
        // In the rows that open no menu, "choose" has no effect; what they check is that the
        // stored list stays as it was.
        QTest::newRow("place not bookmarked") << "home" << true << false << QStringList{"a", "b"};
        QTest::newRow("section title") << "section" << true << false << QStringList{"a", "b"};
    }
    void contextMenu()
    {
        QFETCH(QString, target);
        QFETCH(bool, choose);
        QFETCH(bool, opens);
        QFETCH(QStringList, storedAfter);
        zebFinderSideView view;
        view.addBookmark(path("a"));
        view.addBookmark(path("b"));
        show(view);
        QTreeWidgetItem *item = target == "home" ? section(view, "Places")->child(1)
                              : target == "section" ? section(view, "Bookmarks")
                                                    : entry(view, path(target));
        QVERIFY(item);
        const QPoint pos = view.visualItemRect(item).center();
        QStringList shown;
        // The event carries the same point twice: relative to the viewport for finding the item,
        // and in screen coordinates for placing the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        const bool opened = withPopup([&] { QApplication::sendEvent(view.viewport(), &event); },
                                      [&](QMenu *menu) {
                                          shown = entries(menu);
                                          if (choose) {
                                              // Return triggers the active action, so one has to
                                              // be made active first. In the dismissed row this is
                                              // skipped, and the bookmark must survive.
                                              menu->setActiveAction(menu->actions().first());
                                              QTest::keyClick(menu, Qt::Key_Return);
                                          }
                                      });
        QCOMPARE(opened, opens);
        if (opens)
            QCOMPARE(shown, QStringList{"Remove bookmark"});
        QStringList expected;
        for (const QString &name : storedAfter)
            expected << path(name);
        QCOMPARE(stored(), expected);
    }

    void drops_data()
    {
        QTest::addColumn<QString>("dropped"); // empty: mime data without URLs
        QTest::addColumn<int>("possible");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("storedAfter");
        const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // The view picks the action itself: a link if offered, otherwise a copy. All three are
        // possible here and Shift proposes a move, yet the result is a link.
        QTest::newRow("folder, move proposed") << "a" << all << true << int(Qt::LinkAction) << QStringList{"a"};
        QTest::newRow("folder, copy or move offered")
            << "a" << int(Qt::CopyAction | Qt::MoveAction) << true << int(Qt::CopyAction) << QStringList{"a"};
        // A move is refused even for a good folder. By drag and drop convention the source may
        // delete what it moved, and a bookmark must not cost the user the folder.
        QTest::newRow("folder, only a move offered")
            << "a" << int(Qt::MoveAction) << false << int(Qt::IgnoreAction) << QStringList();
        QTest::newRow("file") << "f.txt" << all << false << int(Qt::IgnoreAction) << QStringList();
        QTest::newRow("missing path") << "gone" << all << false << int(Qt::IgnoreAction) << QStringList();
        QTest::newRow("no URLs") << "" << all << false << int(Qt::IgnoreAction) << QStringList();
    }
    // Sends enter, move and drop in the order of a real drag and expects the same answer from
    // each. The events keep a pointer to the mime data, which therefore has to outlive all three.
    void drops()
    {
        QFETCH(QString, dropped);
        QFETCH(int, possible);
        QFETCH(bool, accepted);
        QFETCH(int, action);
        QFETCH(QStringList, storedAfter);
        zebFinderSideView view;
        show(view);
        QMimeData data;
        if (dropped.isEmpty())
            data.setText("plain");
        else
            data.setUrls({QUrl::fromLocalFile(path(dropped)), QUrl::fromLocalFile(path("b"))});
        const QPoint pos(20, 20);
        const Qt::DropActions actions(possible);
        // Shift proposes a move wherever one is possible.
        QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(pos, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        // Confirms that the drop really arrives as a move. Otherwise the link and copy rows could
        // pass by simply accepting the proposal.
        if (possible & Qt::MoveAction)
            QCOMPARE(drop.proposedAction(), Qt::MoveAction);
        QApplication::sendEvent(view.viewport(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        // The action has a meaning only for accepted events, so the "action" column is not
        // compared in the refused rows.
        if (accepted) {
            QCOMPARE(int(enter.dropAction()), action);
            QCOMPARE(int(drop.dropAction()), action);
        }
        QStringList expected;
        for (const QString &name : storedAfter)
            expected << path(name);
        QCOMPARE(stored(), expected);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its .moc has to be included here, after the
// class is complete.
QTEST_MAIN(tst_zebFinderSideView)
#include "tst_zebFinderSideView.moc"
