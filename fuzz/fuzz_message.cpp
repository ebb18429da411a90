// zeb-fuzz-libs: Log Core Distributed
// Feeds arbitrary bytes to the wire-message reader: every message it frames,
// and whatever it drops, must leave it without a crash, a hang or an
// allocation beyond what arrived.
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
        zebDistributedMessage message;
        if (message.parse(&buffer) == zebDistributedMessage::Incomplete)
            break;
        message.req();
        message.methodString();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        message.send(&out);
    }
    return 0;
}
