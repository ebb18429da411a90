#pragma once

// Everything a call site needs to log.
#include "zebLogLevel.h"
#include "zebLogger.h"
#include "zebLogEngine.h"
#include "zebLogPath.h"
