/*
 * Puts a double property into a spin box. The constructor installs the box, loads the property
 * through setEditorData() and only then connects editingFinished, whose slot leaves the decision
 * to write to the base class.
 */
#include "zebPropertyEditorDouble.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

zebPropertyEditorDouble::zebPropertyEditorDouble(const QString &propertyName, QObject *object, QWidget *parent)
    : zebPropertyEditor(propertyName, object, parent)
{
    // Without a property to edit there is nothing to show or write.
    if (!hasProperty())
        return;
    auto *spinBox = new QDoubleSpinBox(this);
    spinBox->setObjectName(propertyName);
    spinBox->setEnabled(true);
    // Decimals first: the spin box rounds its range to them.
    spinBox->setDecimals(14);
    spinBox->setRange(-999999999.0, 999999999.0);
    spinBox->setSingleStep(1.0);
    spinBox->setReadOnly(!metaProperty().isWritable());
    // The widget must be installed before the value is loaded, as setEditorData() finds the box
    // through editorWidget().
    setEditorWidget(spinBox);
    setEditorData(value());
    connect(spinBox, SIGNAL(editingFinished()), this, SLOT(onValueChanged()));
}

void zebPropertyEditorDouble::setEditorData(const QVariant &value)
{
    auto *spinBox = qobject_cast<QDoubleSpinBox *>(editorWidget());
    if (!spinBox)
        return;
    {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(value.toDouble());
    }
    // Records what the box made of the value, not the value itself. A property of 2e9 shows as
    // 999999999, and merely leaving the field then compares equal and does not overwrite the
    // property.
    rememberShownValue();
}

QVariant zebPropertyEditorDouble::editorData()
{
    auto *spinBox = qobject_cast<QDoubleSpinBox *>(editorWidget());
    if (!spinBox)
        return QVariant();
    return QVariant(double(spinBox->value()));
}

void zebPropertyEditorDouble::onValueChanged()
{
    writeEditorData();
}

zebPropertyEditor *createZebPropertyEditorDouble(const QString &propertyName, QObject *object, QWidget *parent)
{
    return new zebPropertyEditorDouble(propertyName, object, parent);
}
