#pragma once

#include "zebGuiExport.h"

#include <QString>
#include <QWidget>

class zebAboutPluginPrivate;
class zebPlugin;

// A form that describes one plug-in of the model's plug-in manager: name,
// version, description, authors, contact, contributors and dependencies. A
// plug-in that is not there leaves the form empty.
class ZEBGUI_EXPORT zebAboutPlugin : public QWidget
{
    Q_OBJECT

public:
    explicit zebAboutPlugin(zebPlugin *plugin, QWidget *parent = nullptr);
    // The loaded plug-in of that name.
    explicit zebAboutPlugin(const QString &name, QWidget *parent = nullptr);
    ~zebAboutPlugin() override;

    // Whether the description's links open in the system browser; false on
    // an empty form, whose setter does nothing.
    bool openExternalLinks();
    void setOpenExternalLinks(bool open);

private:
    void build(zebPlugin *plugin);

    zebAboutPluginPrivate *d;
};
