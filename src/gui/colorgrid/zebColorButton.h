#pragma once

#include "zebGuiExport.h"

#include <QColor>
#include <QList>
#include <QPushButton>

class zebColorButtonPrivate;

// A push button showing a colour as its icon and its name as its text; a
// press opens a colour grid in a popup or the colour dialog, by mouse button.
class ZEBGUI_EXPORT zebColorButton : public QPushButton
{
    Q_OBJECT

public:
    enum PickMode { PickNone = 0, PickDialog = 1, PickGrid = 2 };
    Q_ENUM(PickMode)

    explicit zebColorButton(QWidget *parent = nullptr);
    ~zebColorButton() override;

    QColor color() const;
    PickMode pickModeLeft() const;
    void setPickModeLeft(const PickMode &mode);
    PickMode pickModeRight() const;
    void setPickModeRight(const PickMode &mode);
    int cellSize() const;
    void setCellSize(int size);
    QList<QColor> *scheme() const;
    void setScheme(QList<QColor> *scheme);

    // Paints the swatch that becomes the button's icon.
    virtual void drawColorItem(QPixmap &pixmap, const QColor &color);

signals:
    void colorChanged(const QColor &color);

public slots:
    void setColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    zebColorButtonPrivate *d;
};
