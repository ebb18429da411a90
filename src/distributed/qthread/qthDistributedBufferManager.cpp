#include "qthDistributedBufferManager.h"

#include "zebDistributedCommunicator.h"

#include <zebLog.h>

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
#endif

namespace {

inline void speculativeReadsBegin()
{
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
}

inline void speculativeReadsEnd()
{
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

// The lock epochs the calling thread holds, on any manager. Almost always
// empty or one entry long; it is searched only when a rank's flag says that
// some epoch is open on its buffer.
struct HeldEpoch
{
    const void *manager;
    qlonglong rank;
    bool write;
};
thread_local QVarLengthArray<HeldEpoch, 4> heldEpochs;

int findEpoch(const void *manager, qlonglong rank)
{
    for (int i = 0, n = heldEpochs.size(); i < n; ++i) {
        if (heldEpochs[i].manager == manager && heldEpochs[i].rank == rank)
            return i;
    }
    return -1;
}

} // namespace

class qthDistributedBufferManagerPrivate
{
public:
    // One record per rank, each on cache lines of its own so that ranks
    // working on their own buffers do not contend. The first line is read by
    // every one-call access and written only when an epoch opens or closes,
    // a writer comes or goes, or the buffer is replaced, so that it stays in
    // every reader's cache while ranks only get and put single words.
    struct alignas(64) Rank
    {
        // Replaced under a writer only; loaded atomically, as one-word gets
        // read it without any lock.
        std::atomic<char *> buffer{nullptr};
        // Odd while a writer holds the buffer exclusively. A one-word get
        // reads it before and after its load and keeps the word only when it
        // saw the same even value twice: no writer ran meanwhile.
        std::atomic<quint64> version{0};
        // Number of lock epochs open on this buffer (0 or 1 under the
        // single-holder protocol the containers follow).
        std::atomic<int> flag{0};
        // Held by lock epochs and by writers; one-call readers stay off it.
        alignas(64) std::shared_mutex lock;
        // One-call reads of more than one word in progress: lock-free puts
        // stay off the buffer meanwhile, as they would not be atomic for them.
        alignas(64) std::atomic<int> blockReads{0};
    };

    // Block readers and lock-free puts announce themselves in counters of
    // their own (one per thread and rank), so that ranks reading the same
    // buffer do not pull one cache line from each other's cores as a shared
    // lock's reader count would.
    struct alignas(64) ReaderSlot
    {
        std::atomic<int> count{0};
        // Putter counters only: the thread that owns the counter (its number
        // plus one), 0 while none does. The owner alone changes the count,
        // so it lowers it with a plain store.
        std::atomic<unsigned> owner{0};
    };

    static unsigned threadSlot()
    {
        static std::atomic<unsigned> next{0};
        // Initial-exec: a four-byte variable fits the static TLS surplus even
        // when the library is loaded late, and spares every read a call to
        // the TLS resolver.
        static thread_local __attribute__((tls_model("initial-exec"))) unsigned slot = ~0u;
        if (Q_UNLIKELY(slot == ~0u))
            slot = next.fetch_add(1, std::memory_order_relaxed) & 0x7fffffffu;
        return slot;
    }

    ReaderSlot &readerSlot(qlonglong rank) const
    {
        return readers[size_t(rank) * size_t(slotCount) + (threadSlot() & (unsigned(slotCount) - 1))];
    }
    // Per rank, slotCount putter counters that threads own, then one that
    // every thread finding its counter owned by another shares.
    int putterSlotsPerRank() const { return slotCount + 1; }
    ReaderSlot *putterSlots(qlonglong rank) const
    {
        return putters.get() + size_t(rank) * size_t(putterSlotsPerRank());
    }

    static void waitForSlots(ReaderSlot *counters, int n)
    {
        for (int i = 0; i < n; ++i) {
            while (counters[i].count.load(std::memory_order_seq_cst) != 0)
                std::this_thread::yield();
        }
    }

    // Takes the buffer for writing: the exclusive lock keeps out epochs and
    // other writers; the odd version turns one-word gets away (or makes them
    // discard what they read), and the wait for every reader and putter
    // counter to drop lets the block reads and lock-free puts in progress end.
    void beginWrite(qlonglong rank)
    {
        Rank &r = ranks[rank];
        r.lock.lock();
        r.version.fetch_add(1, std::memory_order_seq_cst);
        waitForSlots(readers.get() + size_t(rank) * size_t(slotCount), slotCount);
        waitForSlots(putterSlots(rank), putterSlotsPerRank());
    }

    // One aligned eight-byte element written while no epoch is open on the
    // buffer and no writer holds it: announced like a one-call read, in
    // counters of its own that epochs and writers wait for, and stored
    // atomically, so that such puts and one-call reads of the same element
    // never tear. False when the caller must take the locked path.
    bool tryPutWord(qlonglong rank, qlonglong offset, const void *value)
    {
        Rank &r = ranks[rank];
        // The thread's own counter when it owns it or can take it, else the
        // shared one: an owned counter is raised by one locked update and
        // lowered by a plain store, which lets the put wait only once for
        // its fence.
        const unsigned me = threadSlot();
        ReaderSlot *const counters = putterSlots(rank);
        ReaderSlot &own = counters[me & (unsigned(slotCount) - 1)];
        unsigned owner = own.owner.load(std::memory_order_relaxed);
        if (owner == 0 && own.owner.compare_exchange_strong(owner, me + 1, std::memory_order_relaxed))
            owner = me + 1;
        const bool alone = owner == me + 1;
        ReaderSlot &slot = alone ? own : counters[slotCount];
        const int before = slot.count.fetch_add(1, std::memory_order_seq_cst);
        const auto leave = [&] {
            if (alone)
                slot.count.store(before, std::memory_order_release);
            else
                slot.count.fetch_sub(1, std::memory_order_release);
        };
        // Both sides sequentially consistent: either an epoch, writer or
        // reader of several elements that starts now sees our count and
        // waits, or we see its flag.
        if (r.flag.load(std::memory_order_seq_cst) != 0 || (r.version.load(std::memory_order_seq_cst) & 1) != 0
            || r.blockReads.load(std::memory_order_seq_cst) != 0) {
            leave();
            return false;
        }
        // Read only now: the buffer changes under a writer alone.
        char *const buffer = r.buffer.load(std::memory_order_relaxed);
        if (!buffer || (reinterpret_cast<quintptr>(buffer + offset) & (sizeof(quint64) - 1)) != 0) {
            leave();
            return false;
        }
        quint64 word;
        std::memcpy(&word, value, sizeof(word));
        __atomic_store_n(reinterpret_cast<quint64 *>(buffer + offset), word, __ATOMIC_RELAXED);
        leave();
        return true;
    }

    void endWrite(qlonglong rank)
    {
        Rank &r = ranks[rank];
        // Only the holder of the exclusive lock changes the version.
        r.version.store(r.version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        r.lock.unlock();
    }

    // One aligned eight-byte element read without writing any shared line:
    // the version before and after the load tells whether a writer (a write
    // epoch, a locked put or assign, an allocation) held the buffer at any
    // moment in between; the word is kept only when none did. False when the
    // caller must take the locked path, which waits for the writer.
    bool tryGetWord(qlonglong rank, qlonglong offset, void *array) const
    {
        const Rank &r = ranks[rank];
        const quint64 before = r.version.load(std::memory_order_acquire);
        if (before & 1)
            return false;
        const char *const buffer = r.buffer.load(std::memory_order_relaxed);
        if (!buffer)
            return false;
        const char *const p = buffer + offset;
        if ((reinterpret_cast<quintptr>(p) & (sizeof(quint64) - 1)) != 0)
            return false;
        // Acquire keeps the version's second load after this one. A writer
        // that began after the first load may be storing this word with
        // plain stores: such a load is discarded below, so the race checker
        // is told not to look at it.
        speculativeReadsBegin();
        const quint64 bits = __atomic_load_n(reinterpret_cast<const quint64 *>(p), __ATOMIC_ACQUIRE);
        speculativeReadsEnd();
        if (r.version.load(std::memory_order_relaxed) != before)
            return false;
        std::memcpy(array, &bits, sizeof(bits));
        return true;
    }

    bool validRank(qlonglong rank) const { return rank >= 0 && rank < rankCount; }
    bool holdsEpoch(qlonglong rank) const
    {
        return ranks[rank].flag.load(std::memory_order_acquire) != 0 && findEpoch(this, rank) >= 0;
    }

    zebDistributedCommunicator *communicator = nullptr;
    qlonglong rankCount = 0;
    std::atomic<qlonglong> objectSize{0};
    std::unique_ptr<Rank[]> ranks;
    int slotCount = 1;
    std::unique_ptr<ReaderSlot[]> readers;
    std::unique_ptr<ReaderSlot[]> putters;
};

namespace {

// Runs an access to one rank's buffer: directly inside the calling thread's
// own epoch on it, else under the buffer's lock for the access's duration.
template <bool Write, typename F>
void access(qthDistributedBufferManagerPrivate *d, qlonglong rank, F &&f)
{
    auto &r = d->ranks[rank];
    if (d->holdsEpoch(rank)) {
        f(r.buffer.load(std::memory_order_relaxed));
    } else if (Write) {
        d->beginWrite(rank);
        f(r.buffer.load(std::memory_order_relaxed));
        d->endWrite(rank);
    } else {
        // Announce, then look for a writer: with both sides sequentially
        // consistent, either the writer sees our count or we see its flag.
        auto &slot = d->readerSlot(rank);
        slot.count.fetch_add(1, std::memory_order_seq_cst);
        if ((r.version.load(std::memory_order_seq_cst) & 1) == 0) {
            f(r.buffer.load(std::memory_order_relaxed));
            slot.count.fetch_sub(1, std::memory_order_release);
            return;
        }
        slot.count.fetch_sub(1, std::memory_order_release);
        std::shared_lock<std::shared_mutex> locker(r.lock);
        f(r.buffer.load(std::memory_order_relaxed));
    }
}

} // namespace

qthDistributedBufferManager::qthDistributedBufferManager(zebDistributedCommunicator *communicator)
    : d(new qthDistributedBufferManagerPrivate)
{
    d->communicator = communicator;
    d->rankCount = communicator ? communicator->size() : 1;
    d->ranks.reset(new qthDistributedBufferManagerPrivate::Rank[size_t(d->rankCount)]);
    // About one counter per rank thread; more would only lengthen every
    // writer's scan. A power of two, so that finding one's own counter takes
    // a mask, not a division.
    d->slotCount = 1;
    while (d->slotCount < std::min<qlonglong>(d->rankCount, 16))
        d->slotCount *= 2;
    d->readers.reset(new qthDistributedBufferManagerPrivate::ReaderSlot[size_t(d->rankCount) * size_t(d->slotCount)]);
    d->putters.reset(new qthDistributedBufferManagerPrivate::ReaderSlot[size_t(d->rankCount)
                                                                        * size_t(d->putterSlotsPerRank())]);
}

qthDistributedBufferManager::~qthDistributedBufferManager()
{
    // Epochs still held by this thread would otherwise match a later manager
    // created at the same address.
    for (int i = heldEpochs.size() - 1; i >= 0; --i) {
        if (heldEpochs[i].manager == d)
            heldEpochs.remove(i);
    }
    delete d;
}

bool qthDistributedBufferManager::shouldCache(const qint32 &)
{
    return false;
}

void *qthDistributedBufferManager::allocate(qlonglong objectSize, qlonglong capacity, int metatype)
{
    Q_UNUSED(metatype);
    if (capacity == 0)
        return nullptr;
    const bool bad = capacity < 0 || objectSize <= 0;
    qlonglong bytes = 0;
    const bool overflow = !bad && __builtin_mul_overflow(objectSize, capacity, &bytes);

    d->communicator->barrier();
    const int me = d->communicator->wid();
    char *buffer = nullptr;
    if (bad || overflow) {
        zebLogError() << "qthDistributedBufferManager::allocate(qlonglong, qlonglong, int): bad size" << objectSize
                      << "x" << capacity << ", nothing allocated";
    } else {
        d->objectSize.store(objectSize, std::memory_order_relaxed);
        buffer = static_cast<char *>(std::malloc(size_t(bytes)));
        if (!buffer)
            zebLogError() << "qthDistributedBufferManager::allocate(qlonglong, qlonglong, int): unable to allocate"
                          << bytes << "bytes";
        access<true>(d, me, [&](char *) { d->ranks[me].buffer.store(buffer, std::memory_order_relaxed); });
    }
    d->communicator->barrier();
    return buffer;
}

void qthDistributedBufferManager::deallocate(void *buffer, qlonglong objectSize)
{
    Q_UNUSED(objectSize);
    if (!buffer)
        return;
    d->communicator->barrier();
    const int me = d->communicator->wid();
    access<true>(d, me, [&](char *registered) {
        auto &r = d->ranks[me];
        if (registered == buffer) {
            std::free(registered);
            // Forget the buffer, so that a second release frees nothing twice.
            r.buffer.store(nullptr, std::memory_order_relaxed);
            d->objectSize.store(0, std::memory_order_relaxed);
        }
    });
    d->communicator->barrier();
}

void qthDistributedBufferManager::rlock(qlonglong wid)
{
    if (!d->validRank(wid)) {
        zebLogError() << "qthDistributedBufferManager::rlock(qlonglong): bad rank" << wid;
        return;
    }
    if (findEpoch(d, wid) >= 0)
        return;
    auto &r = d->ranks[wid];
    r.lock.lock_shared();
    r.flag.fetch_add(1, std::memory_order_seq_cst);
    // Lock-free puts that began before the flag rose finish first; later
    // ones see the flag and queue on the lock.
    d->waitForSlots(d->putterSlots(wid), d->putterSlotsPerRank());
    heldEpochs.append({d, wid, false});
}

void qthDistributedBufferManager::wlock(qlonglong wid)
{
    if (!d->validRank(wid)) {
        zebLogError() << "qthDistributedBufferManager::wlock(qlonglong): bad rank" << wid;
        return;
    }
    const int held = findEpoch(d, wid);
    if (held >= 0) {
        if (!heldEpochs[held].write)
            zebLogError() << "qthDistributedBufferManager::wlock(qlonglong): this thread holds a read lock on rank"
                          << wid << ", it cannot be turned into a write lock";
        return;
    }
    // The flag goes up only once the lock is held, so the epoch and its
    // holder are recorded together.
    auto &r = d->ranks[wid];
    d->beginWrite(wid);
    r.flag.fetch_add(1, std::memory_order_acq_rel);
    heldEpochs.append({d, wid, true});
}

void qthDistributedBufferManager::unlock(qlonglong wid)
{
    if (!d->validRank(wid)) {
        zebLogError() << "qthDistributedBufferManager::unlock(qlonglong): bad rank" << wid;
        return;
    }
    const int held = findEpoch(d, wid);
    if (held < 0) {
        zebLogWarn() << "qthDistributedBufferManager::unlock(qlonglong): this thread holds no lock on rank" << wid;
        return;
    }
    const bool write = heldEpochs[held].write;
    heldEpochs.remove(held);
    auto &r = d->ranks[wid];
    r.flag.fetch_sub(1, std::memory_order_acq_rel);
    if (write)
        d->endWrite(wid);
    else
        r.lock.unlock_shared();
}

void qthDistributedBufferManager::rlock()
{
    d->communicator->barrier();
    const int me = d->communicator->wid();
    if (findEpoch(d, me) < 0)
        rlock(me);
    d->communicator->barrier();
}

void qthDistributedBufferManager::wlock()
{
    d->communicator->barrier();
    const int me = d->communicator->wid();
    if (findEpoch(d, me) < 0)
        wlock(me);
    d->communicator->barrier();
}

void qthDistributedBufferManager::unlock()
{
    d->communicator->barrier();
    const int me = d->communicator->wid();
    if (findEpoch(d, me) >= 0)
        unlock(me);
    d->communicator->barrier();
}

bool qthDistributedBufferManager::locked(qlonglong wid)
{
    return d->validRank(wid) && d->ranks[wid].flag.load(std::memory_order_acquire) > 0;
}

namespace {

// The paths below are kept out of line, so that the one-word get and put
// around them need no stack frame of their own.

Q_NEVER_INLINE void logBadAccess(const char *context, qint32 rank, qlonglong position, qlonglong count)
{
    zebLogError() << context << "bad rank" << rank << "position" << position << "or count" << count;
}

Q_NEVER_INLINE void lockedGet(qthDistributedBufferManagerPrivate *d, qint32 from, qlonglong position, void *array,
                               qlonglong count, qlonglong size)
{
    const bool word = count * size == qlonglong(sizeof(quint64));
    auto &r = d->ranks[from];
    if (!word) {
        r.blockReads.fetch_add(1, std::memory_order_seq_cst);
        d->waitForSlots(d->putterSlots(from), d->putterSlotsPerRank());
    }
    access<false>(d, from, [&](char *buffer) {
        // One aligned eight-byte element, the common case, is read in one
        // atomic load: lock-free puts may store it meanwhile.
        char *const p = buffer ? buffer + position * size : nullptr;
        if (p && word && (reinterpret_cast<quintptr>(p) & (sizeof(quint64) - 1)) == 0) {
            const quint64 bits = __atomic_load_n(reinterpret_cast<const quint64 *>(p), __ATOMIC_RELAXED);
            std::memcpy(array, &bits, sizeof(bits));
        } else if (buffer && word)
            std::memcpy(array, buffer + position * size, sizeof(quint64));
        else if (buffer)
            std::memcpy(array, buffer + position * size, size_t(count * size));
        else
            zebLogError() << "qthDistributedBufferManager::get(qint32, qlonglong, void*, qlonglong): rank" << from
                          << "has no buffer";
    });
    if (!word)
        r.blockReads.fetch_sub(1, std::memory_order_release);
}

Q_NEVER_INLINE void lockedPut(qthDistributedBufferManagerPrivate *d, qint32 dest, qlonglong position, void *array,
                               qlonglong count, qlonglong size)
{
    access<true>(d, dest, [&](char *buffer) {
        if (buffer)
            std::memcpy(buffer + position * size, array, size_t(count * size));
        else
            zebLogError() << "qthDistributedBufferManager::put(qint32, qlonglong, void*, qlonglong): rank" << dest
                          << "has no buffer";
    });
}

} // namespace

void qthDistributedBufferManager::get(qint32 from, qlonglong position, void *array, qlonglong count)
{
    if (Q_UNLIKELY(!d->validRank(from) || position < 0 || count < 0)) {
        logBadAccess("qthDistributedBufferManager::get(qint32, qlonglong, void*, qlonglong):", from, position, count);
        return;
    }
    const qlonglong size = d->objectSize.load(std::memory_order_relaxed);
    if (count * size == qlonglong(sizeof(quint64)) && d->tryGetWord(from, position * size, array))
        return;
    lockedGet(d, from, position, array, count, size);
}

void qthDistributedBufferManager::put(qint32 dest, qlonglong position, void *array, qlonglong count)
{
    if (Q_UNLIKELY(!d->validRank(dest) || position < 0 || count < 0)) {
        logBadAccess("qthDistributedBufferManager::put(qint32, qlonglong, void*, qlonglong):", dest, position, count);
        return;
    }
    const qlonglong size = d->objectSize.load(std::memory_order_relaxed);
    if (count * size == qlonglong(sizeof(quint64)) && d->tryPutWord(dest, position * size, array))
        return;
    lockedPut(d, dest, position, array, count, size);
}

namespace {

using ElementOperation = void (zebDistributedBufferOperationManager::*)(char *, void *, qlonglong);

void applyOperation(qthDistributedBufferManagerPrivate *d, zebDistributedBufferOperationManager *operations,
                    ElementOperation operation, const char *context, qint32 dest, qlonglong position,
                    void *array, qlonglong count)
{
    if (!d->validRank(dest) || position < 0 || count < 0) {
        zebLogError() << context << "bad rank" << dest << "position" << position << "or count" << count;
        return;
    }
    if (!operations) {
        zebLogError() << context << "no operation manager installed (allocate<T>() installs one)";
        return;
    }
    const qlonglong size = d->objectSize.load(std::memory_order_relaxed);
    access<true>(d, dest, [&](char *buffer) {
        if (buffer)
            (operations->*operation)(buffer + position * size, array, count);
        else
            zebLogError() << context << "rank" << dest << "has no buffer";
    });
}

} // namespace

void qthDistributedBufferManager::addAssign(qint32 dest, qlonglong position, void *array, qlonglong count)
{
    applyOperation(d, operationManager, &zebDistributedBufferOperationManager::addAssign,
                   "qthDistributedBufferManager::addAssign(qint32, qlonglong, void*, qlonglong):",
                   dest, position, array, count);
}

void qthDistributedBufferManager::subAssign(qint32 dest, qlonglong position, void *array, qlonglong count)
{
    applyOperation(d, operationManager, &zebDistributedBufferOperationManager::subAssign,
                   "qthDistributedBufferManager::subAssign(qint32, qlonglong, void*, qlonglong):",
                   dest, position, array, count);
}

void qthDistributedBufferManager::mulAssign(qint32 dest, qlonglong position, void *array, qlonglong count)
{
    applyOperation(d, operationManager, &zebDistributedBufferOperationManager::mulAssign,
                   "qthDistributedBufferManager::mulAssign(qint32, qlonglong, void*, qlonglong):",
                   dest, position, array, count);
}

void qthDistributedBufferManager::divAssign(qint32 dest, qlonglong position, void *array, qlonglong count)
{
    applyOperation(d, operationManager, &zebDistributedBufferOperationManager::divAssign,
                   "qthDistributedBufferManager::divAssign(qint32, qlonglong, void*, qlonglong):",
                   dest, position, array, count);
}

bool qthDistributedBufferManager::compareAndSwap(qint32 dest, qlonglong position, void *array, void *compare)
{
    if (!d->validRank(dest) || position < 0) {
        zebLogError() << "qthDistributedBufferManager::compareAndSwap(qint32, qlonglong, void*, void*): bad rank"
                      << dest << "or position" << position;
        return false;
    }
    if (!operationManager) {
        zebLogError() << "qthDistributedBufferManager::compareAndSwap(qint32, qlonglong, void*, void*):"
                      << "no operation manager installed (allocate<T>() installs one)";
        return false;
    }
    char *buffer = d->ranks[dest].buffer.load(std::memory_order_relaxed);
    if (!buffer) {
        zebLogError() << "qthDistributedBufferManager::compareAndSwap(qint32, qlonglong, void*, void*): rank" << dest
                      << "has no buffer";
        return false;
    }
    // The operation manager's mutex serialises all compare-and-swaps.
    return operationManager->compareAndSwap(buffer + position * d->objectSize.load(std::memory_order_relaxed),
                                            array, compare);
}

void *qthDistributedBufferManager::directBuffer(qint32 rank)
{
    // Set by the collective allocation, whose closing barrier orders it
    // before any read here.
    return d->validRank(rank) ? d->ranks[rank].buffer.load(std::memory_order_relaxed) : nullptr;
}

bool qthDistributedBufferManager::canHandleOperationManager()
{
    return d->communicator->wid() == 0;
}
