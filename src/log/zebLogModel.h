#pragma once

#include "zebLogExport.h"

#include <QAbstractListModel>
#include <QStringList>

class zebLogModelPrivate;
class zebLogDestinationModel;

// A flat, editable and sortable list of log lines, one per row. Destroying an
// attached model detaches it from the logger first. Lines logged on other
// threads are gathered and arrive together, as one insertion per turn of the
// model's event loop. Lines logged on the model's own thread arrive at once,
// one row each, unless the model is batched.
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

    // Batched, lines logged on the model's own thread wait with those of
    // other threads for the next turn of its event loop, and all arrive in
    // the order they were logged, as one insertion per turn: a view over the
    // model then lays out and scrolls once per turn, where once per line
    // makes showing many lines quadratic. Unbatched (the default), they are
    // in the model as soon as they are logged. Switching it off appends what
    // is waiting first.
    void setBatched(bool batched);
    bool isBatched() const;

public slots:
    void append(const QString &line);

private:
    // From any thread: keeps the line for the next batch.
    void enqueue(const QString &line);
    // On the model's thread: appends what was gathered since the last batch.
    void appendQueued();
    // Appends the lines at the end in one insertion.
    void appendLines(const QStringList &lines);

    friend class zebLogDestinationModel;
    zebLogModelPrivate *d;
};
