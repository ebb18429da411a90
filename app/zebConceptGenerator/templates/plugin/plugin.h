#pragma once

#include "${ABSTRACTION}.h"

#if ${PLUGIN_SYSTEM_ON}
// The plug-in object of ${PLUGIN_CLASS_NAME}: records its creator under the
// key "${PLUGIN_CLASS_NAME}" in the concept's factory.
class ${PLUGIN_CLASS_NAME}Plugin : public ${ABSTRACTION}Plugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ZEB_DECLARE_PLUGIN_INTERFACE_NAME(${ABSTRACTION})" FILE "${PLUGIN_CLASS_NAME}Plugin.json")
    Q_INTERFACES(${ABSTRACTION}Plugin)
public:
    void initialize() override;
    void uninitialize() override;
    void *create() override;
};
#endif
