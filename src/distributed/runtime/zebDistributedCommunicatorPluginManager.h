#pragma once

#include "zebDistributedCommunicatorPlugin.h"
#include "zebDistributedExport.h"

#include <zebCorePluginManager.h>

// Finds and loads the communicator plug-ins of the plug-in directories.
ZEB_DECLARE_PLUGIN_MANAGER(zebDistributedCommunicator, ZEBDISTRIBUTED_EXPORT)
