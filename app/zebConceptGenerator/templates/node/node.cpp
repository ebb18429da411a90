/*
 * Asks the held object for its identifier afresh on each call.
 */
#include "${NODE_CLASS_NAME}.h"

${NAMESPACE_BEGIN}

QString ${NODE_CLASS_NAME}::description() const
{
    return m_object ? m_object->identifier() : QString();
}

${NAMESPACE_END}
