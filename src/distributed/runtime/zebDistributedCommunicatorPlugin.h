#pragma once

#include "zebDistributedExport.h"

#include <zebCorePluginBase.h>

// The interface of a communicator plug-in: a Qt plug-in whose root object
// derives from zebDistributedCommunicatorPlugin and, when it is initialized,
// records its communicator type in the communicator factory.
ZEB_DECLARE_PLUGIN(zebDistributedCommunicator, ZEBDISTRIBUTED_EXPORT)
