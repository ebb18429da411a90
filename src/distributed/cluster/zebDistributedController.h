#pragma once

#include "zebDistributedExport.h"

#include <QAbstractSocket>
#include <QObject>
#include <QProcess>
#include <QUrl>
#include <QVariant>

class QTcpSocket;
class zebDistributedMessage;
class zebDistributedControllerPrivate;

// The application side of the cluster job service: deploys the server program
// on a cluster front end over ssh, keeps one connection per server, sends the
// status, job, deletion, stop and data requests, and turns the server's
// replies and job events into signals. One instance per process, living in a
// thread of its own (see zebDistributed::controller).
class ZEBDISTRIBUTED_EXPORT zebDistributedController : public QObject
{
    Q_OBJECT

public:
    static zebDistributedController *instance();

    explicit zebDistributedController(QObject *parent = nullptr);
    ~zebDistributedController() override;

    // Per-user default server port, derived from USERNAME or USER.
    static quint16 defaultPort();

    bool isConnected(const QUrl &server);
    bool isDisconnected(const QUrl &server);

    QTcpSocket *socket(const QString &jobId);
    bool is_running(const QString &jobId);

    // The deployment secret of a server this controller did not start itself
    // (deploy() creates one for every server it starts).
    void setSecret(const QUrl &server, const QString &secret);

    // Largest message body taken from a server.
    static constexpr qint64 maximumBodySize = qint64(64) << 20;

    // Timeouts of the waits of connectSrv and deploy, shortened by tests.
    void setConnectTimeout(int msecs);
    void setDeployTimeout(int msecs);

public slots:
    bool connectSrv(const QUrl &server, bool setRank, bool emitConnected);
    void disconnectSrv(const QUrl &server);
    bool deploy(const QUrl &server, QString type, bool sshTunnel, QString path, QString loglevel);
    bool submit(const QUrl &server, const QByteArray &description, const QString &submitId);
    void killjob(const QUrl &server, QString jobId);
    void stop(const QUrl &server);
    void refresh(const QUrl &server);
    // Returns whether the message was written; the caller keeps it.
    bool send(zebDistributedMessage *message);
    bool send(QVariant data, QString jobId, qint16 rank);

    void read();
    void error(QAbstractSocket::SocketError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void cleanup();

signals:
    void connected(const QUrl &server);
    void disconnected(const QUrl &server);
    void updated();
    void updated(const QUrl &server);
    void jobQueued(QString jobId, QString submitId);
    void jobStarted(QString jobId);
    void jobEnded(QString jobId);
    void dataPosted(QVariant data);

private slots:
    void onSocketClosed();
    void onServerOutput();

private:
    zebDistributedControllerPrivate *d;
    friend class zebDistributedControllerPrivate;
};

// Access to the process-wide controller from any thread: instance() creates
// it in a thread of its own, and the three requests run there by blocking
// queued calls. They must not be called from the controller's own thread.
namespace zebDistributed {
namespace controller {

ZEBDISTRIBUTED_EXPORT zebDistributedController *instance();
ZEBDISTRIBUTED_EXPORT bool connectSrv(const QUrl &server, bool setRank, bool emitConnected);
ZEBDISTRIBUTED_EXPORT bool deploy(const QUrl &server, QString type, bool sshTunnel, QString path,
                                  QString logLevel);
ZEBDISTRIBUTED_EXPORT bool submit(const QUrl &server, const QByteArray &resources, const QString &submitId);

} // namespace controller
} // namespace zebDistributed
