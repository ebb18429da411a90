#pragma once

#include "zebCoreExport.h"

#include <QSettings>

// The toolkit's own settings store: "zeb-core" of the organisation "velko",
// an INI file in user scope.
class ZEBCORE_EXPORT zebCoreSettings : public QSettings
{
public:
    zebCoreSettings();
    ~zebCoreSettings() override;
};
