/*
 * Accepts TCP connections, makes each one prove the deployment secret, then answers job and status
 * requests through a resource manager and relays data between announced peers.
 * incomingConnection() prepares a socket, readFrom() takes whole messages from its buffer, and
 * handle() authenticates and dispatches each of them. The private object keeps raw socket pointers
 * in several tables, so forget() must run before a socket is released. Manager calls may run
 * nested event loops, so code after them must check that the socket still exists. Without a
 * manager, a status request gets an empty document, and submitting or deleting a job gets an
 * error.
 */
#include "zebDistributedServerDaemon.h"

#include "zebDistributedDeployment.h"
#include "zebDistributedMessage.h"
#include "zebDistributedResourceManager.h"
#include "zebDistributedResourceManagerLocal.h"
#include "zebDistributedResourceManagerOar.h"
#include "zebDistributedResourceManagerSlurm.h"
#include "zebDistributedResourceManagerTorque.h"
#include "zebDistributedWireFrame_p.h"

#include <zebLog.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <cstdlib>

#include <sys/resource.h>

using zebPeerKey = QPair<int, QString>;

// The sockets in these tables are owned by the daemon as their QObject parent, not by this object.
// One socket can be in several tables at once.
class zebDistributedServerDaemonPrivate
{
public:
    explicit zebDistributedServerDaemonPrivate(zebDistributedServerDaemon *q) : q(q) {}

    void listen(const QHostAddress &address, quint16 port);
    // Handles one message from socket; false when the connection was closed.
    bool handle(QTcpSocket *socket);
    bool authenticate(QTcpSocket *socket, zebDistributedMessage &message);
    void relay(QTcpSocket *socket, zebDistributedMessage &message);
    void reply(QTcpSocket *socket, zebDistributedMessage::Method method, const QString &jobid, int rank);
    QTcpSocket *controller() const;
    void forget(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const char *why);
    // Handles every whole message buffered on socket, in turn.
    void readFrom(QTcpSocket *socket);
    // Restarts the stall clock while a partial message keeps arriving.
    void watchProgress(QTcpSocket *socket);
    void trust(QTcpSocket *socket);
    // Lets the senders held back for receiver go on.
    void release(QTcpSocket *receiver);
    void pauseAccepting(int msecs);
    void evictOldestUnproved();

    zebDistributedServerDaemon *q;
    zebDistributedResourceManager *manager = nullptr;
    // A manager made from a type name is the daemon's; one handed in is not.
    bool ownsManager = false;
    // Keyed by rank and job id; rank -1 with an empty job id is the controller. One socket may
    // stand under several keys.
    QMap<zebPeerKey, QTcpSocket *> peers;
    QSet<QTcpSocket *> trusted;
    QByteArray secret;
    // Connections that have not proved the secret yet, oldest first.
    QList<QTcpSocket *> unproved;
    // Goes down when a socket object is destroyed, not when it disconnects, so sockets waiting for
    // deletion still count.
    int open = 0;
    // Senders whose relayed data waits until a receiver's outgoing buffer drains.
    QHash<QTcpSocket *, QSet<QTcpSocket *>> heldBy;
    // The same senders as in the heldBy sets, kept apart so that readFrom() can test one without
    // searching them.
    QSet<QTcpSocket *> held;
    // Bytes buffered at the last look, to tell a stalled message from a slow one.
    QHash<QTcpSocket *, qint64> lastBuffered;
    // Ends a timed pause, and is also the context of the destroyed handlers, which are therefore
    // cut when this object is deleted.
    QTimer acceptResume;
};

namespace {

// Shared by all daemons in the process. They are read when a timer is started, so a change does
// not touch timers already running.
std::atomic<int> handshakeMsecs{5000};
std::atomic<int> stallMsecs{30000};

// What one process may keep open, less a margin for files, pipes and the
// resource manager's child processes.
int descriptorBudget()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    // A limit of 1024 leaves 1000. The cap is applied before the cast, so a huge limit cannot
    // overflow the int.
    return int(qMin<rlim_t>(limit.rlim_cur, 1 << 20)) - 24;
}

// Read buffers: enough for a header block and a small announcement before the
// secret is proved, for one whole message of the largest size after.
constexpr qint64 unprovedReadBuffer = zebDistributedMessage::maxHeaderBlock + 4096;
constexpr qint64 provedReadBuffer = zebDistributedServerDaemon::maximumBodySize
    + 2 * zebDistributedMessage::maxHeaderBlock;

} // namespace

// Takes null, so the result of a peers lookup can be passed in directly. A socket that is still
// closing counts as not open.
static bool zebIsOpen(const QTcpSocket *socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Failure to listen ends the process, so the constructor does not return a daemon without a port.
// The log asks for serverPort() because port 0 lets the system choose one.
void zebDistributedServerDaemonPrivate::listen(const QHostAddress &address, quint16 port)
{
    if (q->listen(address, port)) {
        zebLogDebug() << "OK, server is waiting for incoming connection on port" << q->serverPort();
        return;
    }
    zebLogError() << "Can't listen on port" << port << ", aborting";
    std::exit(1);
}

// Null when no controller has announced itself or its connection is no longer open, so callers
// must test the result.
QTcpSocket *zebDistributedServerDaemonPrivate::controller() const
{
    QTcpSocket *socket = peers.value(zebPeerKey(-1, QString()), nullptr);
    return zebIsOpen(socket) ? socket : nullptr;
}

// Takes the socket out of every table, in both of its roles: as a sender held back and as a
// receiver others wait for. It neither closes nor deletes the socket; that is left to the caller.
void zebDistributedServerDaemonPrivate::forget(QTcpSocket *socket)
{
    trusted.remove(socket);
    unproved.removeAll(socket);
    lastBuffered.remove(socket);
    held.remove(socket);
    for (auto it = heldBy.begin(); it != heldBy.end(); ++it)
        it.value().remove(socket);
    // Senders waiting for this receiver must go on now, since it will report no more written bytes
    // that could free them.
    release(socket);
    // The search goes on after a hit because one connection may have announced several ranks.
    for (auto it = peers.begin(); it != peers.end();) {
        if (it.value() == socket)
            it = peers.erase(it);
        else
            ++it;
    }
}

// Closes a connection from the daemon's side. Callers must not go on reading from the socket
// afterwards.
void zebDistributedServerDaemonPrivate::refuse(QTcpSocket *socket, const char *why)
{
    zebLogWarn() << "zebDistributedServerDaemon::read():" << why << "from"
                 << socket->peerAddress().toString() << socket->peerPort() << ", connection closed";
    forget(socket);
    // Cut before abort(), which would otherwise call discard() and release the socket a second
    // time. The destroyed handler has another context object and stays connected, so the open
    // count still goes down.
    QObject::disconnect(socket, nullptr, q, nullptr);
    socket->abort();
    // Deletion is deferred because this can run inside a signal of the socket or of one of its
    // child timers.
    socket->deleteLater();
}

void zebDistributedServerDaemonPrivate::reply(QTcpSocket *socket, zebDistributedMessage::Method method,
                                              const QString &jobid, int rank)
{
    zebDistributedMessage message(method, jobid, rank, 0, QStringLiteral("json"), QByteArray(),
                                  QHash<QString, QString>());
    message.send(socket);
}

// Membership in trusted raises the body limit in readFrom(), and the read buffer has to grow with
// it: a large message could otherwise never arrive whole.
void zebDistributedServerDaemonPrivate::trust(QTcpSocket *socket)
{
    trusted.insert(socket);
    unproved.removeAll(socket);
    socket->setReadBufferSize(provedReadBuffer);
}

// Checks a connection until it has proved the secret once; later messages pass at once. The proof
// is a SETRANK message, which handle() then goes on to process, so one message can both prove the
// secret and announce a rank. On false the socket has already been closed and released.
bool zebDistributedServerDaemonPrivate::authenticate(QTcpSocket *socket, zebDistributedMessage &message)
{
    if (trusted.contains(socket))
        return true;
    if (message.method() == zebDistributedMessage::SETRANK
        && message.type() == QLatin1String(zebDistributedDeployment::secretType)
        && zebDistributedDeployment::matches(secret, message.content())) {
        trust(socket);
        return true;
    }
    refuse(socket, "refused a request without the deployment secret");
    return false;
}

void zebDistributedServerDaemonPrivate::relay(QTcpSocket *socket, zebDistributedMessage &message)
{
    // Stays 0 for a sender that has announced no rank. With several ranks, the lowest is used, as
    // the map is sorted by key.
    int from = 0;
    for (auto it = peers.cbegin(); it != peers.cend(); ++it) {
        if (it.value() == socket) {
            from = it.key().first;
            break;
        }
    }
    message.addHeader(QStringLiteral("x-forwarded-for"), QString::number(from));
    zebLogTrace() << "forwarding data of type" << message.type() << "and size" << message.content().size()
                  << "from" << from << "to" << message.rank();

    QTcpSocket *target = peers.value(zebPeerKey(message.rank(), message.jobid()), nullptr);
    // Data for rank -1 normally carries a job id, say "12", while the controller is stored with an
    // empty one. The lookup of (-1, "12") then fails and this step finds (-1, "").
    if (!zebIsOpen(target) && message.rank() == -1) {
        target = controller();
        if (target)
            zebLogTrace() << "forwarding to controller";
    }
    if (zebIsOpen(target)) {
        message.send(target);
        // A receiver that reads slower than the sender writes holds the
        // sender back: its further messages stay in its socket, whose bounded
        // read buffer then makes TCP slow the sender down.
        if (target != socket && target->bytesToWrite() > zebDistributedServerDaemon::relayHighWater) {
            zebLogDebug() << "relay: receiver has" << target->bytesToWrite() << "bytes queued, sender held back";
            // The current message has already been passed on; the hold starts with the next one.
            // Both tables are set together: readFrom() stops on held, and release() finds the
            // sender through heldBy.
            held.insert(socket);
            heldBy[target].insert(socket);
        }
        return;
    }
    // The data is dropped here and the sender gets no answer.
    zebLogWarn() << "zebDistributedServerDaemon::read(): no peer for DATA to rank" << message.rank()
                 << "of job" << message.jobid() << ", not delivered";
}

// True means that readFrom() may go on with the same socket, also after a message that did not
// parse. False means the socket must not be touched again.
bool zebDistributedServerDaemonPrivate::handle(QTcpSocket *socket)
{
    zebLogDebug() << "****** Data received ,parse ****";
    zebDistributedMessage message;
    if (message.parse(socket) != zebDistributedMessage::Parsed)
        return true;
    zebLogDebug() << "****** read message of type" << message.methodString();

    if (!authenticate(socket, message))
        return false;

    // A manager call may run a nested event loop in which this connection
    // closes and is released; the guard tells.
    QPointer<QTcpSocket> guard(socket);

    switch (message.method()) {
    case zebDistributedMessage::STATUS: {
        const QByteArray document = manager ? manager->status() : QByteArray();
        if (!guard)
            return false;
        zebDistributedMessage answer(zebDistributedMessage::OKSTATUS, QString(), -2, document.size(),
                                     QStringLiteral("application/json"), document, QHash<QString, QString>());
        answer.send(socket);
        break;
    }
    case zebDistributedMessage::NEWJOB: {
        const QByteArray &content = message.content();
        // The description ends at the first NUL byte, or with the body if there is none.
        const int nul = content.indexOf('\0');
        const QString description = QString::fromUtf8(nul < 0 ? content : content.left(nul));
        const QString jobid = manager ? manager->submit(description) : QStringLiteral("ERROR");
        zebLogDebug() << "New job queued for " << message.rank() << ", jobid is" << jobid;
        const zebDistributedMessage::Method method = jobid == QLatin1String("ERROR")
            ? zebDistributedMessage::ERRORJOB : zebDistributedMessage::OKJOB;
        if (guard)
            reply(socket, method, jobid, message.rank());
        // Looked up after submit() because the table can change during a nested event loop. The
        // controller is told of the result even when the requester has gone.
        QTcpSocket *control = controller();
        if (control && control != socket) {
            zebLogDebug() << "send newjob ack to controller" << control;
            reply(control, method, jobid, message.rank());
        }
        if (!guard)
            return false;
        break;
    }
    case zebDistributedMessage::DELJOB: {
        const QString result = manager ? manager->deljob(message.jobid()) : QStringLiteral("ERROR");
        if (!guard)
            return false;
        reply(socket, result.startsWith(QLatin1String("OK")) ? zebDistributedMessage::OKDEL
                                                               : zebDistributedMessage::ERRORDEL,
              message.jobid(), -2);
        break;
    }
    case zebDistributedMessage::ENDJOB:
        zebLogDebug() << "Job ended " << message.jobid();
        // The manager is told first, then the whole message goes to the controller. The sender
        // gets no answer.
        if (manager)
            manager->jobEnded(message.jobid());
        if (QTcpSocket *control = controller())
            message.send(control);
        break;
    case zebDistributedMessage::DATA:
        relay(socket, message);
        break;
    case zebDistributedMessage::SETRANK: {
        const zebPeerKey key(message.rank(), message.jobid());
        zebLogDebug() << "connected remote is of rank " << key.first << key.second;
        // Rank -2 is no peer: such an announcement only proves the secret.
        if (key.first == -2)
            break;
        // A second announcement of the same rank and job replaces the first; the earlier
        // connection stays open but is no longer found under this key.
        peers.insert(key, socket);
        if (key.first == 0 || key.first == -4) {
            if (QTcpSocket *control = controller()) {
                if (control != socket) {
                    // The controller learns of the start without the secret's body.
                    zebDistributedDeployment::announce(control, key.second, key.first, QString());
                }
            }
        }
        // Emitted after the insert, so waitForConnection() finds the peer in the table when it
        // wakes up.
        emit q->peerAnnounced(key.first, key.second);
        break;
    }
    case zebDistributedMessage::STOP:
        zebLogDebug() << "Stop received, quit";
        // Only asks the event loop to end; messages already buffered on this socket are still
        // handled before that.
        QCoreApplication::quit();
        break;
    default:
        zebLogWarn() << "Unknown data";
        reply(socket, zebDistributedMessage::ERROR_UNKNOWN, QString(), -2);
        break;
    }
    return bool(guard);
}

// take() empties the entry first, so a sender can be held again for the same receiver. Reading
// resumes through a queued call: release() runs inside forget() and the bytesWritten handler,
// where handling new messages at once could change the tables under the caller. The guard covers a
// sender deleted before the call runs.
void zebDistributedServerDaemonPrivate::release(QTcpSocket *receiver)
{
    const QSet<QTcpSocket *> senders = heldBy.take(receiver);
    for (QTcpSocket *sender : senders) {
        held.remove(sender);
        QPointer<QTcpSocket> guard(sender);
        QMetaObject::invokeMethod(q, [this, guard] {
            if (guard && guard->parent() == q)
                readFrom(guard);
        }, Qt::QueuedConnection);
    }
}

// Progress is judged by the number of buffered bytes. If it went from 100 to 300 the clock starts
// anew; if it is still 300 at the next look, the clock runs on. A slow message therefore survives
// as long as new bytes keep coming within the timeout.
void zebDistributedServerDaemonPrivate::watchProgress(QTcpSocket *socket)
{
    QTimer *stall = socket->findChild<QTimer *>(QStringLiteral("stall"), Qt::FindDirectChildrenOnly);
    if (!stall)
        return;
    const qint64 buffered = socket->bytesAvailable();
    // A held sender waits for its receiver, not through any fault of its own, so its clock is
    // stopped as well.
    if (buffered == 0 || held.contains(socket)) {
        stall->stop();
        lastBuffered.remove(socket);
        return;
    }
    if (lastBuffered.value(socket, -1) != buffered || !stall->isActive()) {
        lastBuffered.insert(socket, buffered);
        stall->start(zebDistributedServerDaemon::stallTimeout());
    }
}

// A pause that ends by itself, unlike the plain pauseAccepting() in incomingConnection(), which
// lasts until a socket is destroyed.
void zebDistributedServerDaemonPrivate::pauseAccepting(int msecs)
{
    q->pauseAccepting();
    acceptResume.start(msecs);
}

void zebDistributedServerDaemonPrivate::evictOldestUnproved()
{
    if (unproved.isEmpty())
        return;
    // New sockets are appended, so the first is the oldest. refuse() also takes it off the list.
    QTcpSocket *oldest = unproved.first();
    refuse(oldest, "closed the oldest connection that had not proved the deployment secret, too many waiting");
}

void zebDistributedServerDaemonPrivate::readFrom(QTcpSocket *socket)
{
    // A burst of buffered messages is handled here in turn, each once it has
    // wholly arrived; a closed or refused connection ends the burst.
    QPointer<QTcpSocket> guard(socket);
    // Each condition is tested anew per message, because handling one can delete the socket, close
    // it or put it on hold.
    while (guard && socket->bytesAvailable() > 0 && socket->state() == QAbstractSocket::ConnectedState
           && !held.contains(socket)) {
        const zebDistributedMessage::HeaderBlock block = zebDistributedMessage::peekHeaderBlock(socket);
        if (block.status == zebDistributedMessage::HeaderBlock::Incomplete)
            break;
        if (block.status == zebDistributedMessage::HeaderBlock::Malformed) {
            refuse(socket, "refused a message whose body size is not a number");
            return;
        }
        // Until a peer has proved the secret, only an announcement is expected.
        const qint64 limit = trusted.contains(socket) ? zebDistributedServerDaemon::maximumBodySize : 1024;
        // Decided from the header alone, before the body has arrived, so an oversized body is not
        // waited for.
        if (block.bodySize > limit) {
            refuse(socket, "refused a message body above the size limit");
            return;
        }
        // Leaving the loop here still reaches the code below, which lets the socket read on and
        // starts the stall clock for the partial message.
        if (!zebDistributedMessage::canParse(socket))
            break;
        if (!handle(socket))
            return;
    }
    if (guard && socket->state() == QAbstractSocket::ConnectedState) {
        // A full read buffer stops the socket reading from the network, and
        // consuming from it does not start it again: setting the size does,
        // once there is room.
        const qint64 size = socket->readBufferSize();
        if (size > 0 && socket->bytesAvailable() < size) {
            // The detour over size + 1 is needed because setting the size it already has does
            // nothing.
            socket->setReadBufferSize(size + 1);
            socket->setReadBufferSize(size);
        }
        watchProgress(socket);
    }
}

zebDistributedServerDaemon::zebDistributedServerDaemon(quint16 port, QObject *parent)
    : zebDistributedServerDaemon(QHostAddress(QHostAddress::Any), port, parent)
{
}

zebDistributedServerDaemon::zebDistributedServerDaemon(const QHostAddress &address, quint16 port,
                                                       QObject *parent)
    : QTcpServer(parent), d(new zebDistributedServerDaemonPrivate(this))
{
    d->acceptResume.setSingleShot(true);
    connect(&d->acceptResume, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, &zebDistributedServerDaemon::onAcceptError);
    // Comes last, so that the timer and the error handler are in place before the first
    // connection.
    d->listen(address, port);
}

// Deleting d also destroys acceptResume and so cuts the destroyed handlers. The sockets go later,
// as children in the base class, when nothing can reach the freed object through them.
zebDistributedServerDaemon::~zebDistributedServerDaemon()
{
    if (d->ownsManager)
        delete d->manager;
    delete d;
}

// The daemon keeps ownership of a manager it made; that pointer is valid until the next
// setManager() call or the daemon's end.
zebDistributedResourceManager *zebDistributedServerDaemon::manager()
{
    return d->manager;
}

// Replaces the current manager and deletes it only if the daemon made it. An unknown type ends the
// process.
void zebDistributedServerDaemon::setManager(QString type)
{
    zebLogDebug() << "create resource manager" << type;
    if (d->ownsManager)
        delete d->manager;
    d->manager = nullptr;
    d->ownsManager = true;
    if (type == QLatin1String("torque")) {
        d->manager = new zebDistributedResourceManagerTorque;
    } else if (type == QLatin1String("oar")) {
        d->manager = new zebDistributedResourceManagerOar;
    } else if (type == QLatin1String("local")) {
        d->manager = new zebDistributedResourceManagerLocal;
    } else if (type == QLatin1String("slurm")) {
        d->manager = new zebDistributedResourceManagerSlurm;
    } else {
        QMessageLogger().critical("unknown resource manager type %s", qUtf8Printable(type));
        std::exit(1);
    }
}

// The caller keeps ownership, so the manager must live as long as the daemon uses it. Null is
// accepted: the message handlers test for it.
void zebDistributedServerDaemon::setManager(zebDistributedResourceManager *manager)
{
    if (d->ownsManager)
        delete d->manager;
    d->ownsManager = false;
    d->manager = manager;
}

// Kept as UTF-8 bytes, since it is compared with the raw body of a message. Connections that are
// already trusted stay so.
void zebDistributedServerDaemon::setSecret(const QString &secret)
{
    d->secret = secret.toUtf8();
}

// Sets up a socket for each accepted descriptor and drives it by signals alone; none is queued for
// nextPendingConnection().
void zebDistributedServerDaemon::incomingConnection(qintptr descriptor)
{
    zebLogDebug() << "-- Connection -- " << descriptor;
    QTcpSocket *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::readyRead, this, &zebDistributedServerDaemon::read);
    connect(socket, &QTcpSocket::disconnected, this, &zebDistributedServerDaemon::discard);
    connect(socket, &QTcpSocket::bytesWritten, this, &zebDistributedServerDaemon::onBytesWritten);
    // Counted against the descriptors until the socket is gone; the context is
    // not the daemon, since refusing a peer disconnects it from the daemon.
    connect(socket, &QObject::destroyed, &d->acceptResume, [this] {
        --d->open;
        // While the timer runs, it will resume accepting itself; resuming here would cut short a
        // pause after a failed accept.
        if (!isListening() || d->acceptResume.isActive())
            return;
        resumeAccepting();
    });
    ++d->open;
    // Set before the descriptor is attached, so the limit holds from the first byte.
    socket->setReadBufferSize(unprovedReadBuffer);
    socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite);
    // Small request and reply messages: do not let Nagle hold them back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // A peer has a few seconds to prove the secret; an idle or slow one that
    // does not is closed, so it cannot hold a descriptor.
    QTimer *handshake = new QTimer(socket);
    handshake->setSingleShot(true);
    // The timer is a child of the socket and dies with it, so the captured pointer is valid
    // whenever this runs. It is not stopped on success, hence the test.
    connect(handshake, &QTimer::timeout, this, [this, socket] {
        if (!d->trusted.contains(socket))
            d->refuse(socket, "closed a connection that did not prove the deployment secret in time");
    });
    handshake->start(handshakeTimeout());
    QTimer *stall = new QTimer(socket);
    // watchProgress() finds the timer by this name; the two must match.
    stall->setObjectName(QStringLiteral("stall"));
    stall->setSingleShot(true);
    connect(stall, &QTimer::timeout, this, [this, socket] {
        if (socket->bytesAvailable() > 0 && !d->held.contains(socket))
            d->refuse(socket, "dropped a partial message that made no progress");
    });

    d->unproved.append(socket);
    // The limit is at least 4 and the new socket stands last, so it is not the one closed here.
    if (d->unproved.size() > maximumUnprovedConnections())
        d->evictOldestUnproved();
    // Stop accepting before the descriptors run out, rather than failing
    // every accept; a closed connection lets accepting resume.
    if (d->open >= descriptorBudget())
        pauseAccepting();
}

void zebDistributedServerDaemon::read()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket->parent() != this)
        return;
    d->readFrom(socket);
}

// Runs when a connection ends by itself; refused sockets are already disconnected from the daemon
// and do not come here.
void zebDistributedServerDaemon::discard()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    zebLogDebug() << "-- Disconnection --";
    // The peer table never names a released connection.
    d->forget(socket);
    socket->deleteLater();
}

void zebDistributedServerDaemon::onAcceptError(QAbstractSocket::SocketError error)
{
    // Out of descriptors (or another resource): wait a little instead of
    // retrying the failing accept in a loop.
    zebLogWarn() << "zebDistributedServerDaemon: accepting failed (" << int(error) << errorString()
                 << "), paused for 200 ms";
    d->pauseAccepting(200);
}

void zebDistributedServerDaemon::onBytesWritten()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !d->heldBy.contains(socket))
        return;
    // Release waits for relayLowWater, a mark of its own beside the relayHighWater that started
    // the hold.
    if (socket->bytesToWrite() < relayLowWater)
        d->release(socket);
}

int zebDistributedServerDaemon::handshakeTimeout()
{
    return handshakeMsecs.load(std::memory_order_relaxed);
}

// Zero or a negative value restores the default of 5000 ms.
void zebDistributedServerDaemon::setHandshakeTimeout(int msecs)
{
    handshakeMsecs.store(msecs > 0 ? msecs : 5000, std::memory_order_relaxed);
}

int zebDistributedServerDaemon::stallTimeout()
{
    return stallMsecs.load(std::memory_order_relaxed);
}

// Zero or a negative value restores the default of 30000 ms.
void zebDistributedServerDaemon::setStallTimeout(int msecs)
{
    stallMsecs.store(msecs > 0 ? msecs : 30000, std::memory_order_relaxed);
}

int zebDistributedServerDaemon::maximumUnprovedConnections() const
{
    // A descriptor limit of 1024 gives a budget of 1000, half of which is cut to 64; a limit of 64
    // gives 40 and so 20.
    return qBound(4, descriptorBudget() / 2, 64);
}

// Returns at once if the peer is known. Otherwise a nested event loop keeps the daemon serving its
// connections, as the awaited announcement has to come in through it.
bool zebDistributedServerDaemon::waitForConnection(int rank, QString jobid, int msecs)
{
    zebLogDebug() << "wait for connection" << rank << jobid;
    const zebPeerKey key(rank, jobid);
    if (d->peers.contains(key))
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &zebDistributedServerDaemon::peerAnnounced, &loop, [&](int r, const QString &j) {
        if (r == rank && j == jobid)
            loop.quit();
    });
    timer.start(msecs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The table decides, not the signal: a peer that announced itself and left again does not
    // count.
    if (d->peers.contains(key))
        return true;
    zebLogWarn() << "zebDistributedServerDaemon::waitForConnection(" << rank << "," << jobid
                 << "): no such peer after" << msecs << "ms";
    return false;
}

// Reads one message straight from a peer's socket, blocking the caller for up to 30 seconds. An
// empty result stands for a failure as well as for a message with an empty body.
QByteArray zebDistributedServerDaemon::waitForData(int rank, QString jobid)
{
    zebLogDebug() << "wait for data" << rank << jobid;
    QTcpSocket *socket = d->peers.value(zebPeerKey(rank, jobid), nullptr);
    if (!zebIsOpen(socket)) {
        zebLogWarn() << "No socket found for rank " << rank;
        return QByteArray();
    }
    // Keeps readyRead from starting read(), which would take the message away. It also silences
    // the disconnected signal, so discard() does not run and the state check below has to release
    // a closed socket.
    const bool blocked = socket->blockSignals(true);
    zebDistributedMessage message;
    if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(30000)) {
        if (zebAnnouncedBodySize(socket) <= maximumBodySize)
            message.parse(socket);
    } else {
        zebLogWarn() << "Data not ready for rank " << rank;
    }
    socket->blockSignals(blocked);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        d->forget(socket);
        socket->deleteLater();
    }
    if (!message.content().isEmpty())
        return message.content();
    zebLogWarn() << "Message not allocated - return void QByteArray";
    return QByteArray();
}
