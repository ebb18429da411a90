/*
 * Defines the abstraction's constructor and, with the plug-in system on, its one shared factory.
 */
#include "${ABSTRACTION}.h"

${ABSTRACTION}::${ABSTRACTION}(${CTR_PARAM})${INITIALISERS}
{
${CTR_BODY}
}

${ABSTRACTION}::~${ABSTRACTION}() = default;

#if ${PLUGIN_SYSTEM_ON}
${ABSTRACTION}PluginFactory *${ABSTRACTION}Factory()
{
    static ${ABSTRACTION}PluginFactory factory;
    return &factory;
}
#endif
