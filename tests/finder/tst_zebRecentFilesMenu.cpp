/*
 * Drives the recent-files menu through its calls, key presses and mouse clicks, and compares the
 * list kept in QSettings, the actions in the menu and the signal sent when an entry is chosen. The
 * settings are moved to a temporary folder once, and the stored list is removed before each test
 * function and data row, so a test starts from an empty list. One helper reads the store and
 * another reads the menu, so the two can be checked apart.
 */
#include "finderTestSupport.h"

#include <zebRecentFilesMenu.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace finderTest;

static QStringList storedList()
{
    return QSettings().value("recentFileList").toStringList();
}

// File entries are told from the separator and "Clear Menu" by their data: a file action carries
// its path there, the other two carry none.
static QList<QAction *> fileActions(const QMenu &menu)
{
    QList<QAction *> out;
    for (QAction *action : menu.actions())
        if (action->data().isValid())
            out << action;
    return out;
}

class tst_zebRecentFilesMenu : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        useSettingsIn(m_settings.path());
        // init() deletes a key from whatever QSettings points at, so the run stops here unless
        // that lies inside the temporary folder.
        QVERIFY(QSettings().fileName().startsWith(m_settings.path()));
    }

    void init() { QSettings().remove("recentFileList"); }

    void orderAndMaximum_data()
    {
        // A path opens a file; "max N" sets the maximum count.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expectedStored");
        QTest::addColumn<int>("shown");
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QString("/f/%1.txt").arg(i);
        QStringList newestEight;
        for (int i = 10; i >= 3; --i)
            newestEight << QString("/f/%1.txt").arg(i);
        // The newest comes first and a path is stored once: opening a, b, c gives c, b, a, and
        // opening a again gives a, c, b.
        QTest::newRow("reopening moves a file first")
            << QStringList{"/x/a", "/x/b", "/x/c", "/x/a"} << QStringList{"/x/a", "/x/c", "/x/b"} << 3;
        QTest::newRow("ten files keep the eight newest") << ten << newestEight << 8;
        // Files 1 and 2 were cut from the stored list while the maximum was still 8, so raising it
        // to 12 afterwards finds eight paths.
        QTest::newRow("raising the maximum brings nothing back")
            << (ten + QStringList{"max 12"}) << newestEight << 8;
        // Lowering the maximum changes what is shown but leaves the store alone: the menu has c
        // and b while a stays stored.
        QTest::newRow("lowering the maximum shows fewer, stores all")
            << QStringList{"/x/a", "/x/b", "/x/c", "max 2"} << QStringList{"/x/c", "/x/b", "/x/a"} << 2;
        // Adding a file cuts the store: /x/b arrives under a maximum of 0 and the list, /x/a
        // included, ends up empty. A negative maximum gives the same result.
        QTest::newRow("maximum 0") << QStringList{"/x/a", "max 0", "/x/b"} << QStringList() << 0;
        QTest::newRow("negative maximum") << QStringList{"max -3", "/x/a", "/x/b"} << QStringList() << 0;
        QTest::newRow("case differs") << QStringList{"/x/a", "/x/A"} << QStringList{"/x/A", "/x/a"} << 2;
    }
    void orderAndMaximum()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expectedStored);
        QFETCH(int, shown);
        zebRecentFilesMenu menu;
        QCOMPARE(menu.maxCount(), 8);
        for (const QString &step : steps) {
            if (step.startsWith("max "))
                menu.setMaxCount(step.mid(4).toInt());
            else
                menu.addRecentFile(step);
        }
        QCOMPARE(storedList(), expectedStored);
        const QList<QAction *> files = fileActions(menu);
        QCOMPARE(files.size(), shown);
        // The menu shows the head of the stored list, which can be longer, so the loop runs over
        // the actions.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(files.at(i)->data().toString(), storedList().at(i));
        QCOMPARE(menu.isEnabled(), shown > 0);
        // The separator and "Clear Menu" close every menu.
        QVERIFY(menu.actions().at(shown)->isSeparator());
        QCOMPARE(menu.actions().last()->text(), QString("Clear Menu"));
        QCOMPARE(menu.actions().size(), shown + 2);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "/data/run/result.csv" << "result.csv";
        // A single & in a menu text marks a mnemonic, so the name has to go in with its & doubled:
        // R&D.txt becomes R&&D.txt in text().
        QTest::newRow("ampersand") << "/data/R&D/R&D.txt" << "R&D.txt";
        QTest::newRow("two ampersands") << "/data/a&&b&c" << "a&&b&c";
        // Fails if the name passes through a later QString::arg() call, which would replace its
        // %1.
        QTest::newRow("percent signs stay") << "/data/%1 done.txt" << "%1 done.txt";
    }
    void texts()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        zebRecentFilesMenu menu;
        menu.addRecentFile(path);
        QAction *action = fileActions(menu).value(0);
        QVERIFY(action);
        // What a menu shows is the text without its mnemonic marks.
        QCOMPARE(action->iconText(), shown);
        QCOMPARE(action->data().toString(), path);
        QCOMPARE(QKeySequence::mnemonic(action->text()), QKeySequence());
    }

    void sameNameInTwoFolders()
    {
        zebRecentFilesMenu menu;
        menu.addRecentFile("/one/notes.txt");
        menu.addRecentFile("/two/notes.txt");
        const QList<QAction *> files = fileActions(menu);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0)->text(), files.at(1)->text());
        QCOMPARE(files.at(0)->data().toString(), QString("/two/notes.txt"));
        QCOMPARE(files.at(1)->data().toString(), QString("/one/notes.txt"));
    }

    void shortcutsUpToNine()
    {
        zebRecentFilesMenu menu;
        menu.setMaxCount(12);
        for (int i = 1; i <= 12; ++i)
            menu.addRecentFile(QString("/f/%1").arg(i));
        const QList<QAction *> files = fileActions(menu);
        QCOMPARE(files.size(), 12);
        for (int i = 0; i < 12; ++i) {
            // Entries 1 to 9 get Ctrl+Shift+1 to Ctrl+Shift+9: i = 8 gives Qt::Key_9. Entries 10
            // to 12 have no digit left and stay without a shortcut.
            const QKeySequence expected = i < 9 ? QKeySequence(Qt::CTRL + Qt::SHIFT + (Qt::Key_1 + i)) : QKeySequence();
            QCOMPARE(files.at(i)->shortcut(), expected);
        }
        QCOMPARE(menu.actions().last()->shortcut(), QKeySequence());
    }

    void shortcutTriggersTheFile_data()
    {
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("expected");
        // Files are added as 1, 2, 3 and the newest is on top, so digit 1 means /f/3 and digit 3
        // means /f/1.
        QTest::newRow("first") << 1 << "/f/3";
        QTest::newRow("third") << 3 << "/f/1";
    }
    void shortcutTriggersTheFile()
    {
        QFETCH(int, digit);
        QFETCH(QString, expected);
        QMainWindow window;
        auto menu = new zebRecentFilesMenu("Recent", &window);
        window.menuBar()->addMenu(menu);
        for (const char *path : {"/f/1", "/f/2", "/f/3"})
            menu->addRecentFile(path);
        window.show();
        // Qt matches a window shortcut against the active window, so the key press must wait for
        // activation.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy triggered(menu, &zebRecentFilesMenu::recentFileTriggered);
        QTest::keyClick(&window, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).toString(), expected);
    }

    void choosingFromTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QStringList>("storedAfter");
        QTest::addColumn<bool>("enabledAfter");
        QTest::newRow("a file") << "b" << QStringList{"/x/b"} << QStringList{"/x/b", "/x/a"} << true;
        QTest::newRow("Clear Menu") << "Clear Menu" << QStringList() << QStringList() << false;
    }
    void choosingFromTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, emitted);
        QFETCH(QStringList, storedAfter);
        QFETCH(bool, enabledAfter);
        zebRecentFilesMenu menu;
        menu.addRecentFile("/x/a");
        menu.addRecentFile("/x/b");
        QSignalSpy triggered(&menu, &zebRecentFilesMenu::recentFileTriggered);
        // popup() returns at once, where exec() would block the test in its own event loop. The
        // click position comes from actionGeometry(), so the menu has to be on screen first.
        menu.popup(QPoint(50, 50));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QAction *chosen = nullptr;
        for (QAction *action : menu.actions())
            if (action->text() == entry)
                chosen = action;
        QVERIFY(chosen);
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(chosen).center());
        QStringList got;
        for (const QList<QVariant> &args : triggered)
            got << args.at(0).toString();
        QCOMPARE(got, emitted);
        QCOMPARE(storedList(), storedAfter);
        QCOMPARE(menu.isEnabled(), enabledAfter);
        QCOMPARE(fileActions(menu).size(), storedAfter.size());
    }

    void twoMenusShareOneList()
    {
        // Both menus are built while the store is empty; the third, built later, shows the two
        // stored paths without an update call.
        zebRecentFilesMenu first("Recent");
        zebRecentFilesMenu second("Recent");
        first.addRecentFile("/x/a");
        // The second menu shows the list of its last rebuild until it rebuilds.
        QVERIFY(fileActions(second).isEmpty());
        QVERIFY(!second.isEnabled());
        second.updateRecentFileActions();
        QCOMPARE(fileActions(second).size(), 1);
        second.addRecentFile("/x/b");
        QCOMPARE(storedList(), (QStringList{"/x/b", "/x/a"}));
        QCOMPARE(fileActions(first).size(), 1);
        zebRecentFilesMenu third;
        QCOMPARE(fileActions(third).size(), 2);
        third.clearMenu();
        QVERIFY(storedList().isEmpty());
        first.updateRecentFileActions();
        QVERIFY(fileActions(first).isEmpty());
    }
};

QTEST_MAIN(tst_zebRecentFilesMenu)
#include "tst_zebRecentFilesMenu.moc"
