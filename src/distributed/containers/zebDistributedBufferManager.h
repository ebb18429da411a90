#pragma once

#include "zebDistributedExport.h"
#include "zebDistributedBufferOperationManagerTyped.h"

#include <QMetaType>
#include <QtGlobal>

// One-sided access to one buffer per rank: any rank reads, writes and
// combines elements of any rank's buffer by rank and position, without the
// owning rank taking part. A communicator creates one collectively for all
// its ranks (createBufferManager) and destroys it collectively.
//
// The manager moves bytes only; element arithmetic is delegated to the
// installed operation manager, which the typed allocate<T>() installs.
class ZEBDISTRIBUTED_EXPORT zebDistributedBufferManager
{
public:
    zebDistributedBufferManager() = default;
    virtual ~zebDistributedBufferManager();

    virtual bool shouldCache(const qint32 &wid) = 0;

    // Collective: the calling rank's own buffer of capacity elements.
    virtual void *allocate(qlonglong objectSize, qlonglong capacity, int metatype) = 0;
    // Collective: frees the calling rank's buffer.
    virtual void deallocate(void *buffer, qlonglong objectSize) = 0;

    virtual void rlock(qlonglong wid) = 0;
    virtual void rlock() = 0;
    virtual void wlock(qlonglong wid) = 0;
    virtual void wlock() = 0;
    virtual void unlock(qlonglong wid) = 0;
    virtual void unlock() = 0;
    virtual bool locked(qlonglong wid) = 0;

    virtual void get(qint32 from, qlonglong position, void *array, qlonglong count) = 0;
    virtual void put(qint32 dest, qlonglong position, void *array, qlonglong count) = 0;
    virtual void addAssign(qint32 dest, qlonglong position, void *array, qlonglong count) = 0;
    virtual void subAssign(qint32 dest, qlonglong position, void *array, qlonglong count) = 0;
    virtual void mulAssign(qint32 dest, qlonglong position, void *array, qlonglong count) = 0;
    virtual void divAssign(qint32 dest, qlonglong position, void *array, qlonglong count) = 0;
    virtual bool compareAndSwap(qint32 dest, qlonglong position, void *array, void *compare) = 0;

    // The start of rank's buffer where all ranks share one address space,
    // else null. Plain loads from it are sound only while a read epoch on
    // that buffer is open and nobody writes it.
    virtual void *directBuffer(qint32 rank);

    // True on the one rank that installs and deletes the shared operation manager.
    virtual bool canHandleOperationManager() = 0;

    template <typename T>
    T *allocate(qlonglong capacity)
    {
        // Only the handling rank touches operationManager here; the others
        // see it once the collective allocation has passed its barriers.
        if (canHandleOperationManager() && !operationManager)
            operationManager = new zebDistributedBufferOperationManagerTyped<T>;
        return static_cast<T *>(allocate(qlonglong(sizeof(T)), capacity, qMetaTypeId<T>()));
    }

    template <typename T>
    void deallocate(T *buffer)
    {
        if (canHandleOperationManager() && operationManager) {
            delete operationManager;
            operationManager = nullptr;
        }
        deallocate(static_cast<void *>(buffer), qlonglong(sizeof(T)));
    }

    // The element arithmetic in use; null until allocate<T>() installs one.
    zebDistributedBufferOperationManager *operationManager = nullptr;

private:
    Q_DISABLE_COPY(zebDistributedBufferManager)
};
