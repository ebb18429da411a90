/*
 * Connects a job's process to its cluster server over one blocking TCP socket. connectFromJob()
 * prints the job id, connects, announces the rank with the secret and flushes; post() then sends
 * data, and disconnectFromJob() reports the end of the job before closing. The calls wait on the
 * socket themselves, so they work without a running event loop but can hold the calling thread for
 * up to 30 seconds per wait. The job id and rank are worked out anew on each call, from the
 * environment and from setRank() or the communicator.
 */
#include "zebDistributedSlave.h"

#include "zebDistributedController.h"
#include "zebDistributedDeployment.h"
#include "zebDistributedMessage.h"
#include "zebDistributedSocketError_p.h"

#include <zebDistributed.h>
#include <zebDistributedCommunicator.h>
#include <zebLog.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdio>

class zebDistributedSlavePrivate
{
public:
    QTcpSocket *socket = nullptr;
    // Only a socket the slave made itself is the slave's to delete.
    bool ownsSocket = false;
    // -1 means no rank was chosen, and zebSlaveRank() then asks the communicator.
    int rank = -1;
};

static const int zebSlaveTimeout = 30000;

// The rank of the calling process or thread in the distributed runtime,
// unless the program named one itself.
static int zebSlaveRank(int chosen)
{
    if (chosen >= 0)
        return chosen;
    zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
    // A program without a communicator counts as a single process, rank 0.
    return communicator ? communicator->wid() : 0;
}

zebDistributedSlave::zebDistributedSlave() : QObject(nullptr), d(new zebDistributedSlavePrivate)
{
}

zebDistributedSlave::zebDistributedSlave(QTcpSocket *socket) : zebDistributedSlave()
{
    // ownsSocket stays false, so the destructor leaves this socket to the caller, which must keep
    // it alive as long as the slave uses it.
    d->socket = socket;
}

zebDistributedSlave::~zebDistributedSlave()
{
    if (d->ownsSocket)
        delete d->socket;
    delete d;
}

QString zebDistributedSlave::jobId()
{
    // The first variable that is set wins, in the order PBS, OAR, SLURM. A PBS id is cut at its
    // first dot: "417.head" becomes "417", while "417" stays as it is.
    if (qEnvironmentVariableIsSet("PBS_JOBID")) {
        const QString id = QString::fromUtf8(qgetenv("PBS_JOBID"));
        const int dot = id.indexOf(QLatin1Char('.'));
        return dot < 0 ? id : id.left(dot);
    }
    if (qEnvironmentVariableIsSet("OAR_JOBID"))
        return QString::fromUtf8(qgetenv("OAR_JOBID"));
    if (qEnvironmentVariableIsSet("SLURM_JOB_ID"))
        return QString::fromUtf8(qgetenv("SLURM_JOB_ID"));
    // Outside these batch systems the process id stands in, so two processes of one job would
    // report different ids.
    return QString::number(QCoreApplication::applicationPid());
}

QUrl zebDistributedSlave::serverUrl()
{
    return QUrl(QString::fromUtf8(qgetenv(zebDistributedDeployment::urlVariable)));
}

QString zebDistributedSlave::secret()
{
    return QString::fromUtf8(qgetenv(zebDistributedDeployment::secretVariable));
}

void zebDistributedSlave::connectFromJob(const QUrl &server)
{
    const int rank = zebSlaveRank(d->rank);
    const QString id = jobId();

    // The local resource manager learns the job id from this line, so it goes
    // out before anything that may block or fail.
    const QByteArray line = "ZEB_JOBID=" + id.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Standard output is usually fully buffered when it is a pipe or file, so without the flush
    // the line could sit in this process during the connection wait.
    std::fflush(stdout);

    zebLogDebug() << "Running on master, connect to remote server" << server;
    // This is the slave's own connect(), which hides QObject::connect(). It returns nothing, so
    // success is read from the socket state afterwards.
    connect(server);
    const bool up = isConnected();
    zebLogDebug() << "slave connected to server " << (up ? "true" : "false");
    if (!up)
        return;

    // The announcement has to be the first thing sent, since the server listens to a peer only
    // once it has proved the secret.
    zebDistributedDeployment::announce(d->socket, id, rank, secret());
    flush();
}

void zebDistributedSlave::disconnectFromJob(const QUrl &server)
{
    const int rank = zebSlaveRank(d->rank);
    // ENDJOB needs a live connection and must leave before the socket closes. Without a connection
    // it is skipped, but disconnect() still runs and emits disconnected().
    if (isConnected()) {
        zebDistributedMessage message(zebDistributedMessage::ENDJOB, jobId(), rank, 0,
                                      QStringLiteral("json"), QByteArray(), QHash<QString, QString>());
        message.send(d->socket);
        flush();
    }
    disconnect(server);
}

void zebDistributedSlave::connect(const QUrl &server)
{
    if (!d->socket) {
        d->socket = new QTcpSocket;
        d->ownsSocket = true;
    }
    // A URL without a port reaches the server at the port it listens on by default.
    const quint16 port = quint16(server.port(zebDistributedController::defaultPort()));
    d->socket->connectToHost(server.host(QUrl::FullyDecoded), port, QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
    if (d->socket->waitForConnected(zebSlaveTimeout)) {
        d->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Hooked up after the connection succeeds, so a failed attempt is reported by the warning
        // below and not by error() as well. UniqueConnection keeps a reconnect on the same socket
        // from logging each error twice.
        QObject::connect(d->socket, &QAbstractSocket::errorOccurred, this, &zebDistributedSlave::error,
                         Qt::UniqueConnection);
        emit connected(server);
    } else {
        zebLogWarn() << "Unable to connect to" << server.toString();
    }
}

void zebDistributedSlave::disconnect(const QUrl &server)
{
    zebLogDebug() << "disconnect from connect" << server.toString();
    if (d->socket) {
        // disconnectFromHost() closes at once when nothing is pending, otherwise after the
        // buffered bytes are written. Hence the state check: waiting makes sense only while the
        // socket is still closing.
        d->socket->disconnectFromHost();
        if (d->socket->state() != QAbstractSocket::UnconnectedState)
            d->socket->waitForDisconnected(zebSlaveTimeout);
    }
    emit disconnected(server);
}

bool zebDistributedSlave::isConnected()
{
    return d->socket && d->socket->state() == QAbstractSocket::ConnectedState;
}

bool zebDistributedSlave::isDisconnected()
{
    // Not the opposite of isConnected(): both are false before a socket exists and while one is
    // connecting or closing.
    return d->socket && d->socket->state() == QAbstractSocket::UnconnectedState;
}

QTcpSocket *zebDistributedSlave::socket()
{
    return d->socket;
}

void zebDistributedSlave::flush()
{
    if (!d->socket)
        return;
    // Each round must make progress: a socket that is gone or stays stuck for a
    // whole wait ends the loop instead of spinning on bytes that never leave.
    while (d->socket->bytesToWrite() > 0 && d->socket->state() == QAbstractSocket::ConnectedState) {
        d->socket->flush();
        if (d->socket->bytesToWrite() == 0)
            break;
        // The timeout applies to each round, so a large message on a slow link may take longer
        // than 30 seconds in total as long as some bytes keep moving.
        if (!d->socket->waitForBytesWritten(zebSlaveTimeout)) {
            zebLogWarn() << "zebDistributedSlave::flush(): could not write" << d->socket->bytesToWrite()
                         << "bytes to the server";
            break;
        }
    }
}

void zebDistributedSlave::setRank(int rank)
{
    // Every negative value is stored as -1, the mark for an unset rank.
    d->rank = rank < 0 ? -1 : rank;
}

bool zebDistributedSlave::post(const QVariant &data, int rank)
{
    if (!isConnected()) {
        zebLogWarn() << "zebDistributedSlave::post(): not connected to a server";
        return false;
    }
    zebDistributedMessage message(zebDistributedMessage::DATA, jobId(), rank, data);
    if (message.send(d->socket) <= 0)
        return false;
    flush();
    // An empty buffer means the bytes were handed to the operating system; it does not confirm
    // that the server or the target rank received them.
    return d->socket->bytesToWrite() == 0;
}

void zebDistributedSlave::error(QAbstractSocket::SocketError error)
{
    // Codes without a text give null and are not logged.
    if (const char *text = zebDistributedSocketErrorText(error))
        zebLogError() << text;
}
