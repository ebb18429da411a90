#pragma once

#include "zebCoreExport.h"

#include <QString>

class zebCoreLayerManager;
class zebCorePluginFactoryBase;

// Records a factory in a layer as a side effect of its construction, so a
// concept can join its layer from a static object.
class ZEBCORE_EXPORT zebCorePluginFactoryRecorder
{
public:
    zebCorePluginFactoryRecorder(zebCoreLayerManager *layer, zebCorePluginFactoryBase *factory, const QString &name);
};
