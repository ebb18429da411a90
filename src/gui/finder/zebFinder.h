#pragma once

#include "zebGuiExport.h"

#include <QFileInfo>
#include <QItemSelection>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

class zebFinderPrivate;

// A file browser: one file-system model shown as icons or as a detail tree,
// with actions to switch views and to show or hide hidden files. It reports
// clicks, double clicks and the selection, and relays its views' directory
// changes and bookmarking requests; path bars, toolbars and side views are
// wired to it by the application.
class ZEBGUI_EXPORT zebFinder : public QWidget
{
    Q_OBJECT

public:
    explicit zebFinder(QWidget *parent = nullptr);
    ~zebFinder() override;

    void addContextMenuAction(QAction *action);
    void allowFileBookmarking(bool allow);
    void allowMultipleSelection(bool allow);

    QString selectedPath() const;
    QStringList selectedPaths() const;

signals:
    void changed(const QString &path);
    void bookmarked(const QString &path);
    void fileClicked(const QFileInfo &info);
    void fileDoubleClicked(const QString &path);
    void selectionChanged(const QStringList &paths);
    void nothingSelected();
    void showHiddenFiles(bool show);
    void listView();
    void treeView();

public slots:
    void setPath(QString path);
    void switchToListView();
    void switchToTreeView();
    void switchShowHiddenFiles();
    void onShowHiddenFiles(bool show);
    void onBookmarkSelectedItemsRequested();
    void emitSelectedItems();
    void onIndexClicked(QModelIndex index);
    void onIndexDoubleClicked(QModelIndex index);
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

private:
    zebFinderPrivate *d;
};
