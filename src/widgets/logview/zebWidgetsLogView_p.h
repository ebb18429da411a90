#pragma once

#include "zebWidgetsExport.h"

#include <QRegExp>
#include <QStringList>

class QCheckBox;
class zebWidgetsLogViewBar;
class zebWidgetsLogViewList;
class zebWidgetsLogViewTree;

class ZEBWIDGETS_EXPORT zebWidgetsLogViewPrivate
{
public:
    // The filter that hides every line beginning with an excluded level name.
    QRegExp expression() const;

    zebWidgetsLogViewBar *bar = nullptr;
    zebWidgetsLogViewTree *tree = nullptr;
    zebWidgetsLogViewList *list = nullptr;
    QStringList excluded;
    QCheckBox *autoScroll = nullptr;
};
