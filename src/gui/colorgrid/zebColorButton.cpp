/*
 * Keeps a current colour, draws it as the button's icon and lets a mouse press choose another.
 * mousePressEvent() looks up the mode for the pressed mouse button and opens either a popup with a
 * new colour grid or the modal colour dialog. Both ways end in setColor() followed by
 * colorChanged(); calling setColor() directly changes the button without that signal.
 */
#include "zebColorButton.h"

#include "zebColorGrid.h"
#include "zebPopup.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

class zebColorButtonPrivate
{
public:
    QColor color;
    zebColorButton::PickMode left = zebColorButton::PickGrid;
    zebColorButton::PickMode right = zebColorButton::PickNone;
    int cellSize = 12;
    // Not owned; null leaves the grid its default palette, since zebColorGrid::setScheme() ignores
    // null.
    QList<QColor> *scheme = nullptr;
};

zebColorButton::zebColorButton(QWidget *parent) : QPushButton(parent), d(new zebColorButtonPrivate)
{
    // During construction this reaches the class's own drawColorItem(); a subclass's override
    // first paints on a later setColor() or resize.
    setColor(Qt::white);
    setFocusPolicy(Qt::NoFocus);
}

zebColorButton::~zebColorButton()
{
    delete d;
}

QColor zebColorButton::color() const { return d->color; }
zebColorButton::PickMode zebColorButton::pickModeLeft() const { return d->left; }
void zebColorButton::setPickModeLeft(const PickMode &mode) { d->left = mode; }
zebColorButton::PickMode zebColorButton::pickModeRight() const { return d->right; }
void zebColorButton::setPickModeRight(const PickMode &mode) { d->right = mode; }
int zebColorButton::cellSize() const { return d->cellSize; }
void zebColorButton::setCellSize(int size) { d->cellSize = size; }
QList<QColor> *zebColorButton::scheme() const { return d->scheme; }
void zebColorButton::setScheme(QList<QColor> *scheme) { d->scheme = scheme; }

void zebColorButton::setColor(const QColor &color)
{
    d->color = color;
    // The larger side gives a square swatch, at least 1 because a pixmap of size 0 cannot be
    // painted on.
    const int side = qMax(1, qMax(width(), height()));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    drawColorItem(pixmap, color);
    setIcon(QIcon(pixmap));
    setText(color.name());
}

void zebColorButton::drawColorItem(QPixmap &pixmap, const QColor &color)
{
    QPainter painter(&pixmap);
    painter.setPen(QPen(palette().color(QPalette::Shadow), 1));
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    // The 1-pixel outline reaches one pixel past the rectangle: in a 100-pixel pixmap the corner
    // at 98 puts it on pixel 99, the last.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(pixmap.width() - 2, pixmap.height() - 2)));
}

void zebColorButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    setColor(d->color);
}

void zebColorButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    event->accept();
    // The base class has just pressed the button in, and the popup or dialog may take the release
    // that would raise it again.
    setDown(false);

    PickMode mode;
    if (event->button() == Qt::LeftButton)
        mode = d->left;
    else if (event->button() == Qt::RightButton)
        mode = d->right;
    else
        return;

    if (mode == PickGrid) {
        zebColorGrid *grid = new zebColorGrid;
        grid->setPickByDrag(false);
        grid->setClickMode(zebColorGrid::Release);
        grid->setAutoSize(true);
        grid->setScheme(d->scheme);
        grid->setCellSize(d->cellSize);
        // Connected before colorChanged() because slots run in connection order: listeners then
        // find the new value in color().
        connect(grid, SIGNAL(picked(const QColor&)), this, SLOT(setColor(const QColor&)));
        connect(grid, SIGNAL(picked(const QColor&)), this, SIGNAL(colorChanged(const QColor&)));
        zebPopup *popup = new zebPopup(this);
        // Each press makes a new popup: one that has closed is freed, or they
        // would gather under the button for its whole life.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        // The popup owns the grid and must hold it before show(), which fits the popup to the
        // screen by its size.
        popup->setWidget(grid, true);
        popup->show(mapToGlobal(QPoint(0, height() - 1)));
        connect(grid, SIGNAL(accepted()), popup, SLOT(close()));
    } else if (mode == PickDialog) {
        const QColor chosen = QColorDialog::getColor(d->color, this, QString());
        if (chosen.isValid()) {
            setColor(chosen);
            emit colorChanged(chosen);
        }
    }
}
