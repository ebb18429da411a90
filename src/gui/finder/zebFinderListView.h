#pragma once

#include "zebGuiExport.h"

#include <QListView>

class zebFinderViewPrivate;

// The finder's icon view of a directory: the file-system model's entries as
// large icons, with directory navigation by Control+Up/Down, a context menu
// and bookmarking requests for the selection.
class ZEBGUI_EXPORT zebFinderListView : public QListView
{
    Q_OBJECT

public:
    explicit zebFinderListView(QWidget *parent = nullptr);
    ~zebFinderListView() override;

    void addContextMenuAction(QAction *action);
    void addDefaultContextMenuAction(QAction *action);
    void allowFileBookmarking(bool allow);

    QString selectedPath() const;
    QStringList selectedPaths() const;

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

private:
    zebFinderViewPrivate *d;
};
