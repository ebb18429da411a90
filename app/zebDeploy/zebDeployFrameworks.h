#pragma once

#include "zebDeployFrameworkInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// One application bundle and its executable (empty when it has none).
struct ApplicationBundleInfo
{
    QString path;
    QString binaryPath;
};

// What the framework step did, handed on to the plug-in steps.
struct DeploymentInfo
{
    QString qtPath;
    QString pluginPath;
    QStringList deployedFrameworks;
};

// Copies every framework and library the bundle's executable links outside
// the system into Contents/Frameworks, transitively, and points every
// reference at the copies.
DeploymentInfo deployQtFrameworks(const QString &appBundlePath, bool useDebugLibs);
// The same for the given records, referenced by binaryPath (the executable or
// a plug-in already copied into the bundle).
DeploymentInfo deployQtFrameworks(QList<FrameworkInfo> frameworks, const QString &bundlePath,
                                  const QString &binaryPath, bool useDebugLibs);
// Copies one record's binary (and its Resources) into the bundle; the path of
// the copy, or a null string when nothing was copied.
QString copyFramework(const FrameworkInfo &framework, const QString &path);
// Relinks the bundle's executable against a Qt installed elsewhere; copies nothing.
void changeQtFrameworks(const QString &appPath, const QString &qtPath, bool useDebugLibs);
void changeQtFrameworks(const QList<FrameworkInfo> &frameworks, const QString &appBinaryPath, const QString &absoluteQtPath);
