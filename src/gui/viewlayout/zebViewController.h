#pragma once

#include "zebGuiExport.h"

#include <QObject>
#include <QString>
#include <QStringList>

class zebViewControllerPrivate;
class zebViewWidget;

// The process-wide registry of view widgets by name: a widget's object name,
// or "View n" for an unnamed one. Widgets are not owned; one that its parent
// destroys leaves the registry.
class ZEBGUI_EXPORT zebViewController : public QObject
{
    Q_OBJECT

public:
    static zebViewController *instance();

    // An unnamed widget takes the first free "View n", n counting from the
    // number of registered names plus one; a named one replaces a widget
    // registered under its name.
    void insert(zebViewWidget *view);
    zebViewWidget *view(const QString &name);
    // In no particular order.
    QStringList viewNames();

signals:
    void inserted(zebViewWidget *view, const QString &name);

protected:
    zebViewController();
    ~zebViewController() override;

private:
    zebViewControllerPrivate *d;
};
