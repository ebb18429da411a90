#pragma once

#include "zebLogExport.h"

#include <QString>

class QCoreApplication;

// The default log file of the running application: "<name>.log" in its data location.
ZEBLOG_EXPORT QString zebLogPath(QCoreApplication *application = nullptr);
