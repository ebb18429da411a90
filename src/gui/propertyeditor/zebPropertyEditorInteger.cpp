/*
 * Puts an int property into a spin box and hands the edited number back through the base class.
 * The constructor builds the box, fills it from the property and only then connects it, so each
 * finished edit runs onValueChanged() and from there writeEditorData().
 */
#include "zebPropertyEditorInteger.h"

#include <QSignalBlocker>
#include <QSpinBox>

#include <limits>

zebPropertyEditorInteger::zebPropertyEditorInteger(const QString &propertyName, QObject *object, QWidget *parent)
    : zebPropertyEditor(propertyName, object, parent)
{
    // Without the property no spin box is made; the null checks in setEditorData() and
    // editorData() cover that case.
    if (!hasProperty())
        return;
    auto *spinBox = new QSpinBox(this);
    spinBox->setObjectName(propertyName);
    spinBox->setEnabled(true);
    // The whole int range: a narrower one would clamp valid values.
    spinBox->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spinBox->setSingleStep(1);
    spinBox->setReadOnly(!metaProperty().isWritable());
    setEditorWidget(spinBox);
    setEditorData(value());
    connect(spinBox, SIGNAL(editingFinished()), this, SLOT(onValueChanged()));
}

void zebPropertyEditorInteger::setEditorData(const QVariant &value)
{
    auto *spinBox = qobject_cast<QSpinBox *>(editorWidget());
    if (!spinBox)
        return;
    const qlonglong number = value.toLongLong();
    {
        const QSignalBlocker blocker(spinBox);
        // Clamped while still 64 bits wide: 3000000000 shows as 2147483647, where a plain cast to
        // int would give a negative number.
        spinBox->setValue(int(qBound<qlonglong>(std::numeric_limits<int>::min(), number,
                                                std::numeric_limits<int>::max())));
    }
    rememberShownValue();
}

QVariant zebPropertyEditorInteger::editorData()
{
    auto *spinBox = qobject_cast<QSpinBox *>(editorWidget());
    if (!spinBox)
        return QVariant();
    return QVariant(int(spinBox->value()));
}

void zebPropertyEditorInteger::onValueChanged()
{
    writeEditorData();
}

zebPropertyEditor *createZebPropertyEditorInteger(const QString &propertyName, QObject *object, QWidget *parent)
{
    return new zebPropertyEditorInteger(propertyName, object, parent);
}
