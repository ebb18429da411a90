#pragma once

#include "zebGuiExport.h"

#include <QImage>
#include <QMenu>

// A menu for the menu bar that saves a picture of its parent window as a PNG
// file. Its two screencast entries stay disabled: recording is not provided.
class ZEBGUI_EXPORT zebScreenMenu : public QMenu
{
    Q_OBJECT

public:
    zebScreenMenu(const QString &title, QWidget *parent = nullptr);
    ~zebScreenMenu() override;

    // The widget with its background and children, scaled down to maxWidth
    // pixels when maxWidth > 0 and the widget is wider.
    QImage screenshot(QWidget *widget, qlonglong maxWidth);

public slots:
    void takeScreenshot();
    void startScreencast();
    void stopScreencast();
    void addFrameToVideo();
};
