/*
 * Supplies what both ends of a deployment need: a random secret, its comparison, the message that
 * announces it, and quoting for the remote shell.
 */
#include "zebDistributedDeployment.h"

#include "zebDistributedMessage.h"

#include <QRandomGenerator>
#include <QTcpSocket>

QString zebDistributedDeployment::createSecret()
{
    quint32 words[8];
    // Eight 32-bit words from the system's generator become 64 hexadecimal characters, which fit
    // on one input line.
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

bool zebDistributedDeployment::matches(const QByteArray &expected, const QByteArray &given)
{
    if (expected.isEmpty() || expected.size() != given.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show where they differ.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return diff == 0;
}

qint64 zebDistributedDeployment::announce(QTcpSocket *socket, const QString &jobId, int rank,
                                          const QString &secret)
{
    if (!socket)
        return -1;
    const QByteArray body = secret.toUtf8();
    // Without a secret, the message still sets the rank.
    if (body.isEmpty()) {
        zebDistributedMessage message(zebDistributedMessage::SETRANK, jobId, rank, 0, QStringLiteral("json"),
                                      QByteArray(), QHash<QString, QString>());
        return message.send(socket);
    }
    zebDistributedMessage message(zebDistributedMessage::SETRANK, jobId, rank, body.size(),
                                  QString::fromLatin1(secretType), body, QHash<QString, QString>());
    const qint64 written = message.send(socket);
    socket->flush();
    return written;
}

QString zebDistributedDeployment::quoteForShell(const QString &argument)
{
    QString quoted = argument;
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
