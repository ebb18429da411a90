/*
 * Drives a zebFinder widget against a small real folder tree and compares the signals it sends,
 * the folder each of its two views shows and the visible page with expected values. Most tests
 * take a fresh finder from makeFinder(), which hands it over once the window is active and the
 * model has listed the folder. They reach the inner model, views and actions through findChild,
 * then attach a Recorder or a QSignalSpy after the set-up steps, so that signals from the
 * preparation are not counted. The folder tree is created once in initTestCase() and shared by all
 * tests, which read it but do not change it.
 */
#include "finderTestSupport.h"

#include <zebFinder.h>
#include <zebFinderListView.h>
#include <zebFinderTreeView.h>

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

using namespace finderTest;

// Records the finder's signals in the order they come.
class Recorder : public QObject
{
public:
    // Passing this as the context object ends the connections with the recorder. The tests declare
    // it after the finder, so it is destroyed first, and signals sent while the finder is torn
    // down cannot reach a dead list.
    explicit Recorder(zebFinder *finder)
    {
        connect(finder, &zebFinder::changed, this, [this](const QString &p) { events << "changed " + p; });
        connect(finder, &zebFinder::fileDoubleClicked, this, [this](const QString &p) { events << "file " + p; });
        connect(finder, &zebFinder::nothingSelected, this, [this] { events << "nothing"; });
        // The paths are joined by commas, so one selected path stands alone after the word, while
        // an empty selection leaves "selection " with its trailing space. The expected lists in
        // shortcuts_data() rely on that space.
        connect(finder, &zebFinder::selectionChanged, this,
                [this](const QStringList &l) { events << "selection " + l.join(','); });
        // QOverload<> names the signal form that takes no argument, here and for treeView.
        connect(finder, QOverload<>::of(&zebFinder::listView), this, [this] { events << "listView"; });
        connect(finder, QOverload<>::of(&zebFinder::treeView), this, [this] { events << "treeView"; });
    }
    // One string per signal, the name first and then its argument; a test may clear the list
    // between two steps.
    QStringList events;
};

class tst_zebFinder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set in initTestCase(), which Qt Test runs before the data functions, so their rows can
    // already build paths from it.
    QString m_root;

    // An empty name gives the root itself, without a trailing slash, so rows can write path("")
    // for a view that stayed where it was.
    QString path(const QString &name) const { return name.isEmpty() ? m_root : m_root + '/' + name; }

    // Returns null when the window does not become active or the listing does not arrive, because
    // QVERIFY cannot be used in a function that returns a value. Every caller therefore checks the
    // result before using it.
    std::unique_ptr<zebFinder> makeFinder()
    {
        std::unique_ptr<zebFinder> finder(new zebFinder);
        finder->setPath(m_root);
        finder->resize(800, 500);
        finder->show();
        QApplication::setActiveWindow(finder.get());
        // The three rows are folder, file.txt and .hidden, so a new finder has to list hidden
        // files. Another entry placed directly in the root by initTestCase() would need this
        // number, and the row counts in hiddenFiles_data(), raised as well.
        if (!QTest::qWaitForWindowActive(finder.get()) || !waitListed(model(finder.get()), m_root, 3))
            return nullptr;
        return finder;
    }

    static QFileSystemModel *model(zebFinder *finder) { return finder->findChild<QFileSystemModel *>(); }
    static zebFinderListView *list(zebFinder *finder) { return finder->findChild<zebFinderListView *>(); }
    static zebFinderTreeView *tree(zebFinder *finder) { return finder->findChild<zebFinderTreeView *>(); }
    // Page 0 is the icon view and page 1 the tree view, as the expected values in shortcuts_data()
    // show.
    static int pageOf(zebFinder *finder) { return finder->findChild<QStackedWidget *>()->currentIndex(); }

    // Anything other than "list" gives the tree. Two returns are used because the views have
    // different types, which convert to the common base only on return.
    static QAbstractItemView *view(zebFinder *finder, const QString &kind)
    {
        if (kind == "list")
            return list(finder);
        return tree(finder);
    }

    // Goes through the model to turn the view's root index into a path, so the two views can be
    // compared as plain strings.
    static QString rootOf(zebFinder *finder, QAbstractItemView *view)
    {
        return model(finder)->filePath(view->rootIndex());
    }

    // Finds an action by its exact visible text and returns null if none has it. The text doubles
    // as a state check, since the hidden files action changes its label.
    static QAction *action(zebFinder *finder, const QString &text)
    {
        for (QAction *a : finder->findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // Waits until the view has given the entry a place, since a listed row may not be laid out
    // yet. On a timeout it warns and returns an invalid rectangle, so the test goes on and fails
    // at its own comparison, with the warning as the hint.
    QRect rectOf(QAbstractItemView *view, const QString &name)
    {
        auto fs = qobject_cast<QFileSystemModel *>(view->model());
        QRect rect;
        if (!QTest::qWaitFor([&] { return (rect = view->visualRect(fs->index(path(name)))).isValid(); }))
            qWarning("%s was never laid out in the view", qPrintable(name));
        return rect;
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariant, so the type carried by fileClicked must
        // be known to the meta-type system before a spy can record it.
        qRegisterMetaType<QFileInfo>();
        QVERIFY(m_dir.isValid());
        // Resolves symbolic links in the temporary path. Paths are compared as strings throughout,
        // so they need one single form.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        QVERIFY(QDir(m_root).mkpath("folder"));
        QVERIFY(touch(path("folder/inner.txt")));
        QVERIFY(touch(path("file.txt")));
        QVERIFY(touch(path(".hidden")));
    }

    // Both views must behave alike. A folder is announced with "changed" and becomes the root of
    // both views; a file is announced with "file" and leaves both roots alone. In either case
    // "nothing" follows, as no entry stays selected.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("root");
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, folder", kind)
                << kind << "folder" << QStringList{"changed " + path("folder"), "nothing"} << path("folder");
            QTest::addRow("%s, file", kind)
                << kind << "file.txt" << QStringList{"file " + path("file.txt"), "nothing"} << path("");
        }
    }
    void doubleClick()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(QStringList, events);
        QFETCH(QString, root);
        auto finder = makeFinder();
        QVERIFY(finder);
        if (kind == "tree")
            finder->switchToTreeView();
        QAbstractItemView *shown = view(finder.get(), kind);
        // The position is taken before the double click, while the entry is still on screen;
        // opening the folder replaces what the view shows.
        const QPoint pos = rectOf(shown, target).center();
        Recorder recorder(finder.get());
        QSignalSpy clicked(finder.get(), &zebFinder::fileClicked);
        // The qualifier is needed because the test method of the same name hides the helper.
        finderTest::doubleClick(shown->viewport(), pos);
        // The first press selects; only what follows the double click counts.
        QStringList after = recorder.events;
        // Removes leading selection events only. A selection event that came after "changed" or
        // "file" would stay in the list and fail the comparison.
        while (!after.isEmpty() && after.first().startsWith("selection"))
            after.removeFirst();
        QCOMPARE(after, events);
        QCOMPARE(rootOf(finder.get(), list(finder.get())), root);
        QCOMPARE(rootOf(finder.get(), tree(finder.get())), root);
        // Guards the first() below, which must not be called on an empty spy.
        QVERIFY(clicked.count() >= 1);
        QCOMPARE(clicked.first().at(0).value<QFileInfo>().absoluteFilePath(), path(target));
    }

    // Separates the action from the slot. Triggering the action only announces the wish through
    // showHiddenFiles, and the filter changes when onShowHiddenFiles() is called. For {0, -1} the
    // slot hides the files, then the action announces true, yet the filter stays 0x6007 with 2
    // rows because nothing connects the signal to the slot. Calls to the slot announce nothing.
    // The two filter values differ by 0x100, which is set while hidden files are listed.
    void hiddenFiles_data()
    {
        QTest::addColumn<QList<int>>("calls"); // 1 show, 0 hide, -1 trigger the action
        QTest::addColumn<QList<bool>>("announced");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("start") << QList<int>() << QList<bool>() << 0x6107 << "Hide hidden files" << 3;
        QTest::newRow("action, nothing connected")
            << QList<int>{-1} << QList<bool>{false} << 0x6107 << "Hide hidden files" << 3;
        QTest::newRow("hide") << QList<int>{0} << QList<bool>() << 0x6007 << "Show hidden files" << 2;
        QTest::newRow("hide, then the action offers showing")
            << QList<int>{0, -1} << QList<bool>{true} << 0x6007 << "Show hidden files" << 2;
        QTest::newRow("hide and show again") << QList<int>{0, 1} << QList<bool>() << 0x6107 << "Hide hidden files" << 3;
    }
    void hiddenFiles()
    {
        QFETCH(QList<int>, calls);
        QFETCH(QList<bool>, announced);
        QFETCH(int, filter);
        QFETCH(QString, text);
        QFETCH(int, rows);
        auto finder = makeFinder();
        QVERIFY(finder);
        QSignalSpy spy(finder.get(), &zebFinder::showHiddenFiles);
        for (int call : calls) {
            if (call < 0) {
                // The label depends on the current state, so both texts are tried.
                QAction *toggle = action(finder.get(), "Hide hidden files");
                if (!toggle)
                    toggle = action(finder.get(), "Show hidden files");
                QVERIFY(toggle);
                toggle->trigger();
            } else {
                finder->onShowHiddenFiles(call == 1);
            }
        }
        QList<bool> got;
        for (const QList<QVariant> &args : spy)
            got << args.at(0).toBool();
        QCOMPARE(got, announced);
        QCOMPARE(int(model(finder.get())->filter()), filter);
        QVERIFY(action(finder.get(), text));
        // The model filters its rows again with a delay, so the count is polled; the filter and
        // the label above must be right at once.
        QTRY_COMPARE(model(finder.get())->rowCount(model(finder.get())->index(m_root)), rows);
    }

    // The view signal comes first, followed by the selection of the view now shown. Each view
    // keeps its own selection: a file selected in the icon view alone gives "selection " and
    // "nothing" after Ctrl+2, while one selected in the tree is reported with its path.
    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("selectIn");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("Ctrl+2, nothing selected")
            << int(Qt::Key_2) << "" << 1 << QStringList{"treeView", "selection ", "nothing"};
        QTest::newRow("Ctrl+2, a file selected in the tree")
            << int(Qt::Key_2) << "tree" << 1 << QStringList{"treeView", "selection " + path("file.txt")};
        QTest::newRow("Ctrl+2, the file selected in the icon view only")
            << int(Qt::Key_2) << "list" << 1 << QStringList{"treeView", "selection ", "nothing"};
        QTest::newRow("Ctrl+1, a file selected in the icon view")
            << int(Qt::Key_1) << "list" << 0 << QStringList{"listView", "selection " + path("file.txt")};
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(QString, selectIn);
        QFETCH(int, page);
        QFETCH(QStringList, events);
        auto finder = makeFinder();
        QVERIFY(finder);
        // Ctrl+1 leads to the icon view, where a finder starts, so the test first moves away to
        // make the switch visible.
        if (key == Qt::Key_1)
            finder->switchToTreeView();
        if (!selectIn.isEmpty()) {
            QAbstractItemView *v = view(finder.get(), selectIn);
            v->setCurrentIndex(model(finder.get())->index(path("file.txt")));
        }
        // Created after the selection is made, so the list holds only what the key press causes.
        Recorder recorder(finder.get());
        QTest::keyClick(finder.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(recorder.events, events);
        QCOMPARE(pageOf(finder.get()), page);
    }

    void selectionReportsTheShownView()
    {
        auto finder = makeFinder();
        QVERIFY(finder);
        Recorder recorder(finder.get());
        // A click in the icon view selects and reports.
        QTest::mouseClick(list(finder.get())->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rectOf(list(finder.get()), "file.txt").center());
        QCOMPARE(recorder.events, QStringList{"selection " + path("file.txt")});
        QCOMPARE(finder->selectedPath(), path("file.txt"));
        // A change in the hidden tree still reports the shown icon view.
        recorder.events.clear();
        // The tree is not the visible page, but its change still makes the finder send
        // selectionChanged, with the icon view's file and not the tree's folder.
        tree(finder.get())->setCurrentIndex(model(finder.get())->index(path("folder")));
        QCOMPARE(recorder.events, QStringList{"selection " + path("file.txt")});
    }

    // When a view announces a new path, the finder relays it once and moves the other view,
    // leaving the sender's root alone. A direct setPath() moves both views and relays nothing.
    void setPathSparesTheAnnouncingView_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("listRoot");
        QTest::addColumn<QString>("treeRoot");
        QTest::addColumn<QStringList>("relayed");
        QTest::newRow("from the icon view") << "list" << path("") << path("folder") << QStringList{path("folder")};
        QTest::newRow("from the tree view") << "tree" << path("folder") << path("") << QStringList{path("folder")};
        QTest::newRow("direct call") << "" << path("folder") << path("folder") << QStringList();
    }
    void setPathSparesTheAnnouncingView()
    {
        QFETCH(QString, origin);
        QFETCH(QString, listRoot);
        QFETCH(QString, treeRoot);
        QFETCH(QStringList, relayed);
        auto finder = makeFinder();
        QVERIFY(finder);
        QSignalSpy changed(finder.get(), &zebFinder::changed);
        // The signal is sent by name through the meta-object, since the common base type does not
        // declare it. The view itself does not navigate, so a changed root in it could only come
        // from the finder.
        if (origin.isEmpty())
            finder->setPath(path("folder"));
        else
            QVERIFY(QMetaObject::invokeMethod(view(finder.get(), origin), "changed", Q_ARG(QString, path("folder"))));
        QCOMPARE(rootOf(finder.get(), list(finder.get())), listRoot);
        QCOMPARE(rootOf(finder.get(), tree(finder.get())), treeRoot);
        QStringList got;
        for (const QList<QVariant> &args : changed)
            got << args.at(0).toString();
        QCOMPARE(got, relayed);
    }

    // The key goes to the icon view alone, yet both roots must move from folder to its parent,
    // with a single "changed" for the two.
    void controlUpMovesBothViews()
    {
        auto finder = makeFinder();
        QVERIFY(finder);
        finder->setPath(path("folder"));
        QSignalSpy changed(finder.get(), &zebFinder::changed);
        QTest::keyClick(list(finder.get()), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), m_root);
        QCOMPARE(rootOf(finder.get(), list(finder.get())), m_root);
        QCOMPARE(rootOf(finder.get(), tree(finder.get())), m_root);
    }

    void multipleSelection_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("mode");
        QTest::newRow("allowed") << true << int(QAbstractItemView::ExtendedSelection);
        QTest::newRow("refused") << false << int(QAbstractItemView::SingleSelection);
    }
    // Needs no listing or window, so it builds a bare finder instead of calling makeFinder().
    void multipleSelection()
    {
        QFETCH(bool, allow);
        QFETCH(int, mode);
        zebFinder finder;
        QCOMPARE(list(&finder)->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(tree(&finder)->selectionMode(), QAbstractItemView::SingleSelection);
        // Allowing first matters for the refused row: single selection is the starting mode, so a
        // refusal that did nothing would otherwise pass.
        finder.allowMultipleSelection(true);
        finder.allowMultipleSelection(allow);
        QCOMPARE(int(list(&finder)->selectionMode()), mode);
        QCOMPARE(int(tree(&finder)->selectionMode()), mode);
    }

    // The views hold different selections, so the bookmarked path tells which one was asked:
    // folder while the icon view shows, file.txt after the switch to the tree.
    void bookmarksOfTheShownView()
    {
        auto finder = makeFinder();
        QVERIFY(finder);
        list(finder.get())->setCurrentIndex(model(finder.get())->index(path("folder")));
        tree(finder.get())->setCurrentIndex(model(finder.get())->index(path("file.txt")));
        QSignalSpy bookmarked(finder.get(), &zebFinder::bookmarked);
        finder->onBookmarkSelectedItemsRequested();
        finder->switchToTreeView();
        finder->onBookmarkSelectedItemsRequested();
        QCOMPARE(bookmarked.count(), 2);
        QCOMPARE(bookmarked.at(0).at(0).toString(), path("folder"));
        QCOMPARE(bookmarked.at(1).at(0).toString(), path("file.txt"));
    }

    // Added actions come first, then a separator, then the entry for the other view. Choosing that
    // entry must change the page, from 0 to 1 or back.
    void contextMenusLeadToTheOtherView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("pageAfter");
        QTest::newRow("icon view") << "list" << QStringList{"Extra", "-", "List view", "Hide hidden files"} << 1;
        QTest::newRow("tree view") << "tree" << QStringList{"Extra", "-", "Icon view", "Hide hidden files"} << 0;
    }
    void contextMenusLeadToTheOtherView()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, entries);
        QFETCH(int, pageAfter);
        auto finder = makeFinder();
        QVERIFY(finder);
        QAction extra("Extra");
        finder->addContextMenuAction(&extra);
        if (kind == "tree")
            finder->switchToTreeView();
        QAbstractItemView *shown = view(finder.get(), kind);
        const QPoint pos = rectOf(shown, "folder").center();
        QStringList got;
        // A context menu event carries both the position in the viewport and the one on the
        // screen, and the two have to describe the same point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, shown->viewport()->mapToGlobal(pos));
        QVERIFY(withPopup([&] { QApplication::sendEvent(shown->viewport(), &event); },
                          [&](QMenu *menu) {
                              // The qualifier is needed because the local variable entries hides
                              // the helper.
                              got = finderTest::entries(menu);
                              // Index 2 is the view switch, after Extra at 0 and the separator at
                              // 1. Return then triggers it and closes the menu, which lets the
                              // blocked sendEvent() come back.
                              menu->setActiveAction(menu->actions().at(2));
                              QTest::keyClick(menu, Qt::Key_Return);
                          }));
        QCOMPARE(got, entries);
        QCOMPARE(pageOf(finder.get()), pageAfter);
    }
};

// Supplies main() with an application object. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_zebFinder)
#include "tst_zebFinder.moc"
