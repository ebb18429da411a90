#pragma once

#include "zebDistributedBufferManager.h"

class zebDistributedCommunicator;
class qthDistributedBufferManagerPrivate;

// The buffer manager of the thread-based communicator: all ranks share one
// instance, every rank's buffer is ordinary heap memory, and one-sided access
// is a memcpy or element loop on the target rank's memory under that rank's
// read-write lock; one word is read or written without it while no epoch or
// writer holds the buffer. A lock epoch (rlock/wlock ... unlock) records the
// thread that holds it; only that thread then accesses the buffer without
// locking.
class ZEBDISTRIBUTED_EXPORT qthDistributedBufferManager : public zebDistributedBufferManager
{
public:
    explicit qthDistributedBufferManager(zebDistributedCommunicator *communicator);
    ~qthDistributedBufferManager() override;

    using zebDistributedBufferManager::allocate;
    using zebDistributedBufferManager::deallocate;

    bool shouldCache(const qint32 &wid) override;

    void *allocate(qlonglong objectSize, qlonglong capacity, int metatype) override;
    void deallocate(void *buffer, qlonglong objectSize) override;

    void rlock(qlonglong wid) override;
    void rlock() override;
    void wlock(qlonglong wid) override;
    void wlock() override;
    void unlock(qlonglong wid) override;
    void unlock() override;
    bool locked(qlonglong wid) override;

    void get(qint32 from, qlonglong position, void *array, qlonglong count) override;
    void put(qint32 dest, qlonglong position, void *array, qlonglong count) override;
    void addAssign(qint32 dest, qlonglong position, void *array, qlonglong count) override;
    void subAssign(qint32 dest, qlonglong position, void *array, qlonglong count) override;
    void mulAssign(qint32 dest, qlonglong position, void *array, qlonglong count) override;
    void divAssign(qint32 dest, qlonglong position, void *array, qlonglong count) override;
    bool compareAndSwap(qint32 dest, qlonglong position, void *array, void *compare) override;
    void *directBuffer(qint32 rank) override;

    bool canHandleOperationManager() override;

private:
    Q_DISABLE_COPY(qthDistributedBufferManager)
    qthDistributedBufferManagerPrivate *d;
};
