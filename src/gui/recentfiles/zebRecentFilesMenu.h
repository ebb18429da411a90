#pragma once

#include "zebGuiExport.h"

#include <QMenu>

class zebRecentFilesMenuPrivate;

// A menu of the files an application opened last, newest first, kept under
// "recentFileList" in the application's settings so that the menus of all
// windows share one list.
class ZEBGUI_EXPORT zebRecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    explicit zebRecentFilesMenu(QWidget *parent = nullptr);
    zebRecentFilesMenu(const QString &title, QWidget *parent = nullptr);
    ~zebRecentFilesMenu() override;

    void setMaxCount(int count);
    int maxCount() const;

    void addRecentFile(const QString &path);
    void updateRecentFileActions();

public slots:
    void clearMenu();
    void menuTriggered(QAction *action);

signals:
    void recentFileTriggered(const QString &path);

private:
    void init();

    zebRecentFilesMenuPrivate *d;
};
