#pragma once

#include "zebDistributedCommunicator.h"

class qthDistributedCommunicatorPrivate;

// The built-in communicator whose ranks are threads of one process: every
// rank runs the same runnable on a pool thread (rank 0 on the calling thread
// in GUI mode). Point-to-point messages go through per-rank queues; the
// collectives read the other ranks' memory directly between barriers, so a
// broadcast or reduce costs about one pass over the data per rank.
class ZEBDISTRIBUTED_EXPORT qthDistributedCommunicator : public zebDistributedCommunicator
{
    Q_OBJECT

public:
    qthDistributedCommunicator();
    ~qthDistributedCommunicator() override;

    using zebDistributedCommunicator::broadcast;
    using zebDistributedCommunicator::gather;
    using zebDistributedCommunicator::ireceive;
    using zebDistributedCommunicator::receive;
    using zebDistributedCommunicator::reduce;
    using zebDistributedCommunicator::send;

    void initialize() override;
    bool initialized() override;
    void uninitialize() override;
    bool active() override;

    zebDistributedBufferManager *createBufferManager() override;
    void destroyBufferManager(zebDistributedBufferManager *&bufferManager) override;

    void send(void *data, qlonglong count, QMetaType::Type type, int target, int tag) override;
    void send(QByteArray &array, int target, int tag) override;

    void broadcast(void *data, qlonglong count, QMetaType::Type type, int root) override;
    void broadcast(QByteArray &array, int root) override;
    void broadcast(QVariant &value, int root) override;

    void receive(void *data, qlonglong count, QMetaType::Type type, int source, int tag) override;
    void receive(QByteArray &array, int source, int tag) override;
    void receive(QByteArray &array, int source, int tag, zebDistributedCommunicatorStatus &status) override;

    zebDistributedRequest *ireceive(void *data, qlonglong count, QMetaType::Type type, int source, int tag) override;
    void wait(zebDistributedRequest *request) override;

    void reduce(void *send, void *recv, qlonglong count, QMetaType::Type type,
                OperationType operation, int root, bool all) override;
    void gather(void *send, void *recv, qlonglong count, QMetaType::Type type, int root, bool all) override;

    void spawn(QStringList hosts, QString wrapper, QMap<QString, QString> options) override;
    void exec(QRunnable *runnable) override;
    void unspawn() override;

    void barrier() override;
    int wid() override;
    int size() override;
    QString type() override;

    // The most ranks a spawn accepts: each rank is a thread of this process.
    static int maximumRanks();
    void setWid(int wid) override;

private:
    Q_DISABLE_COPY(qthDistributedCommunicator)
    qthDistributedCommunicatorPrivate *d;
};
