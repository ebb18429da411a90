#pragma once

#include "zebGuiExport.h"

#include <QTreeWidget>

class zebFinderSideViewPrivate;

// The source list beside a finder: mounted drives, a few standard places and
// the directories the user bookmarked, kept under "zebFinderBookmarks" in the
// application's settings. A click announces an entry's path; directories
// dropped on the list become bookmarks.
class ZEBGUI_EXPORT zebFinderSideView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit zebFinderSideView(QWidget *parent = nullptr);
    ~zebFinderSideView() override;

    void populate();

    void setHeaderFontSize(int size);
    int headerFontSize() const;

    QString driveLabel(QString path);

    QSize sizeHint() const override;

signals:
    void changed(const QString &path);

public slots:
    void setPath(const QString &path);
    void addBookmark(const QString &path);
    void removeBookmark(const QString &path);
    void clearBookmarks();
    void onItemCicked(QTreeWidgetItem *item, int column);
    void onContextMenu(const QPoint &pos);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    zebFinderSideViewPrivate *d;
};
