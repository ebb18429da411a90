/*
 * Pairs a header button with a content widget and keeps the two in step. A click reaches
 * onButtonClicked(), which flips the state through setExpanded() and then tells the tool box, if
 * one is linked, that this item is current. Enforcing an item cuts that click connection and opens
 * the content. fromObject() builds a ready item by stacking labelled property editors in a panel
 * and passing it to setWidget().
 */
#include "zebToolBoxItem.h"

#include "zebPropertyEditorFactory.h"
#include "zebToolBox.h"
#include "zebToolBoxButton.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

class zebToolBoxItemPrivate
{
public:
    QVBoxLayout *layout = nullptr;
    zebToolBoxButton *button = nullptr;
    QWidget *widget = nullptr;
    bool expanded = false;
    bool enforced = false;
    // The item may outlive its tool box (taken out and re-parented), or the
    // tool box the item: a guarded link is never followed once deleted.
    QPointer<zebToolBox> toolBox;
};

zebToolBoxItem::zebToolBoxItem(QWidget *parent)
    : QFrame(parent), d(new zebToolBoxItemPrivate)
{
    setBackgroundRole(QPalette::Button);
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    // The spacing stays the style's default.
    d->layout->setAlignment(Qt::AlignTop);
    d->button = new zebToolBoxButton(this);
    d->layout->addWidget(d->button);
    d->button->show();
    connect(d->button, SIGNAL(clicked()), this, SLOT(onButtonClicked()));
}

zebToolBoxItem::~zebToolBoxItem()
{
    // An item deleted by its owner leaves its tool box's list, so the tool
    // box never follows a pointer to it.
    if (d->toolBox)
        d->toolBox->removeItem(this);
    // Freed last, so that the item can still answer calls made on it during removeItem().
    delete d;
}

bool zebToolBoxItem::isExpanded() const
{
    return d->expanded;
}

bool zebToolBoxItem::isEnforced() const
{
    return d->enforced;
}

QString zebToolBoxItem::name() const
{
    return d->button->text();
}

void zebToolBoxItem::setName(const QString &name)
{
    d->button->setText(name);
}

void zebToolBoxItem::showButton()
{
    d->button->show();
}

void zebToolBoxItem::hideButton()
{
    d->button->hide();
}

void zebToolBoxItem::setWidget(QWidget *widget, const QString &text, const QIcon &icon)
{
    if (!widget) {
        qDebug() << "void zebToolBoxItem::setWidget(QWidget *, const QString &, const QIcon &)"
                 << "Widget is not valid, nothing is done.";
        return;
    }
    d->button->setText(text);
    d->button->setIcon(icon);
    d->widget = widget;
    // A collapsed item hides the widget before the layout takes it, so the content does not flash
    // up in an open window.
    if (!d->expanded)
        widget->hide();
    d->layout->addWidget(widget);
    if (d->button->isVisible())
        resize(d->button->size() + widget->size());
    else
        resize(widget->size());
}

QWidget *zebToolBoxItem::widget() const
{
    return d->widget;
}

void zebToolBoxItem::setExpanded(bool expanded)
{
    // Stored ahead of the widget test: an item expanded while empty leaves a widget given to
    // setWidget() later unhidden.
    d->expanded = expanded;
    if (!d->widget) {
        qDebug() << "void zebToolBoxItem::setExpanded(bool)"
                 << "No widget, nothing is done.";
        return;
    }
    d->widget->setVisible(expanded);
    d->button->setSelected(expanded);
}

void zebToolBoxItem::setEnforced(bool enforced)
{
    if (d->enforced == enforced)
        return;
    d->enforced = enforced;
    if (enforced) {
        disconnect(d->button, SIGNAL(clicked()), this, SLOT(onButtonClicked()));
        setExpanded(true);
    } else {
        // The unique connection keeps one click from toggling twice. Releasing an enforced item
        // does not close it; it stays open until a click or a call closes it.
        connect(d->button, SIGNAL(clicked()), this, SLOT(onButtonClicked()), Qt::UniqueConnection);
        setExpanded(d->expanded);
    }
}

void zebToolBoxItem::setToolBox(zebToolBox *toolBox)
{
    d->toolBox = toolBox;
}

zebToolBox *zebToolBoxItem::toolBox() const
{
    return d->toolBox;
}

void zebToolBoxItem::onButtonClicked()
{
    // The state flips first, so isExpanded() already gives the new value when setCurrentItem()
    // runs.
    setExpanded(!d->expanded);
    if (d->toolBox)
        d->toolBox->setCurrentItem(this);
}

zebToolBoxItem *zebToolBoxItem::fromObject(QObject *object, int depth)
{
    if (!object) {
        qDebug() << "static zebToolBoxItem *zebToolBoxItem::fromObject(QObject *, int)"
                 << "Cannot build a panel for a null object.";
        return nullptr;
    }
    const QList<QWidget *> editors = zebPropertyEditorFactory::instance()->createObjectProperties(object, depth);

    auto *panel = new QFrame;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);
    for (QWidget *editor : editors) {
        if (!editor)
            continue;
        layout->addWidget(new QLabel(editor->objectName() + QLatin1Char(':'), panel));
        layout->addWidget(editor);
    }
    // setWidget() sizes the item from the panel's current size, so the panel must have settled
    // before it is handed over. Both layouts take ownership by re-parenting: the editors go to the
    // panel, the panel to the item.
    panel->adjustSize();

    auto *item = new zebToolBoxItem;
    item->setWidget(panel, object->objectName(), QIcon());
    return item;
}
