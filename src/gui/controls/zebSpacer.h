#pragma once

#include "zebGuiExport.h"

#include <QWidget>

// An empty widget that takes room in a layout: fixed along the given
// dimension, stretching along the one given as 0.
class ZEBGUI_EXPORT zebSpacer : public QWidget
{
    Q_OBJECT

public:
    zebSpacer(QWidget *parent = nullptr, int width = 0, int height = 0);
    ~zebSpacer() override;

    QSize sizeHint() const override;
};
