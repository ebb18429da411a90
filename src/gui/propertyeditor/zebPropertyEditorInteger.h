#pragma once

#include "zebPropertyEditor.h"

// Edits an int property in a spin box over the whole int range; writes
// when editing finishes (Return or loss of focus).
class ZEBGUI_EXPORT zebPropertyEditorInteger : public zebPropertyEditor
{
    Q_OBJECT

public:
    zebPropertyEditorInteger(const QString &propertyName, QObject *object, QWidget *parent = nullptr);

    void setEditorData(const QVariant &value) override;
    QVariant editorData() override;

public slots:
    void onValueChanged();
};

ZEBGUI_EXPORT zebPropertyEditor *createZebPropertyEditorInteger(const QString &propertyName, QObject *object,
                                                             QWidget *parent);
