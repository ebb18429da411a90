#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Absolute paths of the fixture plug-ins built by tests/fixtures/plugin.
inline QString fixtureDir(const QString &group)
{
    return QDir(QStringLiteral(ZEB_PLUGIN_FIXTURE_DIR)).absoluteFilePath(group);
}

// The file of fixture `name` ("alpha" for the library of alphaPlugin, or a plain file name).
inline QString fixture(const QString &name)
{
    for (const QString &group : {QStringLiteral("good"), QStringLiteral("faulty")}) {
        const QDir dir(fixtureDir(group));
        if (dir.exists(name))
            return dir.absoluteFilePath(name);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files)) {
            const QString base = entry.completeBaseName();
            if (base == QLatin1String("lib") + name + QLatin1String("Plugin") || base == QLatin1String("lib") + name)
                return entry.absoluteFilePath();
        }
    }
    return QString();
}
