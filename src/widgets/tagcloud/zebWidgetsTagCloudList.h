#pragma once

#include "zebWidgetsExport.h"
#include "zebWidgetsTagCloudItem.h"

#include <QListWidget>

class zebWidgetsTagCloudListPrivate;

// The list of the tagged items that pass a cloud's filters, painted as rows
// of name, description and tags; an item is dragged out as a "kind:type" URL.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudList : public QListWidget
{
    Q_OBJECT

public:
    explicit zebWidgetsTagCloudList(QWidget *parent = nullptr);
    ~zebWidgetsTagCloudList() override;

    void addItem(QString name);
    void addItem(QString name, QString description);
    void addItem(QString name, QString description, QStringList tags);
    void addItem(QString name, QString description, QStringList tags, QString kind, QString type);
    void addItem(zebWidgetsTagCloudItem item);

    void clear();

    void setDark();
    void setDoom();

signals:
    void itemClicked(const QString &description);

public slots:
    void onItemClicked(QListWidgetItem *item);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;

private:
    void append(zebWidgetsTagCloudItem *item);

    zebWidgetsTagCloudListPrivate *d;
};
