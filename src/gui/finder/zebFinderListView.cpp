/*
 * Configures a QListView as a grid of large icons and hands the shared work, such as key
 * navigation, the context menu and dragging, to zebFinderViewPrivate. The event handlers here pass
 * it the current selection and turn its answers into signals, or fall back on Qt's own handling.
 */
#include "zebFinderListView.h"
#include "zebFinderView_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

zebFinderListView::zebFinderListView(QWidget *parent) : QListView(parent), d(new zebFinderViewPrivate(this))
{
    setViewMode(QListView::IconMode);
    setWordWrap(true);
    setWrapping(true);
    setIconSize(QSize(64, 64));
    setResizeMode(QListView::Adjust);
    // A 64 pixel icon leaves 32 pixels of the cell's height for the wrapped name and spacing.
    setGridSize(QSize(128, 96));
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // With this policy a context click arrives as customContextMenuRequested(), which is connected
    // to updateContextMenu() below.
    setContextMenuPolicy(Qt::CustomContextMenu);

    d->setUp();
    connect(d->bookmarkAction, SIGNAL(triggered()), this, SLOT(onBookmarkSelectedItemsRequested()));
    connect(this, SIGNAL(customContextMenuRequested(const QPoint &)), this, SLOT(updateContextMenu(const QPoint &)));
}

zebFinderListView::~zebFinderListView()
{
    delete d;
}

void zebFinderListView::addContextMenuAction(QAction *action)
{
    d->contextActions << action;
}

void zebFinderListView::addDefaultContextMenuAction(QAction *action)
{
    d->defaultActions << action;
}

void zebFinderListView::allowFileBookmarking(bool allow)
{
    d->fileBookmarking = allow;
}

QString zebFinderListView::selectedPath() const
{
    const QStringList paths = selectedPaths();
    return paths.isEmpty() ? QString() : paths.first();
}

QStringList zebFinderListView::selectedPaths() const
{
    return d->selectedPaths(selectedIndexes());
}

void zebFinderListView::updateContextMenu(const QPoint &pos)
{
    d->runContextMenu(pos, selectedPath());
}

void zebFinderListView::onBookmarkSelectedItemsRequested()
{
    if (selectedIndexes().isEmpty())
        return;
    // The paths are collected before the first signal, so a slot that alters the selection does
    // not disturb the loop.
    const QStringList paths = selectedPaths();
    for (const QString &path : paths)
        emit bookmarked(path);
}

void zebFinderListView::keyPressEvent(QKeyEvent *event)
{
    QString path;
    // False means the key is not for navigation and gets its normal handling. True with an empty
    // path means the key is used up but the directory stays.
    if (!d->navigate(event, selectedIndexes(), &path)) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    if (!path.isEmpty())
        emit changed(path);
}

void zebFinderListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A refused double click does not reach the base class, so doubleClicked() is not emitted for
    // it.
    if (d->acceptsDoubleClick(event->pos()))
        QAbstractItemView::mouseDoubleClickEvent(event);
}

void zebFinderListView::startDrag(Qt::DropActions supportedActions)
{
    d->startDrag(selectedIndexes(), supportedActions);
}
