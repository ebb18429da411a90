/*
 * Holds the link between one object's property and the input widget that edits it. A derived
 * editor checks hasProperty(), hands its widget to setEditorWidget() and loads a value;
 * rememberShownValue() then records what the widget shows. On confirmation writeEditorData()
 * compares the widget with that record and writes only a real change.
 */
#include "zebPropertyEditor.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>

class zebPropertyEditorPrivate
{
public:
    // Turns null by itself when the object is destroyed, after which hasProperty() is false and
    // reads and writes do nothing.
    QPointer<QObject> object;
    QMetaProperty property;
    QWidget *editor = nullptr;
    QLayout *layout = nullptr;
    // What the inner widget showed when it was last loaded or written: a
    // confirmation that leaves it so (focus passing through, a clamped
    // value) writes nothing.
    QVariant shown;
};

zebPropertyEditor::zebPropertyEditor(const QString &propertyName, QObject *object, QWidget *parent)
    : QFrame(parent), d(new zebPropertyEditorPrivate)
{
    if (!object) {
        qDebug() << "zebPropertyEditor::zebPropertyEditor(const QString &, QObject *, QWidget *)"
                 << "zebPropertyEditor must be created using a valid QObject.";
        return;
    }
    d->object = object;
    setObjectName(propertyName);
    const QMetaObject *meta = object->metaObject();
    // An unknown name gives index -1 and so an invalid property, which hasProperty() reports as
    // false.
    d->property = meta->property(meta->indexOfProperty(propertyName.toLocal8Bit().constData()));
}

zebPropertyEditor::~zebPropertyEditor()
{
    delete d->editor;
    delete d;
}

void zebPropertyEditor::setValue(const QVariant &value)
{
    if (hasProperty())
        d->object->setProperty(d->property.name(), value);
}

QVariant zebPropertyEditor::value() const
{
    if (!hasProperty())
        return QVariant();
    return d->object->property(d->property.name());
}

QObject *zebPropertyEditor::propertyObject()
{
    return d->object;
}

bool zebPropertyEditor::hasProperty() const
{
    return d->object && d->property.isValid();
}

QMetaProperty zebPropertyEditor::metaProperty() const
{
    return d->property;
}

QWidget *zebPropertyEditor::editorWidget() const
{
    return d->editor;
}

// Call it once per editor: QWidget::setLayout() does not replace a layout that is already
// installed.
void zebPropertyEditor::setEditorWidget(QWidget *widget)
{
    d->editor = widget;
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    d->layout = layout;
    layout->addWidget(widget);
}

void zebPropertyEditor::rememberShownValue()
{
    d->shown = editorData();
}

void zebPropertyEditor::writeEditorData()
{
    if (!hasProperty() || !d->editor)
        return;
    const QVariant data = editorData();
    // The types are compared as well because QVariant's == may convert, so that a number can equal
    // its text.
    if (data.userType() == d->shown.userType() && data == d->shown)
        return;
    d->object->setProperty(d->property.name(), data);
    d->shown = data;
}
