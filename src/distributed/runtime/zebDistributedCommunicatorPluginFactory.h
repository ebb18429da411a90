#pragma once

#include "zebDistributedCommunicator.h"
#include "zebDistributedExport.h"

#include <zebCorePluginFactory.h>

// Makes communicators by type name: "qthread" and the types that
// communicator plug-ins record.
ZEB_DECLARE_PLUGIN_FACTORY(zebDistributedCommunicator, ZEBDISTRIBUTED_EXPORT)
