#pragma once

#include "zebWidgetsExport.h"

#include <QString>

// The plain text of an item's HTML description, as the item list's rows show
// it.
ZEBWIDGETS_EXPORT QString zebWidgetsTagCloudListDelegateUnhtmlize(const QString &text);
