#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

class QIODevice;
class zebDistributedMessagePrivate;

// One record of the cluster wire protocol: an HTTP-shaped text message (first
// lines, header lines, a blank line, then a body sized by "Content-Length")
// exchanged between the controller, the cluster server and a job's processes.
// The class only turns a message into bytes and bytes back into a message.
class ZEBDISTRIBUTED_EXPORT zebDistributedMessage
{
public:
    // Fixed to int: a message may carry any value, and only those listed are methods.
    enum Method : int {
        INVALID = -1, // a message nobody has filled: no dispatch ever takes it
        STATUS = 0,
        OKSTATUS,
        NEWJOB,
        OKJOB,
        ERRORJOB,
        DELJOB,
        OKDEL,
        ERRORDEL,
        ENDJOB,
        DATA,
        SETRANK,
        ERROR_UNKNOWN,
        STOP
    };

    // Results of parse().
    enum ParseResult {
        Parsed = 0,     // one message was read into this object
        Incomplete = -1, // the buffered bytes do not hold a whole header block yet; nothing was consumed
        Dropped = -2     // an overlong header block was consumed and thrown away; no message
    };

    zebDistributedMessage();
    zebDistributedMessage(Method method, const QString &jobid, int rank, qint64 size = 0,
                          const QString &type = QString(), const QByteArray &content = QByteArray(),
                          const QHash<QString, QString> &headers = QHash<QString, QString>());
    zebDistributedMessage(Method method, const QString &jobid, int rank, const QVariant &variant,
                          const QHash<QString, QString> &headers = QHash<QString, QString>());
    zebDistributedMessage(const zebDistributedMessage &other);
    zebDistributedMessage &operator=(const zebDistributedMessage &other);
    virtual ~zebDistributedMessage();

    Method method() const;
    QString methodString() const;
    QString jobid() const;
    int rank() const;
    QHash<QString, QString> headers() const;
    QString header(const QString &name) const;
    QString type() const;
    qint64 size() const;
    QByteArray &content();
    // Decodes the variant anew from the content on every call.
    QVariant &variant();

    void setMethod(QString line);
    void setHeader(const QString &line);
    void addHeader(QString key, QString value);
    void setSize();
    void setType();
    void setContent(const QByteArray &content);

    QString req() const;
    qint64 send(QIODevice *socket);
    int parse(QIODevice *socket);

    // True when the device already buffers one whole message, header block and
    // body, so that parse() will not have to wait.
    static bool canParse(QIODevice *device);

    // What the start of a device's buffer holds, without consuming anything,
    // decoded exactly as parse() decodes it: a size limit checked on bodySize
    // is the size parse() frames the body by.
    struct HeaderBlock {
        enum Status {
            Incomplete, // the closing blank line has not arrived yet
            Complete,   // a whole header block of length bytes announcing bodySize
            Malformed,  // a whole header block whose "Content-Length" is no 32-bit size
            Overlong    // no end within maxHeaderBlock: parse() drops it
        };
        Status status = Incomplete;
        int length = 0;
        qint64 bodySize = 0;
    };
    static HeaderBlock peekHeaderBlock(QIODevice *device);

    // Milliseconds parse() waits for each further piece of a body (30000 unless
    // the environment variable ZEB_DISTRIBUTED_TIMEOUT_MS or setWaitTimeout says otherwise).
    static int waitTimeout();
    static void setWaitTimeout(int milliseconds);

    // Longest header block parse() accepts; a longer one is dropped as garbage.
    static constexpr int maxHeaderBlock = 64 * 1024;

private:
    zebDistributedMessagePrivate *d;
};
