/*
 * Sets up an INI store and judges input files by metadata, without opening them.
 */
#include "zebCoreSettings.h"

#include <QFileInfo>

zebCoreSettings::zebCoreSettings()
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velko"), QStringLiteral("zeb-core"))
{
}

zebCoreSettings::~zebCoreSettings() = default;

bool zebIsUsableInputFile(const QString &fileName, qint64 maximumSize, QString *reason)
{
    const QFileInfo info(fileName);
    QString why;
    // exists() follows links and is false for a dangling one, so isSymLink() keeps that from
    // passing as missing.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.exists())
        why = QStringLiteral("a link to nothing");
    else if (!info.isFile())
        why = info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
    else if (info.size() > maximumSize)
        why = QStringLiteral("larger than %1 bytes").arg(maximumSize);
    if (why.isEmpty())
        return true;
    // A file that passes leaves *reason untouched.
    if (reason)
        *reason = why;
    return false;
}
