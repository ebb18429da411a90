#include "qthDistributedCommunicator.h"

#include "qthDistributedBarrier.h"
#include "qthDistributedBufferManager.h"
#include "qthDistributedLocalMessage.h"
#include "qthDistributedRequest.h"
#include "qthTask.h"
#include "zebSpinLock.h"

#include <zebLog.h>

#include <QFile>

#include <QVector>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <system_error>

#include <sys/resource.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// The rank of the calling thread, valid for one exec of one communicator:
// every exec draws a new run id, so entries left by earlier runs never match.
struct ThreadRank
{
    quint64 run = 0;
    int wid = 0;
};
thread_local ThreadRank threadRank;
std::atomic<quint64> lastRunId{0};

// The messages waiting for one rank and the consumed message objects kept
// for reuse; both guarded by the rank's spin lock. Each rank's record sits
// on cache lines of its own.
struct alignas(64) RankQueue
{
    zebSpinLock lock;
    QVector<qthDistributedLocalMessage *> queue;
    QVector<qthDistributedLocalMessage *> freeList;
    // Bumped on every arrival, so a waiting receiver rescans only when
    // something new came in.
    std::atomic<quint64> arrivals{0};
    // Messages in the queue, so that a receiver takes the lock only when
    // there is something to look at.
    std::atomic<int> queued{0};

    ~RankQueue()
    {
        qDeleteAll(queue);
        qDeleteAll(freeList);
    }
};

// Small point-to-point payloads travel through a ring of cells per pair of
// ranks, each cell one cache line, so that a one-element message costs
// about two cache-line transfers and takes no lock another rank holds.
// Larger payloads, byte arrays and messages that find the ring full go
// through the target's queue; every message of a pair carries an order
// number, so the receiver still takes one sender's messages under one tag
// in the order they were sent.
constexpr int ChannelCells = 16;
constexpr int CellBytes = 40;

struct alignas(64) ChannelCell
{
    // One past the ring position of the message the cell holds, published
    // after its contents.
    std::atomic<quint64> stamp{0};
    quint64 order = 0;
    int tag = 0;
    int bytes = 0;
    char data[CellBytes];
};

struct PendingCell
{
    quint64 order;
    int tag;
    int bytes;
    char data[CellBytes];
};

struct alignas(64) Channel
{
    ChannelCell cells[ChannelCells];
    // Messages the receiver has taken out of the ring.
    alignas(64) std::atomic<quint64> head{0};
    // The sender's side.
    alignas(64) zebSpinLock sendLock;
    quint64 tail = 0;
    quint64 headSeen = 0;
    quint64 order = 0;
    // The receiver's side: messages taken out of the ring but not yet
    // received, oldest first.
    alignas(64) zebSpinLock receiveLock;
    quint64 next = 0;
    std::vector<PendingCell> pending;
};

// What a rank publishes for a collective: its send and receive blocks.
struct alignas(64) CollectiveSlot
{
    const void *send = nullptr;
    void *recv = nullptr;
    // The number of rooted collectives (broadcasts, small reduces and
    // gathers to one rank) this rank has taken part in. Every rank takes
    // part in the same ones in the same order, so the count names the
    // collective on every rank.
    quint64 sequence = 0;
    // The counters below are written by the other ranks while this rank is
    // a root; each sits on a line of its own.
    // Ranks that have copied this rank's block (broadcast, reduce to all).
    // One set of counters per root: a rank that has moved on to a
    // collective with another root cannot disturb them.
    alignas(64) std::atomic<int> copies{0};
    // Ranks that have published their blocks for this root.
    alignas(64) std::atomic<int> arrivals{0};
    // The sequence number of the last collective this root has completed.
    alignas(64) std::atomic<quint64> done{0};
};

// Up to this many bytes a rank's part of a collective travels inline in its
// own slot instead of by pointer, so a one-element broadcast, reduce or
// gather costs one cache-line transfer per reader and no rank waits for the
// readers of its block.
constexpr qlonglong InlineBytes = 448;

// The inline half of a rank's collective record, written by its owner only.
// Four buffers take turns by the collective's number: a rank refills a
// buffer only when every other rank has completed the collective that last
// used it, which it rarely has to wait for, as that collective lies four
// back; ranks that run ahead of a slow one thus keep going for a while.
struct alignas(64) InlineSlot
{
    struct alignas(64) Buffer
    {
        // The number of the collective whose data the buffer holds,
        // published after the data.
        std::atomic<quint64> stamp{0};
        char data[InlineBytes];
    };
    static constexpr int Depth = 4;
    Buffer buffers[Depth];
    // The number of the last inline collective the owner has completed.
    alignas(64) std::atomic<quint64> completed{0};
    // Private to the owner: the collective that last filled each buffer, and
    // lower bounds of the other ranks' completed counts (a block of its own,
    // padded so that no two ranks' blocks share a cache line).
    alignas(64) quint64 lastFill[Depth] = {};
    std::unique_ptr<quint64[]> known;

    // The owner's entry for rank r, the table made at the owner's first
    // inline collective. Rank r's entry is element r + 8: eight spare
    // elements on either side keep other allocations off its cache lines.
    quint64 &knownOf(int r, int ranks)
    {
        if (Q_UNLIKELY(!known))
            known.reset(new quint64[size_t(ranks) + 16]());
        return known[size_t(r) + 8];
    }
};

template <typename T, bool Integral = std::is_integral<T>::value>
struct Wrap { using type = T; };
template <typename T>
struct Wrap<T, true> { using type = std::make_unsigned_t<T>; };

// Combines one incoming block into the accumulated one; integers wrap on
// overflow instead of being undefined.
template <typename T>
void combine(zebDistributedCommunicator::OperationType operation, T *accumulated, const T *incoming, qlonglong count)
{
    using W = typename Wrap<T>::type;
    switch (operation) {
    case zebDistributedCommunicator::Min:
        for (qlonglong i = 0; i < count; ++i)
            accumulated[i] = incoming[i] < accumulated[i] ? incoming[i] : accumulated[i];
        break;
    case zebDistributedCommunicator::Max:
        for (qlonglong i = 0; i < count; ++i)
            accumulated[i] = incoming[i] > accumulated[i] ? incoming[i] : accumulated[i];
        break;
    case zebDistributedCommunicator::Sum:
        for (qlonglong i = 0; i < count; ++i)
            accumulated[i] = T(W(accumulated[i]) + W(incoming[i]));
        break;
    case zebDistributedCommunicator::Product:
        for (qlonglong i = 0; i < count; ++i)
            accumulated[i] = T(W(accumulated[i]) * W(incoming[i]));
        break;
    default:
        break;
    }
}

// Reduces the elements [begin, end) of all ranks' send blocks into the
// root's receive block: the root's own block first, then the other ranks in
// increasing order, so every element is combined in the same order whichever
// rank computes it. Blocks of a few thousand elements keep the accumulated
// part in the first-level cache while the ranks' blocks stream past.
template <typename T>
void reduceRange(const CollectiveSlot *published, int ranks, int root,
                 zebDistributedCommunicator::OperationType operation, qlonglong begin, qlonglong end)
{
    constexpr qlonglong Block = 2048;
    T *out = static_cast<T *>(published[root].recv);
    const T *own = static_cast<const T *>(published[root].send);
    for (qlonglong b = begin; b < end; b += Block) {
        const qlonglong length = std::min(Block, end - b);
        if (out != own)
            std::memmove(out + b, own + b, size_t(length) * sizeof(T));
        if (operation == zebDistributedCommunicator::None)
            continue;
        for (int r = 0; r < ranks; ++r) {
            if (r != root)
                combine<T>(operation, out + b, static_cast<const T *>(published[r].send) + b, length);
        }
    }
}

bool reduceTypeSupported(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool reduceOperationSupported(int operation)
{
    return unsigned(operation) <= unsigned(zebDistributedCommunicator::Product);
}

void reduceRangeOfType(int type, const CollectiveSlot *published, int ranks, int root,
                       zebDistributedCommunicator::OperationType operation, qlonglong begin, qlonglong end)
{
    switch (type) {
    case QMetaType::Int:
        reduceRange<int>(published, ranks, root, operation, begin, end);
        break;
    case QMetaType::Long:
        reduceRange<long>(published, ranks, root, operation, begin, end);
        break;
    case QMetaType::LongLong:
        reduceRange<qlonglong>(published, ranks, root, operation, begin, end);
        break;
    case QMetaType::Float:
        reduceRange<float>(published, ranks, root, operation, begin, end);
        break;
    case QMetaType::Double:
        reduceRange<double>(published, ranks, root, operation, begin, end);
        break;
    default:
        break;
    }
}

void combineOfType(int type, zebDistributedCommunicator::OperationType operation, void *accumulated,
                   const void *incoming, qlonglong count)
{
    switch (type) {
    case QMetaType::Int:
        combine<int>(operation, static_cast<int *>(accumulated), static_cast<const int *>(incoming), count);
        break;
    case QMetaType::Long:
        combine<long>(operation, static_cast<long *>(accumulated), static_cast<const long *>(incoming), count);
        break;
    case QMetaType::LongLong:
        combine<qlonglong>(operation, static_cast<qlonglong *>(accumulated), static_cast<const qlonglong *>(incoming), count);
        break;
    case QMetaType::Float:
        combine<float>(operation, static_cast<float *>(accumulated), static_cast<const float *>(incoming), count);
        break;
    case QMetaType::Double:
        combine<double>(operation, static_cast<double *>(accumulated), static_cast<const double *>(incoming), count);
        break;
    default:
        break;
    }
}

void waitUntil(const std::atomic<int> &value, int expected)
{
    int round = 0;
    while (value.load(std::memory_order_acquire) != expected)
        zebSpinLock::relax(round);
}

// The threads that run the ranks. They are kept between runs, so repeated
// exec() calls create no threads, and every task of a run has a thread of
// its own: the ranks wait for each other in barriers, so none may queue
// behind another. Built on the standard library's primitives, whose
// synchronisation the thread checkers understand.
class RankPool
{
public:
    ~RankPool()
    {
        {
            std::lock_guard<std::mutex> locker(mutex);
            stopping = true;
        }
        start.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }

    // Runs job(0) .. job(count - 1), each on a pool thread of its own; false,
    // and nothing runs, when the system cannot start that many threads
    // (*error says why).
    bool run(int count, std::function<void(int)> job, QString *error)
    {
        std::lock_guard<std::mutex> locker(mutex);
        while (int(threads.size()) < count) {
            const int index = int(threads.size());
            try {
                threads.emplace_back([this, index] { work(index); });
            } catch (const std::system_error &failure) {
                *error = QString::fromLocal8Bit(failure.what());
                return false;
            }
        }
        this->job = std::move(job);
        jobCount = count;
        remaining = count;
        ++generation;
        start.notify_all();
        return true;
    }

    void waitForDone()
    {
        std::unique_lock<std::mutex> locker(mutex);
        done.wait(locker, [this] { return remaining == 0; });
    }

private:
    void work(int index)
    {
        std::unique_lock<std::mutex> locker(mutex);
        // A thread created for a running job takes part in it.
        quint64 seen = generation - 1;
        for (;;) {
            start.wait(locker, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            if (index >= jobCount)
                continue;
            std::function<void(int)> task = job;
            locker.unlock();
            task(index);
            locker.lock();
            if (--remaining == 0)
                done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable start;
    std::condition_variable done;
    std::vector<std::thread> threads;
    std::function<void(int)> job;
    quint64 generation = 0;
    int jobCount = 0;
    int remaining = 0;
    bool stopping = false;
};

} // namespace

class qthDistributedCommunicatorPrivate
{
public:
    ~qthDistributedCommunicatorPrivate() { freeChannels(); }

    bool validRank(int rank) const { return rank >= 0 && rank < rankCount.load(std::memory_order_relaxed); }
    void resizeRanks(int n);
    void deliver(int target, qthDistributedLocalMessage *message);
    qthDistributedLocalMessage *recycledMessage(int target);
    void sendSmall(int target, const void *data, qlonglong bytes, int source, int tag, quint64 order);
    qlonglong receiveBytes(int me, int source, int tag, void *data, qlonglong bytes);
    void recycle(int me, qthDistributedLocalMessage *message);

    // A pair's channel is made when the pair first talks, so ranks that never
    // talk to each other cost nothing: memory follows the traffic, not the
    // square of the rank count.
    Channel &channel(int source, int target)
    {
        std::atomic<Channel *> *row = channelRows[size_t(source)].load(std::memory_order_acquire);
        if (Q_UNLIKELY(!row))
            row = makeRow(source);
        Channel *c = row[target].load(std::memory_order_acquire);
        if (Q_UNLIKELY(!c))
            c = makeChannel(row[size_t(target)]);
        return *c;
    }
    std::atomic<Channel *> *makeRow(int source);
    static Channel *makeChannel(std::atomic<Channel *> &slot);
    void freeChannels();
    // False when the channel is full; the caller holds its send lock.
    static bool sendToChannel(Channel &c, const void *data, qlonglong bytes, int tag, quint64 order);
    // Moves what the channel holds to its pending list; receive lock held.
    static void drain(Channel &c);
    // The oldest message from source with tag, waiting for one to arrive:
    // either entry pending of the channel's pending list or a message taken
    // from the queue. Returns with the channel's receive lock held.
    struct Found
    {
        int pending;
        qthDistributedLocalMessage *message;
        Channel *channel;
    };
    Found find(int me, int source, int tag);
    std::unique_ptr<std::atomic<std::atomic<Channel *> *>[]> channelRows;
    int channelRanks = 0;

    std::atomic<int> rankCount{1};
    std::vector<std::unique_ptr<RankQueue>> ranks;
    std::unique_ptr<CollectiveSlot[]> published;
    std::unique_ptr<InlineSlot[]> inlined;

    // Copies bytes into the own buffer of collective number once no rank
    // can still be reading that buffer's previous contents.
    void publishInline(int me, int n, quint64 number, const void *data, qlonglong bytes);
    // Waits until rank r has published collective number and returns its data.
    const void *inlineData(int me, int r, quint64 number);
    // Starts fetching every rank's buffer of collective number, so that the
    // cache misses of a reader of all ranks overlap instead of queueing.
    void prefetchInline(int n, quint64 number)
    {
        for (int r = 0; r < n; ++r)
            __builtin_prefetch(&inlined[size_t(r)].buffers[number % InlineSlot::Depth]);
    }
    void completeInline(int me, quint64 number)
    {
        inlined[size_t(me)].completed.store(number, std::memory_order_release);
    }
    // Publishes the root's block (as a pointer) to the other ranks and waits
    // until they have copied it: a flag and a counter instead of a barrier.
    template <typename Copy>
    void broadcastBlock(int me, int root, int n, const void *block, Copy copy);

    // The two halves of a rooted collective without barriers: the other
    // ranks announce their published blocks to the root and wait until the
    // root has completed collective number; the root waits for them.
    void announceToRoot(int root) { published[size_t(root)].arrivals.fetch_add(1, std::memory_order_acq_rel); }
    void waitForOthers(int root, int n)
    {
        waitUntil(published[size_t(root)].arrivals, n - 1);
        published[size_t(root)].arrivals.store(0, std::memory_order_relaxed);
    }
    void waitForRoot(int root, quint64 number)
    {
        int round = 0;
        while (published[size_t(root)].done.load(std::memory_order_acquire) < number)
            zebSpinLock::relax(round);
    }
    std::atomic<bool> active{false};
    std::atomic<quint64> run{0};
    RankPool pool;
    std::mutex mutex;
    zebDistributedBufferManager *bufferManager = nullptr;
    qthDistributedBarrier *barrier = nullptr;
    bool initialized = false;
    bool gui = false;
};

template <typename Copy>
void qthDistributedCommunicatorPrivate::broadcastBlock(int me, int root, int n, const void *block, Copy copy)
{
    const quint64 number = ++published[size_t(me)].sequence;
    if (me == root) {
        published[size_t(root)].send = block;
        published[size_t(root)].done.store(number, std::memory_order_release);
        // The root's block must stay untouched until every rank has copied it.
        waitUntil(published[size_t(root)].copies, n - 1);
        published[size_t(root)].copies.store(0, std::memory_order_relaxed);
    } else {
        waitForRoot(root, number);
        copy(published[size_t(root)].send);
        published[size_t(root)].copies.fetch_add(1, std::memory_order_acq_rel);
    }
}

void qthDistributedCommunicatorPrivate::resizeRanks(int n)
{
    ranks.clear();
    ranks.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        ranks.emplace_back(new RankQueue);
    published.reset(new CollectiveSlot[size_t(n)]);
    freeChannels();
    channelRows.reset(new std::atomic<std::atomic<Channel *> *>[size_t(n)]());
    channelRanks = n;
    // Each rank makes its table of the others' progress at its first inline
    // collective, on its own thread.
    inlined.reset(new InlineSlot[size_t(n)]);
}

std::atomic<Channel *> *qthDistributedCommunicatorPrivate::makeRow(int source)
{
    std::atomic<Channel *> *made = new std::atomic<Channel *>[size_t(channelRanks)]();
    std::atomic<Channel *> *expected = nullptr;
    if (channelRows[size_t(source)].compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    delete[] made;
    return expected;
}

Channel *qthDistributedCommunicatorPrivate::makeChannel(std::atomic<Channel *> &slot)
{
    Channel *made = new Channel;
    Channel *expected = nullptr;
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return expected;
}

void qthDistributedCommunicatorPrivate::freeChannels()
{
    if (!channelRows)
        return;
    for (int source = 0; source < channelRanks; ++source) {
        std::atomic<Channel *> *row = channelRows[size_t(source)].load(std::memory_order_relaxed);
        if (!row)
            continue;
        for (int target = 0; target < channelRanks; ++target)
            delete row[target].load(std::memory_order_relaxed);
        delete[] row;
    }
    channelRows.reset();
    channelRanks = 0;
}

void qthDistributedCommunicatorPrivate::publishInline(int me, int n, quint64 number, const void *data, qlonglong bytes)
{
    InlineSlot &own = inlined[size_t(me)];
    const int b = int(number % InlineSlot::Depth);
    const quint64 previous = own.lastFill[b];
    if (previous > 0) {
        for (int r = 0; r < n; ++r) {
            if (r == me || own.knownOf(r, n) >= previous)
                continue;
            int round = 0;
            quint64 seen;
            while ((seen = inlined[size_t(r)].completed.load(std::memory_order_acquire)) < previous)
                zebSpinLock::relax(round);
            own.knownOf(r, n) = seen;
        }
    }
    InlineSlot::Buffer &buffer = own.buffers[b];
    if (bytes > 0)
        std::memcpy(buffer.data, data, size_t(bytes));
    buffer.stamp.store(number, std::memory_order_release);
    own.lastFill[b] = number;
}

const void *qthDistributedCommunicatorPrivate::inlineData(int me, int r, quint64 number)
{
    const InlineSlot::Buffer &buffer = inlined[size_t(r)].buffers[number % InlineSlot::Depth];
    int round = 0;
    while (buffer.stamp.load(std::memory_order_acquire) != number)
        zebSpinLock::relax(round);
    // A rank publishes a collective only after completing the one before.
    quint64 &known = inlined[size_t(me)].knownOf(r, rankCount.load(std::memory_order_relaxed));
    if (known + 1 < number)
        known = number - 1;
    return buffer.data;
}

// Up to this size a payload is copied inside the queue's critical section,
// which saves a lock hand-over per message; larger ones are copied outside
// it, so as not to hold up the rank's other senders.
constexpr qlonglong SmallMessage = 4096;

void qthDistributedCommunicatorPrivate::sendSmall(int target, const void *data, qlonglong bytes, int source, int tag,
                                                  quint64 order)
{
    RankQueue &q = *ranks[size_t(target)];
    q.lock.lock();
    qthDistributedLocalMessage *message = nullptr;
    if (!q.freeList.isEmpty()) {
        message = q.freeList.last();
        q.freeList.removeLast();
    } else {
        q.lock.unlock();
        message = new qthDistributedLocalMessage;
        q.lock.lock();
    }
    if (!message->setBytes(data, bytes)) {
        q.freeList.append(message);
        q.lock.unlock();
        return;
    }
    message->setTag(tag);
    message->setSource(source);
    message->setOrder(order);
    q.queue.append(message);
    q.queued.fetch_add(1, std::memory_order_release);
    q.arrivals.fetch_add(1, std::memory_order_release);
    q.lock.unlock();
}

bool qthDistributedCommunicatorPrivate::sendToChannel(Channel &c, const void *data, qlonglong bytes, int tag,
                                                      quint64 order)
{
    if (c.tail - c.headSeen >= ChannelCells) {
        c.headSeen = c.head.load(std::memory_order_acquire);
        if (c.tail - c.headSeen >= ChannelCells)
            return false;
    }
    ChannelCell &cell = c.cells[c.tail % ChannelCells];
    cell.order = order;
    cell.tag = tag;
    cell.bytes = int(bytes);
    if (bytes > 0)
        std::memcpy(cell.data, data, size_t(bytes));
    ++c.tail;
    cell.stamp.store(c.tail, std::memory_order_release);
    return true;
}

void qthDistributedCommunicatorPrivate::drain(Channel &c)
{
    const quint64 first = c.next;
    for (;;) {
        const ChannelCell &cell = c.cells[c.next % ChannelCells];
        if (cell.stamp.load(std::memory_order_acquire) != c.next + 1)
            break;
        PendingCell pending;
        pending.order = cell.order;
        pending.tag = cell.tag;
        pending.bytes = cell.bytes;
        std::memcpy(pending.data, cell.data, size_t(cell.bytes));
        c.pending.push_back(pending);
        ++c.next;
    }
    if (c.next != first)
        c.head.store(c.next, std::memory_order_release);
}

namespace {
int firstPending(const std::vector<PendingCell> &pending, int tag)
{
    for (size_t i = 0, n = pending.size(); i < n; ++i) {
        if (pending[i].tag == tag)
            return int(i);
    }
    return -1;
}
} // namespace

qthDistributedCommunicatorPrivate::Found qthDistributedCommunicatorPrivate::find(int me, int source, int tag)
{
    Channel &c = channel(source, me);
    RankQueue &q = *ranks[size_t(me)];
    int round = 0;
    c.receiveLock.lock();
    for (;;) {
        const quint64 seen = q.arrivals.load(std::memory_order_acquire);
        drain(c);
        int p = firstPending(c.pending, tag);
        // A message in the queue can be older than the first matching one
        // of the channel: the order numbers of the pair decide.
        if (q.queued.load(std::memory_order_acquire) > 0) {
            q.lock.lock();
            for (int i = 0, n = q.queue.size(); i < n; ++i) {
                qthDistributedLocalMessage *message = q.queue.at(i);
                if (message->tag() != tag || message->source() != source)
                    continue;
                if (p < 0) {
                    // Whatever the sender put in the channel before this
                    // message is visible now that the lock is held.
                    drain(c);
                    p = firstPending(c.pending, tag);
                }
                if (p < 0 || c.pending[size_t(p)].order > message->order()) {
                    q.queue.remove(i);
                    q.queued.fetch_sub(1, std::memory_order_relaxed);
                    q.lock.unlock();
                    return Found{-1, message, &c};
                }
                break;
            }
            q.lock.unlock();
        }
        if (p >= 0)
            return Found{p, nullptr, &c};
        const ChannelCell &cell = c.cells[c.next % ChannelCells];
        const quint64 expected = c.next + 1;
        c.receiveLock.unlock();
        while (cell.stamp.load(std::memory_order_acquire) != expected
               && q.arrivals.load(std::memory_order_acquire) == seen)
            zebSpinLock::relax(round);
        c.receiveLock.lock();
    }
}

qlonglong qthDistributedCommunicatorPrivate::receiveBytes(int me, int source, int tag, void *data, qlonglong bytes)
{
    // The common case of a ping-pong: nothing pending, and the next message
    // of the ring is the one asked for. It is copied straight out of its cell.
    {
        Channel &c = channel(source, me);
        RankQueue &q = *ranks[size_t(me)];
        c.receiveLock.lock();
        const quint64 seen = q.arrivals.load(std::memory_order_acquire);
        // Only while the queue is empty: a message already in it would not
        // end the wait below.
        if (c.pending.empty() && q.queued.load(std::memory_order_acquire) == 0) {
            const ChannelCell &cell = c.cells[c.next % ChannelCells];
            const quint64 expected = c.next + 1;
            int round = 0;
            while (cell.stamp.load(std::memory_order_acquire) != expected
                   && q.arrivals.load(std::memory_order_acquire) == seen)
                zebSpinLock::relax(round);
            // The queue is looked at after the cell: a message the sender
            // queued before this one is visible by then.
            if (cell.stamp.load(std::memory_order_acquire) == expected && cell.tag == tag
                && q.queued.load(std::memory_order_acquire) == 0) {
                const qlonglong available = cell.bytes;
                const qlonglong copied = std::min(bytes, available);
                if (copied > 0)
                    std::memcpy(data, cell.data, size_t(copied));
                ++c.next;
                c.head.store(c.next, std::memory_order_release);
                c.receiveLock.unlock();
                return available;
            }
        }
        c.receiveLock.unlock();
    }
    const Found found = find(me, source, tag);
    Channel &c = *found.channel;
    if (!found.message) {
        const PendingCell &pending = c.pending[size_t(found.pending)];
        // Never read past what the message holds.
        const qlonglong available = pending.bytes;
        const qlonglong copied = std::min(bytes, available);
        if (copied > 0)
            std::memcpy(data, pending.data, size_t(copied));
        c.pending.erase(c.pending.begin() + found.pending);
        c.receiveLock.unlock();
        return available;
    }
    c.receiveLock.unlock();
    qthDistributedLocalMessage *message = found.message;
    const qlonglong available = message->byteSize();
    const qlonglong copied = std::min(bytes, available);
    if (copied > 0)
        std::memcpy(data, message->buffer(), size_t(copied));
    recycle(me, message);
    return available;
}

qthDistributedLocalMessage *qthDistributedCommunicatorPrivate::recycledMessage(int target)
{
    RankQueue &q = *ranks[size_t(target)];
    qthDistributedLocalMessage *message = nullptr;
    q.lock.lock();
    if (!q.freeList.isEmpty()) {
        message = q.freeList.last();
        q.freeList.removeLast();
    }
    q.lock.unlock();
    return message ? message : new qthDistributedLocalMessage;
}

void qthDistributedCommunicatorPrivate::deliver(int target, qthDistributedLocalMessage *message)
{
    RankQueue &q = *ranks[size_t(target)];
    q.lock.lock();
    q.queue.append(message);
    q.queued.fetch_add(1, std::memory_order_release);
    q.arrivals.fetch_add(1, std::memory_order_release);
    q.lock.unlock();
}

void qthDistributedCommunicatorPrivate::recycle(int me, qthDistributedLocalMessage *message)
{
    message->release();
    RankQueue &q = *ranks[size_t(me)];
    q.lock.lock();
    q.freeList.append(message);
    q.lock.unlock();
}

qthDistributedCommunicator::qthDistributedCommunicator()
    : d(new qthDistributedCommunicatorPrivate)
{
}

qthDistributedCommunicator::~qthDistributedCommunicator()
{
    uninitialize();
    delete d->barrier;
    d->barrier = nullptr;
    delete d;
}

void qthDistributedCommunicator::initialize()
{
    d->initialized = true;
}

bool qthDistributedCommunicator::initialized()
{
    return d->initialized;
}

void qthDistributedCommunicator::uninitialize()
{
    d->pool.waitForDone();
    // Forget the ranks of the threads: no later call matches the last run.
    d->run.store(0, std::memory_order_relaxed);
}

bool qthDistributedCommunicator::active()
{
    return d->active.load(std::memory_order_acquire);
}

void qthDistributedCommunicator::spawn(QStringList hosts, QString wrapper, QMap<QString, QString> options)
{
    Q_UNUSED(wrapper);
    if (d->active.load(std::memory_order_acquire)) {
        zebLogError() << "qthDistributedCommunicator::spawn(QStringList, QString, QMap<QString,QString>):"
                      << "ranks are running, spawn ignored";
        return;
    }
    auto gui = options.constFind(QStringLiteral("gui"));
    if (gui != options.constEnd())
        d->gui = gui.value() == QLatin1String("true");

    const int n = hosts.size();
    zebLogDebug() << "spawning" << n << "qthreads";
    if (n < 1) {
        zebLogError() << "qthDistributedCommunicator::spawn(QStringList, QString, QMap<QString,QString>):"
                      << "no host given, nothing spawned";
        return;
    }
    // Every rank is a thread of this process: a count the machine cannot run
    // is refused before anything is made for it, and a run after the refusal
    // runs nothing.
    const int most = maximumRanks();
    if (n > most) {
        zebLogError() << "qthDistributedCommunicator::spawn(QStringList, QString, QMap<QString,QString>):" << n
                      << "ranks are more than the" << most << "threads this machine runs, nothing spawned";
        delete d->barrier;
        d->barrier = nullptr;
        return;
    }
    // A barrier counts a fixed number of ranks: a spawn with another rank
    // count needs a new one.
    if (!d->barrier || d->barrier->count() != n) {
        delete d->barrier;
        d->barrier = new qthDistributedBarrier(n);
    }
    d->rankCount.store(n, std::memory_order_relaxed);
    d->resizeRanks(n);
}

void qthDistributedCommunicator::exec(QRunnable *runnable)
{
    if (!d->barrier) {
        zebLogError() << "qthDistributedCommunicator::exec(QRunnable*): called before spawn, nothing runs";
        return;
    }
    if (!runnable) {
        zebLogError() << "qthDistributedCommunicator::exec(QRunnable*): null runnable, nothing runs";
        return;
    }
    if (d->active.load(std::memory_order_acquire)) {
        zebLogError() << "qthDistributedCommunicator::exec(QRunnable*): ranks are running already";
        return;
    }
    const int n = d->rankCount.load(std::memory_order_relaxed);
    d->run.store(++lastRunId, std::memory_order_relaxed);
    d->active.store(true, std::memory_order_release);
    const int first = d->gui ? 1 : 0;
    auto runRank = [this, runnable, first](int index) {
        qthTask task(this, runnable, index + first);
        task.run();
    };
    QString error;
    if (!d->pool.run(d->gui ? n - 1 : n, runRank, &error)) {
        zebLogError() << "qthDistributedCommunicator::exec(QRunnable*): cannot start the threads of" << n
                      << "ranks (" << error << "), nothing runs";
        d->active.store(false, std::memory_order_release);
        return;
    }
    if (d->gui) {
        zebLogDebug() << "GUI application, run main thread code";
        qthTask own(this, runnable, 0);
        own.run();
        zebLogDebug() << "GUI application, done, wait for other threads";
    }
    d->pool.waitForDone();
    d->active.store(false, std::memory_order_release);
}

void qthDistributedCommunicator::unspawn()
{
}

void qthDistributedCommunicator::barrier()
{
    if (!d->active.load(std::memory_order_acquire))
        return;
    d->barrier->wait();
}

int qthDistributedCommunicator::wid()
{
    if (!d->active.load(std::memory_order_acquire))
        return 0;
    const ThreadRank &rank = threadRank;
    return rank.run == d->run.load(std::memory_order_relaxed) ? rank.wid : 0;
}

int qthDistributedCommunicator::size()
{
    if (!d->active.load(std::memory_order_acquire))
        return 1;
    return d->rankCount.load(std::memory_order_relaxed);
}

int qthDistributedCommunicator::maximumRanks()
{
    // A few thousand threads is what one process sensibly runs; the user's
    // process limit, where one is set, bounds it further.
    qint64 most = 4096;
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<qint64>(most, qint64(limit.rlim_cur));
    QFile threadsMax(QStringLiteral("/proc/sys/kernel/threads-max"));
    if (threadsMax.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 system = threadsMax.readAll().trimmed().toLongLong(&ok);
        if (ok && system > 0)
            most = std::min(most, system / 2);
    }
    return int(std::max<qint64>(most, 1));
}

QString qthDistributedCommunicator::type()
{
    return QStringLiteral("qthread");
}

void qthDistributedCommunicator::setWid(int wid)
{
    threadRank.run = d->run.load(std::memory_order_relaxed);
    threadRank.wid = wid;
}

zebDistributedBufferManager *qthDistributedCommunicator::createBufferManager()
{
    barrier();
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (wid() == 0)
            d->bufferManager = new qthDistributedBufferManager(this);
    }
    barrier();
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->bufferManager;
}

void qthDistributedCommunicator::destroyBufferManager(zebDistributedBufferManager *&bufferManager)
{
    barrier();
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (wid() == 0 && bufferManager) {
            if (bufferManager == d->bufferManager)
                d->bufferManager = nullptr;
            delete bufferManager;
        }
    }
    barrier();
    bufferManager = nullptr;
}

void qthDistributedCommunicator::send(void *data, qlonglong count, QMetaType::Type type, int target, int tag)
{
    const qlonglong bytes = count * QMetaType::sizeOf(type);
    if (!d->validRank(target) || count < 0 || (bytes > 0 && !data)) {
        zebLogError() << "qthDistributedCommunicator::send(void*, qlonglong, QMetaType::Type, int, int):"
                      << "bad target" << target << "or count" << count << ", nothing sent";
        return;
    }
    const int me = wid();
    Channel &c = d->channel(me, target);
    c.sendLock.lock();
    const quint64 order = ++c.order;
    if (bytes <= CellBytes && d->sendToChannel(c, data, bytes, tag, order)) {
        c.sendLock.unlock();
        return;
    }
    if (bytes <= SmallMessage) {
        d->sendSmall(target, data, bytes, me, tag, order);
        c.sendLock.unlock();
        return;
    }
    // The copy happens outside the target's lock, so a large message does
    // not hold up the target's other senders.
    qthDistributedLocalMessage *message = d->recycledMessage(target);
    if (!message->setBytes(data, bytes)) {
        d->recycle(target, message);
        c.sendLock.unlock();
        return;
    }
    message->setTag(tag);
    message->setSource(me);
    message->setOrder(order);
    d->deliver(target, message);
    c.sendLock.unlock();
}

void qthDistributedCommunicator::send(QByteArray &array, int target, int tag)
{
    if (!d->validRank(target)) {
        zebLogError() << "qthDistributedCommunicator::send(QByteArray&, int, int): bad target" << target
                      << ", nothing sent";
        return;
    }
    const int me = wid();
    Channel &c = d->channel(me, target);
    qthDistributedLocalMessage *message = d->recycledMessage(target);
    message->array() = array;
    message->setTag(tag);
    message->setSource(me);
    c.sendLock.lock();
    message->setOrder(++c.order);
    d->deliver(target, message);
    c.sendLock.unlock();
}

void qthDistributedCommunicator::receive(void *data, qlonglong count, QMetaType::Type type, int source, int tag)
{
    const qlonglong bytes = count * QMetaType::sizeOf(type);
    if (!d->validRank(source) || count < 0 || (bytes > 0 && !data)) {
        zebLogError() << "qthDistributedCommunicator::receive(void*, qlonglong, QMetaType::Type, int, int):"
                      << "bad source" << source << "or count" << count << ", nothing received";
        return;
    }
    const qlonglong available = d->receiveBytes(wid(), source, tag, data, bytes);
    if (available < bytes)
        zebLogWarn() << "qthDistributedCommunicator::receive(void*, qlonglong, QMetaType::Type, int, int):"
                     << "message from" << source << "tag" << tag << "holds" << available << "bytes,"
                     << bytes << "expected; the rest of the buffer is left unchanged";
}

void qthDistributedCommunicator::receive(QByteArray &array, int source, int tag)
{
    if (!d->validRank(source)) {
        zebLogError() << "qthDistributedCommunicator::receive(QByteArray&, int, int): bad source" << source
                      << ", nothing received";
        return;
    }
    const int me = wid();
    const qthDistributedCommunicatorPrivate::Found found = d->find(me, source, tag);
    Channel &c = *found.channel;
    if (!found.message) {
        // A raw block holds no byte array.
        array = QByteArray();
        c.pending.erase(c.pending.begin() + found.pending);
        c.receiveLock.unlock();
        return;
    }
    c.receiveLock.unlock();
    array = found.message->array();
    d->recycle(me, found.message);
}

void qthDistributedCommunicator::receive(QByteArray &array, int source, int tag, zebDistributedCommunicatorStatus &status)
{
    Q_UNUSED(status);
    receive(array, source, tag);
}

zebDistributedRequest *qthDistributedCommunicator::ireceive(void *data, qlonglong count, QMetaType::Type type, int source, int tag)
{
    return new qthDistributedRequest(data, count, type, source, tag);
}

void qthDistributedCommunicator::wait(zebDistributedRequest *request)
{
    auto *own = dynamic_cast<qthDistributedRequest *>(request);
    if (!own) {
        zebLogError() << "qthDistributedCommunicator::wait(zebDistributedRequest*): not a request of this communicator";
        return;
    }
    receive(own->data, own->count, QMetaType::Type(own->type), own->source, own->tag);
}

void qthDistributedCommunicator::broadcast(void *data, qlonglong count, QMetaType::Type type, int root)
{
    const int n = size();
    if (n == 1)
        return;
    if (!d->validRank(root)) {
        zebLogError() << "qthDistributedCommunicator::broadcast(void*, qlonglong, QMetaType::Type, int): bad root"
                      << root;
        return;
    }
    const qlonglong bytes = std::max<qlonglong>(0, count) * QMetaType::sizeOf(type);
    const int me = wid();
    if (bytes <= InlineBytes) {
        const quint64 number = ++d->published[size_t(me)].sequence;
        if (me == root)
            d->publishInline(me, n, number, data, bytes);
        else if (bytes > 0)
            std::memcpy(data, d->inlineData(me, root, number), size_t(bytes));
        else
            d->inlineData(me, root, number);
        d->completeInline(me, number);
        return;
    }
    d->broadcastBlock(me, root, n, data, [&](const void *block) {
        if (bytes > 0)
            std::memcpy(data, block, size_t(bytes));
    });
}

void qthDistributedCommunicator::broadcast(QVariant &value, int root)
{
    const int n = size();
    if (n == 1)
        return;
    if (!d->validRank(root)) {
        zebLogError() << "qthDistributedCommunicator::broadcast(QVariant&, int): bad root" << root;
        return;
    }
    d->broadcastBlock(wid(), root, n, &value, [&](const void *block) {
        // A shared copy: the variant's payload is not serialised.
        value = *static_cast<const QVariant *>(block);
    });
}

void qthDistributedCommunicator::broadcast(QByteArray &array, int root)
{
    const int n = size();
    if (n == 1)
        return;
    if (!d->validRank(root)) {
        zebLogError() << "qthDistributedCommunicator::broadcast(QByteArray&, int): bad root" << root;
        return;
    }
    d->broadcastBlock(wid(), root, n, &array, [&](const void *block) {
        array = *static_cast<const QByteArray *>(block);
    });
}

void qthDistributedCommunicator::reduce(void *send, void *recv, qlonglong count, QMetaType::Type type,
                                        OperationType operation, int root, bool all)
{
    const int elementSize = QMetaType::sizeOf(type);
    const qlonglong bytes = std::max<qlonglong>(0, count) * elementSize;
    const bool supported = reduceTypeSupported(type) && reduceOperationSupported(operation);
    const int n = size();

    if (n == 1) {
        if (bytes > 0 && send != recv)
            std::memmove(recv, send, size_t(bytes));
        if (!supported)
            zebLogError() << "qthDistributedCommunicator::reduce(void*, void*, qlonglong, QMetaType::Type, OperationType, int, bool):"
                          << "element type" << int(type) << "or operation" << int(operation)
                          << "not supported; the result is the own block, not a reduction";
        return;
    }
    if (!d->validRank(root)) {
        zebLogError() << "qthDistributedCommunicator::reduce(void*, void*, qlonglong, QMetaType::Type, OperationType, int, bool):"
                      << "bad root" << root;
        return;
    }

    const int me = wid();
    const qlonglong count0 = std::max<qlonglong>(0, count);

    // The smallest blocks travel inline: every rank that needs the result
    // combines the published blocks itself, in the same order as below.
    if (supported && bytes <= InlineBytes) {
        const quint64 number = ++d->published[size_t(me)].sequence;
        d->publishInline(me, n, number, send, bytes);
        if (all || me == root) {
            d->prefetchInline(n, number);
            const void *rootBlock = d->inlineData(me, root, number);
            if (bytes > 0)
                std::memcpy(recv, rootBlock, size_t(bytes));
            for (int r = 0; r < n; ++r) {
                if (r == root)
                    continue;
                combineOfType(type, operation, recv, d->inlineData(me, r, number), count0);
            }
        }
        d->completeInline(me, number);
        return;
    }

    d->published[size_t(me)].send = send;
    d->published[size_t(me)].recv = recv;

    // Small blocks are reduced by the root alone, without barriers: the
    // others announce their blocks and wait until the root is done.
    if (supported && bytes <= 16384) {
        const quint64 number = ++d->published[size_t(me)].sequence;
        if (me != root) {
            d->announceToRoot(root);
            d->waitForRoot(root, number);
            if (all) {
                if (bytes > 0)
                    std::memcpy(recv, d->published[size_t(root)].recv, size_t(bytes));
                d->published[size_t(root)].copies.fetch_add(1, std::memory_order_acq_rel);
            }
            return;
        }
        d->waitForOthers(root, n);
        reduceRangeOfType(type, d->published.get(), n, root, operation, 0, count0);
        d->published[size_t(root)].done.store(number, std::memory_order_release);
        if (all) {
            waitUntil(d->published[size_t(root)].copies, n - 1);
            d->published[size_t(root)].copies.store(0, std::memory_order_relaxed);
        }
        return;
    }
    barrier();

    if (!supported) {
        // Nothing is combined and nothing is handed out as if it were a result.
        if (me == root) {
            if (bytes > 0 && send != recv)
                std::memmove(recv, send, size_t(bytes));
            for (int r = 0; r < n; ++r) {
                if (r == root)
                    continue;
                if (!reduceTypeSupported(type))
                    qWarning() << "type" << int(type) << "is not handle in reduce";
                else
                    qWarning() << "operation" << unsigned(operation) << "not implemented in qthread plugin";
            }
            zebLogError() << "qthDistributedCommunicator::reduce(void*, void*, qlonglong, QMetaType::Type, OperationType, int, bool):"
                          << "element type" << int(type) << "or operation" << int(operation)
                          << "not supported; no rank receives a reduction";
        }
        barrier();
        return;
    }

    // Large blocks are split into cache-line aligned slices, one per rank.
    {
        const qlonglong align = std::max<qlonglong>(1, 128 / elementSize);
        qlonglong chunk = (count0 + n - 1) / n;
        chunk = (chunk + align - 1) / align * align;
        const qlonglong begin = std::min(count0, chunk * me);
        const qlonglong end = std::min(count0, begin + chunk);
        if (begin < end)
            reduceRangeOfType(type, d->published.get(), n, root, operation, begin, end);
    }
    barrier();

    if (!all)
        return;
    if (me != root) {
        if (bytes > 0)
            std::memcpy(recv, d->published[size_t(root)].recv, size_t(bytes));
        d->published[size_t(root)].copies.fetch_add(1, std::memory_order_acq_rel);
    } else {
        waitUntil(d->published[size_t(root)].copies, n - 1);
        d->published[size_t(root)].copies.store(0, std::memory_order_relaxed);
    }
}

void qthDistributedCommunicator::gather(void *send, void *recv, qlonglong count, QMetaType::Type type, int root, bool all)
{
    const qlonglong block = std::max<qlonglong>(0, count) * QMetaType::sizeOf(type);
    const int n = size();
    if (n == 1) {
        if (block > 0 && send != recv)
            std::memmove(recv, send, size_t(block));
        return;
    }
    if (!d->validRank(root)) {
        zebLogError() << "qthDistributedCommunicator::gather(void*, void*, qlonglong, QMetaType::Type, int, bool): bad root"
                      << root;
        return;
    }
    const int me = wid();
    if (block <= InlineBytes) {
        const quint64 number = ++d->published[size_t(me)].sequence;
        d->publishInline(me, n, number, send, block);
        if (all || me == root) {
            d->prefetchInline(n, number);
            char *out = static_cast<char *>(recv);
            for (int r = 0; r < n; ++r) {
                const void *in = d->inlineData(me, r, number);
                if (block > 0)
                    std::memcpy(out + r * block, in, size_t(block));
            }
        }
        d->completeInline(me, number);
        return;
    }
    d->published[size_t(me)].send = send;
    if (!all) {
        // Only the root reads the others' blocks: they announce them and
        // keep them in place until the root is done.
        const quint64 number = ++d->published[size_t(me)].sequence;
        if (me != root) {
            d->announceToRoot(root);
            d->waitForRoot(root, number);
            return;
        }
        d->waitForOthers(root, n);
        char *out = static_cast<char *>(recv);
        for (int r = 0; r < n && block > 0; ++r) {
            const void *in = d->published[size_t(r)].send;
            if (in != out + r * block)
                std::memmove(out + r * block, in, size_t(block));
        }
        d->published[size_t(root)].done.store(number, std::memory_order_release);
        return;
    }
    barrier();
    if (block > 0) {
        char *out = static_cast<char *>(recv);
        for (int r = 0; r < n; ++r) {
            const void *in = d->published[size_t(r)].send;
            if (in != out + r * block)
                std::memmove(out + r * block, in, size_t(block));
        }
    }
    // Every rank's send block stays in place until all copies are made.
    barrier();
}
