/*
 * Forwards its arguments at once and keeps nothing, so the layer must already be constructed.
 */
#include "zebCorePluginFactoryRecorder.h"

#include "zebCoreLayerManager.h"

zebCorePluginFactoryRecorder::zebCorePluginFactoryRecorder(zebCoreLayerManager *layer,
                                                           zebCorePluginFactoryBase *factory, const QString &name)
{
    layer->record(name, factory);
}
