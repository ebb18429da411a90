#pragma once

#include "zebPropertyEditor.h"

// Edits a string property in a line edit; writes on Return only.
class ZEBGUI_EXPORT zebPropertyEditorString : public zebPropertyEditor
{
    Q_OBJECT

public:
    zebPropertyEditorString(const QString &propertyName, QObject *object, QWidget *parent = nullptr);

    void setEditorData(const QVariant &value) override;
    QVariant editorData() override;

public slots:
    void onTextChanged();
};

ZEBGUI_EXPORT zebPropertyEditor *createZebPropertyEditorString(const QString &propertyName, QObject *object,
                                                             QWidget *parent);
