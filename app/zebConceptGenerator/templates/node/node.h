#pragma once

#include "${ABSTRACTION}.h"

#include <QString>

${NAMESPACE_BEGIN}

// ${NODE_CLASS_NAME}: a node of a composition that holds one ${ABSTRACTION},
// which it does not own.
class ${NODE_CLASS_NAME}
{
public:
    void setObject(${ABSTRACTION} *object) { m_object = object; }
    ${ABSTRACTION} *object() const { return m_object; }

    // The identifier of the object held, or an empty string.
    QString description() const;

private:
    ${ABSTRACTION} *m_object = nullptr;
};

${NAMESPACE_END}
