#pragma once

#include "zebDistributedMessage.h"

#include <QIODevice>

#include <limits>

// How long the body of the next buffered wire message is, read from its
// header block without consuming anything and decoded as parse() decodes it:
// -1 while the header block has not all arrived, 0 for a message without a
// body (or an overlong block, which parse() drops), and the largest qint64 for
// a size that is not a number, so that every size limit refuses it. The
// event-driven readers of the daemon and the controller use it to refuse an
// oversized body before any of it is buffered, and to wait for a body without
// blocking their thread.
inline qint64 zebAnnouncedBodySize(QIODevice *device)
{
    const zebDistributedMessage::HeaderBlock block = zebDistributedMessage::peekHeaderBlock(device);
    switch (block.status) {
    case zebDistributedMessage::HeaderBlock::Incomplete:
        return -1;
    case zebDistributedMessage::HeaderBlock::Overlong:
        return 0;
    case zebDistributedMessage::HeaderBlock::Malformed:
        return std::numeric_limits<qint64>::max();
    case zebDistributedMessage::HeaderBlock::Complete:
        break;
    }
    return block.bodySize;
}
