/*
 * Declares a concrete abstraction whose identifier matches the key its creator is recorded under.
 */
#pragma once

#include "${ABSTRACTION}.h"

// ${PLUGIN_CLASS_NAME}: one implementation of ${ABSTRACTION}.
class ${PLUGIN_CLASS_NAME} : public ${ABSTRACTION}
{
    ${Q_OBJECT_MACRO}
public:
    explicit ${PLUGIN_CLASS_NAME}(${QOBJECT_CTR_PARAM});

    QString identifier() const override;
${RUN_OVERRIDE}
};
