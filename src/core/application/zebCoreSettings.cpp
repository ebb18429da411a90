#include "zebCoreSettings.h"

zebCoreSettings::zebCoreSettings()
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velko"), QStringLiteral("zeb-core"))
{
}

zebCoreSettings::~zebCoreSettings() = default;
