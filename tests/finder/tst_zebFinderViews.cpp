/*
 * Runs the same checks on the list view and the tree view of the finder: keyboard navigation,
 * selected paths, dragging, context menus and double clicks. makeView builds a shown view over a
 * QFileSystemModel and returns it once the folder has been read; the tests then select entries by
 * name and send real events. Because the views are handled as QAbstractItemView, the free
 * functions at the top cast to the class at hand and forward the call. The shared test folder is
 * filled once and must keep its four entries, since makeView waits for that number.
 */
#include "finderTestSupport.h"

#include <zebFinderListView.h>
#include <zebFinderTreeView.h>

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

using namespace finderTest;

// The two views share their behaviour; the tests run it on both through the
// same few calls.
static QStringList selectedPaths(QAbstractItemView *view)
{
    // A view that is not the list is taken to be the tree, without a further check, so callers
    // must pass one of the two.
    if (auto list = qobject_cast<zebFinderListView *>(view))
        return list->selectedPaths();
    return qobject_cast<zebFinderTreeView *>(view)->selectedPaths();
}

// Same forwarding as selectedPaths(), and the same condition on the view.
static QString selectedPath(QAbstractItemView *view)
{
    if (auto list = qobject_cast<zebFinderListView *>(view))
        return list->selectedPath();
    return qobject_cast<zebFinderTreeView *>(view)->selectedPath();
}

// The two groups appear in different places: over an entry the menu shows the context action, a
// separator and then the defaults; over empty space it shows the defaults alone, in the order they
// were added.
static void addActions(QAbstractItemView *view, QAction *context, QAction *fallback1, QAction *fallback2)
{
    if (auto list = qobject_cast<zebFinderListView *>(view)) {
        list->addContextMenuAction(context);
        list->addDefaultContextMenuAction(fallback1);
        list->addDefaultContextMenuAction(fallback2);
    } else if (auto tree = qobject_cast<zebFinderTreeView *>(view)) {
        tree->addContextMenuAction(context);
        tree->addDefaultContextMenuAction(fallback1);
        tree->addDefaultContextMenuAction(fallback2);
    }
}

// Mind the direction, which contextMenu() pins down: with true the view's menu has no "Bookmark"
// entry, with false it offers one for a selected folder.
static void allowFileBookmarking(QAbstractItemView *view, bool allow)
{
    if (auto list = qobject_cast<zebFinderListView *>(view))
        list->allowFileBookmarking(allow);
    else
        qobject_cast<zebFinderTreeView *>(view)->allowFileBookmarking(allow);
}

// The views with their drag handler reachable, as a mouse drag reaches it.
template <typename View>
class Dragging : public View
{
public:
    using View::startDrag;
};

// Dragging has no Q_OBJECT of its own, so qobject_cast cannot tell it from its base class;
// dynamic_cast can. For a plain view neither cast matches and nothing happens.
static void startDrag(QAbstractItemView *view, Qt::DropActions actions)
{
    if (auto list = dynamic_cast<Dragging<zebFinderListView> *>(view))
        list->startDrag(actions);
    else if (auto tree = dynamic_cast<Dragging<zebFinderTreeView> *>(view))
        tree->startDrag(actions);
}

class tst_zebFinderViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by the first row of everyRowOfALargeFolder() and used again by the second, so the
    // many files are written once.
    QTemporaryDir m_many;
    // Canonical, so that it compares equal to the paths the views report even if the temporary
    // folder is reached through a link.
    QString m_root;

    QString path(const QString &name) const { return name.isEmpty() ? m_root : m_root + '/' + name; }

    // A shown view of the test folder over a model set up as the finder sets it.
    std::unique_ptr<QAbstractItemView> makeView(const QString &kind)
    {
        // A kind that is none of the first three names gives the dragging tree, so a misspelt kind
        // does not fail here.
        std::unique_ptr<QAbstractItemView> view;
        if (kind == "list")
            view.reset(new zebFinderListView);
        else if (kind == "tree")
            view.reset(new zebFinderTreeView);
        else if (kind == "dragging list")
            view.reset(new Dragging<zebFinderListView>);
        else
            view.reset(new Dragging<zebFinderTreeView>);
        // The view owns the model as its parent, and both go when the returned pointer does.
        auto model = new QFileSystemModel(view.get());
        // Hidden entries are part of the listing, so ".hidden" counts towards the four entries
        // awaited below.
        model->setFilter(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot | QDir::Hidden);
        // The model covers the whole file system and just the view is narrowed to the test folder.
        // Going up from that folder would otherwise have nowhere to lead.
        model->setRootPath(QDir::rootPath());
        view->setModel(model);
        // Has to follow setModel(), because the index belongs to this model and setting a model
        // resets the root.
        view->setRootIndex(model->index(m_root));
        view->resize(700, 500);
        view->show();
        // The model reads folders in the background, so indexes and positions are reliable only
        // after the wait. The four entries are alpha, beta, file.txt and .hidden. On a timeout the
        // caller gets nullptr and has to check for it.
        if (!QTest::qWaitForWindowExposed(view.get()) || !waitListed(model, m_root, 4))
            return nullptr;
        return view;
    }

    static QFileSystemModel *fsModel(QAbstractItemView *view)
    {
        return qobject_cast<QFileSystemModel *>(view->model());
    }

    // Always in the first column. An empty name gives the test folder itself.
    QModelIndex indexOf(QAbstractItemView *view, const QString &name) const
    {
        return fsModel(view)->index(path(name));
    }

    // Selects the named entries (whole rows), the first one current.
    void select(QAbstractItemView *view, const QStringList &names)
    {
        // Other modes may restrict the selection to one entry, while several tests need two or
        // more.
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->selectionModel()->clearSelection();
        for (const QString &name : names) {
            const QModelIndex index = indexOf(view, name);
            // Rows widens the index to the full row, as a click in the tree would. Select adds to
            // what is there, so the entries pile up over the loop.
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // NoUpdate moves the current index without touching the selection just made. With no names
        // the current index stays where it was.
        if (!names.isEmpty())
            view->selectionModel()->setCurrentIndex(indexOf(view, names.first()), QItemSelectionModel::NoUpdate);
    }

    // A point over the named entry, or over empty space for an empty name.
    QPoint pointAt(QAbstractItemView *view, const QString &name)
    {
        // Close to the lower right corner, which the four entries do not reach in a view of 700 by
        // 500 pixels. contextMenu() confirms this with indexAt().
        if (name.isEmpty())
            return QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5);
        QRect rect;
        // The rectangle is not valid before the view has laid out the entry, and that can happen
        // later than the listing, so it is asked for again until it is.
        if (!QTest::qWaitFor([&] {
                rect = view->visualRect(indexOf(view, name));
                return rect.isValid();
            }))
            qWarning("%s was never laid out in the view", qPrintable(name));
        return rect.center();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        QDir root(m_root);
        QVERIFY(root.mkpath("alpha") && root.mkpath("beta"));
        // Two files in each folder: selectedPaths() waits for that number after expanding one.
        // Another entry at the top level would also change the four that makeView() waits for.
        for (const char *name : {"alpha/a1.txt", "alpha/a2.txt", "beta/b1.txt", "beta/b2.txt", "file.txt", ".hidden"})
            QVERIFY(touch(path(name)));
    }

    void controlUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, in a folder", kind) << kind << path("alpha") << path("");
            QTest::addRow("%s, at the file system's root", kind) << kind << QDir::rootPath() << QDir::rootPath();
            // Above the root, where an unknown path leaves the view: up stays
            // at the root instead of reading an empty path as the current
            // directory.
            QTest::addRow("%s, at the model's top level", kind) << kind << "" << QDir::rootPath();
        }
    }
    void controlUp()
    {
        QFETCH(QString, kind);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        auto view = makeView(kind);
        QVERIFY(view);
        // An empty path gives an invalid index, which puts the view at the model's top level,
        // above the file system's root.
        view->setRootIndex(fsModel(view.get())->index(root));
        // The pointer is a QAbstractItemView, which has no such signal, so it is looked up by name
        // at run time. The same form works for both views.
        QSignalSpy changed(view.get(), SIGNAL(changed(QString)));
        QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), expected);
        // The signal and the view have to agree: the view moves its own root as well as announcing
        // the path.
        QCOMPARE(fsModel(view.get())->filePath(view->rootIndex()), expected);
    }

    void controlDown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expectedRoot");
        for (const char *kind : {"list", "tree"}) {
            // Only a selected folder is entered. In the other rows path("") as the expected root
            // means that the view stays where it is.
            QTest::addRow("%s, folder", kind) << kind << "alpha" << path("alpha");
            QTest::addRow("%s, plain file", kind) << kind << "file.txt" << path("");
            QTest::addRow("%s, nothing selected", kind) << kind << "" << path("");
        }
    }
    void controlDown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, selected);
        QFETCH(QString, expectedRoot);
        auto view = makeView(kind);
        QVERIFY(view);
        select(view.get(), selected.isEmpty() ? QStringList() : QStringList(selected));
        // Taken before the key press, to show afterwards that an ignored key left no trace in the
        // view.
        const QModelIndex currentBefore = view->currentIndex();
        const QModelIndexList selectionBefore = view->selectionModel()->selectedIndexes();
        QSignalSpy changed(view.get(), SIGNAL(changed(QString)));
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(fsModel(view.get())->filePath(view->rootIndex()), expectedRoot);
        if (expectedRoot == path("")) {
            // Consumed: the base handling would have moved the current index.
            QCOMPARE(changed.count(), 0);
            QCOMPARE(view->currentIndex(), currentBefore);
            QCOMPARE(view->selectionModel()->selectedIndexes(), selectionBefore);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), expectedRoot);
        }
    }

    void selectedPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expand");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, nothing", kind) << kind << QStringList() << QStringList() << QStringList();
            QTest::addRow("%s, one file", kind)
                << kind << QStringList() << QStringList{"file.txt"} << QStringList{path("file.txt")};
        }
        // Two rows over four columns are eight selected cells but have to give two paths.
        QTest::newRow("tree, a row across all columns counts once")
            << "tree" << QStringList() << QStringList{"alpha", "file.txt"}
            << QStringList{path("alpha"), path("file.txt")};
        // Both files have the same row number under different parents. Dropping repeated cells by
        // row number alone would lose one of them.
        QTest::newRow("tree, same row number in two expanded folders")
            << "tree" << QStringList{"alpha", "beta"} << QStringList{"alpha/a1.txt", "beta/b1.txt"}
            << QStringList{path("alpha/a1.txt"), path("beta/b1.txt")};
        QTest::newRow("tree, a folder and its first file")
            << "tree" << QStringList{"alpha"} << QStringList{"alpha", "alpha/a1.txt"}
            << QStringList{path("alpha"), path("alpha/a1.txt")};
    }
    void selectedPaths()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expand);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, expected);
        auto view = makeView(kind);
        QVERIFY(view);
        for (const QString &name : expand) {
            // Expanding makes the model read the folder, again in the background, so the files can
            // be selected only after the wait.
            static_cast<QTreeView *>(view.get())->expand(indexOf(view.get(), name));
            QVERIFY(waitListed(fsModel(view.get()), path(name), 2));
        }
        select(view.get(), selected);
        // Guards the point of these rows: each entry has to be selected in all four columns of the
        // file system model, or there would be no repeats to drop.
        if (kind == "tree" && !selected.isEmpty())
            QCOMPARE(view->selectionModel()->selectedIndexes().size(), selected.size() * 4);
        // The leading :: is needed because the test function of the same name hides the free
        // function.
        QStringList paths = ::selectedPaths(view.get());
        QStringList sortedPaths = paths;
        sortedPaths.sort();
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        // Sorted on both sides, as this test does not fix an order. The single path below is
        // compared with the unsorted list, because it has to be that list's first entry.
        QCOMPARE(sortedPaths, sortedExpected);
        QCOMPARE(selectedPath(view.get()), paths.isEmpty() ? QString() : paths.first());
    }

    void treePathsOfPartlySelectedRows()
    {
        auto view = makeView("tree");
        QVERIFY(view);
        auto tree = static_cast<QTreeView *>(view.get());
        QItemSelectionModel *selection = view->selectionModel();
        const QModelIndex alpha = indexOf(tree, "alpha"), file = indexOf(tree, "file.txt");
        // Single cells out of order, one row twice, and a column the view hides.
        selection->select(file.sibling(file.row(), 2), QItemSelectionModel::Select);
        selection->select(alpha.sibling(alpha.row(), 3), QItemSelectionModel::Select);
        selection->select(file.sibling(file.row(), 1), QItemSelectionModel::Select);
        // The one selected cell of "alpha" is in column 3. With that column hidden "alpha" drops
        // out, while "file.txt" still counts through columns 1 and 2, and counts once.
        tree->setColumnHidden(3, true);
        QCOMPARE(::selectedPaths(tree), QStringList{path("file.txt")});
        tree->setColumnHidden(3, false);
        // Rows come in the order in which their first cell was selected, here "file.txt" before
        // "alpha", and not in the order of the view.
        QCOMPARE(::selectedPaths(tree), (QStringList{path("file.txt"), path("alpha")}));
        // A row the view hides gives no path.
        tree->setRowHidden(file.row(), file.parent(), true);
        QCOMPARE(::selectedPaths(tree), QStringList{path("alpha")});
    }

    void everyRowOfALargeFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("list") << "list";
        QTest::newRow("tree") << "tree";
    }
    // In the tree this means 40,000 selected cells for 10,000 paths, so the work done for each
    // cell counts. The view starts on the shared folder, which makeView() expects, and then moves
    // to the large one.
    void everyRowOfALargeFolder()
    {
        QFETCH(QString, kind);
        const int count = 10000;
        // A folder of its own: the shared one keeps its four entries.
        QVERIFY(m_many.isValid());
        const QString many = QFileInfo(m_many.path()).canonicalFilePath();
        if (QDir(many).isEmpty()) {
            for (int i = 0; i < count; ++i)
                QVERIFY(touch(QString("%1/%2.dat").arg(many).arg(i)));
        }
        auto view = makeView(kind);
        QVERIFY(view);
        view->setRootIndex(fsModel(view.get())->index(many));
        QVERIFY(waitListed(fsModel(view.get()), many, count));
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->selectAll();
        const QStringList paths = ::selectedPaths(view.get());
        QCOMPARE(paths.size(), count);
        // The right number alone could hide one path given twice and another left out; a set of
        // the same size rules that out.
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), count);
        QVERIFY(paths.contains(many + "/9999.dat"));
    }

    void drag_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("selected");
        for (const char *kind : {"dragging list", "dragging tree"}) {
            QTest::addRow("%s, two files", kind) << kind << QStringList{"file.txt", "alpha"};
            QTest::addRow("%s, nothing", kind) << kind << QStringList();
        }
    }
    void drag()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, selected);
        auto view = makeView(kind);
        QVERIFY(view);
        select(view.get(), selected);
        // The offscreen platform ends a drag at once; the drag object stays a
        // child of the view and shows what was dragged.
        startDrag(view.get(), Qt::CopyAction | Qt::MoveAction);
        QDrag *drag = view->findChild<QDrag *>();
        // With nothing selected no drag may start at all, rather than one with an empty list of
        // URLs.
        QCOMPARE(drag != nullptr, !selected.isEmpty());
        if (!drag)
            return;
        const QList<QUrl> urls = drag->mimeData()->urls();
        const QSize image = drag->pixmap().size();
        const QPoint hotSpot = drag->hotSpot();
        QCOMPARE(drag->supportedActions(), Qt::CopyAction | Qt::MoveAction);
        QStringList dragged;
        for (const QUrl &url : urls)
            dragged << url.toLocalFile();
        // The URLs follow selectedPaths() in order too, since the lists are compared unsorted.
        QCOMPARE(dragged, ::selectedPaths(view.get()));
        QVERIFY(!image.isEmpty());
        // The image fits into 64 by 64 pixels but may be smaller on either side, so the hot spot
        // is worked out from its real size. At 64 by 48 it would be (32, 24), the middle of the
        // image under the pointer.
        QVERIFY(image.width() <= 64 && image.height() <= 64);
        QCOMPARE(hotSpot, QPoint(image.width() / 2, image.height() / 2));
    }

    // A row is really selected, but its model has no file paths to give. The result has to be
    // empty instead of relying on a failed cast.
    void noPathsWithoutFileSystemModel()
    {
        zebFinderTreeView view;
        QStandardItemModel model(3, 2);
        view.setModel(&model);
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(view.selectedPaths().isEmpty());
        QVERIFY(view.selectedPath().isEmpty());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fileBookmarking");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        const QStringList fallback{"Fallback 1", "Fallback 2"};
        // "-" stands for a separator in the lists compared here.
        const QStringList overItem = QStringList{"Open"} << "-" << fallback;
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, switch on, empty space", kind) << kind << true << "" << "" << fallback;
            QTest::addRow("%s, switch on, folder", kind) << kind << true << "alpha" << "alpha" << overItem;
            QTest::addRow("%s, switch off, folder", kind)
                << kind << false << "alpha" << "alpha" << (QStringList{"Bookmark"} << overItem);
            QTest::addRow("%s, switch off, plain file", kind) << kind << false << "file.txt" << "file.txt" << overItem;
            // The place of the click decides first: over empty space only the defaults appear,
            // although a folder is selected.
            QTest::addRow("%s, switch off, empty space", kind) << kind << false << "" << "alpha" << fallback;
            // Over an entry it is the selection that decides about "Bookmark", not the entry under
            // the pointer: the pointer is on a folder, but a file is selected, so the entry is
            // absent.
            QTest::addRow("%s, switch off, over a folder, a file selected", kind)
                << kind << false << "alpha" << "file.txt" << overItem;
        }
    }
    void contextMenu()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fileBookmarking);
        QFETCH(QString, under);
        QFETCH(QString, selected);
        QFETCH(QStringList, expected);
        auto view = makeView(kind);
        QVERIFY(view);
        QAction open("Open"), fallback1("Fallback 1"), fallback2("Fallback 2");
        addActions(view.get(), &open, &fallback1, &fallback2);
        allowFileBookmarking(view.get(), fileBookmarking);
        select(view.get(), selected.isEmpty() ? QStringList() : QStringList(selected));

        const QPoint pos = pointAt(view.get(), under);
        // Checks the position before using it; a miss would test the other kind of menu without
        // anyone noticing.
        QCOMPARE(view->indexAt(pos).isValid(), !under.isEmpty());
        QStringList shown;
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        const bool opened = withPopup([&] { QApplication::sendEvent(view->viewport(), &event); },
                                      [&](QMenu *menu) { shown = entries(menu); });
        QVERIFY(opened);
        QCOMPARE(shown, expected);
    }

    void bookmarkActionRequestsSelection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("selected");
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, two entries", kind) << kind << QStringList{"alpha", "file.txt"};
            QTest::addRow("%s, nothing", kind) << kind << QStringList();
        }
    }
    void bookmarkActionRequestsSelection()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, selected);
        auto view = makeView(kind);
        QVERIFY(view);
        // Needed for the "Bookmark" entry to be in the menu; with true the first action would be
        // another one.
        allowFileBookmarking(view.get(), false);
        select(view.get(), selected);
        QSignalSpy bookmarked(view.get(), SIGNAL(bookmarked(QString)));
        // Chosen from the menu as a user does: the bookmark entry is first.
        const QPoint pos = pointAt(view.get(), "alpha");
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        withPopup([&] { QApplication::sendEvent(view->viewport(), &event); },
                  [&](QMenu *menu) {
                      menu->setActiveAction(menu->actions().first());
                      QTest::keyClick(menu, Qt::Key_Return);
                  });
        QStringList got;
        for (const QList<QVariant> &args : bookmarked)
            got << args.at(0).toString();
        // One signal for each selected path, in the order of selectedPaths(). The plain file is
        // announced as well, so the receiver decides what can be bookmarked. With nothing selected
        // there is no signal.
        QCOMPARE(got, ::selectedPaths(view.get()));
        QCOMPARE(got.size(), selected.size());
    }

    void doubleClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("under");
        QTest::addColumn<int>("emitted");
        for (const char *kind : {"list", "tree"}) {
            QTest::addRow("%s, on a file", kind) << kind << "file.txt" << 1;
            QTest::addRow("%s, on empty space", kind) << kind << "" << 0;
        }
    }
    void doubleClick()
    {
        QFETCH(QString, kind);
        QFETCH(QString, under);
        QFETCH(int, emitted);
        auto view = makeView(kind);
        QVERIFY(view);
        const QPoint pos = pointAt(view.get(), under);
        QSignalSpy doubleClicked(view.get(), &QAbstractItemView::doubleClicked);
        // The namespace is spelled out because the test function has the same name as the helper.
        finderTest::doubleClick(view->viewport(), pos);
        QCOMPARE(doubleClicked.count(), emitted);
    }

    // The click lands on an item, as in the file row of doubleClick(), but the model is not a file
    // system model. The view then keeps the event to itself, and not even the standard signal is
    // emitted.
    void doubleClickSwallowedWithoutFileSystemModel()
    {
        zebFinderListView view;
        QStandardItemModel model;
        model.appendRow(new QStandardItem("item"));
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QRect rect;
        QVERIFY(QTest::qWaitFor([&] { return (rect = view.visualRect(model.index(0, 0))).isValid(); }));
        QSignalSpy doubleClicked(&view, &QAbstractItemView::doubleClicked);
        finderTest::doubleClick(view.viewport(), rect.center());
        QCOMPARE(doubleClicked.count(), 0);
    }

    void treeColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1000 pixels") << 1000;
        // An odd width shows the rounding: 641 / 2 gives 320 for the first column in whole pixels.
        QTest::newRow("641 pixels") << 641;
    }
    void treeColumns()
    {
        QFETCH(int, width);
        auto view = makeView("tree");
        QVERIFY(view);
        auto tree = static_cast<zebFinderTreeView *>(view.get());
        tree->resize(width, 400);
        // The window system may apply a new size late, so the test waits for it before measuring
        // the columns.
        QTRY_COMPARE(tree->width(), width);
        QCOMPARE(tree->columnWidth(0), width / 2);
        // The hints are the same at both widths, so they depend neither on the size of the view
        // nor on the names in the folder.
        QCOMPARE(tree->sizeHintForColumn(0), 100);
        QCOMPARE(tree->sizeHintForColumn(1), 400);
        QCOMPARE(tree->sizeHintForColumn(3), 100);
    }

    void setUpOfBothViews()
    {
        zebFinderListView list;
        QCOMPARE(list.viewMode(), QListView::IconMode);
        QCOMPARE(list.gridSize(), QSize(128, 96));
        QCOMPARE(list.iconSize(), QSize(64, 64));
        // With this policy a right click is reported through a signal, and the menu is put
        // together there instead of in contextMenuEvent().
        QCOMPARE(list.contextMenuPolicy(), Qt::CustomContextMenu);
        zebFinderTreeView tree;
        QVERIFY(tree.isSortingEnabled());
        QVERIFY(tree.dragEnabled());
        QCOMPARE(tree.frameStyle(), 0);
        // The bookmark action carries the star, drawn by the SVG icon engine.
        QAction *bookmark = nullptr;
        // The action is found as a child object of the tree and exists before any menu has been
        // opened.
        for (QAction *action : tree.findChildren<QAction *>())
            if (action->text() == "Bookmark")
                bookmark = action;
        QVERIFY(bookmark);
        const QImage star = bookmark->icon().pixmap(32, 32).toImage();
        QVERIFY(!star.isNull());
        // Two sample points tell a star from an empty or a filled square: the middle has to be
        // nearly opaque, while a point by the lower left corner has to be fully transparent.
        QVERIFY(qAlpha(star.pixel(16, 16)) > 200);
        QCOMPARE(qAlpha(star.pixel(1, 30)), 0);
    }
};

QTEST_MAIN(tst_zebFinderViews)
#include "tst_zebFinderViews.moc"
