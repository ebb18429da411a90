#include "${ABSTRACTION}.h"

${ABSTRACTION}::${ABSTRACTION}(${CTR_PARAM})${INITIALISERS}
{
}

${ABSTRACTION}::~${ABSTRACTION}() = default;

#if ${PLUGIN_SYSTEM_ON}
${ABSTRACTION}PluginFactory *${ABSTRACTION}Factory()
{
    static ${ABSTRACTION}PluginFactory factory;
    return &factory;
}
#endif
