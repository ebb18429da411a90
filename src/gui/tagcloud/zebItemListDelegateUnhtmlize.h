#pragma once

#include "zebGuiExport.h"

#include <QString>

// The plain text of an item's HTML description, as the item list's rows show
// it.
ZEBGUI_EXPORT QString zebItemListDelegateUnhtmlize(const QString &text);
