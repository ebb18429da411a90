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

// Whether a file named on a command line or in the environment (a settings
// file, a node file) can be read as one: missing, or a regular file of at
// most maximumSize bytes. A FIFO would block the reader, a device never end;
// *reason then says why the file is refused.
ZEBCORE_EXPORT bool zebIsUsableInputFile(const QString &fileName, qint64 maximumSize, QString *reason = nullptr);
