#pragma once

#include "zebWidgetsExport.h"

#include <QObject>
#include <QStringList>

class zebWidgetsTagCloudView;
class zebWidgetsTagCloud;
class zebWidgetsTagCloudScope;
class zebWidgetsTagCloudControllerPrivate;

// Ties tagged items, a list of filter tags, a cloud, a scope and an item list
// together: after every change it derives the tags of all items and redraws
// whatever is attached. It owns none of the widgets and forgets any that is
// destroyed.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudController : public QObject
{
    Q_OBJECT

public:
    zebWidgetsTagCloudController();
    ~zebWidgetsTagCloudController() override;

    void attach(zebWidgetsTagCloudView *view);
    void attach(zebWidgetsTagCloud *cloud);
    void attach(zebWidgetsTagCloudScope *scope);

    void addItem(QString name);
    void addItem(QString name, QString description);
    void addItem(QString name, QString description, QStringList tags);
    void addItem(QString name, QString description, QStringList tags, QString kind, QString type);

public slots:
    void addFilter(QString tag);
    void setFilter(QString tag);
    void remFilter(QString tag);
    void clear();
    void onUnionMode(bool on);

    void update();
    void render();

private:
    zebWidgetsTagCloudControllerPrivate *d;
};
