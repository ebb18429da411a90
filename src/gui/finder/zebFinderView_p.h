#pragma once

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class QAction;
class QFileSystemModel;
class QKeyEvent;
class QMenu;
class QObject;
class QPoint;
class QTreeView;

// State and behaviour shared by the finder's icon view and tree view: they
// differ only in their base class, so everything they have in common lives
// here and works on the QAbstractItemView they both are.
class zebFinderViewPrivate
{
public:
    explicit zebFinderViewPrivate(QAbstractItemView *view);

    // Creates the menu and the bookmark action; the owner connects them.
    void setUp();

    QFileSystemModel *fileSystemModel() const;

    // Paths of the view's selected indexes, in their order.
    QStringList selectedPaths(const QModelIndexList &indexes) const;

    // The tree's selected rows, each once, in the order of its selected
    // indexes; reads the selection ranges instead of listing every column.
    QStringList selectedRowPaths(const QTreeView *tree) const;

    // Fills the context menu for the point (viewport coordinates) and runs it.
    void runContextMenu(const QPoint &pos, const QString &firstSelectedPath);

    // Handles Control+Up and Control+Down; returns false for keys the base
    // class must handle. On a directory change, *changedPath is set.
    bool navigate(QKeyEvent *event, const QModelIndexList &selected, QString *changedPath);

    // True when a double click at the point may reach the base handling.
    bool acceptsDoubleClick(const QPoint &pos) const;

    void startDrag(const QModelIndexList &selected, Qt::DropActions supportedActions);

    QAbstractItemView *view;
    QMenu *menu = nullptr;
    QList<QPointer<QAction>> defaultActions;
    QList<QPointer<QAction>> contextActions;
    QAction *bookmarkAction = nullptr;
    bool fileBookmarking = true;
};
