/*
 * Converts messages to wire text and back, keeping the fields of each message in a private object.
 * Sending writes the method's first lines, then the length, type and headers, then the body.
 * Reading peeks until the blank line that closes the header block is buffered, consumes the block,
 * stores the headers and only then interprets the first line, because some methods depend on a
 * header. peekHeaderBlock() and canParse() run the same line helpers on peeked bytes, so a caller
 * can learn beforehand whether parse() would wait for a body. The wait timeout is the only
 * changeable state that messages share.
 */
#include "zebDistributedMessage.h"

#include <zebLog.h>

#include <QAbstractSocket>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <atomic>
#include <cstring>

// The defaults mark what has not been read: rank stays -2 when neither the first line nor a header
// gives one, and size -1 means no length is known, as opposed to 0 for an empty body.
class zebDistributedMessagePrivate
{
public:
    zebDistributedMessage::Method method = zebDistributedMessage::INVALID;
    QString jobid;
    int rank = -2;
    QHash<QString, QString> headers;
    QString type;
    qint64 size = -1;
    QByteArray content;
    // Keeps the last decoded value alive so that variant() can return a reference; content remains
    // the source.
    QVariant variant;
};

namespace {

// A function-local static is initialised once, on first use and thread-safely, so the environment
// is read a single time. Changing the variable later has no effect; setWaitTimeout() does.
std::atomic<int> &waitTimeoutStore()
{
    static std::atomic<int> timeout([] {
        bool ok = false;
        const int fromEnv = qEnvironmentVariableIntValue("ZEB_DISTRIBUTED_TIMEOUT_MS", &ok);
        // Zero, negative and unreadable values fall back to 30000, so the wait is finite.
        return ok && fromEnv > 0 ? fromEnv : 30000;
    }());
    return timeout;
}

// Text of a line as the protocol reads it: its bytes up to the first NUL, as UTF-8.
inline QString decodeLine(const char *data, int length)
{
    const void *nul = std::memchr(data, '\0', size_t(length));
    if (nul)
        length = int(static_cast<const char *>(nul) - data);
    return QString::fromUtf8(data, length);
}

// Whether a line, decoded and trimmed, is empty: the end of a header block.
bool isBlankLine(const char *data, int length)
{
    for (int i = 0; i < length; ++i) {
        const uchar c = uchar(data[i]);
        // decodeLine() would cut the text here, and only blanks came before, so whatever follows
        // the NUL does not count.
        if (c == 0)
            return true;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            continue;
        // Bytes from 0x80 up may form a Unicode blank, so only such lines pay for decoding: C2 A0,
        // a no-break space, leaves the line blank, while C3 A9, an accented letter, does not.
        if (c >= 0x80)
            return decodeLine(data, length).trimmed().isEmpty();
        return false;
    }
    return true;
}

// The body size a "Content-Length" value gives, read as setSize() reads it
// (a 32-bit number); false for anything that is not a size, which setSize()
// would take as 0 or as no body.
bool parseBodySize(const QString &text, qint64 *size)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // On failure the caller's size is left untouched. "2147483648" is refused because it is one
    // more than a 32-bit int holds, and "-5" because it is negative.
    if (!ok || value < 0)
        return false;
    *size = value;
    return true;
}

// Offset just past the blank line that closes the header block starting at the
// beginning of buffer, or -1 when the block is not wholly in the buffer. The
// first line is always part of the block, whatever it holds.
int headerBlockEnd(const QByteArray &buffer)
{
    // Example: "GET /status HTTP/1.1\n" takes 21 bytes, "Content-Length: 0\n" 18 and the closing
    // "\n" 1, so the result is 40, the offset of the first body byte.
    const char *data = buffer.constData();
    const int length = buffer.size();
    const char *eol = static_cast<const char *>(std::memchr(data, '\n', size_t(length)));
    if (!eol)
        return -1;
    int pos = int(eol - data) + 1;
    while (pos < length) {
        eol = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(length - pos)));
        // A last line without its newline may still grow, so it cannot be judged blank yet, even
        // if it holds only blanks so far.
        if (!eol)
            return -1;
        const int lineEnd = int(eol - data) + 1;
        if (isBlankLine(data + pos, lineEnd - pos))
            return lineEnd;
        pos = lineEnd;
    }
    return -1;
}

// Line breaks inside a value would start a new line of the message on the wire.
inline QString oneLine(QString text)
{
    // The test spares the usual clean value a detach and two scans. A job id "a\nb" goes out as "a
    // b", so it cannot add a header line or close the block early.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return text;
}

// Reads a number from a "/"-separated part of a first line. In "POST /data/job7/3 HTTP/1.1" the
// part after the job is "3 HTTP", which becomes "3 " and then 3. Text that is no number gives 0.
inline int integerValue(QString text)
{
    if (text.contains(QLatin1String("HTTP")))
        text.remove(QStringLiteral("HTTP"));
    return text.trimmed().toInt();
}

// Indexed by the Method value, so the order must follow the enum from STATUS = 0 to STOP; a method
// added there needs its name at the same position here.
const char *const methodNames[] = {
    "STATUS", "OKSTATUS", "NEWJOB", "OKJOB", "ERRORJOB", "DELJOB", "OKDEL",
    "ERRORDEL", "ENDJOB", "DATA", "SETRANK", "ERROR_UNKNOWN", "STOP"
};

} // namespace

zebDistributedMessage::zebDistributedMessage()
    : d(new zebDistributedMessagePrivate)
{
}

zebDistributedMessage::zebDistributedMessage(Method method, const QString &jobid, int rank, qint64 size,
                                             const QString &type, const QByteArray &content,
                                             const QHash<QString, QString> &headers)
    : d(new zebDistributedMessagePrivate)
{
    d->method = method;
    d->jobid = jobid;
    d->rank = rank;
    // The size is recorded as given, not taken from content. With the default of 0, send() writes
    // no body even if content was passed.
    d->size = size;
    d->type = type;
    d->content = content;
    d->headers = headers;
}

zebDistributedMessage::zebDistributedMessage(Method method, const QString &jobid, int rank,
                                             const QVariant &variant, const QHash<QString, QString> &headers)
    : d(new zebDistributedMessagePrivate)
{
    d->method = method;
    d->jobid = jobid;
    d->rank = rank;
    d->headers = headers;
    {
        // No stream version is set, so both ends rely on the default format of their Qt and must
        // agree on it.
        QDataStream stream(&d->content, QIODevice::WriteOnly);
        stream << variant;
    }
    // Taken once the stream is gone, so it counts every serialized byte and send() finds size and
    // content in agreement.
    d->size = d->content.size();
    d->type = QStringLiteral("qvariant");
}

// Each message owns its private object, so a copy gets a new one; sharing the pointer would make
// both destructors delete it.
zebDistributedMessage::zebDistributedMessage(const zebDistributedMessage &other)
    : d(new zebDistributedMessagePrivate(*other.d))
{
}

zebDistributedMessage &zebDistributedMessage::operator=(const zebDistributedMessage &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

zebDistributedMessage::~zebDistributedMessage()
{
    delete d;
}

zebDistributedMessage::Method zebDistributedMessage::method() const
{
    return d->method;
}

QString zebDistributedMessage::methodString() const
{
    // The range check guards the table lookup: INVALID is -1, and a Method may hold any int.
    if (d->method >= STATUS && d->method <= STOP)
        return QString::fromLatin1(methodNames[d->method]);
    return QStringLiteral("Unsupported method");
}

QString zebDistributedMessage::jobid() const
{
    return d->jobid;
}

int zebDistributedMessage::rank() const
{
    return d->rank;
}

QHash<QString, QString> zebDistributedMessage::headers() const
{
    return d->headers;
}

QString zebDistributedMessage::header(const QString &name) const
{
    return d->headers.value(name);
}

QString zebDistributedMessage::type() const
{
    return d->type;
}

qint64 zebDistributedMessage::size() const
{
    return d->size;
}

QByteArray &zebDistributedMessage::content()
{
    return d->content;
}

QVariant &zebDistributedMessage::variant()
{
    // Drops the value of an earlier call. The returned reference points into this object, so the
    // next call changes what it refers to.
    d->variant.clear();
    QDataStream stream(&d->content, QIODevice::ReadOnly);
    stream >> d->variant;
    return d->variant;
}

// Expects the headers to be stored already, since they decide between ENDJOB and DELJOB and
// confirm OKSTATUS. The tests run from specific to general, as "DELETE /" would also match "DELETE
// /job". An unknown line is logged and leaves the method as it was, INVALID on a fresh object.
void zebDistributedMessage::setMethod(QString line)
{
    // The "/"-separated parts of the line, empty parts kept; index 0 is the text before the first "/".
    auto part = [&line](int index, QStringRef *result) {
        // For "PUT /rank/job7/3 HTTP/1.1" index 1 is "rank", 2 is "job7" and 3 is "3 HTTP". If the
        // line has too few slashes the result stays untouched, so the callers keep their old
        // value.
        int from = 0;
        for (int i = 0; i < index; ++i) {
            from = line.indexOf(QLatin1Char('/'), from);
            if (from < 0)
                return false;
            ++from;
        }
        const int to = line.indexOf(QLatin1Char('/'), from);
        *result = line.midRef(from, to < 0 ? -1 : to - from);
        return true;
    };
    auto integerPart = [&part](int index, int *value) {
        QStringRef text;
        if (part(index, &text))
            *value = integerValue(text.toString());
    };
    QStringRef text;

    if (line.startsWith(QLatin1String("GET /status"))) {
        d->method = STATUS;
    } else if (line.startsWith(QLatin1String("PUT /job HTTP"))) {
        // This form carries no rank, so the one already held remains.
        d->method = NEWJOB;
    } else if (line.startsWith(QLatin1String("PUT /job/"))) {
        d->method = NEWJOB;
        integerPart(2, &d->rank);
    } else if (line.startsWith(QLatin1String("DELETE /job"))) {
        // The job is the last path part here, so its text can run into "HTTP" or the line end:
        // "job7 HTTP" and "job7\n" both give "job7".
        if (part(2, &text))
            d->jobid = text.toString().remove(QStringLiteral("HTTP")).trimmed();
        d->method = d->headers.contains(QStringLiteral("x-zeb-finished")) ? ENDJOB : DELJOB;
    } else if (line.startsWith(QLatin1String("DELETE /"))) {
        d->method = STOP;
    } else if (line.startsWith(QLatin1String("POST /data"))) {
        d->method = DATA;
        if (part(2, &text))
            d->jobid = text.toString();
        integerPart(3, &d->rank);
    } else if (line.startsWith(QLatin1String("PUT /rank"))) {
        d->method = SETRANK;
        if (part(2, &text))
            d->jobid = text.toString();
        integerPart(3, &d->rank);
    } else if (line.startsWith(QLatin1String("HTTP/1.1 200 OK"))) {
        // A 200 reply counts as a status answer only with this header, which appendFirstLines()
        // writes for OKSTATUS.
        if (d->headers.contains(QStringLiteral("x-zeb-status")))
            d->method = OKSTATUS;
        else
            zebLogWarn() << "Unsupported method " << line;
    } else if (line.startsWith(QLatin1String("HTTP/1.1 201 OK"))) {
        d->method = OKJOB;
    } else if (line.startsWith(QLatin1String("HTTP/1.1 204 OK"))) {
        d->method = OKDEL;
    } else if (line.startsWith(QLatin1String("HTTP/1.1 400 OK"))) {
        d->method = ERRORJOB;
    } else if (line.startsWith(QLatin1String("HTTP/1.1 410 OK"))) {
        d->method = ERRORDEL;
    } else {
        zebLogWarn() << "Unsupported method " << line;
    }
}

void zebDistributedMessage::setHeader(const QString &line)
{
    // The key ends at the first colon; the value runs from after the blanks
    // that follow it up to the next colon, so "host: name:port" keeps "name".
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        zebLogDebug() << "zebDistributedMessage::setHeader(const QString &): no colon in header line" << line;
        return;
    }
    int start = colon + 1;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    const int next = line.indexOf(QLatin1Char(':'), start);
    const QString value = line.mid(start, next < 0 ? -1 : next - start).trimmed();
    // Keys are stored in lower case, which is how parse() looks them up: "X-ZEB-RankId: 3" is
    // found as "x-zeb-rankid". A repeated key replaces the earlier value.
    d->headers.insert(line.left(colon).toLower(), value);
}

// Stores the key exactly as given, unlike setHeader(), and header() matches case, so use lower
// case for keys that this class looks up.
void zebDistributedMessage::addHeader(QString key, QString value)
{
    d->headers.insert(key, value);
}

void zebDistributedMessage::setSize()
{
    const auto it = d->headers.constFind(QStringLiteral("content-length"));
    // A value that is no number gives 0, so parse() reads no body for it, just as for a missing
    // header (-1).
    d->size = it == d->headers.constEnd() ? -1 : it.value().toInt();
}

void zebDistributedMessage::setType()
{
    const auto it = d->headers.constFind(QStringLiteral("content-type"));
    d->type = it == d->headers.constEnd() ? QStringLiteral("unknown") : it.value().trimmed();
}

void zebDistributedMessage::setContent(const QByteArray &content)
{
    // Keeps size in step with content, so send() writes the whole body.
    d->content = content;
    d->size = content.size();
}

namespace {

// The first lines of a message, appended to out as UTF-8; false for a method
// the protocol does not know (nothing is appended then).
bool appendFirstLines(const zebDistributedMessagePrivate *d, QByteArray &out)
{
    using M = zebDistributedMessage;
    // The job id passes through oneLine() because it is caller text placed inside a protocol line;
    // the rank is a number and needs no such care.
    auto jobid = [d, &out] { out += oneLine(d->jobid).toUtf8(); };
    auto rank = [d, &out] { out += QByteArray::number(d->rank); };
    switch (d->method) {
    case M::STATUS:
        out += "GET /status HTTP/1.1\n";
        return true;
    case M::OKSTATUS:
        // The second line is what lets setMethod() recognise the reply as OKSTATUS.
        out += "HTTP/1.1 200 OK\nX-ZEB-Status: OK\n";
        return true;
    case M::NEWJOB:
        out += "PUT /job/";
        rank();
        out += " HTTP/1.1\n";
        return true;
    case M::OKJOB:
        out += "HTTP/1.1 201 OK\nX-ZEB-JobId: ";
        jobid();
        out += "\nX-ZEB-RankId: ";
        rank();
        out += '\n';
        return true;
    case M::ERRORJOB:
        out += "HTTP/1.1 400 OK\n";
        return true;
    case M::DELJOB:
        out += "DELETE /job/";
        jobid();
        out += " HTTP/1.1\n";
        return true;
    case M::OKDEL:
        out += "HTTP/1.1 204 OK\nX-ZEB-JobId: ";
        jobid();
        out += '\n';
        return true;
    case M::ERRORDEL:
        out += "HTTP/1.1 410 OK\nX-ZEB-JobId: ";
        jobid();
        out += '\n';
        return true;
    case M::ENDJOB:
        // Shares its path with DELJOB; the X-ZEB-Finished header that follows is what makes the
        // receiver read ENDJOB instead.
        out += "DELETE /job/";
        jobid();
        out += "\nX-ZEB-Finished: ";
        jobid();
        out += '\n';
        return true;
    case M::DATA:
        out += "POST /data/";
        jobid();
        out += '/';
        rank();
        out += " HTTP/1.1\n";
        return true;
    case M::SETRANK:
        out += "PUT /rank/";
        jobid();
        out += '/';
        rank();
        out += " HTTP/1.1\n";
        return true;
    case M::ERROR_UNKNOWN:
        out += "HTTP/1.1 404 OK\n";
        return true;
    case M::STOP:
        out += "DELETE / HTTP/1.1\n";
        return true;
    default:
        // Reached for INVALID and unlisted values; req() and send() then put a bare newline in
        // place of the first line.
        return false;
    }
}

} // namespace

// Gives the first lines only, without length, headers or body, so the result is not a complete
// message.
QString zebDistributedMessage::req() const
{
    QByteArray text;
    if (d->method == NEWJOB) {
        zebLogTrace() << "newjob, rank (submit_id) is " << d->rank;
    }
    if (!appendFirstLines(d, text)) {
        zebLogWarn() << "Unsupported method";
        return QStringLiteral("\n");
    }
    return QString::fromUtf8(text);
}

qint64 zebDistributedMessage::send(QIODevice *socket)
{
    if (!socket) {
        zebLogError() << "zebDistributedMessage::send(QIODevice *): no socket";
        return -1;
    }

    // The length written is always the length of the body that follows, so a
    // reader frames every message, whatever size the sender recorded.
    const QByteArray &body = d->size != 0 ? d->content : QByteArray();
    // Only a positive size can disagree: 0 asks for no body, and -1 means none was recorded, in
    // which case the content is sent as it is.
    if (d->size > 0 && d->size != body.size()) {
        zebLogWarn() << "zebDistributedMessage::send(QIODevice *): size" << d->size << "differs from the"
                     << body.size() << "bytes of content; the content length is sent";
    }

    QByteArray text;
    text.reserve(128);
    if (d->method == NEWJOB) {
        zebLogTrace() << "newjob, rank (submit_id) is " << d->rank;
    }
    if (!appendFirstLines(d, text)) {
        zebLogWarn() << "Unsupported method";
        // A reader takes any first line as part of the block, so the message is still framed
        // correctly and its body does not spill into the next one.
        text = "\n";
    }
    if (body.isEmpty()) {
        text += "Content-Length: 0\n\n";
        const qint64 written = socket->write(text);
        // Pushes a short message out without waiting for the event loop; devices that are not
        // sockets have nothing to flush here.
        if (auto *tcp = qobject_cast<QAbstractSocket *>(socket))
            tcp->flush();
        return written;
    }

    text += "Content-Length: ";
    text += QByteArray::number(body.size());
    text += '\n';
    if (!d->type.isEmpty()) {
        text += "Content-Type: ";
        text += oneLine(d->type).toUtf8();
        text += '\n';
    }
    for (auto it = d->headers.constBegin(); it != d->headers.constEnd(); ++it) {
        // Both were written above from the real body and type; a copy from a parsed message's
        // headers would come later and win at the reader. The test expects the lower-case keys
        // that setHeader() stores.
        if (it.key() == QLatin1String("content-length") || it.key() == QLatin1String("content-type"))
            continue;
        text += oneLine(it.key()).toUtf8();
        text += ": ";
        text += oneLine(it.value()).toUtf8();
        text += '\n';
    }
    text += '\n';

    const qint64 head = socket->write(text);
    if (head < 0)
        return head;
    const qint64 tail = socket->write(body);
    if (tail < 0)
        return tail;
    return head + tail;
}

// Start from a fresh object: headers, job id and rank left by an earlier message are not cleared.
// Until the whole header block is buffered nothing is consumed, so after Incomplete the call can
// be repeated when more data arrives.
int zebDistributedMessage::parse(QIODevice *socket)
{
    if (!socket)
        return Incomplete;
    const qint64 available = socket->bytesAvailable();
    if (available <= 0)
        return Incomplete;

    // Frame the header block before consuming anything: a block split over
    // several segments stays buffered until its closing blank line arrives.
    int want = int(qMin<qint64>(available, 256));
    QByteArray buffer;
    int end = -1;
    for (;;) {
        buffer = socket->peek(want);
        end = headerBlockEnd(buffer);
        if (end >= 0)
            break;
        // Tested before the check for missing data, so a full 65536 bytes without an end is
        // dropped instead of being waited on for ever.
        if (buffer.size() >= maxHeaderBlock) {
            zebLogWarn() << "zebDistributedMessage::parse(QIODevice *): no end of header block in"
                         << buffer.size() << "bytes, dropped";
            socket->skip(buffer.size());
            return Dropped;
        }
        if (buffer.size() >= available)
            return Incomplete;
        // The window grows 256, 1024, 4096, 16384, 65536, capped by what is available, so usual
        // headers need one small peek.
        want = int(qMin<qint64>(qMin<qint64>(available, qint64(want) * 4), maxHeaderBlock));
    }
    socket->skip(end);
    buffer.truncate(end);

    const char *data = buffer.constData();
    int pos = 0;
    auto nextLine = [&](int &length) {
        // Cannot fail while lines remain: the block ends with a newline at end - 1, and the loop
        // below stops at the blank line that closes it.
        const char *eol = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(end - pos)));
        const int lineEnd = int(eol - data) + 1;
        length = lineEnd - pos;
        const char *line = data + pos;
        pos = lineEnd;
        return line;
    };

    int length = 0;
    const char *line = nextLine(length);
    const QString first = decodeLine(line, length);
    zebLogTrace() << "parse first line" << first;
    line = nextLine(length);
    zebLogTrace() << "parse second line" << QByteArray(line, length);
    while (!isBlankLine(line, length)) {
        setHeader(decodeLine(line, length));
        line = nextLine(length);
        zebLogTrace() << "parse: line" << QByteArray(line, length);
    }

    // Must come after the header loop, as setMethod() consults the headers.
    setMethod(first);
    setSize();
    auto it = d->headers.constFind(QStringLiteral("x-zeb-jobid"));
    // The header replaces any job id taken from the first line; replies such as OKJOB carry it
    // only here.
    if (it != d->headers.constEnd())
        d->jobid = it.value().trimmed();
    it = d->headers.constFind(QStringLiteral("x-zeb-rankid"));
    if (it != d->headers.constEnd())
        d->rank = it.value().trimmed().toInt();
    zebLogTrace() << "parse: jobid is" << d->jobid << "size:" << d->size << "method:" << methodString();

    if (d->size > 0) {
        setType();
        zebLogTrace() << "parse: read content" << d->size;
        const qint64 expected = d->size;
        // Never allocate more than has arrived: the announced length is outside input.
        QByteArray received = socket->read(qMin(expected, socket->bytesAvailable()));
        const int timeout = waitTimeout();
        // The timeout applies to each wait, not to the whole body, so a slow but steady sender can
        // hold this call much longer than one timeout.
        while (received.size() < expected) {
            if (!socket->waitForReadyRead(timeout)) {
                zebLogWarn() << "not enough data received, only  " << received.size() << "out of "
                             << expected;
                // The result is still Parsed when data is missing, so callers must look for this
                // header: with 100 bytes announced and 60 received it holds "40", and size becomes
                // 60.
                d->headers.insert(QStringLiteral("missing_data"), QString::number(expected - received.size()));
                break;
            }
            // Never reads beyond the announced size, so the bytes of a following message stay in
            // the device.
            received += socket->read(qMin(expected - received.size(), socket->bytesAvailable()));
        }
        zebLogTrace() << "parse: set content" << received.size();
        d->size = received.size();
        d->content = received;
    }
    return Parsed;
}

// A null device or an empty buffer gives the default block, Incomplete with length 0.
zebDistributedMessage::HeaderBlock zebDistributedMessage::peekHeaderBlock(QIODevice *device)
{
    HeaderBlock block;
    if (!device)
        return block;
    const qint64 available = device->bytesAvailable();
    if (available <= 0)
        return block;
    const QByteArray buffer = device->peek(int(qMin<qint64>(available, maxHeaderBlock)));
    const int end = headerBlockEnd(buffer);
    if (end < 0) {
        if (buffer.size() >= maxHeaderBlock)
            block.status = HeaderBlock::Overlong;
        return block;
    }
    // The same line decoding and header splitting as parse().
    zebDistributedMessage probe;
    const char *data = buffer.constData();
    // The first line holds no header, so the scan starts after it.
    int pos = int(static_cast<const char *>(std::memchr(data, '\n', size_t(end))) - data) + 1;
    while (pos < end) {
        const char *eol = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(end - pos)));
        const int lineEnd = int(eol - data) + 1;
        if (isBlankLine(data + pos, lineEnd - pos))
            break;
        probe.setHeader(decodeLine(data + pos, lineEnd - pos));
        pos = lineEnd;
    }
    block.length = end;
    const auto it = probe.d->headers.constFind(QStringLiteral("content-length"));
    if (it == probe.d->headers.constEnd()) {
        block.status = HeaderBlock::Complete;
        return block;
    }
    // A text that is no size (too large for parse()'s 32 bits, negative, not a
    // number) frames no body in parse(), and is malformed here.
    qint64 size = 0;
    if (!parseBodySize(it.value(), &size)) {
        block.status = HeaderBlock::Malformed;
        return block;
    }
    block.status = HeaderBlock::Complete;
    block.bodySize = size;
    return block;
}

// Says whether calling parse() now would finish without waiting, which includes the cases where it
// yields no body or no message.
bool zebDistributedMessage::canParse(QIODevice *device)
{
    const HeaderBlock block = peekHeaderBlock(device);
    switch (block.status) {
    case HeaderBlock::Incomplete:
        return false;
    case HeaderBlock::Malformed: // parse reads it without a body
    case HeaderBlock::Overlong:  // parse drops it
        return true;
    case HeaderBlock::Complete:
        break;
    }
    // With a block of 80 bytes and a body of 20, at least 100 bytes must be buffered.
    return block.bodySize <= 0 || device->bytesAvailable() - block.length >= block.bodySize;
}

int zebDistributedMessage::waitTimeout()
{
    // Relaxed order is enough because the number stands alone and guards no other data.
    return waitTimeoutStore().load(std::memory_order_relaxed);
}

void zebDistributedMessage::setWaitTimeout(int milliseconds)
{
    // Zero or less restores 30000, not the value from the environment.
    waitTimeoutStore().store(milliseconds > 0 ? milliseconds : 30000, std::memory_order_relaxed);
}
