#pragma once

#include "zebGuiExport.h"

#include <QToolBar>

class zebAnchoredBarPrivate;

// A tool bar at the foot of a panel whose right end is a grip: dragging it
// widens or narrows the panel that holds the bar.
class ZEBGUI_EXPORT zebAnchoredBar : public QToolBar
{
    Q_OBJECT

public:
    explicit zebAnchoredBar(QWidget *parent = nullptr);
    ~zebAnchoredBar() override;

    void setDragEnabled(bool enabled);
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    zebAnchoredBarPrivate *d;
};
