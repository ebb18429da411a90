#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QVariant>

// One point-to-point message of the thread-based communicator: tag, sending
// rank and a payload that is either a raw byte block, a byte array or a
// variant. Message objects are recycled by the receiving rank, and a raw
// block keeps its allocation while the byte size of later messages fits.
class ZEBDISTRIBUTED_EXPORT qthDistributedLocalMessage
{
public:
    qthDistributedLocalMessage() = default;
    qthDistributedLocalMessage(const QVariant &data, int source, int tag);
    qthDistributedLocalMessage(const QByteArray &data, int source, int tag);
    qthDistributedLocalMessage(const void *data, qlonglong size, int source, int tag);
    virtual ~qthDistributedLocalMessage();

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int source() const { return m_source; }
    void setSource(int source) { m_source = source; }
    // The message's place among all messages from its sender to its target.
    quint64 order() const { return m_order; }
    void setOrder(quint64 order) { m_order = order; }

    QVariant &variant() { return m_variant; }
    QByteArray &array() { return m_array; }

    const void *buffer() const { return m_buffer; }
    qlonglong byteSize() const { return m_byteSize; }
    // Copies size bytes into the message's block, growing the allocation
    // only when it is too small. False when memory is exhausted.
    bool setBytes(const void *data, qlonglong size);

    // Drops the payload's references (array and variant) before recycling,
    // so that a recycled message does not keep other ranks' data alive.
    void release();

private:
    Q_DISABLE_COPY(qthDistributedLocalMessage)

    int m_tag = 0;
    int m_source = -1;
    quint64 m_order = 0;
    QVariant m_variant;
    QByteArray m_array;
    void *m_buffer = nullptr;
    qlonglong m_byteSize = 0;
    qlonglong m_capacity = 0;
};
