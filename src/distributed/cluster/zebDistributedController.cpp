/*
 * Starts a server program on a remote host through ssh, talks to it over one TCP connection per
 * server URL and turns its messages into signals. The tables are keyed by the URL's text, so two
 * spellings of one address count as two servers. deploy() has to succeed before submit() and
 * killjob(), which refuse a server missing from the deployment table and reconnect when its socket
 * is gone. Incoming bytes go from read() to dispatch(), which updates the job tables before it
 * emits. The free functions at the end run requests in the controller's thread and wait for the
 * result.
 */
#include "zebDistributedController.h"

#include "zebDistributedDeployment.h"
#include "zebDistributedMessage.h"
#include "zebDistributedSocketError_p.h"
#include "zebDistributedWireFrame_p.h"

#include <zebLog.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QThread>

// State and helpers behind the controller. No lock guards the tables, so code that changes them
// has to run in the thread the controller lives in.
class zebDistributedControllerPrivate
{
public:
    explicit zebDistributedControllerPrivate(zebDistributedController *q) : q(q) {}

    // Reconnects a server whose connection is gone; true when connected.
    bool reconnect(const QUrl &server);
    void forget(const QString &key);
    bool write(QTcpSocket *socket, zebDistributedMessage &message);
    bool dispatch(QTcpSocket *socket, const QString &key);
    QTcpSocket *jobSocket(const QString &jobId, const char *context);
    QStringList sshArguments(const QUrl &server, const QString &type, bool sshTunnel, const QString &path,
                             const QString &loglevel, quint16 port) const;
    bool awaitServer(QProcess *process, const QString &secret, const QStringList &arguments);

    zebDistributedController *q;
    // Server key to socket. An entry appears once the connection stands and goes in
    // disconnectSrv() or onSocketClosed().
    QHash<QString, QTcpSocket *> sockets;
    // Job id to server key, from the SETRANK that marks the start until ENDJOB.
    QHash<QString, QString> running;
    // Job id to server key, from OKJOB until ENDJOB. Entries outlive a lost connection, so after a
    // reconnect the same job finds the new socket under the same key.
    QHash<QString, QString> jobs;
    // A key in this table is what makes a server count as deployed; the processes themselves are
    // ended through the list below.
    QHash<QString, QList<QProcess *>> servers;
    QHash<QString, bool> tunnels;
    // forget() leaves the secret in place, so a later connectSrv() to the same key can still
    // announce it.
    QHash<QString, QString> secrets;
    // Jobs whose end came before their queued reply: a server that waits for
    // a job's first output (the local manager) answers the submission only
    // then, and a short job may be over by that time.
    QSet<QString> endedBeforeQueued;
    // Every ssh process ever started, so that quitting still ends those whose
    // server was stopped or forgotten.
    QList<QProcess *> processes;
    // Keeps repeated deployments from connecting cleanup() to aboutToQuit more than once.
    bool cleanupConnected = false;
    int connectTimeout = 30000;
    // Milliseconds for ssh to start and again for its first output; the whole handshake in
    // awaitServer() gets three times this, 15000 by default.
    int deployTimeout = 5000;
};

static zebDistributedController *zebControllerInstance = nullptr;

static QString zebProcessArguments(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

// True means that send() reported bytes written, not that the server has received or accepted the
// message. The flush hands the bytes to the system now instead of when the event loop next runs.
bool zebDistributedControllerPrivate::write(QTcpSocket *socket, zebDistributedMessage &message)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const qint64 written = message.send(socket);
    socket->flush();
    return written > 0;
}

// Undoes the deployment record alone: the socket, the jobs, the secret and the process list stay.
// Afterwards submit() and killjob() refuse the server until deploy() has run again.
void zebDistributedControllerPrivate::forget(const QString &key)
{
    servers.remove(key);
    tunnels.remove(key);
}

// Connects only when the key has no socket at all. A socket that is still listed but already
// closing is not replaced; isConnected() then gives false and the caller treats the server as
// lost.
bool zebDistributedControllerPrivate::reconnect(const QUrl &server)
{
    const QString key = server.toString();
    if (!sockets.contains(key)) {
        zebLogDebug() << "Needs to reconnect to server" << key;
        q->connectSrv(server, false, true);
    }
    return q->isConnected(server);
}

// Looks up the job's server key first and that key's socket second. It never reconnects: a null
// result means nothing can be sent now, and context merely names the caller in the warning.
QTcpSocket *zebDistributedControllerPrivate::jobSocket(const QString &jobId, const char *context)
{
    if (!jobs.contains(jobId)) {
        zebLogWarn() << "unknown job, can't send message" << jobId;
        return nullptr;
    }
    QTcpSocket *socket = sockets.value(jobs.value(jobId), nullptr);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        zebLogWarn() << context << ": the server of job" << jobId << "is not connected, nothing sent";
        return nullptr;
    }
    return socket;
}

QStringList zebDistributedControllerPrivate::sshArguments(const QUrl &server, const QString &type, bool sshTunnel,
                                                          const QString &path, const QString &loglevel,
                                                          quint16 port) const
{
    QStringList arguments;
    // A private client configuration (tests, demonstrations) comes through the
    // environment so that the user's own ~/.ssh stays untouched.
    const QString config = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZEB_SSH_CONFIG"));
    if (!config.isEmpty())
        arguments << QStringLiteral("-F") << config;
    // Giving -t twice makes ssh allocate a terminal even though its own input is a pipe; -x turns
    // X11 forwarding off.
    arguments << QStringLiteral("-t") << QStringLiteral("-t") << QStringLiteral("-x");
    // The same port number is used at both ends: port 9000 gives "-L 9000:localhost:9000", which
    // is why connectSrv() can keep the port and change just the host.
    if (sshTunnel) {
        zebLogTrace() << "ssh port forwarding is set for server " << server.host();
        arguments << QStringLiteral("-L") << QString::number(port) + QLatin1String(":localhost:") + QString::number(port);
    }
    // "--" ends ssh's options, so the host is always read as the destination.
    arguments << QStringLiteral("--") << server.host();

    // ssh hands the command to the remote login shell as one text: each
    // argument is quoted so that it reaches the server program unchanged.
    QStringList command;
    command << path << QStringLiteral("-nw");
    if (loglevel != QLatin1String("info"))
        command << QStringLiteral("--loglevel") << loglevel;
    command << QStringLiteral("-p") << QString::number(port) << QStringLiteral("-type ") << type;
    // Tunnelled connections reach the server from its own host, so listening on the loopback
    // address is enough.
    if (sshTunnel)
        command << QStringLiteral("-listen") << QStringLiteral("127.0.0.1");
    // The program path is quoted as well, so the remote shell does not expand a leading "~" or a
    // variable in it.
    for (const QString &argument : qAsConst(command))
        arguments << zebDistributedDeployment::quoteForShell(argument);
    return arguments;
}

// Blocks while it reads the session line by line, and returns true once the prompt has been
// answered and the listening line has followed. A listening line that comes before the prompt is
// kept as ordinary output. On false the process may still be running, and the caller has to close
// it.
bool zebDistributedControllerPrivate::awaitServer(QProcess *process, const QString &secret,
                                                  const QStringList &arguments)
{
    // The server program first asks for the secret, then says it listens.
    // Anything else (an ssh failure, a port in use) ends in a clear error.
    QByteArray output;
    bool secretSent = false;
    bool heard = false;
    QDeadlineTimer deadline(qint64(deployTimeout) * 3);
    for (;;) {
        while (process->canReadLine()) {
            heard = true;
            const QByteArray line = process->readLine().trimmed();
            // The prompt must fill a line of its own, because canReadLine() waits for a newline;
            // trimming also removes the carriage return a terminal adds.
            if (!secretSent && line == zebDistributedDeployment::secretPrompt) {
                process->write(secret.toUtf8() + '\n');
                process->waitForBytesWritten(deployTimeout);
                // From here on a repeated prompt is collected as plain output, so the secret is
                // written once at most.
                secretSent = true;
            } else if (secretSent && line.startsWith(QByteArray(zebDistributedDeployment::listeningLine).trimmed())) {
                return true;
            } else if (!line.isEmpty()) {
                output += line + '\n';
            }
        }
        // Before the first output each wait lasts deployTimeout; afterwards the waits share what
        // is left of the deadline. With 5000 set and output heard after 2000 ms, up to 13000 ms
        // remain for the rest.
        const int wait = heard ? int(deadline.remainingTime()) : deployTimeout;
        if (process->state() == QProcess::NotRunning || wait <= 0 || !process->waitForReadyRead(wait)) {
            // The process may have ended with whole lines still buffered, the listening line among
            // them, so these are read before giving up.
            if (process->canReadLine())
                continue;
            break;
        }
        // Part of a line counts as a sign of life too, which switches the next wait to the shared
        // deadline.
        heard = heard || process->bytesAvailable() > 0;
    }
    // Fetches a last line without a newline, so that a short ssh error still reaches the log.
    output += process->readAll();
    if (!heard && output.trimmed().isEmpty()) {
        zebLogError() << "no output from server after 5 seconds, abort  " << zebProcessArguments(arguments);
        return false;
    }
    // Output never holds the secret (the server reads it without echo), but a
    // misbehaving far end must not make the log show it either.
    QString text = QString::fromUtf8(output);
    text.replace(secret, QLatin1String("<secret>"));
    zebLogError() << "zebDistributedController::deploy(): the server did not start listening:" << text.trimmed()
                  << "; ssh" << zebProcessArguments(arguments);
    return false;
}

// Takes one message off the socket and acts on it. The result tells read() whether to go on with
// the buffer; a message that does not parse gives true, so the bytes after it still get their
// turn.
bool zebDistributedControllerPrivate::dispatch(QTcpSocket *socket, const QString &key)
{
    zebDistributedMessage message;
    if (message.parse(socket) != zebDistributedMessage::Parsed)
        return true;
    switch (message.method()) {
    case zebDistributedMessage::OKSTATUS:
        emit q->updated();
        break;
    case zebDistributedMessage::OKJOB:
        zebLogDebug() << "New job queued: " << message.jobid();
        // When ENDJOB for job 42 came first, 42 is waiting in the set: it is taken out here and
        // not entered in jobs, where no later ENDJOB would remove it. Listeners then see jobEnded
        // before jobQueued.
        if (!endedBeforeQueued.remove(message.jobid()))
            jobs.insert(message.jobid(), key);
        // submit() sends its submission id in the rank field, and the rank of the reply is handed
        // on as that id.
        emit q->jobQueued(message.jobid(), QString::number(message.rank()));
        break;
    case zebDistributedMessage::ENDJOB:
        zebLogDebug() << "job finished: " << message.jobid();
        // Nothing removed means OKJOB has not been seen for this job, so its end is remembered for
        // the reply still to come.
        if (!jobs.remove(message.jobid()))
            endedBeforeQueued.insert(message.jobid());
        running.remove(message.jobid());
        emit q->jobEnded(message.jobid());
        break;
    case zebDistributedMessage::DATA: {
        QVariant data;
        const QString type = message.header(QStringLiteral("content-type"));
        if (type == QLatin1String("qvariant")) {
            // A body that does not decode whole is handed on as its bytes.
            QDataStream stream(&message.content(), QIODevice::ReadOnly);
            stream >> data;
            if (stream.status() != QDataStream::Ok) {
                zebLogWarn() << "zebDistributedController::read(): DATA of job" << message.jobid()
                             << "is not a valid variant";
                data = QVariant(message.content());
            }
        } else {
            zebLogWarn() << "Data received, but not a variant: " << type;
            data = QVariant(message.content());
        }
        emit q->dataPosted(data);
        break;
    }
    case zebDistributedMessage::SETRANK:
        zebLogDebug() << "set rank received";
        // Just these two ranks mark the job as running; with another rank the message changes
        // nothing.
        if (message.rank() == 0 || message.rank() == -4) {
            zebLogDebug() << "job started";
            running.insert(message.jobid(), key);
            emit q->jobStarted(message.jobid());
        }
        break;
    default:
        zebLogWarn() << "unknown response from server ";
        break;
    }
    // A slot called by one of the signals above may have closed the connection, so the state is
    // read after the emit.
    return socket->state() == QAbstractSocket::ConnectedState;
}

// Takes no lock, and the object belongs to the thread of the first caller.
// zebDistributed::controller::instance() calls it under its own mutex and then moves the object to
// another thread.
zebDistributedController *zebDistributedController::instance()
{
    if (!zebControllerInstance)
        zebControllerInstance = new zebDistributedController;
    return zebControllerInstance;
}

zebDistributedController::zebDistributedController(QObject *parent)
    : QObject(parent), d(new zebDistributedControllerPrivate(this))
{
}

zebDistributedController::~zebDistributedController()
{
    // Has to come before the delete, since it walks the process list held in d.
    cleanup();
    delete d;
}

// A checksum of the user name gives the same port for the same name on each call, without any
// stored setting. USERNAME wins over USER, and 9999 serves when both are empty.
quint16 zebDistributedController::defaultPort()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString name = environment.value(QStringLiteral("USERNAME"));
    if (name.isEmpty())
        name = environment.value(QStringLiteral("USER"));
    if (name.isEmpty())
        return 9999;
    const QByteArray bytes = name.toUtf8();
    quint16 port = qChecksum(bytes.constData(), uint(bytes.size()));
    // Ports below 1024 are reserved for privileged programs on Unix systems; a checksum of 200
    // becomes 1224.
    if (port < 1024)
        port += 1024;
    zebLogInfo() << "default port is" << port;
    return port;
}

bool zebDistributedController::isConnected(const QUrl &server)
{
    QTcpSocket *socket = d->sockets.value(server.toString(), nullptr);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Not the exact opposite of isConnected(): for a socket that is connecting or closing, both return
// false. A server without a socket counts as disconnected.
bool zebDistributedController::isDisconnected(const QUrl &server)
{
    QTcpSocket *socket = d->sockets.value(server.toString(), nullptr);
    return !socket || socket->state() == QAbstractSocket::UnconnectedState;
}

// Null for an unknown job or a server without a connection. The controller keeps ownership and may
// delete the socket once the connection closes, so the pointer should not be stored.
QTcpSocket *zebDistributedController::socket(const QString &jobId)
{
    if (!d->jobs.contains(jobId))
        return nullptr;
    return d->sockets.value(d->jobs.value(jobId), nullptr);
}

bool zebDistributedController::is_running(const QString &jobId)
{
    return d->running.contains(jobId);
}

// Must be called before connectSrv(), which reads the secret while it sets the connection up. A
// later successful deploy() of the same URL replaces it.
void zebDistributedController::setSecret(const QUrl &server, const QString &secret)
{
    d->secrets.insert(server.toString(), secret);
}

void zebDistributedController::setConnectTimeout(int msecs)
{
    d->connectTimeout = msecs;
}

void zebDistributedController::setDeployTimeout(int msecs)
{
    d->deployTimeout = msecs;
}

// Blocks for up to connectTimeout. A server already in the table returns true at once, and setRank
// and emitConnected then have no effect: nothing is announced again and no signal is sent.
bool zebDistributedController::connectSrv(const QUrl &server, bool setRank, bool emitConnected)
{
    const QString key = server.toString();
    if (d->sockets.contains(key)) {
        zebLogInfo() << "Already connected to server" << key;
        return true;
    }
    QTcpSocket *socket = new QTcpSocket(this);
    const quint16 port = quint16(server.port(defaultPort()));
    // deploy() sets this flag; the local end of the ssh forwarding listens on this machine under
    // the same port.
    if (d->tunnels.value(key, false)) {
        zebLogDebug() << "using ssh tunnel, connecting to localhost";
        socket->connectToHost(QStringLiteral("localhost"), port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    } else {
        socket->connectToHost(server.host(), port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
    // A failed attempt leaves the table untouched, so a later call tries again with a new socket.
    if (!socket->waitForConnected(d->connectTimeout)) {
        zebLogWarn() << "Unable to connect to" << key;
        socket->deleteLater();
        return false;
    }
    // Switches off the collecting of small packets, so that short requests and replies are sent
    // without delay.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Connected after the wait, so a failed attempt is reported by the return value alone and does
    // not reach error() or onSocketClosed().
    connect(socket, &QTcpSocket::readyRead, this, &zebDistributedController::read);
    connect(socket, &QAbstractSocket::errorOccurred, this, &zebDistributedController::error);
    connect(socket, &QTcpSocket::disconnected, this, &zebDistributedController::onSocketClosed);
    // Entered before the signal, so a slot of connected() that asks isConnected() with the
    // original URL gets true.
    d->sockets.insert(key, socket);
    if (emitConnected) {
        // The announced URL has the port filled in; for a server given without one, its text
        // therefore differs from the key used here.
        QUrl announced(server);
        announced.setPort(port);
        emit connected(announced);
    }
    // Every connection proves the deployment's secret first; without the
    // controller's announcement it does so as "no rank" (-2).
    const QString secret = d->secrets.value(key);
    if (setRank) {
        zebLogDebug() << "set rank for controller";
        zebDistributedDeployment::announce(socket, QString(), -1, secret);
    } else {
        zebLogDebug() << "no need to set rank for controller";
        // Without a secret there is neither a rank nor a proof to send, so the connection stays
        // silent until the first request.
        if (!secret.isEmpty())
            zebDistributedDeployment::announce(socket, QString(), -2, secret);
    }
    return true;
}

void zebDistributedController::disconnectSrv(const QUrl &server)
{
    const QString key = server.toString();
    QTcpSocket *socket = d->sockets.value(key, nullptr);
    if (!socket) {
        zebLogDebug() << "disconnect: unknown server" << server;
        return;
    }
    d->sockets.remove(key);
    // Cuts the socket's signals to this object first, so onSocketClosed() does not run for a close
    // that was asked for; the deletion it would have done follows here.
    socket->disconnect(this);
    socket->disconnectFromHost();
    socket->deleteLater();
    emit disconnected(server);
}

// Blocks through the probe for an old server, the start of ssh and the handshake. The tables are
// filled only after the server listens, so a failed call leaves no deployment behind and can be
// repeated.
bool zebDistributedController::deploy(const QUrl &server, QString type, bool sshTunnel, QString path, QString loglevel)
{
    const QString key = server.toString();
    zebLogDebug() << "deploy" << server << type << (sshTunnel ? "true" : "false") << path << QThread::currentThreadId();
    if (d->servers.contains(key)) {
        zebLogInfo() << "zebDistributedServer already deployed on " << server.host();
        return true;
    }
    const QString host = server.host();
    // ssh needs a destination, and a name with a leading dash looks like one of its options.
    if (host.isEmpty() || host.startsWith(QLatin1Char('-'))) {
        zebLogError() << "zebDistributedController::deploy(): invalid host" << host;
        return false;
    }
    // A connection that succeeds means something already listens at this address. It is asked to
    // stop, because the new server needs the port; the probe itself emits no connected() signal.
    if (connectSrv(server, false, false)) {
        zebLogInfo() << "server" << server << "is already deployed, restart server";
        stop(server);
    }
    const quint16 port = quint16(server.port(defaultPort()));
    // Created after the probe and stored at the very end, so the probe and the stop message above
    // still use the previous secret.
    const QString secret = zebDistributedDeployment::createSecret();

    QProcess *process = new QProcess(this);
    // Puts ssh's own errors into the stream that awaitServer() reads, and so into its log message.
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments = d->sshArguments(server, type, sshTunnel, path, loglevel, port);
    const QString program = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZEB_SSH_PROGRAM"),
                                                                           QStringLiteral("ssh"));
    process->start(program, arguments, QIODevice::ReadWrite);
    zebLogDebug() << "ssh" << arguments;
    if (!process->waitForStarted(d->deployTimeout)) {
        zebLogError() << "server not started after 5 seconds, abort  " << zebProcessArguments(arguments);
        process->close();
        process->deleteLater();
        return false;
    }
    if (!d->awaitServer(process, secret, arguments)) {
        // close() also kills the process, so a failed handshake leaves no ssh session running
        // here.
        process->close();
        process->deleteLater();
        return false;
    }

    // These slots are connected after awaitServer() has returned; earlier, onServerOutput() would
    // take away the lines the handshake is waiting for.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &zebDistributedController::onProcessFinished);
    connect(process, &QProcess::readyRead, this, &zebDistributedController::onServerOutput);
    if (!d->cleanupConnected && QCoreApplication::instance()) {
        // aboutToQuit comes from the main thread; a queued call could run after
        // the process is gone, so the main thread waits for the cleanup.
        const Qt::ConnectionType kind = thread() == QCoreApplication::instance()->thread()
            ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &zebDistributedController::cleanup, kind);
        d->cleanupConnected = true;
    }
    // From here submit() and killjob() accept the server, and the next connectSrv() chooses its
    // host and secret from these entries.
    d->servers[key].append(process);
    d->processes.append(process);
    d->tunnels.insert(key, sshTunnel);
    d->secrets.insert(key, secret);
    zebLogDebug() << "A server is deployed on" << host;
    return true;
}

// Needs an earlier deploy() and opens the connection if there is none. True means the request was
// written; jobQueued() tells later that the server has taken the job.
bool zebDistributedController::submit(const QUrl &server, const QByteArray &description, const QString &submitId)
{
    const QString key = server.toString();
    zebLogDebug() << "Want to submit jobs with resources:" << description;
    // The id travels as a number: "17" is sent as 17, while text that is no number becomes 0.
    zebDistributedMessage message(zebDistributedMessage::NEWJOB, QString(), submitId.toInt(), description.size(),
                                  QStringLiteral("json"), description, QHash<QString, QString>());
    if (!d->servers.contains(key)) {
        zebLogError() << "Can't submit job: unknown server " << key;
        return false;
    }
    // The order matters: reconnect() may create the socket that the lookup on its right then
    // finds.
    if (d->reconnect(server) && d->write(d->sockets.value(key), message))
        return true;
    zebLogWarn() << "Can't submit job:  server " << key << "is not connected";
    d->forget(key);
    return false;
}

// Has no result to check: a failure is logged and makes the controller forget the server. The job
// stays in the tables until its ENDJOB arrives.
void zebDistributedController::killjob(const QUrl &server, QString jobId)
{
    const QString key = server.toString();
    zebLogDebug() << "Want to kill job" << jobId;
    if (!d->servers.contains(key)) {
        zebLogError() << "Can't kill job: unknown server " << key;
        return;
    }
    zebDistributedMessage message(zebDistributedMessage::DELJOB, jobId, -2, 0, QStringLiteral("json"), QByteArray(),
                                  QHash<QString, QString>());
    if (d->reconnect(server) && d->write(d->sockets.value(key), message))
        return;
    zebLogWarn() << "Can't kill job: server " << key << "is not connected";
    d->forget(key);
}

// Connects if necessary, since the request needs a connection to travel on. The server is
// forgotten in both branches, so deploy() can start a new one; the ssh process stays listed for
// cleanup().
void zebDistributedController::stop(const QUrl &server)
{
    const QString key = server.toString();
    zebLogDebug() << "Want to stop server on " << key;
    if (d->reconnect(server)) {
        zebLogDebug() << "Send stop message to server" << key;
        zebDistributedMessage message(zebDistributedMessage::STOP, QString(), -2, 0, QStringLiteral("json"),
                                      QByteArray(), QHash<QString, QString>());
        d->write(d->sockets.value(key), message);
        disconnectSrv(server);
    } else {
        zebLogWarn() << "Can't stop server " << key << "not connected";
    }
    d->forget(key);
}

// Does not reconnect. updated(server) is emitted right after the request, whether or not it could
// be written; the updated() without an argument follows when the OKSTATUS reply is read.
void zebDistributedController::refresh(const QUrl &server)
{
    zebLogDebug() << server;
    QTcpSocket *socket = d->sockets.value(server.toString(), nullptr);
    if (!socket)
        return;
    zebDistributedMessage message(zebDistributedMessage::STATUS, QString(), -2, 0, QStringLiteral("json"), QByteArray(),
                                  QHash<QString, QString>());
    d->write(socket, message);
    emit updated(server);
}

// The job id inside the message selects the server. The message stays with the caller, and null
// gives false.
bool zebDistributedController::send(zebDistributedMessage *message)
{
    if (!message)
        return false;
    QTcpSocket *socket = d->jobSocket(message->jobid(), "zebDistributedController::send(message)");
    return socket && d->write(socket, *message);
}

bool zebDistributedController::send(QVariant data, QString jobId, qint16 rank)
{
    QTcpSocket *socket = d->jobSocket(jobId, "zebDistributedController::send(data, jobId, rank)");
    if (!socket)
        return false;
    zebDistributedMessage message(zebDistributedMessage::DATA, jobId, int(rank), data, QHash<QString, QString>());
    return d->write(socket, message);
}

// Works only as a slot, because the socket comes from sender(). Its server key is found by a
// reverse search of the table.
void zebDistributedController::read()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    const QString key = d->sockets.key(socket);
    // Every message already buffered is dispatched, each once it has wholly
    // arrived, so a slow body never blocks the controller's thread.
    while (socket->bytesAvailable() > 0) {
        // A negative size ends this pass; the bytes stay buffered, and the next readyRead starts
        // again from the same place.
        const qint64 body = zebAnnouncedBodySize(socket);
        if (body < 0)
            return;
        // The limit, 67108864 bytes, is tested on the announced size, before the body is waited
        // for, so an oversized message is not gathered in memory first.
        if (body > maximumBodySize) {
            zebLogError() << "zebDistributedController::read(): a message of" << body << "bytes from" << key
                          << "is above the size limit, connection closed";
            socket->abort();
            return;
        }
        if (!zebDistributedMessage::canParse(socket) || !d->dispatch(socket, key))
            return;
    }
}

// Does nothing but log, and stays silent when there is no text for the error. Removing the socket
// is left to onSocketClosed().
void zebDistributedController::error(QAbstractSocket::SocketError error)
{
    if (const char *text = zebDistributedSocketErrorText(error))
        zebLogError() << text;
}

// Runs for closes this side did not request through disconnectSrv(). The deployment and job
// entries stay, which lets submit() reconnect to the same server.
void zebDistributedController::onSocketClosed()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // A dead connection leaves the table, so the next request reconnects
    // instead of writing into a closed socket.
    const QString key = d->sockets.key(socket);
    if (!key.isEmpty() && d->sockets.value(key) == socket) {
        zebLogDebug() << "zebDistributedController: connection to" << key << "closed";
        d->sockets.remove(key);
    }
    socket->deleteLater();
}

void zebDistributedController::onServerOutput()
{
    QProcess *process = qobject_cast<QProcess *>(sender());
    if (!process)
        return;
    // The server's own log comes through the session; read it whatever the
    // level, so that it never piles up here.
    while (process->canReadLine()) {
        const QByteArray line = process->readLine().trimmed();
        zebLogTrace() << "server:" << line;
    }
    // What is left after the loop has no newline. Past 4096 bytes it is dropped, so an endless
    // line cannot fill the memory.
    if (process->bytesAvailable() > 4096)
        process->readAll();
}

// Only logs: the entry in the deployment table remains, and a nonzero exit code counts as a normal
// stop as long as the process did not crash.
void zebDistributedController::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(exitCode)
    if (status == QProcess::NormalExit)
        zebLogInfo() << "remote server stopped";
    else
        zebLogInfo() << "remote server deployment failure" << "CrashExit";
}

// Goes through the list of all started processes, because stop() and forget() drop table entries
// while ssh may still run. Each process gets 3000 ms to end before it is killed. A second run,
// from the destructor after aboutToQuit, skips those that have ended.
void zebDistributedController::cleanup()
{
    for (auto it = d->servers.cbegin(); it != d->servers.cend(); ++it)
        zebLogDebug() << "terminating servers started on" << it.key();
    for (QProcess *process : qAsConst(d->processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
        }
    }
}

// ---------------------------------------------------------------------------

namespace zebDistributed {
namespace controller {
namespace _private {
// Both pointers are set together under the mutex, by the first instance() call.
zebDistributedController *controller = nullptr;
QThread *controllerThread = nullptr;
QMutex mutex;
} // namespace _private

zebDistributedController *instance()
{
    QMutexLocker locker(&_private::mutex);
    if (!_private::controller) {
        zebLogInfo() << "no controller: create a default controller in its own thread";
        _private::controller = zebDistributedController::instance();
        _private::controllerThread = new QThread;
        // An object can be moved only from the thread it lives in, so the first call must come
        // from the thread that created the controller. Calls queued before start() wait for the
        // new event loop.
        _private::controller->moveToThread(_private::controllerThread);
        QObject::connect(_private::controllerThread, SIGNAL(finished()), _private::controllerThread,
                         SLOT(deleteLater()));
        _private::controllerThread->start(QThread::InheritPriority);
    }
    return _private::controller;
}

// Null until instance() has run, so the requests below fail instead of creating a controller. The
// mutex is released on return, before the blocking call, so a long deploy() does not hold up other
// threads here.
static zebDistributedController *cached()
{
    QMutexLocker locker(&_private::mutex);
    return _private::controller;
}

// A blocking queued call into the caller's own thread would never return.
static Qt::ConnectionType callType(zebDistributedController *controller)
{
    return controller->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
}

// False can mean that no controller exists, that the call could not be made, or that the slot
// itself failed. The slot is found by name at run time, so its name and argument types must match
// the declaration exactly.
bool connectSrv(const QUrl &server, bool setRank, bool emitConnected)
{
    zebDistributedController *controller = cached();
    bool result = false;
    if (!controller)
        return false;
    if (!QMetaObject::invokeMethod(controller, "connectSrv", callType(controller),
                                   Q_RETURN_ARG(bool, result), Q_ARG(QUrl, server), Q_ARG(bool, setRank),
                                   Q_ARG(bool, emitConnected)))
        return false;
    return result;
}

// The calling thread waits through the whole deployment, which is also what keeps the local result
// valid while the other thread writes to it.
bool deploy(const QUrl &server, QString type, bool sshTunnel, QString path, QString logLevel)
{
    zebDistributedController *controller = cached();
    bool result = false;
    if (!controller)
        return false;
    if (!QMetaObject::invokeMethod(controller, "deploy", callType(controller), Q_RETURN_ARG(bool, result),
                                   Q_ARG(QUrl, server), Q_ARG(QString, type), Q_ARG(bool, sshTunnel),
                                   Q_ARG(QString, path), Q_ARG(QString, logLevel)))
        return false;
    return result;
}

// Passes on the slot's result: true says that the request was written, not that the job is queued.
bool submit(const QUrl &server, const QByteArray &resources, const QString &submitId)
{
    zebDistributedController *controller = cached();
    bool result = false;
    if (!controller)
        return false;
    if (!QMetaObject::invokeMethod(controller, "submit", callType(controller), Q_RETURN_ARG(bool, result),
                                   Q_ARG(QUrl, server), Q_ARG(QByteArray, resources), Q_ARG(QString, submitId)))
        return false;
    return result;
}

} // namespace controller
} // namespace zebDistributed
