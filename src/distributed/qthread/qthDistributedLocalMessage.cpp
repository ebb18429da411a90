/*
 * Fills and recycles the payload of one message: the constructors store a variant, an array or
 * copied bytes, and setBytes() can later refill the same object, reusing its block.
 */
#include "qthDistributedLocalMessage.h"

#include <zebLog.h>

#include <cstdlib>
#include <cstring>

qthDistributedLocalMessage::qthDistributedLocalMessage(const QVariant &data, int source, int tag)
    : m_tag(tag), m_source(source), m_variant(data)
{
}

qthDistributedLocalMessage::qthDistributedLocalMessage(const QByteArray &data, int source, int tag)
    : m_tag(tag), m_source(source), m_array(data)
{
}

qthDistributedLocalMessage::qthDistributedLocalMessage(const void *data, qlonglong size, int source, int tag)
    : m_tag(tag), m_source(source)
{
    setBytes(data, size);
}

qthDistributedLocalMessage::~qthDistributedLocalMessage()
{
    std::free(m_buffer);
}

bool qthDistributedLocalMessage::setBytes(const void *data, qlonglong size)
{
    if (size > m_capacity) {
        // A failed realloc leaves the old block intact, so m_buffer and m_capacity still match and
        // only the byte size drops to 0.
        void *grown = std::realloc(m_buffer, size_t(size));
        if (!grown) {
            zebLogError() << "qthDistributedLocalMessage::setBytes(const void*, qlonglong): unable to allocate"
                          << size << "bytes";
            m_byteSize = 0;
            return false;
        }
        m_buffer = grown;
        m_capacity = size;
    }
    if (size > 0)
        std::memcpy(m_buffer, data, size_t(size));
    m_byteSize = size;
    return true;
}

// The raw block stays allocated for the next setBytes().
void qthDistributedLocalMessage::release()
{
    m_array = QByteArray();
    m_variant = QVariant();
}
