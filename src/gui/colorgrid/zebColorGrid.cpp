/*
 * Paints a palette as cells, tracks the highlighted one and reports highlights and picks by
 * signals. redraw() renders the cells into a cached pixmap; paintEvent() copies it and adds the
 * highlight frame, so moving the highlight does not redraw the cells. Mouse positions go through
 * track() and arrow keys through moveTo(); both set highlight, row and column together, and pick()
 * turns the highlight into picked() and accepted(). A change of cell size or column count needs
 * fixSize() and redraw(), since widget size and pixmap both follow from them.
 */
#include "zebColorGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include <cmath>

class zebColorGridPrivate
{
public:
    int cellSize = 12;
    int widthInCells = 32;
    bool autoSize = false;
    // row and column place the highlight frame and feed index(); highlighted is the position in
    // the palette, -1 for none.
    int row = -1;
    int column = -1;
    int highlighted = -1;
    QPixmap image;
    bool pickByDrag = true;
    zebColorGrid::ClickMode clickMode = zebColorGrid::Press;
    QPoint position;
    QColor lastHighlighted;
    QColor lastPicked;
    // Borrowed: the list must outlive its use here, and a change to its contents shows only after
    // redraw().
    QList<QColor> *scheme = nullptr;

    int count() const { return scheme ? scheme->size() : 0; }
    // One pixel separates neighbouring cells, so 12-pixel cells repeat every 13 pixels.
    int pitch() const { return cellSize + 1; }
    QColor colorAt(int index) const
    {
        // The invalid colour for -1 is what the mouse handlers test to see that there is nothing
        // to pick.
        return index >= 0 && index < count() ? scheme->at(index) : QColor();
    }
};

// Sixteen greys from 0 to 240 and white come first, then each combination of the levels: 9 levels
// give 17 + 729 = 746 colours, 5 give 17 + 125 = 142.
static QList<QColor> greysAndCube(const QList<int> &levels)
{
    QList<QColor> colors;
    for (int grey = 0; grey <= 240; grey += 16)
        colors << QColor(grey, grey, grey);
    colors << QColor(255, 255, 255);
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                colors << QColor(r, g, b);
    return colors;
}

QList<QColor> *zebColorGrid::defaultColors()
{
    static QList<QColor> colors = greysAndCube({0, 32, 64, 96, 128, 160, 192, 224, 255});
    return &colors;
}

QList<QColor> *zebColorGrid::defaultColors2()
{
    static QList<QColor> colors = greysAndCube({0, 64, 128, 192, 255});
    return &colors;
}

QList<QColor> *zebColorGrid::baseColors()
{
    static QList<QColor> colors = [] {
        QList<QColor> list;
        // Relies on the order of Qt::GlobalColor: black to darkYellow are 17 consecutive values,
        // which leaves out color0, color1 and transparent.
        for (int c = Qt::black; c <= Qt::darkYellow; ++c)
            list << QColor(Qt::GlobalColor(c));
        return list;
    }();
    return &colors;
}

QList<QColor> *zebColorGrid::namedColors()
{
    static QList<QColor> colors = [] {
        QList<QColor> list;
        for (const QString &name : QColor::colorNames())
            list << QColor(name);
        return list;
    }();
    return &colors;
}

zebColorGrid::zebColorGrid(QWidget *parent) : QWidget(parent), d(new zebColorGridPrivate)
{
    setScheme(defaultColors());
    redraw();
    fixSize();
    // Without tracking, moves would arrive only while a mouse button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
}

zebColorGrid::~zebColorGrid()
{
    delete d;
}

QList<QColor> *zebColorGrid::scheme() const { return d->scheme; }
bool zebColorGrid::autoSize() const { return d->autoSize; }
int zebColorGrid::widthInCells() const { return d->widthInCells; }
int zebColorGrid::cellSize() const { return d->cellSize; }
bool zebColorGrid::pickByDrag() const { return d->pickByDrag; }
zebColorGrid::ClickMode zebColorGrid::clickMode() const { return d->clickMode; }
const QColor &zebColorGrid::lastHighlighted() const { return d->lastHighlighted; }
const QColor &zebColorGrid::lastPicked() const { return d->lastPicked; }
void zebColorGrid::setPickByDrag(bool pickByDrag) { d->pickByDrag = pickByDrag; }
void zebColorGrid::setClickMode(ClickMode mode) { d->clickMode = mode; }

int zebColorGrid::heightInCells() const
{
    const int n = d->count();
    // Rounds up so that a partly filled last row counts: 746 colours in 32 columns give 777 / 32 =
    // 24 rows.
    return (n + d->widthInCells - 1) / d->widthInCells;
}

int zebColorGrid::index() const
{
    // A column past the right edge would otherwise name a cell of the next row: column 32 of row 0
    // would become position 32.
    if (d->column < 0 || d->row < 0 || d->column >= d->widthInCells)
        return -1;
    const int i = d->column + d->widthInCells * d->row;
    return i < d->count() ? i : -1;
}

void zebColorGrid::setScheme(QList<QColor> *scheme)
{
    if (!scheme)
        return;
    d->scheme = scheme;
    d->highlighted = -1;
    if (d->autoSize) {
        // Makes the grid nearly square: the root of 746 is about 27.3, which gives 27 columns and
        // 28 rows.
        d->widthInCells = qMax(1, int(std::floor(std::sqrt(float(scheme->size())))));
        fixSize();
    }
    redraw();
    update();
}

void zebColorGrid::setAutoSize(bool autoSize)
{
    d->autoSize = autoSize;
    if (autoSize && d->scheme) {
        d->widthInCells = qMax(1, int(std::floor(std::sqrt(float(d->scheme->size())))));
        fixSize();
        redraw();
    }
}

void zebColorGrid::setWidthInCells(int width)
{
    d->widthInCells = qMax(1, width);
    fixSize();
    redraw();
}

void zebColorGrid::setCellSize(int size)
{
    d->cellSize = qMax(8, size);
    fixSize();
    redraw();
}

QSize zebColorGrid::minimumSizeHint() const
{
    // The extra 3 pixels hold border and margin: 32 columns of 12-pixel cells need 32 * 13 + 3 =
    // 419 pixels.
    return QSize(d->widthInCells * d->pitch() + 3, heightInCells() * d->pitch() + 3);
}

QSize zebColorGrid::sizeHint() const
{
    return minimumSizeHint();
}

void zebColorGrid::fixSize()
{
    setFixedSize(minimumSizeHint());
}

void zebColorGrid::redraw()
{
    const QSize size = minimumSizeHint();
    d->image = QPixmap(size);
    QPainter painter(&d->image);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(0, 0, size.width() - 2, size.height() - 2);
    const int p = d->pitch();
    for (int i = 0; i < d->count(); ++i) {
        const int column = i % d->widthInCells, row = i / d->widthInCells;
        painter.fillRect(2 + column * p, 2 + row * p, d->cellSize, d->cellSize, d->scheme->at(i));
    }
    painter.end();
    update();
}

bool zebColorGrid::event(QEvent *event)
{
    return QWidget::event(event);
}

void zebColorGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawPixmap(0, 0, d->image);
    // Derived afresh from the highlight at each paint, so a highlight dropped in setScheme()
    // leaves no old colour behind once painted.
    d->lastHighlighted = QColor();
    if (d->highlighted != -1) {
        d->lastHighlighted = d->colorAt(d->highlighted);
        const int p = d->pitch();
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(d->column * p + 1, d->row * p + 1), QPoint(d->column * p + p, d->row * p + p)));
    }
}

// Hit-tests the cells as they are painted, 2 pixels in from the edge: the
// border and the margin belong to no cell. True when the highlight changed.
bool zebColorGrid::track(const QPoint &position)
{
    d->position = position;
    const int p = d->pitch();
    const int x = position.x() - 2, y = position.y() - 2;
    // Tested before dividing, because -1 / 13 is 0 in C++ and would hit the first column. With
    // 13-pixel steps, a pointer at 15 gives 13 / 13 = column 1.
    d->column = x < 0 ? -1 : x / p;
    d->row = y < 0 ? -1 : y / p;
    const int now = index();
    // Staying in the same cell is no change, so the mouse handlers emit highlighted() once per
    // cell entered.
    if (now == d->highlighted)
        return false;
    d->highlighted = now;
    d->lastHighlighted = d->colorAt(now);
    repaint();
    QToolTip::hideText();
    return true;
}

void zebColorGrid::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!track(event->pos()) || d->highlighted == -1)
        return;
    emit highlighted(d->lastHighlighted);
    QToolTip::showText(event->globalPos(), d->lastHighlighted.name(), this);
    // A drag picks each cell it enters but does not emit accepted(), so a popup closed by that
    // signal stays open.
    if (d->pickByDrag && (event->buttons() & Qt::LeftButton)) {
        d->lastPicked = d->lastHighlighted;
        emit picked(d->lastPicked);
    }
}

void zebColorGrid::pick()
{
    d->lastPicked = d->lastHighlighted;
    emit picked(d->lastPicked);
    emit accepted();
}

void zebColorGrid::mousePressEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A press is where the pointer is, even when no move reached the grid first.
    if (track(event->pos()) && d->highlighted != -1)
        emit highlighted(d->lastHighlighted);
    // The colour is invalid over the border or past the last colour, so a click there picks
    // nothing.
    if (event->button() == Qt::LeftButton && d->clickMode == Press && d->lastHighlighted.isValid())
        pick();
}

void zebColorGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (track(event->pos()) && d->highlighted != -1)
        emit highlighted(d->lastHighlighted);
    // In Release mode the cell under the pointer at release counts, not the one pressed.
    if (event->button() == Qt::LeftButton && d->clickMode == Release && d->lastHighlighted.isValid())
        pick();
}

void zebColorGrid::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    if (d->highlighted != -1) {
        d->highlighted = -1;
        d->lastHighlighted = QColor();
        update();
    }
    QWidget::leaveEvent(event);
}

// index must lie inside the palette; with 32 columns, 33 is row 1, column 1. Both are set before
// repaint(), which draws the frame from them.
void zebColorGrid::moveTo(int index)
{
    d->highlighted = index;
    d->row = index / d->widthInCells;
    d->column = index % d->widthInCells;
    repaint();
    d->lastHighlighted = d->colorAt(index);
    emit highlighted(d->lastHighlighted);
}

void zebColorGrid::keyPressEvent(QKeyEvent *event)
{
    QToolTip::hideText();
    const int n = d->count();
    const int w = d->widthInCells;
    const int h = heightInCells();
    const int current = d->highlighted;
    switch (event->key()) {
    case Qt::Key_Escape:
        emit rejected();
        break;
    case Qt::Key_Return:
        if (current != -1)
            pick();
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // With no colours there is no cell to move to.
        if (n == 0)
            break;
        // With nothing highlighted, the first arrow key only enters the grid at its first cell.
        if (current == -1) {
            moveTo(0);
            break;
        }
        const int row = current / w, column = current % w;
        int next = current;
        if (event->key() == Qt::Key_Right) {
            next = current + 1 < n ? current + 1 : 0;
        } else if (event->key() == Qt::Key_Left) {
            next = current > 0 ? current - 1 : n - 1;
        } else if (event->key() == Qt::Key_Down) {
            // Below the lowest cell of a column, Down goes on at the top of the next column, and
            // from the last column to cell 0. With 10 colours in 4 columns, 6 leads to 3 and 7 to
            // 0.
            if ((row + 1) * w + column < n)
                next = current + w;
            else if (column + 1 < w && column + 1 < n)
                next = column + 1;
            else
                next = 0;
        } else {
            // Up from the top row goes to the lowest filled cell of the column to the left, and
            // from cell 0 to the last cell. With 10 colours in 4 columns, 3 first gives 2 * 4 + 2
            // = 10, past the end, so one row higher gives 6.
            if (row > 0) {
                next = current - w;
            } else if (column == 0) {
                next = n - 1;
            } else {
                int bottom = h - 1;
                if (bottom * w + column - 1 >= n)
                    --bottom;
                next = bottom * w + column - 1;
            }
        }
        moveTo(next);
        break;
    }
    default:
        event->ignore();
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
