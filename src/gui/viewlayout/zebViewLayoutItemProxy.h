#pragma once

#include "zebGuiExport.h"

#include <QFrame>

class zebAbstractView;
class zebViewLayoutItemProxyPrivate;

// The frame of a layout leaf that hosts one view's widget. It never owns the
// view or its widget: on destruction it hands the widget back as a hidden
// top-level widget, and a view destroyed while on show leaves it empty.
class ZEBGUI_EXPORT zebViewLayoutItemProxy : public QFrame
{
    Q_OBJECT

public:
    explicit zebViewLayoutItemProxy(QWidget *parent = nullptr);
    ~zebViewLayoutItemProxy() override;

    // Null while empty, and once the view shown has been destroyed.
    zebAbstractView *view();
    // Moves the view's widget here, out of the proxy that showed it before.
    // A null view, or one without widget, is ignored.
    void setView(zebAbstractView *view);

public slots:
    void updateLabel();

signals:
    void focusedIn();
    void focusedOut();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void detach();

    zebViewLayoutItemProxyPrivate *d;
};
