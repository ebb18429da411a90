/*
 * Draws a filter chip from two stacked labels, the text in front and the count behind it.
 * setText() sizes both to the text and tells the layout; entering and leaving with the pointer
 * moves the count between two x positions through slideCount(). A mouse release becomes clicked(),
 * and the receiver reads the filter from text().
 */
#include "zebWidgetsTagCloudScopeItem.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

// The picture's edges become borders of the same size, 3 pixels above and below and 10 at the
// sides, so the corners keep their shape while the middle stretches.
QString labelStyle(const char *image)
{
    return QStringLiteral("border-image: url(") + QLatin1String(image)
        + QStringLiteral(") 3 10 3 10;border-top: 3px transparent;border-bottom: 3px transparent;"
                         "border-right: 10px transparent;border-left: 10px transparent;");
}

QString countStyle()
{
    return labelStyle(":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-bg.png") + QStringLiteral("padding-right: 0px;color: white;font-size: 10px;");
}

} // namespace

class zebWidgetsTagCloudScopeItemPrivate
{
public:
    QLabel *count = nullptr;
    QLabel *text = nullptr;
    int height = 24;
    int width = 100;
    int restX = 10;
    int outX = 30;
};

zebWidgetsTagCloudScopeItem::zebWidgetsTagCloudScopeItem(QWidget *parent) : QWidget(parent), d(new zebWidgetsTagCloudScopeItemPrivate)
{
    d->count = new QLabel(this);
    d->count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->count->move(d->restX, 1);
    d->count->setFixedHeight(d->height);
    d->count->setFixedWidth(d->width);
    d->count->setStyleSheet(countStyle());
    d->count->lower();

    d->text = new QLabel(this);
    // A filter is shown as typed, as the cloud shows tags, and is measured so:
    // as markup it would be drawn otherwise and could make the label read
    // the files it names.
    d->text->setTextFormat(Qt::PlainText);
    d->text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    d->text->setFixedHeight(d->height);
    d->text->setFixedWidth(d->width);
    d->text->setStyleSheet(labelStyle(":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-fg-light.png"));
    d->text->raise();

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

zebWidgetsTagCloudScopeItem::~zebWidgetsTagCloudScopeItem()
{
    delete d;
}

QSize zebWidgetsTagCloudScopeItem::sizeHint() const
{
    // The extra 30 pixels equal outX, the room for the count when slid out: a 64-pixel label then
    // covers x = 30 to 94.
    return QSize(d->width + 30, d->height);
}

void zebWidgetsTagCloudScopeItem::setText(const QString &text)
{
    d->text->setText(text);
    const QFontMetrics metrics(font());
    // The two 10-pixel side borders take 20 of the 24 pixels, so a text 40 pixels wide gives a
    // 64-pixel label; the 6 below covers the two 3-pixel borders.
    d->width = metrics.horizontalAdvance(text) + 24;
    d->height = metrics.height() + 6;
    for (QLabel *label : {d->count, d->text}) {
        label->setFixedHeight(d->height);
        label->setFixedWidth(d->width);
    }
    updateGeometry();
}

QString zebWidgetsTagCloudScopeItem::text() const
{
    return d->text->text();
}

void zebWidgetsTagCloudScopeItem::setCount(int count)
{
    d->count->setText(QString::number(count));
}

void zebWidgetsTagCloudScopeItem::setDark()
{
    d->text->setStyleSheet(labelStyle(":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-fg-dark.png"));
}

// The slate theme shares the dark chip.
void zebWidgetsTagCloudScopeItem::setDoom()
{
    d->text->setStyleSheet(labelStyle(":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-fg-dark.png"));
}

void zebWidgetsTagCloudScopeItem::slideCount(const QPoint &from, const QPoint &to)
{
    // Without a count there is nothing to slide; a count of 0 is the text "0" and does slide.
    if (d->count->text().isEmpty())
        return;
    auto *animation = new QPropertyAnimation(d->count, "pos");
    animation->setDuration(250);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The animation has no parent and deletes itself when it stops, be it at its end or because a
    // new slide of the same label takes over.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void zebWidgetsTagCloudScopeItem::enterEvent(QEvent *event)
{
    slideCount(QPoint(d->restX, 1), QPoint(d->outX, 1));
    QWidget::enterEvent(event);
}

void zebWidgetsTagCloudScopeItem::leaveEvent(QEvent *event)
{
    slideCount(QPoint(d->outX, 1), QPoint(d->restX, 1));
    QWidget::leaveEvent(event);
}

void zebWidgetsTagCloudScopeItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler still runs on this chip after the signal, so a receiver may schedule the
    // chip's deletion but not delete it at once.
    emit clicked();
    QWidget::mouseReleaseEvent(event);
}
