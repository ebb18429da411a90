/*
 * Adapts a QTreeView to the finder by handing menus, navigation, drags and path lookup to a shared
 * helper that works on the view. Events arrive in the overrides, the helper acts on the view, and
 * this class emits the resulting signals, which the helper cannot do itself. The helper's setUp()
 * has to run before its bookmark action is connected.
 */
#include "zebFinderTreeView.h"
#include "zebFinderView_p.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

zebFinderTreeView::zebFinderTreeView(QWidget *parent) : QTreeView(parent), d(new zebFinderViewPrivate(this))
{
    setDragEnabled(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // bookmarkAction is null until this call creates it.
    d->setUp();
    connect(d->bookmarkAction, SIGNAL(triggered()), this, SLOT(onBookmarkSelectedItemsRequested()));
    connect(this, SIGNAL(customContextMenuRequested(const QPoint &)), this, SLOT(updateContextMenu(const QPoint &)));
}

zebFinderTreeView::~zebFinderTreeView()
{
    // The menu and bookmark action are children of the view and go with it; only the helper itself
    // is freed here.
    delete d;
}

void zebFinderTreeView::addContextMenuAction(QAction *action)
{
    // Held through a QPointer, so the caller keeps ownership and may delete the action at any
    // time.
    d->contextActions << action;
}

void zebFinderTreeView::addDefaultContextMenuAction(QAction *action)
{
    d->defaultActions << action;
}

void zebFinderTreeView::allowFileBookmarking(bool allow)
{
    d->fileBookmarking = allow;
}

QString zebFinderTreeView::selectedPath() const
{
    const QStringList paths = selectedPaths();
    return paths.isEmpty() ? QString() : paths.first();
}

QStringList zebFinderTreeView::selectedPaths() const
{
    return d->selectedRowPaths(this);
}

int zebFinderTreeView::sizeHintForColumn(int column) const
{
    return column == 1 ? 400 : 100;
}

void zebFinderTreeView::updateContextMenu(const QPoint &pos)
{
    d->runContextMenu(pos, selectedPath());
}

void zebFinderTreeView::onBookmarkSelectedItemsRequested()
{
    if (selectedIndexes().isEmpty())
        return;
    // The paths are collected before the first signal, so a slot that changes the selection does
    // not disturb the loop.
    const QStringList paths = selectedPaths();
    for (const QString &path : paths)
        emit bookmarked(path);
}

void zebFinderTreeView::keyPressEvent(QKeyEvent *event)
{
    QString path;
    if (!d->navigate(event, selectedIndexes(), &path)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // An empty path means the key was handled without a directory change, as with Control+Down on
    // a plain file.
    if (!path.isEmpty())
        emit changed(path);
}

void zebFinderTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (d->acceptsDoubleClick(event->pos()))
        QTreeView::mouseDoubleClickEvent(event);
}

void zebFinderTreeView::startDrag(Qt::DropActions supportedActions)
{
    d->startDrag(selectedIndexes(), supportedActions);
}

void zebFinderTreeView::resizeEvent(QResizeEvent *event)
{
    // The base handling lays out the viewport and scroll bars first; the name
    // column then takes half of the new width.
    QTreeView::resizeEvent(event);
    // Runs on every resize, so it replaces a width the user gave the column by dragging.
    setColumnWidth(0, width() / 2);
}
