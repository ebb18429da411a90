/*
 * Slides between the pages of a stack by animating two widgets at once. The slide methods all end
 * in slideInWgt(), which places the new page outside the view, starts both animations and notes
 * the two pages; animationDoneSlot() then makes the switch real in the stack and tidies up. While
 * a slide runs, active turns further requests away, and currentIndex() still names the old page.
 */
#include "zebWidgetsTagCloudView.h"
#include "zebWidgetsTagCloudDesc.h"
#include "zebWidgetsTagCloudList.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

class zebWidgetsTagCloudViewPrivate
{
public:
    QEasingCurve::Type easing = QEasingCurve::OutBack;
    bool vertical = false;
    bool wrap = false;
    bool active = false;
    int speed = 500;
    // now, next and nowPosition carry one slide from slideInWgt() to animationDoneSlot().
    int now = 0;
    int next = 0;
    QPoint nowPosition;
    zebWidgetsTagCloudList *list = nullptr;
    zebWidgetsTagCloudDesc *desc = nullptr;
};

zebWidgetsTagCloudView::zebWidgetsTagCloudView(QWidget *parent) : QStackedWidget(parent), d(new zebWidgetsTagCloudViewPrivate)
{
    d->list = new zebWidgetsTagCloudList(this);
    d->desc = new zebWidgetsTagCloudDesc(this);
    addWidget(d->list);
    addWidget(d->desc);
    connect(d->list, SIGNAL(itemClicked(const QString &)), this, SLOT(onItemClicked(const QString &)));
    connect(d->desc, SIGNAL(back()), this, SLOT(slideInPrev()));
}

zebWidgetsTagCloudView::~zebWidgetsTagCloudView()
{
    delete d;
}

zebWidgetsTagCloudList *zebWidgetsTagCloudView::list()
{
    return d->list;
}

zebWidgetsTagCloudDesc *zebWidgetsTagCloudView::desc()
{
    return d->desc;
}

void zebWidgetsTagCloudView::setDark()
{
    d->list->setDark();
}

void zebWidgetsTagCloudView::setDoom()
{
    d->list->setDoom();
}

void zebWidgetsTagCloudView::setVerticalMode(bool vertical)
{
    d->vertical = vertical;
}

void zebWidgetsTagCloudView::setSpeed(int speed)
{
    d->speed = speed;
}

void zebWidgetsTagCloudView::setAnimation(QEasingCurve::Type type)
{
    d->easing = type;
}

void zebWidgetsTagCloudView::setWrap(bool wrap)
{
    d->wrap = wrap;
}

void zebWidgetsTagCloudView::onItemClicked(const QString &description)
{
    // The text is replaced before the slide begins, so the page comes into view already filled.
    d->desc->setDescription(description);
    slideInNext();
}

void zebWidgetsTagCloudView::slideInNext()
{
    const int i = currentIndex();
    // With wrap the index may run one past the end; slideInIdx() folds it back.
    if (d->wrap || i < count() - 1)
        slideInIdx(i + 1, Automatic);
}

void zebWidgetsTagCloudView::slideInPrev()
{
    const int i = currentIndex();
    if (i > 0 || d->wrap)
        slideInIdx(i - 1, Automatic);
}

void zebWidgetsTagCloudView::slideInIdx(int index, Direction direction)
{
    const int pages = count();
    if (pages == 0)
        return;
    if (index >= pages) {
        index = index % pages;
        direction = d->vertical ? TopToBottom : RightToLeft;
    } else if (index < 0) {
        // % keeps the sign in C++, so -1 with 2 pages is lifted by 2 and becomes 1. The direction
        // is set here because Automatic would compare page numbers and slide a wrapped step the
        // opposite way.
        index = ((index % pages) + pages) % pages;
        direction = d->vertical ? BottomToTop : LeftToRight;
    }
    slideInWgt(widget(index), direction);
}

void zebWidgetsTagCloudView::slideInWgt(QWidget *page, Direction direction)
{
    if (d->active)
        return;
    const int next = indexOf(page);
    if (next < 0)
        return;
    d->active = true;
    const int now = currentIndex();
    if (now == next) {
        d->active = false;
        return;
    }

    if (direction == Automatic) {
        if (now < next)
            direction = d->vertical ? TopToBottom : RightToLeft;
        else
            direction = d->vertical ? BottomToTop : LeftToRight;
    }

    const int w = frameRect().width();
    const int h = frameRect().height();
    QWidget *incoming = widget(next);
    QWidget *outgoing = widget(now);
    // A hidden page may still have an older size, so it is fitted to the view before it moves.
    incoming->setGeometry(0, 0, w, h);

    // The way both pages travel: for RightToLeft and w = 400 the old page goes from 0 to -400
    // while the new one starts at 400 and stops at 0.
    QPoint offset;
    switch (direction) {
    case LeftToRight: offset = QPoint(w, 0); break;
    case RightToLeft: offset = QPoint(-w, 0); break;
    case TopToBottom: offset = QPoint(0, h); break;
    case BottomToTop: offset = QPoint(0, -h); break;
    case Automatic: break;
    }

    const QPoint nowPosition = outgoing->pos();
    const QPoint p = incoming->pos();
    incoming->move(p - offset);
    incoming->show();
    incoming->raise();

    auto *out = new QPropertyAnimation(outgoing, "pos");
    out->setDuration(d->speed);
    out->setEasingCurve(d->easing);
    out->setStartValue(nowPosition);
    out->setEndValue(nowPosition + offset);

    auto *in = new QPropertyAnimation(incoming, "pos");
    in->setDuration(d->speed);
    in->setEasingCurve(d->easing);
    in->setStartValue(p - offset);
    in->setEndValue(p);

    auto *group = new QParallelAnimationGroup;
    group->addAnimation(out);
    group->addAnimation(in);
    connect(group, SIGNAL(finished()), this, SLOT(animationDoneSlot()));
    // Stored before start(), because with a duration of 0 the group can finish inside that call.
    d->now = now;
    d->next = next;
    d->nowPosition = nowPosition;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void zebWidgetsTagCloudView::animationDoneSlot()
{
    setCurrentIndex(d->next);
    // The old page ended outside the view; it is hidden before it returns to its place, so it does
    // not cover the new one.
    if (QWidget *outgoing = widget(d->now)) {
        outgoing->hide();
        outgoing->move(d->nowPosition);
    }
    // Cleared ahead of the signal, so a receiver can start the next slide at once.
    d->active = false;
    emit animationFinished();
}
