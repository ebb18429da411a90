#pragma once

#include "zebGuiExport.h"
#include "zebItem.h"

#include <QListWidget>

class zebItemListPrivate;

// The list of the tagged items that pass a cloud's filters, painted as rows
// of name, description and tags; an item is dragged out as a "kind:type" URL.
class ZEBGUI_EXPORT zebItemList : public QListWidget
{
    Q_OBJECT

public:
    explicit zebItemList(QWidget *parent = nullptr);
    ~zebItemList() override;

    void addItem(QString name);
    void addItem(QString name, QString description);
    void addItem(QString name, QString description, QStringList tags);
    void addItem(QString name, QString description, QStringList tags, QString kind, QString type);
    void addItem(zebItem item);

    void clear();

    void setBlue();
    void setDark();

signals:
    void itemClicked(const QString &description);

public slots:
    void onItemClicked(QListWidgetItem *item);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;

private:
    void append(zebItem *item);

    zebItemListPrivate *d;
};
