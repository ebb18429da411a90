#pragma once

#include "zebGuiExport.h"

#include <QListWidgetItem>
#include <QStringList>

class zebItemPrivate;

// A tagged item of a tag cloud, shown as one row of the item list: its name
// is the row's text, its HTML description is shown when it is clicked, and
// its kind and type travel in a drag.
class ZEBGUI_EXPORT zebItem : public QListWidgetItem
{
public:
    explicit zebItem(QString name);
    zebItem(QString name, QString description);
    zebItem(QString name, QString description, QStringList tags);
    zebItem(QString name, QString description, QStringList tags, QString kind, QString type);
    zebItem(const zebItem &other);
    ~zebItem() override;

    zebItem &operator=(const zebItem &other);

    // A clone keeps the five fields as well as the row's data.
    QListWidgetItem *clone() const override;

    QString name() const;
    QString description() const;
    QStringList tags() const;
    QString kind() const;
    QString type() const;

private:
    zebItemPrivate *d;
};
