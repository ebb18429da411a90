#pragma once

#include "zebGuiExport.h"

#include <QFrame>
#include <QString>

class zebViewLayout;
class zebViewList;
class zebViewListControlPrivate;

// A bar of four buttons that arranges every view of a view list in a view
// layout at once: side by side, one above the other, as a grid, or empties
// the layout. setLayout() hides QWidget::setLayout().
class ZEBGUI_EXPORT zebViewListControl : public QFrame
{
    Q_OBJECT

public:
    explicit zebViewListControl(QWidget *parent = nullptr);
    ~zebViewListControl() override;

    void setLayout(zebViewLayout *layout);
    void setList(zebViewList *list);

    bool isEmpty() const;

    // Each starts by emptying the layout; entries whose view is gone (or has
    // no widget to show) are skipped.
    void layoutHorizontally();
    void layoutVertically();
    void layoutGrid();
    void closeAllLayout();

public slots:
    void onLayoutHorizontally();
    void onLayoutVertically();
    void onLayoutGrid();
    void onLayoutCloseAll();
    void onActorStarted(QString name);

private:
    zebViewListControlPrivate *d;
};
