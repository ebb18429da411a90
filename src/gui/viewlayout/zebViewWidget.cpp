/*
 * Returns null for both panels unless a subclass overrides them, and emits focused() after QWidget
 * has handled a press of any button.
 */
#include "zebViewWidget.h"

class zebViewWidgetPrivate
{
};

zebViewWidget::zebViewWidget(QWidget *parent) : QWidget(parent), d(new zebViewWidgetPrivate)
{
}

zebViewWidget::~zebViewWidget()
{
    delete d;
}

QWidget *zebViewWidget::widget()
{
    return nullptr;
}

QWidget *zebViewWidget::inspector()
{
    return nullptr;
}

void zebViewWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit focused();
}
