#pragma once

#include "zebLogExport.h"

#include <QAbstractListModel>
#include <QStringList>

class zebLogModelPrivate;
class zebLogDestinationModel;

// A flat, editable and sortable list of log lines, one per row. Destroying an
// attached model detaches it from the logger first. Lines logged on other
// threads are gathered and arrive together, as one insertion per turn of the
// model's event loop.
class ZEBLOG_EXPORT zebLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit zebLogModel(QObject *parent = nullptr);
    ~zebLogModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
    void append(const QString &line);

private:
    // From any thread: keeps the line for the next batch.
    void enqueue(const QString &line);
    // On the model's thread: appends what was gathered since the last batch.
    void appendQueued();

    friend class zebLogDestinationModel;
    zebLogModelPrivate *d;
};
