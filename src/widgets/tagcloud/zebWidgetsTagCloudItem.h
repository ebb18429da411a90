#pragma once

#include "zebWidgetsExport.h"

#include <QListWidgetItem>
#include <QStringList>

class zebWidgetsTagCloudItemPrivate;

// A tagged item of a tag cloud, shown as one row of the item list: its name
// is the row's text, its HTML description is shown when it is clicked, and
// its kind and type travel in a drag.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudItem : public QListWidgetItem
{
public:
    explicit zebWidgetsTagCloudItem(QString name);
    zebWidgetsTagCloudItem(QString name, QString description);
    zebWidgetsTagCloudItem(QString name, QString description, QStringList tags);
    zebWidgetsTagCloudItem(QString name, QString description, QStringList tags, QString kind, QString type);
    zebWidgetsTagCloudItem(const zebWidgetsTagCloudItem &other);
    ~zebWidgetsTagCloudItem() override;

    zebWidgetsTagCloudItem &operator=(const zebWidgetsTagCloudItem &other);

    // A clone keeps the five fields as well as the row's data.
    QListWidgetItem *clone() const override;

    QString name() const;
    QString description() const;
    QStringList tags() const;
    QString kind() const;
    QString type() const;

private:
    zebWidgetsTagCloudItemPrivate *d;
};
