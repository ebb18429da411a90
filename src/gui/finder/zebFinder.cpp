/*
 * Shows one file-system model through two stacked views and keeps both at the same directory. A
 * directory change from a view passes through setPath(), which moves the other view, and is then
 * relayed as changed(); a double click on a directory moves both at once. Selection reports and
 * bookmarking requests go by the visible page, since each view has a selection of its own. Hiding
 * files takes two steps: switchShowHiddenFiles() announces the wish, and onShowHiddenFiles()
 * applies it.
 */
#include "zebFinder.h"
#include "zebFinderListView.h"
#include "zebFinderTreeView.h"

#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QIcon>
#include <QItemSelection>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The two filters differ in QDir::Hidden alone.
const QDir::Filters withHidden = QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot | QDir::Hidden;
const QDir::Filters withoutHidden = QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot;
}

class zebFinderPrivate
{
public:
    QFileSystemModel *model = nullptr;
    // Must agree with the model's filter and the action's text; onShowHiddenFiles() sets all three
    // together.
    bool hiddenFilesShown = true;
    QAction *iconViewAction = nullptr;
    QAction *listViewAction = nullptr;
    QAction *hiddenFilesAction = nullptr;
    zebFinderListView *list = nullptr;
    zebFinderTreeView *tree = nullptr;
    QStackedWidget *stack = nullptr;
};

zebFinder::zebFinder(QWidget *parent) : QWidget(parent), d(new zebFinderPrivate)
{
    d->model = new QFileSystemModel(this);
    d->model->setFilter(withHidden);
    d->hiddenFilesShown = true;
    // The model is rooted at the top of the file system; which directory is seen depends on the
    // root index of the views.
    d->model->setRootPath(QDir::rootPath());

    const QModelIndex current = d->model->index(QDir::currentPath());
    d->list = new zebFinderListView(this);
    d->list->setModel(d->model);
    d->list->setRootIndex(current);

    d->tree = new zebFinderTreeView(this);
    d->tree->setModel(d->model);
    d->tree->setRootIndex(current);
    d->tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->tree->setAllColumnsShowFocus(true);

    d->iconViewAction = new QAction(QIcon(QStringLiteral(":zebGui/pixmaps/zeb-view-list.png")), tr("Icon view"), this);
    d->listViewAction = new QAction(QIcon(QStringLiteral(":zebGui/pixmaps/zeb-view-tree.png")), tr("List view"), this);
    d->hiddenFilesAction = new QAction(QIcon(QStringLiteral(":zebGui/pixmaps/hidden-folder.png")), tr("Hide hidden files"), this);
    for (QAction *action : {d->iconViewAction, d->listViewAction, d->hiddenFilesAction})
        action->setIconVisibleInMenu(true);

    // Each view's menu offers the switch to the other one. The hidden-files action is shared, so a
    // new text shows in both menus.
    d->list->addDefaultContextMenuAction(d->listViewAction);
    d->list->addDefaultContextMenuAction(d->hiddenFilesAction);
    d->tree->addDefaultContextMenuAction(d->iconViewAction);
    d->tree->addDefaultContextMenuAction(d->hiddenFilesAction);

    d->stack = new QStackedWidget(this);
    // The order fixes the page numbers used throughout: 0 is the icon view, 1 the tree.
    d->stack->addWidget(d->list);
    d->stack->addWidget(d->tree);
    d->stack->setCurrentIndex(0);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->stack);

    connect(d->iconViewAction, SIGNAL(triggered()), this, SLOT(switchToListView()));
    connect(d->listViewAction, SIGNAL(triggered()), this, SLOT(switchToTreeView()));
    connect(d->hiddenFilesAction, SIGNAL(triggered()), this, SLOT(switchShowHiddenFiles()));
    // changed() and bookmarked() are not signals of QAbstractItemView, so the connections are made
    // by name and looked up at run time on the actual view.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(d->list), static_cast<QAbstractItemView *>(d->tree)}) {
        connect(view, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onIndexDoubleClicked(QModelIndex)));
        connect(view, SIGNAL(clicked(QModelIndex)), this, SLOT(onIndexClicked(QModelIndex)));
        // Slots run in the order of connection: setPath() comes before the relay, so both views
        // have settled when listeners hear changed().
        connect(view, SIGNAL(changed(QString)), this, SLOT(setPath(QString)));
        connect(view, SIGNAL(changed(QString)), this, SIGNAL(changed(QString)));
        connect(view, SIGNAL(bookmarked(QString)), this, SIGNAL(bookmarked(QString)));
        // The selection model comes with setModel(). Setting another model later would replace it
        // and leave this connection behind.
        connect(view->selectionModel(), SIGNAL(selectionChanged(const QItemSelection &, const QItemSelection &)),
                this, SLOT(onSelectionChanged(const QItemSelection &, const QItemSelection &)));
    }

    // These actions have no text and appear in no menu; adding them to the widget is what makes
    // their shortcuts work.
    QAction *toList = new QAction(this);
    toList->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_1));
    connect(toList, SIGNAL(triggered()), this, SLOT(switchToListView()));
    addAction(toList);
    QAction *toTree = new QAction(this);
    toTree->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_2));
    connect(toTree, SIGNAL(triggered()), this, SLOT(switchToTreeView()));
    addAction(toTree);
}

zebFinder::~zebFinder()
{
    // The model, the actions and the views are Qt children and are deleted with the widget tree;
    // only the private struct is freed here.
    delete d;
}

void zebFinder::setPath(QString path)
{
    // A path the model cannot find gives an invalid index, and a view with that root shows the
    // model's top level.
    const QModelIndex index = d->model->index(path);
    // Null when setPath() is called directly and not through a signal; then both views move. A
    // view that sent the signal is left as it is.
    QObject *origin = sender();
    if (origin != d->list)
        d->list->setRootIndex(index);
    if (origin != d->tree)
        d->tree->setRootIndex(index);
}

void zebFinder::switchToListView()
{
    emit listView();
    // The page must change before emitSelectedItems(), which reads the selection of the visible
    // view. listView() goes out earlier, while the old page is still showing.
    d->stack->setCurrentIndex(0);
    emitSelectedItems();
}

void zebFinder::switchToTreeView()
{
    emit treeView();
    d->stack->setCurrentIndex(1);
    emitSelectedItems();
}

void zebFinder::emitSelectedItems()
{
    // An empty selection is reported twice, first as an empty list and then by nothingSelected().
    const QStringList paths = selectedPaths();
    emit selectionChanged(paths);
    if (paths.isEmpty())
        emit nothingSelected();
}

void zebFinder::switchShowHiddenFiles()
{
    // Changes nothing here: the flag and the filter stay as they are until onShowHiddenFiles() is
    // called.
    emit showHiddenFiles(!d->hiddenFilesShown);
}

void zebFinder::onShowHiddenFiles(bool show)
{
    d->hiddenFilesShown = show;
    // The text names what the next trigger will do, the opposite of the present state.
    d->hiddenFilesAction->setText(show ? tr("Hide hidden files") : tr("Show hidden files"));
    d->model->setFilter(show ? withHidden : withoutHidden);
}

void zebFinder::onBookmarkSelectedItemsRequested()
{
    if (d->stack->currentIndex() == 0)
        d->list->onBookmarkSelectedItemsRequested();
    else if (d->stack->currentIndex() == 1)
        d->tree->onBookmarkSelectedItemsRequested();
}

void zebFinder::addContextMenuAction(QAction *action)
{
    d->list->addContextMenuAction(action);
    d->tree->addContextMenuAction(action);
}

void zebFinder::allowFileBookmarking(bool allow)
{
    d->list->allowFileBookmarking(allow);
    d->tree->allowFileBookmarking(allow);
}

void zebFinder::allowMultipleSelection(bool allow)
{
    const QAbstractItemView::SelectionMode mode = allow ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection;
    d->list->setSelectionMode(mode);
    d->tree->setSelectionMode(mode);
}

QString zebFinder::selectedPath() const
{
    switch (d->stack->currentIndex()) {
    case 0:
        return d->list->selectedPath();
    case 1:
        return d->tree->selectedPath();
    default:
        return QString();
    }
}

QStringList zebFinder::selectedPaths() const
{
    switch (d->stack->currentIndex()) {
    case 0:
        return d->list->selectedPaths();
    case 1:
        return d->tree->selectedPaths();
    default:
        return QStringList();
    }
}

void zebFinder::onIndexClicked(QModelIndex index)
{
    emit fileClicked(d->model->fileInfo(index));
}

void zebFinder::onIndexDoubleClicked(QModelIndex index)
{
    const QFileInfo info = d->model->fileInfo(index);
    if (info.isDir()) {
        // In the tree the clicked index may lie in another column, such as the size. Looking the
        // path up again gives the index in column 0, the one that has the children and can serve
        // as a root.
        const QModelIndex root = d->model->index(d->model->filePath(index));
        d->list->setRootIndex(root);
        d->tree->setRootIndex(root);
        emit changed(info.absoluteFilePath());
    } else {
        emit fileDoubleClicked(info.absoluteFilePath());
    }
    // Follows for files as well as directories, after the more specific signal.
    emit nothingSelected();
}

void zebFinder::onSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    emitSelectedItems();
}
