/*
 * Supplies a splitter with self-painted handles. QSplitter calls createHandle() when it needs one,
 * and the slim flag given at construction is passed on, so sizeHint() and paintEvent() of a handle
 * agree on its thickness and look.
 */
#include "zebSplitter.h"
#include "zebSplitterHandle.h"

#include <QPainter>

class zebSplitterPrivate
{
public:
    bool slim = true;
};

zebSplitter::zebSplitter(QWidget *parent, bool slim) : QSplitter(parent), d(new zebSplitterPrivate{slim})
{
}

zebSplitter::~zebSplitter()
{
    delete d;
}

QSplitterHandle *zebSplitter::createHandle()
{
    // The splitter is the handle's parent and so owns it.
    return new zebSplitterHandle(orientation(), d->slim, this);
}

zebSplitterHandle::zebSplitterHandle(Qt::Orientation orientation, bool slim, QSplitter *parent)
    : QSplitterHandle(orientation, parent), m_slim(slim)
{
}

zebSplitterHandle::~zebSplitterHandle() = default;

void zebSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int W = width(), H = height();
    // Horizontal means widgets side by side, so the dividing line runs down the handle; slim makes
    // no difference here.
    if (orientation() == Qt::Horizontal) {
        painter.setPen(QColor(145, 145, 145));
        painter.drawLine(0, 0, 0, H);
        return;
    }
    painter.setPen(QColor(145, 145, 145));
    painter.drawLine(0, 0, W, 0);
    if (m_slim)
        return;
    painter.setPen(QColor(142, 142, 142));
    painter.drawLine(0, H - 1, W, H - 1);
    QLinearGradient gradient(0, 0, 0, H - 3);
    gradient.setColorAt(0, QColor(252, 252, 252));
    gradient.setColorAt(1, QColor(223, 223, 223));
    // The fill stays between the two lines: with a height of 8 they lie at 0 and 7, and the
    // gradient covers rows 1 to 6.
    painter.fillRect(QRect(QPoint(0, 1), QPoint(W - 1, H - 2)), gradient);
}

QSize zebSplitterHandle::sizeHint() const
{
    const QSize standard = QSplitterHandle::sizeHint();
    if (orientation() == Qt::Horizontal)
        return QSize(1, standard.height());
    return m_slim ? QSize(standard.width(), 1) : QSize(standard.width(), standard.height() + 3);
}
