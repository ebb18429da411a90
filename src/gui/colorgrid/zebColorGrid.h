#pragma once

#include "zebGuiExport.h"

#include <QColor>
#include <QList>
#include <QWidget>

class zebColorGridPrivate;

// A palette shown as a grid of small square cells; the user highlights and
// picks a cell with the mouse or the keyboard. The grid never owns its palette.
class ZEBGUI_EXPORT zebColorGrid : public QWidget
{
    Q_OBJECT

public:
    enum ClickMode { Press = 0, Release = 1 };
    Q_ENUM(ClickMode)

    explicit zebColorGrid(QWidget *parent = nullptr);
    ~zebColorGrid() override;

    // Palettes built on first use and shared for the whole program.
    static QList<QColor> *defaultColors();
    static QList<QColor> *defaultColors2();
    static QList<QColor> *baseColors();
    static QList<QColor> *namedColors();

    QList<QColor> *scheme() const;
    void setScheme(QList<QColor> *scheme);
    bool autoSize() const;
    void setAutoSize(bool autoSize);
    int widthInCells() const;
    void setWidthInCells(int width);
    int heightInCells() const;
    int cellSize() const;
    void setCellSize(int size);
    bool pickByDrag() const;
    void setPickByDrag(bool pickByDrag);
    ClickMode clickMode() const;
    void setClickMode(ClickMode mode);

    const QColor &lastHighlighted() const;
    const QColor &lastPicked() const;
    // Position in the palette of the cell at the current row and column, -1 when none.
    int index() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void highlighted(const QColor &color);
    void picked(const QColor &color);
    void accepted();
    void rejected();

public slots:
    void redraw();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fixSize();
    bool track(const QPoint &position);
    void pick();
    void moveTo(int index);
    zebColorGridPrivate *d;
};
