#pragma once

#include "zebGuiExport.h"

#include <QFrame>
#include <QMetaProperty>
#include <QVariant>

class zebPropertyEditorPrivate;

// Base of the widgets that edit one Qt property of one QObject in place. An
// editor reads the property once when it is built, shows it in an ordinary
// input widget and writes the widget's value back when the user confirms an
// edit; it does not watch the property afterwards.
class ZEBGUI_EXPORT zebPropertyEditor : public QFrame
{
    Q_OBJECT

public:
    zebPropertyEditor(const QString &propertyName, QObject *object, QWidget *parent = nullptr);
    ~zebPropertyEditor() override;

    // Sets the property; the inner widget keeps showing what it showed.
    void setValue(const QVariant &value);
    QVariant value() const;
    QObject *propertyObject();

    // Shows a value in the inner widget without writing it to the property.
    virtual void setEditorData(const QVariant &value) = 0;
    virtual QVariant editorData() = 0;

protected:
    // True when the editor is bound to a property the object has.
    bool hasProperty() const;
    QMetaProperty metaProperty() const;
    QWidget *editorWidget() const;
    // Takes the inner widget and lays it out in the frame.
    void setEditorWidget(QWidget *widget);
    // Records what the inner widget shows now, as loaded from a value.
    void rememberShownValue();
    // Writes the inner widget's value, unless the user left it as shown.
    void writeEditorData();

private:
    zebPropertyEditorPrivate *d;
};
