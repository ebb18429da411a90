#pragma once

#include <zebDistributedDeployment.h>
#include <zebDistributedMessage.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// One end of the cluster wire driven by a test: connects to a daemon on
// loopback, writes messages and reads the ones that come back, running the
// event loop while it waits so that an in-process daemon gets its turn.
class ServerTestPeer
{
public:
    bool open(quint16 port)
    {
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket->waitForConnected(5000);
    }

    void announce(const QString &jobId, int rank, const QString &secret)
    {
        zebDistributedDeployment::announce(socket, jobId, rank, secret);
        socket->flush();
    }

    void write(zebDistributedMessage &message)
    {
        message.send(socket);
        socket->flush();
    }

    void write(zebDistributedMessage::Method method, const QString &jobId, int rank,
               const QByteArray &content = QByteArray(), const QString &type = QStringLiteral("json"))
    {
        zebDistributedMessage message(method, jobId, rank, content.size(), type, content,
                                      QHash<QString, QString>());
        write(message);
    }

    // The next message, or null when none arrived within msecs.
    std::unique_ptr<zebDistributedMessage> next(int msecs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!zebDistributedMessage::canParse(socket) && timer.elapsed() < msecs) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                break;
            QTest::qWait(5);
        }
        if (!zebDistributedMessage::canParse(socket))
            return nullptr;
        std::unique_ptr<zebDistributedMessage> message(new zebDistributedMessage);
        message->parse(socket);
        return message;
    }

    // True when nothing arrives for msecs.
    bool quiet(int msecs = 300)
    {
        QTest::qWait(msecs);
        return socket->bytesAvailable() == 0;
    }

    bool closedByPeer(int msecs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < msecs)
            QTest::qWait(5);
        return socket->state() != QAbstractSocket::ConnectedState;
    }

    // Drives a socket accepted elsewhere (a test's own server) instead.
    void adopt(QTcpSocket *accepted) { socket = accepted; }

    QTcpSocket own;
    QTcpSocket *socket = &own;
};
