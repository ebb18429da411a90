#pragma once

#include "zebDistributedExport.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QTcpServer>

class QTcpSocket;
class zebDistributedResourceManager;
class zebDistributedServerDaemonPrivate;

// The TCP server of the cluster server program: answers the controller's
// status, submission and deletion requests through one resource manager and
// relays job starts, job ends and data between the controller and the
// processes of running jobs. Only peers that prove the deployment's secret
// are listened to.
class ZEBDISTRIBUTED_EXPORT zebDistributedServerDaemon : public QTcpServer
{
    Q_OBJECT

public:
    // Listens on every local address; port 0 picks a free port (serverPort()).
    explicit zebDistributedServerDaemon(quint16 port, QObject *parent = nullptr);
    zebDistributedServerDaemon(const QHostAddress &address, quint16 port, QObject *parent = nullptr);
    ~zebDistributedServerDaemon() override;

    zebDistributedResourceManager *manager();
    // Creates the manager of a type name ("torque", "oar", "local", "slurm"),
    // which the daemon deletes with itself.
    void setManager(QString type);
    // Uses a manager made elsewhere; the daemon does not take ownership.
    void setManager(zebDistributedResourceManager *manager);

    // The per-deployment secret every peer must prove before it is heard.
    void setSecret(const QString &secret);

    // Waits, handling events, until (rank, jobid) has announced itself or
    // msecs have passed; true when it has.
    bool waitForConnection(int rank, QString jobid, int msecs = 30000);
    QByteArray waitForData(int rank, QString jobid);

    // Largest message body taken from a peer; a longer one closes its connection.
    static constexpr qint64 maximumBodySize = qint64(64) << 20;

    // Limits that keep idle, slow or hostile peers from holding the server:
    // a peer that has not proved the secret within handshakeTimeout() ms is
    // closed, a partly received message that makes no progress for
    // stallTimeout() ms closes its connection, and at most
    // maximumUnprovedConnections() peers may wait unproved at once (fewer
    // when the process may open only a few descriptors). Relayed data waits
    // in the sender's socket while the receiver's outgoing buffer is above
    // relayHighWater bytes, and moves again once it is below relayLowWater.
    static int handshakeTimeout();
    static void setHandshakeTimeout(int msecs);
    static int stallTimeout();
    static void setStallTimeout(int msecs);
    int maximumUnprovedConnections() const;
    static constexpr qint64 relayHighWater = qint64(16) << 20;
    static constexpr qint64 relayLowWater = qint64(4) << 20;

signals:
    void peerAnnounced(int rank, const QString &jobid);

public slots:
    virtual void read();
    void discard();

private slots:
    void onAcceptError(QAbstractSocket::SocketError error);
    void onBytesWritten();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    zebDistributedServerDaemonPrivate *d;
    friend class zebDistributedServerDaemonPrivate;
};
