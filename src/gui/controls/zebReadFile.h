#pragma once

#include "zebGuiExport.h"

#include <QString>

// The whole text of a file (a resource, a style sheet), decoded from UTF-8 up
// to its first zero byte; empty, after a debug message, when it cannot be read.
ZEBGUI_EXPORT QString zebReadFile(const QString &path);
