// zeb-fuzz-libs: Log Core Distributed
// Feeds arbitrary bytes to the wire-message reader: every message it frames,
// and whatever it drops, must leave it without a crash, a hang or an
// allocation beyond what arrived, and the header decoding that size limits
// are checked on must agree with the framing of parse().
#include <zebDistributedMessage.h>

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool once = [] {
        zebDistributedMessage::setWaitTimeout(1);
        return true;
    }();
    (void)once;

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    buffer.open(QIODevice::ReadOnly);
    zebDistributedMessage::canParse(&buffer);
    // Each call either consumes bytes or reports an incomplete block, so the loop ends.
    for (int i = 0; i < 64 && buffer.bytesAvailable() > 0; ++i) {
        // The size a reader checks its limits on must be the size parse()
        // frames the body by, and a block parse() takes as whole must be one
        // the check saw whole.
        const zebDistributedMessage::HeaderBlock block = zebDistributedMessage::peekHeaderBlock(&buffer);
        const qint64 before = buffer.bytesAvailable();
        zebDistributedMessage message;
        const int result = message.parse(&buffer);
        if (result == zebDistributedMessage::Incomplete) {
            if (block.status != zebDistributedMessage::HeaderBlock::Incomplete)
                __builtin_trap();
            break;
        }
        if (result == zebDistributedMessage::Dropped
            && block.status != zebDistributedMessage::HeaderBlock::Overlong)
            __builtin_trap();
        if (result == zebDistributedMessage::Parsed) {
            if (block.status == zebDistributedMessage::HeaderBlock::Complete) {
                const qint64 framed = qMax<qint64>(message.size(), 0);
                const bool shortBody = message.headers().contains(QStringLiteral("missing_data"));
                const qint64 announced = block.bodySize;
                if (!shortBody && framed != announced)
                    __builtin_trap();
                if (before - buffer.bytesAvailable() != block.length + framed)
                    __builtin_trap();
            } else if (block.status == zebDistributedMessage::HeaderBlock::Malformed) {
                // A size that is no 32-bit number frames no body.
                if (message.size() > 0)
                    __builtin_trap();
            } else {
                __builtin_trap();
            }
        }
        message.req();
        message.methodString();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        message.send(&out);
    }
    return 0;
}
