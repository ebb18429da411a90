#pragma once

#include "zebPropertyEditor.h"

// Edits an enumeration property in a combo box listing the enumerator's keys.
// editorData() and setEditorData() work with item indexes; the property
// receives the chosen key's value.
class ZEBGUI_EXPORT zebPropertyEditorEnum : public zebPropertyEditor
{
    Q_OBJECT

public:
    zebPropertyEditorEnum(const QString &propertyName, QObject *object, QWidget *parent = nullptr);

    void setEditorData(const QVariant &value) override;
    QVariant editorData() override;

public slots:
    void onIndexChanged(int index);
};

ZEBGUI_EXPORT zebPropertyEditor *createZebPropertyEditorEnum(const QString &propertyName, QObject *object,
                                                            QWidget *parent);
