#include "zebLogModel.h"
#include "zebLogDestinationModel.h"
#include "zebLogger.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

class zebLogModelPrivate
{
public:
    QStringList lines;
    // Read by the logging threads under the logger's lock, which setBatched
    // does not hold: atomic.
    std::atomic<bool> batched{false};
    // Lines handed over, not yet appended.
    std::mutex queuedMutex;
    QStringList queued;
};

// A batch is appended in one go; a larger backlog is split over several
// event-loop turns so that the model's thread stays responsive.
static const int batchLines = 4096;

zebLogModel::zebLogModel(QObject *parent) : QAbstractListModel(parent), d(new zebLogModelPrivate)
{
}

zebLogModel::~zebLogModel()
{
    // Never leave the logger with a destination pointing at a dead model.
    zebLogger::instance().detachModel(this);
    delete d;
}

void zebLogModel::append(const QString &line)
{
    const int row = d->lines.size();
    beginInsertRows(QModelIndex(), row, row);
    d->lines.append(line);
    endInsertRows();
}

void zebLogModel::setBatched(bool batched)
{
    d->batched = batched;
    if (batched)
        return;
    // Lines logged from now on are appended at once: those still waiting
    // must come first.
    QStringList waiting;
    {
        std::lock_guard<std::mutex> lock(d->queuedMutex);
        waiting.swap(d->queued);
    }
    appendLines(waiting);
}

bool zebLogModel::isBatched() const
{
    return d->batched;
}

void zebLogModel::enqueue(const QString &line)
{
    bool first;
    {
        std::lock_guard<std::mutex> lock(d->queuedMutex);
        first = d->queued.isEmpty();
        d->queued.append(line);
    }
    // One call waits in the event queue for the whole backlog. A model
    // destroyed before it runs takes the call with it.
    if (first)
        QMetaObject::invokeMethod(this, [this] { appendQueued(); }, Qt::QueuedConnection);
}

void zebLogModel::appendQueued()
{
    QStringList batch;
    bool more;
    {
        std::lock_guard<std::mutex> lock(d->queuedMutex);
        if (d->queued.size() <= batchLines) {
            batch.swap(d->queued);
        } else {
            batch = d->queued.mid(0, batchLines);
            d->queued.erase(d->queued.begin(), d->queued.begin() + batchLines);
        }
        more = !d->queued.isEmpty();
    }
    if (more)
        QMetaObject::invokeMethod(this, [this] { appendQueued(); }, Qt::QueuedConnection);
    appendLines(batch);
}

void zebLogModel::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const int row = d->lines.size();
    beginInsertRows(QModelIndex(), row, row + lines.size() - 1);
    d->lines.append(lines);
    endInsertRows();
}

int zebLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->lines.size();
}

QVariant zebLogModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && row >= 0 && row < d->lines.size())
        return d->lines.at(row);
    return QVariant();
}

bool zebLogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row();
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && row >= 0 && row < d->lines.size()) {
        d->lines[row] = value.toString();
        emit dataChanged(index, index, QVector<int>());
        return true;
    }
    return false;
}

Qt::ItemFlags zebLogModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid())
        return flags | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags | Qt::ItemIsDropEnabled;
}

Qt::DropActions zebLogModel::supportedDropActions() const
{
    return QAbstractListModel::supportedDropActions() | Qt::MoveAction;
}

bool zebLogModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row > rowCount(parent))
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        d->lines.insert(row, QString());
    endInsertRows();
    return true;
}

bool zebLogModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row + count > rowCount(parent))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        d->lines.removeAt(row);
    endRemoveRows();
    return true;
}

void zebLogModel::sort(int, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();

    QVector<QPair<QString, int>> pairs;
    pairs.reserve(d->lines.size());
    for (int i = 0; i < d->lines.size(); ++i)
        pairs.append(qMakePair(d->lines.at(i), i));
    if (order == Qt::AscendingOrder)
        std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    QVector<int> newRow(d->lines.size());
    for (int i = 0; i < pairs.size(); ++i) {
        d->lines[i] = pairs.at(i).first;
        newRow[pairs.at(i).second] = i;
    }

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.row() >= 0 && index.row() < newRow.size() ? this->index(newRow.at(index.row()), 0) : QModelIndex());
    changePersistentIndexList(from, to);

    emit layoutChanged();
}

class zebLogDestinationModelPrivate
{
public:
    zebLogModel *model;
};

zebLogDestinationModel::zebLogDestinationModel(zebLogModel *model) : d(new zebLogDestinationModelPrivate{model})
{
}

zebLogDestinationModel::~zebLogDestinationModel()
{
    delete d;
}

void zebLogDestinationModel::write(const QString &line)
{
    // Only the model's own thread touches the model's rows; other threads,
    // and its own when it is batched, hand the line over through its event
    // queue, in batches, in the order they write. The logger's lock keeps
    // the model alive during this call, since the model detaches under it.
    if (!d->model->d->batched && QThread::currentThread() == d->model->thread())
        d->model->append(line);
    else
        d->model->enqueue(line);
}
