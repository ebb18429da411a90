#pragma once

#include "zebGuiExport.h"

#include <QWidget>

class zebViewWidgetPrivate;

// The base of widget-based views: a view widget offers a display widget and
// an inspector panel, and reports when the user presses a button on it.
class ZEBGUI_EXPORT zebViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit zebViewWidget(QWidget *parent = nullptr);
    ~zebViewWidget() override;

    virtual QWidget *widget();
    virtual QWidget *inspector();

signals:
    void focused();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    zebViewWidgetPrivate *d;
};
