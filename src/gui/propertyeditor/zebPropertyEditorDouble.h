#pragma once

#include "zebPropertyEditor.h"

// Edits a double property in a spin box with 14 decimals; writes when
// editing finishes (Return or loss of focus).
class ZEBGUI_EXPORT zebPropertyEditorDouble : public zebPropertyEditor
{
    Q_OBJECT

public:
    zebPropertyEditorDouble(const QString &propertyName, QObject *object, QWidget *parent = nullptr);

    void setEditorData(const QVariant &value) override;
    QVariant editorData() override;

public slots:
    void onValueChanged();
};

ZEBGUI_EXPORT zebPropertyEditor *createZebPropertyEditorDouble(const QString &propertyName, QObject *object,
                                                             QWidget *parent);
