#pragma once

#include "zebGuiExport.h"

#include <QTreeView>

class zebFinderViewPrivate;

// The finder's detail view of a directory: the file-system model's entries
// in columns (name, size, type, date), with the icon view's navigation, menu
// and bookmarking; a selected row reports its path once.
class ZEBGUI_EXPORT zebFinderTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit zebFinderTreeView(QWidget *parent = nullptr);
    ~zebFinderTreeView() override;

    void addContextMenuAction(QAction *action);
    void addDefaultContextMenuAction(QAction *action);
    void allowFileBookmarking(bool allow);

    QString selectedPath() const;
    QStringList selectedPaths() const;

    // The size column gets the room of a long size text, the others a narrow
    // default; the name column follows the view's width instead.
    int sizeHintForColumn(int column) const override;

public slots:
    void updateContextMenu(const QPoint &pos);
    void onBookmarkSelectedItemsRequested();

signals:
    void changed(const QString &path);
    void bookmarked(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    zebFinderViewPrivate *d;
};
