#include "zebSearchField.h"
#include "zebSearchField_p.h"

#include <QLineEdit>
#include <QVBoxLayout>

void zebSearchFieldDelegate::controlTextDidChange(const QString &text)
{
    if (d && d->q)
        emit d->q->textChanged(text);
}

void zebSearchFieldDelegate::controlTextDidEndEditing()
{
    if (d && d->q)
        emit d->q->editingFinished();
}

zebSearchFieldPrivate::zebSearchFieldPrivate(zebSearchField *widget) : QObject(widget), q(widget)
{
}

// The native search field exists on macOS only; elsewhere a line edit stands
// in, with the same interface and signal rules. (Its clear button is left
// off: the button's fade animation outlives a field destroyed mid-fade.)
zebSearchField::zebSearchField(QWidget *parent) : QWidget(parent)
{
    d = new zebSearchFieldPrivate(this);
    d->field = new QLineEdit(this);
    d->delegate = new zebSearchFieldDelegate(d->field);
    d->delegate->d = d;
    // Only what the user types is reported: textEdited, not textChanged.
    connect(d->field, &QLineEdit::textEdited, d->delegate, &zebSearchFieldDelegate::controlTextDidChange);
    connect(d->field, &QLineEdit::editingFinished, d->delegate, &zebSearchFieldDelegate::controlTextDidEndEditing);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->field);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(d->field);
}

zebSearchField::~zebSearchField()
{
    // The field may still report an end of editing while the children go
    // (it loses the focus): by then this widget is no longer a search field.
    d->field->disconnect(d->delegate);
    d->delegate->d.clear();
    delete d;
}

void zebSearchField::setText(const QString &text)
{
    d->field->setText(text);
}

void zebSearchField::setPlaceholderText(const QString &text)
{
    d->field->setPlaceholderText(text);
}

void zebSearchField::clear()
{
    d->field->clear();
    emit textChanged(QString());
}

QString zebSearchField::text() const
{
    return d->field->text();
}

void zebSearchField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
