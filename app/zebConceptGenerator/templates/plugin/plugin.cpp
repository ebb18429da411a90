/*
 * Records a creator function in the concept's factory, which can then build the implementation by
 * key.
 */
#include "${PLUGIN_CLASS_NAME}Plugin.h"
#include "${PLUGIN_CLASS_NAME}.h"

#if ${PLUGIN_SYSTEM_ON}
namespace {
${ABSTRACTION} *create${PLUGIN_CLASS_NAME}()
{
    return new ${PLUGIN_CLASS_NAME};
}
} // namespace

void ${PLUGIN_CLASS_NAME}Plugin::initialize()
{
    // The key is the same text identifier() returns.
    ${ABSTRACTION}Factory()->record(QStringLiteral("${PLUGIN_CLASS_NAME}"), &create${PLUGIN_CLASS_NAME});
}

void ${PLUGIN_CLASS_NAME}Plugin::uninitialize()
{
}

void *${PLUGIN_CLASS_NAME}Plugin::create()
{
    return create${PLUGIN_CLASS_NAME}();
}
#endif
