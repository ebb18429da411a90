/*
 * Hands any parent on to the abstraction and identifies itself by class name.
 */
#include "${PLUGIN_CLASS_NAME}.h"

${PLUGIN_CLASS_NAME}::${PLUGIN_CLASS_NAME}(${CTR_PARAM})
    : ${ABSTRACTION}(${PARENT_ARG})
{
}

QString ${PLUGIN_CLASS_NAME}::identifier() const
{
    return QStringLiteral("${PLUGIN_CLASS_NAME}");
}
