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

#include <cstdlib>

using zebPeerKey = QPair<int, QString>;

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

    zebDistributedServerDaemon *q;
    zebDistributedResourceManager *manager = nullptr;
    // A manager made from a type name is the daemon's; one handed in is not.
    bool ownsManager = false;
    QMap<zebPeerKey, QTcpSocket *> peers;
    QSet<QTcpSocket *> trusted;
    QByteArray secret;
};

static bool zebIsOpen(const QTcpSocket *socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void zebDistributedServerDaemonPrivate::listen(const QHostAddress &address, quint16 port)
{
    if (q->listen(address, port)) {
        zebLogDebug() << "OK, server is waiting for incoming connection on port" << q->serverPort();
        return;
    }
    zebLogError() << "Can't listen on port" << port << ", aborting";
    std::exit(1);
}

QTcpSocket *zebDistributedServerDaemonPrivate::controller() const
{
    QTcpSocket *socket = peers.value(zebPeerKey(-1, QString()), nullptr);
    return zebIsOpen(socket) ? socket : nullptr;
}

void zebDistributedServerDaemonPrivate::forget(QTcpSocket *socket)
{
    trusted.remove(socket);
    for (auto it = peers.begin(); it != peers.end();) {
        if (it.value() == socket)
            it = peers.erase(it);
        else
            ++it;
    }
}

void zebDistributedServerDaemonPrivate::refuse(QTcpSocket *socket, const char *why)
{
    zebLogWarn() << "zebDistributedServerDaemon::read():" << why << "from"
                 << socket->peerAddress().toString() << socket->peerPort() << ", connection closed";
    forget(socket);
    QObject::disconnect(socket, nullptr, q, nullptr);
    socket->abort();
    socket->deleteLater();
}

void zebDistributedServerDaemonPrivate::reply(QTcpSocket *socket, zebDistributedMessage::Method method,
                                              const QString &jobid, int rank)
{
    zebDistributedMessage message(method, jobid, rank, 0, QStringLiteral("json"), QByteArray(),
                                  QHash<QString, QString>());
    message.send(socket);
}

bool zebDistributedServerDaemonPrivate::authenticate(QTcpSocket *socket, zebDistributedMessage &message)
{
    if (trusted.contains(socket))
        return true;
    if (message.method() == zebDistributedMessage::SETRANK
        && message.type() == QLatin1String(zebDistributedDeployment::secretType)
        && zebDistributedDeployment::matches(secret, message.content())) {
        trusted.insert(socket);
        return true;
    }
    refuse(socket, "refused a request without the deployment secret");
    return false;
}

void zebDistributedServerDaemonPrivate::relay(QTcpSocket *socket, zebDistributedMessage &message)
{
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
    if (zebIsOpen(target)) {
        message.send(target);
        return;
    }
    if (message.rank() == -1) {
        if (QTcpSocket *control = controller()) {
            zebLogTrace() << "forwarding to controller";
            message.send(control);
            return;
        }
    }
    zebLogWarn() << "zebDistributedServerDaemon::read(): no peer for DATA to rank" << message.rank()
                 << "of job" << message.jobid() << ", not delivered";
}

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
        const int nul = content.indexOf('\0');
        const QString description = QString::fromUtf8(nul < 0 ? content : content.left(nul));
        const QString jobid = manager ? manager->submit(description) : QStringLiteral("ERROR");
        zebLogDebug() << "New job queued for " << message.rank() << ", jobid is" << jobid;
        const zebDistributedMessage::Method method = jobid == QLatin1String("ERROR")
            ? zebDistributedMessage::ERRORJOB : zebDistributedMessage::OKJOB;
        if (guard)
            reply(socket, method, jobid, message.rank());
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
        peers.insert(key, socket);
        if (key.first == 0 || key.first == -4) {
            if (QTcpSocket *control = controller()) {
                if (control != socket) {
                    // The controller learns of the start without the secret's body.
                    zebDistributedDeployment::announce(control, key.second, key.first, QString());
                }
            }
        }
        emit q->peerAnnounced(key.first, key.second);
        break;
    }
    case zebDistributedMessage::STOP:
        zebLogDebug() << "Stop received, quit";
        QCoreApplication::quit();
        break;
    default:
        zebLogWarn() << "Unknown data";
        reply(socket, zebDistributedMessage::ERROR_UNKNOWN, QString(), -2);
        break;
    }
    return bool(guard);
}

zebDistributedServerDaemon::zebDistributedServerDaemon(quint16 port, QObject *parent)
    : zebDistributedServerDaemon(QHostAddress(QHostAddress::Any), port, parent)
{
}

zebDistributedServerDaemon::zebDistributedServerDaemon(const QHostAddress &address, quint16 port,
                                                       QObject *parent)
    : QTcpServer(parent), d(new zebDistributedServerDaemonPrivate(this))
{
    d->listen(address, port);
}

zebDistributedServerDaemon::~zebDistributedServerDaemon()
{
    if (d->ownsManager)
        delete d->manager;
    delete d;
}

zebDistributedResourceManager *zebDistributedServerDaemon::manager()
{
    return d->manager;
}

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

void zebDistributedServerDaemon::setManager(zebDistributedResourceManager *manager)
{
    if (d->ownsManager)
        delete d->manager;
    d->ownsManager = false;
    d->manager = manager;
}

void zebDistributedServerDaemon::setSecret(const QString &secret)
{
    d->secret = secret.toUtf8();
}

void zebDistributedServerDaemon::incomingConnection(qintptr descriptor)
{
    zebLogDebug() << "-- Connection -- " << descriptor;
    QTcpSocket *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::readyRead, this, &zebDistributedServerDaemon::read);
    connect(socket, &QTcpSocket::disconnected, this, &zebDistributedServerDaemon::discard);
    socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite);
    // Small request and reply messages: do not let Nagle hold them back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void zebDistributedServerDaemon::read()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket->parent() != this)
        return;
    // A burst of buffered messages is handled here in turn, each once it has
    // wholly arrived; a closed or refused connection ends the burst.
    while (socket->bytesAvailable() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        const qint64 body = zebAnnouncedBodySize(socket);
        if (body < 0)
            return;
        // Until a peer has proved the secret, only an announcement is expected.
        const qint64 limit = d->trusted.contains(socket) ? maximumBodySize : 1024;
        if (body > limit) {
            d->refuse(socket, "refused a message body above the size limit");
            return;
        }
        if (!zebDistributedMessage::canParse(socket))
            return;
        if (!d->handle(socket))
            return;
    }
}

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
    if (d->peers.contains(key))
        return true;
    zebLogWarn() << "zebDistributedServerDaemon::waitForConnection(" << rank << "," << jobid
                 << "): no such peer after" << msecs << "ms";
    return false;
}

QByteArray zebDistributedServerDaemon::waitForData(int rank, QString jobid)
{
    zebLogDebug() << "wait for data" << rank << jobid;
    QTcpSocket *socket = d->peers.value(zebPeerKey(rank, jobid), nullptr);
    if (!zebIsOpen(socket)) {
        zebLogWarn() << "No socket found for rank " << rank;
        return QByteArray();
    }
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
