#pragma once

#include "zebGuiExport.h"

#include <QFrame>

class zebViewLayout;
class zebViewManagerPrivate;
class zebViewWidget;

// A ready-made frame: the list control, the view list and a stack of
// inspector panels in a column on the left, the view layout on the right.
// A focused view whose widget is a zebViewWidget brings its inspector to the
// front; a view taken out of the layout takes its inspector out of the stack.
// layout() hides QWidget::layout().
class ZEBGUI_EXPORT zebViewManager : public QFrame
{
    Q_OBJECT

public:
    explicit zebViewManager(QWidget *parent = nullptr);
    ~zebViewManager() override;

    void clear();
    zebViewLayout *layout();

public slots:
    void onViewFocused(zebViewWidget *view);
    void onViewUnfocused(zebViewWidget *view);

signals:
    void focused(zebViewWidget *view);

protected:
    void showEvent(QShowEvent *event) override;

private:
    zebViewManagerPrivate *d;
};
