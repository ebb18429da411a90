#include "zebAnchoredBar.h"

#include "zebReadFile.h"

#include <QMouseEvent>

class zebAnchoredBarPrivate
{
public:
    QPoint pressed;
    int parentWidth = 0;
    bool dragEnabled = true;
};

zebAnchoredBar::zebAnchoredBar(QWidget *parent) : QToolBar(parent), d(new zebAnchoredBarPrivate)
{
    setMouseTracking(true);
    setFixedHeight(23);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(zebReadFile(QStringLiteral(":zebGui/zebAnchoredBar.qss")));
}

zebAnchoredBar::~zebAnchoredBar()
{
    delete d;
}

void zebAnchoredBar::setDragEnabled(bool enabled)
{
    d->dragEnabled = enabled;
}

QSize zebAnchoredBar::sizeHint() const
{
    return QSize(100, 23);
}

bool zebAnchoredBar::event(QEvent *event)
{
    // The tool bar's own handling of these events (moving a movable bar,
    // resetting the cursor on every hover move, which follows each mouse
    // move) would fight the grip: it never sees them.
    switch (event->type()) {
    case QEvent::HoverMove:
        return true;
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return true;
    default:
        return QToolBar::event(event);
    }
}

void zebAnchoredBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragEnabled)
        return;
    const int x = event->pos().x();
    setCursor(x > width() - 23 ? Qt::SplitHCursor : Qt::ArrowCursor);
    QWidget *panel = parentWidget();
    if (d->pressed != QPoint(0, 0) && panel)
        panel->setMaximumWidth(d->parentWidth - d->pressed.x() + x);
}

void zebAnchoredBar::mousePressEvent(QMouseEvent *event)
{
    // The grip resizes the panel holding the bar; without one there is
    // nothing to resize and the press is ignored.
    QWidget *panel = parentWidget();
    if (!panel || event->pos().x() <= width() - 23)
        return;
    d->parentWidth = panel->width();
    d->pressed = event->pos();
}

void zebAnchoredBar::mouseReleaseEvent(QMouseEvent *)
{
    d->pressed = QPoint(0, 0);
}
