#pragma once

#include "zebCoreExport.h"

class zebObjectManager;

// The concept-independent interface of plug-in factories, through which a
// layer connects the factories of all its concepts to one object manager.
class ZEBCORE_EXPORT zebCorePluginFactoryBase
{
public:
    zebCorePluginFactoryBase();
    virtual ~zebCorePluginFactoryBase();

    virtual void connect(zebObjectManager *manager) const = 0;
    virtual void disconnect(zebObjectManager *manager) const = 0;
};
