#pragma once

#include "zebDistributedMessage.h"

#include <QIODevice>

#include <cstring>

// How long the body of the next buffered wire message is, read from its
// header block without consuming anything: -1 while the header block has not
// all arrived, 0 for a message without a body. The event-driven readers of the
// daemon and the controller use it to refuse an oversized body before any of
// it is buffered, and to wait for a body without blocking their thread.
inline qint64 zebAnnouncedBodySize(QIODevice *device)
{
    const qint64 available = device->bytesAvailable();
    if (available <= 0)
        return -1;
    const QByteArray buffer = device->peek(int(qMin<qint64>(available, zebDistributedMessage::maxHeaderBlock)));
    const char *data = buffer.constData();
    const int length = buffer.size();
    const char *eol = static_cast<const char *>(std::memchr(data, '\n', size_t(length)));
    if (!eol)
        return length >= zebDistributedMessage::maxHeaderBlock ? 0 : -1;
    zebDistributedMessage probe;
    int pos = int(eol - data) + 1;
    while (pos < length) {
        eol = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(length - pos)));
        if (!eol)
            break;
        const int lineEnd = int(eol - data) + 1;
        const QString line = QString::fromUtf8(data + pos, lineEnd - pos);
        if (line.trimmed().isEmpty()) {
            probe.setSize();
            return qMax<qint64>(probe.size(), 0);
        }
        probe.setHeader(line);
        pos = lineEnd;
    }
    // A header block that never ends is dropped by parse() at its limit.
    return length >= zebDistributedMessage::maxHeaderBlock ? 0 : -1;
}
