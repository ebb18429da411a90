#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QString>

class QTcpSocket;

// What the controller, a deployed server and that server's jobs share to
// recognise each other: the per-deployment secret, how it is handed over
// and proved on the wire, and the lines the server program prints while it
// starts. The secret never appears on a command line or in a log.
class ZEBDISTRIBUTED_EXPORT zebDistributedDeployment
{
public:
    // Environment through which a server hands its URL and secret to its jobs.
    static constexpr const char *urlVariable = "ZEB_SERVER_URL";
    static constexpr const char *secretVariable = "ZEB_SERVER_SECRET";
    // Content type of an announcement that carries the secret as its body.
    static constexpr const char *secretType = "x-zeb-secret";
    // Line the server program prints before it reads the secret from its
    // standard input, and the start of the line it prints once it listens.
    static constexpr const char *secretPrompt = "ZEB_SERVER_SECRET?";
    static constexpr const char *listeningLine = "ZEB_SERVER_LISTENING ";

    // A fresh random secret: 32 bytes from the system generator, in hex.
    static QString createSecret();

    // Constant-time comparison, so the time of a refusal tells nothing about
    // how much of a guessed secret was right. An empty expected secret never
    // matches.
    static bool matches(const QByteArray &expected, const QByteArray &given);

    // Writes the SETRANK announcement of (jobId, rank) on socket, proving the
    // secret; with an empty secret a plain announcement without a body.
    // Rank -2 only proves the secret and records no peer.
    static qint64 announce(QTcpSocket *socket, const QString &jobId, int rank, const QString &secret);

    // One argument quoted for a POSIX remote shell: ssh joins its command
    // arguments with blanks and hands them to the login shell of the far end.
    static QString quoteForShell(const QString &argument);
};
