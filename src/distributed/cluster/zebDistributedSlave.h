#pragma once

#include "zebDistributedExport.h"

#include <QAbstractSocket>
#include <QObject>
#include <QUrl>
#include <QVariant>

class QTcpSocket;
class zebDistributedSlavePrivate;

// The job side of the cluster job service: a process of a running job prints
// its job-id line, connects back to the cluster server that started the job,
// announces its rank and, at the end, the end of the job.
class ZEBDISTRIBUTED_EXPORT zebDistributedSlave : public QObject
{
    Q_OBJECT

public:
    zebDistributedSlave();
    explicit zebDistributedSlave(QTcpSocket *socket);
    ~zebDistributedSlave() override;

    static QString jobId();
    // The server URL and the deployment secret the server hands to its jobs
    // through their environment; empty when the job was not started by one.
    static QUrl serverUrl();
    static QString secret();

    void connectFromJob(const QUrl &server);
    void disconnectFromJob(const QUrl &server);

    void connect(const QUrl &server);
    void disconnect(const QUrl &server);

    bool isConnected();
    bool isDisconnected();

    QTcpSocket *socket();
    void flush();

    // The rank to announce for a job whose ranks do not come from the
    // distributed runtime (threads or processes the job starts itself); a
    // negative rank goes back to the communicator's.
    void setRank(int rank);

    // Posts data to a rank of this job, or to the controller (-1), through
    // the server; true when it was written out.
    bool post(const QVariant &data, int rank = -1);

signals:
    void connected(const QUrl &server);
    void disconnected(const QUrl &server);

public slots:
    void error(QAbstractSocket::SocketError error);

private:
    zebDistributedSlavePrivate *d;
};
