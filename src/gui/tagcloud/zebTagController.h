#pragma once

#include "zebGuiExport.h"

#include <QObject>
#include <QStringList>

class zebItemView;
class zebTagCloud;
class zebTagScope;
class zebTagControllerPrivate;

// Ties tagged items, a list of filter tags, a cloud, a scope and an item list
// together: after every change it derives the tags of all items and redraws
// whatever is attached. It owns none of the widgets and forgets any that is
// destroyed.
class ZEBGUI_EXPORT zebTagController : public QObject
{
    Q_OBJECT

public:
    zebTagController();
    ~zebTagController() override;

    void attach(zebItemView *view);
    void attach(zebTagCloud *cloud);
    void attach(zebTagScope *scope);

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
    zebTagControllerPrivate *d;
};
