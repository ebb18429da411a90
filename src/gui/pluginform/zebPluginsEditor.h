#pragma once

#include "zebGuiExport.h"

#include <QWidget>

class zebPluginsEditorPrivate;

// A frame around an empty tree of plug-ins, for applications to fill.
class ZEBGUI_EXPORT zebPluginsEditor : public QWidget
{
    Q_OBJECT

public:
    explicit zebPluginsEditor(QWidget *parent = nullptr);
    ~zebPluginsEditor() override;

private:
    zebPluginsEditorPrivate *d;
};
