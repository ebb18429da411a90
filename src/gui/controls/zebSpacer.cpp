/*
 * Sets up size policies so that a bare widget acts as a gap in a layout.
 */
#include "zebSpacer.h"

zebSpacer::zebSpacer(QWidget *parent, int width, int height) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(width, height);
    if (width != 0 && height == 0)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else if (width == 0 && height != 0)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

zebSpacer::~zebSpacer() = default;

QSize zebSpacer::sizeHint() const
{
    // Without a layout the base hint is invalid, (-1, -1), and becomes (1, 1); along a fixed
    // dimension the minimum size then decides.
    return QWidget::sizeHint().expandedTo(QSize(1, 1));
}
