/*
 * Draws named values as shaded pie slices with a legend beside them. addPiece() fills two hashes
 * keyed by name and a list that holds the same names in display order, and clear() empties the
 * three together. paintEvent() works everything out afresh from them, walking the list once for
 * the total and once to draw each slice with its legend row.
 */
#include "zebPieChart.h"

#include <QDebug>
#include <QHash>
#include <QPainter>

#include <cmath>

class zebPieChartPrivate
{
public:
    QHash<QString, int> values;
    QHash<QString, QColor> colors;
    QStringList order;
};

zebPieChart::zebPieChart(QWidget *parent, int width, int height) : QWidget(parent), d(new zebPieChartPrivate)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(width, height);
    // A lone non-zero dimension is taken as fixed and the other one stretches; with both or
    // neither given, the sizes act only as minimums.
    if (width != 0 && height == 0)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else if (width == 0 && height != 0)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

zebPieChart::~zebPieChart()
{
    delete d;
}

void zebPieChart::addPiece(const QString &name, int value, QColor color)
{
    if (value <= 0) {
        qDebug() << "zebPieChart::addPiece: refused the value" << value << "of" << name;
        return;
    }
    // This test has to come before the insert below, or a new name would never enter the list and
    // so never be drawn.
    if (!d->values.contains(name))
        d->order.append(name);
    d->values.insert(name, value);
    d->colors.insert(name, color);
}

void zebPieChart::clear()
{
    d->values.clear();
    d->colors.clear();
    d->order.clear();
}

QSize zebPieChart::sizeHint() const
{
    return QSize(320, 80);
}

void zebPieChart::paintEvent(QPaintEvent *)
{
    if (d->order.isEmpty())
        return;
    const int W = width(), H = height();
    // In 64 bits: a few values near INT_MAX must not wrap the total.
    qint64 sum = 0;
    // The list is not empty and addPiece() lets in positive values only, so the sum is at least 1
    // and the division below is sound.
    for (const QString &name : d->order)
        sum += d->values.value(name);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, H, H);
    const int c = (H - 1) / 2;
    const int h = fontMetrics().height();
    const int xWidth = fontMetrics().horizontalAdvance(QLatin1Char('x'));

    // Each slice ends where the rounded running total says, so the slices
    // always close the circle instead of losing a sixteenth per piece.
    qint64 running = 0;
    int start = 0;
    for (int i = 0; i < d->order.size(); ++i) {
        const QString &name = d->order.at(i);
        const QColor color = d->colors.value(name);
        running += d->values.value(name);
        // drawPie() counts in sixteenths of a degree, so a full circle is 360 * 16 = 5760. Seven
        // equal pieces end at 823, 1646, 2469, 3291, 4114, 4937 and 5760: one span is 822, the
        // others 823.
        const int end = int(std::llround(double(running) / double(sum) * 5760.0));
        const int span = end - start;

        QRadialGradient radial(QPointF(c, c), H / 2, QPointF(0, 0));
        radial.setColorAt(0, Qt::white);
        radial.setColorAt(1, color);
        // The slice is filled without an outline, but the legend text needs a pen, so the old one
        // is put back before drawText().
        const QPen pen = painter.pen();
        painter.setPen(Qt::NoPen);
        painter.setBrush(radial);
        painter.drawPie(square, start, span);

        const int y = int(std::floor(i * (h * 1.5)));
        const QRect swatch(H + 10, y + 10, h, h);
        QLinearGradient linear(swatch.topLeft(), swatch.bottomRight());
        linear.setColorAt(0, color);
        linear.setColorAt(1, Qt::white);
        painter.fillRect(swatch, linear);

        painter.setPen(pen);
        // QRect::right() is the last pixel inside, hence the + 1. With H = 80, h = 15 and xWidth =
        // 7, the swatch covers 90 to 104 and the text starts at 112.
        const QRect text(QPoint(swatch.right() + 1 + xWidth, swatch.top()), QPoint(W - 11, swatch.bottom()));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        start = end;
    }
}
