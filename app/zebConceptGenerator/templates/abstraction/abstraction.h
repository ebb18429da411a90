#pragma once

#include "${ABSTRACTION}Export.h"

${QOBJECT_INCLUDE}
${QRUNNABLE_INCLUDE}
${CUSTOM_INCLUDE}
#include <zebCorePluginBase.h>
#include <zebCorePluginFactory.h>
#include <zebCorePluginManager.h>

#include <QMetaType>
#include <QString>

// ${ABSTRACTION}: the abstraction of the concept in the layer ${LAYER_NAME}.
// Implementations say which one they are by their identifier.
class ${_LAYER_NAME}_EXPORT ${ABSTRACTION}${INHERITANCE}
{
    ${Q_OBJECT_MACRO}
public:
    explicit ${ABSTRACTION}(${QOBJECT_CTR_PARAM});
    virtual ~${ABSTRACTION}();

    virtual QString identifier() const = 0;
};

Q_DECLARE_METATYPE(${ABSTRACTION} *)

${PLUGIN_SYSTEM}

#if ${PLUGIN_SYSTEM_ON}
// The factory the concept's plug-ins record their creators in.
${_LAYER_NAME}_EXPORT ${ABSTRACTION}PluginFactory *${ABSTRACTION}Factory();
#endif
