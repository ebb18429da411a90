#pragma once

#include "zebGuiExport.h"

#include <QWidget>

class zebSettingsEditorPrivate;

// The settings editor an application places in a dialog: one settings tree
// filling the widget, showing the store of an organisation and application.
class ZEBGUI_EXPORT zebSettingsEditor : public QWidget
{
    Q_OBJECT

public:
    explicit zebSettingsEditor(QWidget *parent = nullptr);
    ~zebSettingsEditor() override;

    // Opens the application's store in the native format and user scope.
    void setSettings(const QString &organization, const QString &application);

private:
    zebSettingsEditorPrivate *d;
};
