#pragma once

#include "zebGuiExport.h"

#include <QColor>
#include <QWidget>

class zebPieChartPrivate;

// A pie of named positive values with a legend to its right, drawn and
// listed in the order the pieces were first added. Mouse events pass through.
class ZEBGUI_EXPORT zebPieChart : public QWidget
{
    Q_OBJECT

public:
    zebPieChart(QWidget *parent = nullptr, int width = 0, int height = 0);
    ~zebPieChart() override;

    // A value <= 0 is refused; a name added again keeps its place and takes
    // the new value and colour. Neither call repaints: call update().
    void addPiece(const QString &name, int value, QColor color);
    void clear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    zebPieChartPrivate *d;
};
