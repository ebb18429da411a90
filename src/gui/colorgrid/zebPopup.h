#pragma once

#include "zebGuiExport.h"

#include <QFrame>

class zebPopupPrivate;

// A popup frame that holds one widget and keeps itself on the screen.
class ZEBGUI_EXPORT zebPopup : public QFrame
{
    Q_OBJECT

public:
    explicit zebPopup(QWidget *parent = nullptr);
    ~zebPopup() override;

    // Holds widget, replacing (and, when owned, deleting) the one held before.
    void setWidget(QWidget *widget, bool owned = true);
    QWidget *widget() const;
    bool isOwned() const;

    // Shows the popup at pos, moved as little as needed to fit the available
    // area of the default screen. Hides QWidget::show().
    void show(QPoint pos);

private:
    zebPopupPrivate *d;
};
