#pragma once

#include "zebGuiExport.h"

#include <QAbstractButton>

class QStyleOptionToolBox;

// The header of a tool box item, drawn like the tab of a Qt tool box; shown
// selected while its item is open.
class ZEBGUI_EXPORT zebToolBoxButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit zebToolBoxButton(QWidget *parent = nullptr);

    bool isSelected() const;
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void initStyleOption(QStyleOptionToolBox *option) const;

private:
    bool selected;
};
