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

    // Paths of the view's selected indexes; onePerRow keeps the first index
    // of each row only, for views that select rows across all columns.
    QStringList selectedPaths(const QModelIndexList &indexes, bool onePerRow) const;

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
