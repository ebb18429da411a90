/*
 * Draws a busy ring that turns in steps of 30 degrees, driven by one QObject timer. The timer id
 * doubles as the running flag: starting and stopping set it, timerEvent() advances the angle for
 * it, and paintEvent() draws nothing while it is -1 unless the stopped ring is to stay visible.
 * Painting works from the stored state alone.
 */
#include "zebProgressIndicator.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

class zebProgressIndicatorPrivate
{
public:
    int angle = 0;
    int timerId = -1;
    int animationDelay = 40;
    bool displayedWhenStopped = false;
    QColor color = Qt::black;
};

zebProgressIndicator::zebProgressIndicator(QWidget *parent) : QWidget(parent), d(new zebProgressIndicatorPrivate)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

zebProgressIndicator::~zebProgressIndicator()
{
    delete d;
}

int zebProgressIndicator::animationDelay() const { return d->animationDelay; }
bool zebProgressIndicator::isAnimated() const { return d->timerId != -1; }
bool zebProgressIndicator::isDisplayedWhenStopped() const { return d->displayedWhenStopped; }
const QColor &zebProgressIndicator::color() const { return d->color; }
QSize zebProgressIndicator::sizeHint() const { return QSize(20, 20); }
int zebProgressIndicator::heightForWidth(int w) const { return w; }

void zebProgressIndicator::startAnimation()
{
    d->angle = 0;
    // A second start keeps the running timer and just resets the angle; another startTimer() would
    // lose the id needed to kill the first.
    if (d->timerId == -1)
        d->timerId = startTimer(d->animationDelay, Qt::CoarseTimer);
}

void zebProgressIndicator::stopAnimation()
{
    if (d->timerId != -1)
        killTimer(d->timerId);
    d->timerId = -1;
    update();
}

void zebProgressIndicator::setAnimationDelay(int delay)
{
    d->animationDelay = delay;
    // A running timer keeps the interval it was started with, so it is replaced; the angle is kept
    // and the ring does not jump.
    if (d->timerId != -1) {
        killTimer(d->timerId);
        d->timerId = startTimer(delay, Qt::CoarseTimer);
    }
}

void zebProgressIndicator::setDisplayedWhenStopped(bool state)
{
    d->displayedWhenStopped = state;
    update();
}

void zebProgressIndicator::setColor(const QColor &color)
{
    d->color = color;
    update();
}

void zebProgressIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != d->timerId) {
        QWidget::timerEvent(event);
        return;
    }
    d->angle = (d->angle + 30) % 360;
    update();
}

void zebProgressIndicator::paintEvent(QPaintEvent *)
{
    if (d->timerId == -1 && !d->displayedWhenStopped)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = qMin(width(), height());
    const double outer = (m - 1) * 0.5;
    const int capsuleHeight = int(std::floor(outer)) - int(std::floor(outer * 0.38));
    const int capsuleWidth = int(std::floor(capsuleHeight * (m > 32 ? 0.23 : 0.35)));
    const int radius = capsuleWidth / 2;
    // In a 20 by 20 widget outer is 9.5, so the capsule is 9 - 3 = 6 high and 2 wide, and reaches
    // from 9 to 3 pixels above the centre.
    const QRectF capsule(int(-capsuleWidth * 0.5), -std::floor(outer), capsuleWidth, capsuleHeight);
    for (int i = 0; i < 12; ++i) {
        QColor color = d->color;
        color.setAlphaF(1.0 - i / 12.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.save();
        painter.translate((width() - 1) / 2, (height() - 1) / 2);
        // Capsule 0 is opaque and leads at the current angle; later ones trail behind it, down to
        // an alpha of 1/12.
        painter.rotate(d->angle - 30 * i);
        painter.drawRoundedRect(capsule, radius, radius, Qt::AbsoluteSize);
        painter.restore();
    }
}
