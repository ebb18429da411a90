/*
 * Implements the finder behaviour that a view class delegates to: finding selected paths, running
 * the context menu, moving between directories by keyboard and starting drags. Path lookup and
 * navigation need the view's model to be a QFileSystemModel and give an empty or false result
 * otherwise, whereas dragging works through the general model interface. Navigation moves the
 * view's root itself and reports the new path to the caller, which announces it.
 */
#include "zebFinderView_p.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTreeView>
#include <QUrl>

zebFinderViewPrivate::zebFinderViewPrivate(QAbstractItemView *view) : view(view)
{
}

void zebFinderViewPrivate::setUp()
{
    menu = new QMenu(view);
    fileBookmarking = true;
    bookmarkAction = new QAction(view->tr("Bookmark"), view);
    bookmarkAction->setIconVisibleInMenu(true);
    bookmarkAction->setIcon(QIcon(QStringLiteral(":zebGui/pixmaps/star.svg")));
    menu->addAction(bookmarkAction);
}

QFileSystemModel *zebFinderViewPrivate::fileSystemModel() const
{
    // Null when the view has no model or one of another class, such as a proxy, so callers test
    // the result.
    return qobject_cast<QFileSystemModel *>(view->model());
}

// Gives one path per index, so a row selected across four columns appears four times;
// selectedRowPaths() avoids that for trees.
QStringList zebFinderViewPrivate::selectedPaths(const QModelIndexList &indexes) const
{
    QStringList paths;
    QFileSystemModel *model = fileSystemModel();
    if (!model || indexes.isEmpty())
        return paths;
    paths.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        paths << model->filePath(index);
    return paths;
}

QStringList zebFinderViewPrivate::selectedRowPaths(const QTreeView *tree) const
{
    QStringList paths;
    QFileSystemModel *model = fileSystemModel();
    if (!model || !tree->selectionModel())
        return paths;
    // The same entries, in the same order, as the view's selected indexes
    // (range by range, row by row, the selectable columns that are not
    // hidden, under parents that are not hidden), keeping the first index of
    // each row: every index of a row has the same path, so one index per row
    // is made instead of one per column.
    const QItemSelection selection = tree->selectionModel()->selection();
    QSet<QModelIndex> rows;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        QModelIndex ancestor = parent;
        // Climbs towards the top until a hidden ancestor stops it. Ending on an invalid index
        // means that none was hidden; a valid one means the whole range is out of view and is
        // skipped. A collapsed parent does not count as hidden.
        while (ancestor.isValid() && !tree->isColumnHidden(ancestor.column())
               && !tree->isRowHidden(ancestor.row(), ancestor.parent()))
            ancestor = ancestor.parent();
        if (ancestor.isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (tree->isRowHidden(row, parent))
                continue;
            for (int column = range.left(); column <= range.right(); ++column) {
                if (tree->isColumnHidden(column))
                    continue;
                const QModelIndex index = model->index(row, column, parent);
                const Qt::ItemFlags flags = index.flags();
                if (!(flags & Qt::ItemIsSelectable) || !(flags & Qt::ItemIsEnabled))
                    continue;
                // The row's column 0 index serves as its key, because a row can be split over
                // several ranges. If columns 0 to 1 and 2 to 3 of one row are separate ranges,
                // both lead to the same key and the path is added once.
                const QModelIndex first = column == 0 ? index : index.sibling(row, 0);
                if (!rows.contains(first)) {
                    rows.insert(first);
                    paths << model->filePath(index);
                }
                // One usable column settles the row, even if it was already listed. A range of
                // rows 2 to 4 and columns 0 to 3 thus yields three paths, not twelve.
                break;
            }
        }
    }
    return paths;
}

void zebFinderViewPrivate::runContextMenu(const QPoint &pos, const QString &firstSelectedPath)
{
    const QModelIndex index = view->indexAt(pos);
    // Clearing deletes only actions the menu owns. The bookmark action belongs to the view, so it
    // survives and can be added again.
    menu->clear();
    if (index.isValid()) {
        if (!fileBookmarking) {
            const QFileInfo info(firstSelectedPath);
            const bool plainFile = !firstSelectedPath.isEmpty() && info.exists() && info.isFile();
            if (!plainFile)
                menu->addAction(bookmarkAction);
        }
        // Entry actions appear only when the point is over an entry; the default actions below are
        // added in both cases. A QPointer is null once its action has been deleted elsewhere.
        for (const QPointer<QAction> &action : qAsConst(contextActions))
            if (action)
                menu->addAction(action);
        menu->addSeparator();
    }
    for (const QPointer<QAction> &action : qAsConst(defaultActions))
        if (action)
            menu->addAction(action);
    menu->exec(view->viewport()->mapToGlobal(pos));
}

bool zebFinderViewPrivate::navigate(QKeyEvent *event, const QModelIndexList &selected, QString *changedPath)
{
    // Only the Control bit is tested, so Control+Shift+Up is handled as well.
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (!control || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down))
        return false;
    QFileSystemModel *model = fileSystemModel();
    if (!model)
        return false;
    if (event->key() == Qt::Key_Up) {
        QString path = model->filePath(view->rootIndex());
        // The model's top level has no path; it sits above the file system's
        // root, so going up from there stays at the root instead of reading
        // an empty path as the process's current directory.
        if (path.isEmpty())
            path = QDir::rootPath();
        QDir dir(path);
        // From /usr/lib this leads to /usr. At the root it fails and leaves the directory
        // unchanged, so the root is set and reported again.
        dir.cdUp();
        const QString target = dir.absolutePath();
        view->setRootIndex(model->index(target));
        *changedPath = target;
        event->accept();
        return true;
    }
    // The key counts as handled although nothing changes, which keeps the base class from moving
    // the current item.
    if (selected.isEmpty()) {
        event->accept();
        return true;
    }
    // With several entries selected, the first alone decides. If it is not a directory,
    // *changedPath stays untouched.
    const QFileInfo info = model->fileInfo(selected.first());
    if (info.isDir()) {
        view->setRootIndex(model->index(info.filePath()));
        *changedPath = info.absoluteFilePath();
    }
    event->accept();
    return true;
}

bool zebFinderViewPrivate::acceptsDoubleClick(const QPoint &pos) const
{
    return fileSystemModel() && view->indexAt(pos).isValid();
}

void zebFinderViewPrivate::startDrag(const QModelIndexList &indexes, Qt::DropActions supportedActions)
{
    if (indexes.isEmpty() || !view->model())
        return;
    QMimeData *data = view->model()->mimeData(indexes);
    if (!data)
        return;
    QPixmap image;
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty()) {
        QFileIconProvider provider;
        // The first URL's icon stands for the whole drag, however many entries it carries.
        image = provider.icon(QFileInfo(urls.first().toLocalFile())).pixmap(64, 64, QIcon::Normal, QIcon::Off);
    }
    QDrag *drag = new QDrag(view);
    drag->setPixmap(image);
    // The drag takes ownership of the data here.
    drag->setMimeData(data);
    // Centres the image under the pointer: a 64 by 64 pixmap gives 32, 32, and a null one gives 0,
    // 0.
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    // Blocks until the drop or cancellation. The resulting action is not used, so nothing here
    // removes the source entries after a move.
    drag->exec(supportedActions, Qt::IgnoreAction);
}
