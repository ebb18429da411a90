/*
 * Puts a property's text into a line edit and hands the edited text back through the base class.
 * The constructor fills the line before it connects it; from then on Return runs onTextChanged(),
 * which calls writeEditorData().
 */
#include "zebPropertyEditorString.h"

#include <QLineEdit>
#include <QSignalBlocker>

zebPropertyEditorString::zebPropertyEditorString(const QString &propertyName, QObject *object, QWidget *parent)
    : zebPropertyEditor(propertyName, object, parent)
{
    if (!hasProperty())
        return;
    auto *lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(propertyName);
    lineEdit->setEnabled(true);
    lineEdit->setReadOnly(!metaProperty().isWritable());
    setEditorWidget(lineEdit);
    setEditorData(value());
    connect(lineEdit, SIGNAL(returnPressed()), this, SLOT(onTextChanged()));
}

void zebPropertyEditorString::setEditorData(const QVariant &value)
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editorWidget());
    if (!lineEdit)
        return;
    {
        // Listeners on the line edit get no textChanged() for a text set by code.
        const QSignalBlocker blocker(lineEdit);
        lineEdit->setText(value.toString());
    }
    rememberShownValue();
}

QVariant zebPropertyEditorString::editorData()
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editorWidget());
    if (!lineEdit)
        return QVariant();
    // An emptied line gives a valid, empty string; the invalid variant above means there is no
    // line edit.
    return QVariant(lineEdit->text());
}

void zebPropertyEditorString::onTextChanged()
{
    writeEditorData();
}

zebPropertyEditor *createZebPropertyEditorString(const QString &propertyName, QObject *object, QWidget *parent)
{
    return new zebPropertyEditorString(propertyName, object, parent);
}
