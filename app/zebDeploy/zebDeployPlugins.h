#pragma once

#include "zebDeployFrameworks.h"

#include <QString>

// Copies Qt's plug-ins (deploymentInfo.pluginPath) into Contents/PlugIns,
// leaving out those the deployed frameworks cannot serve, and deploys what
// each copy links.
void deployPlugins(const QString &appBundlePath, DeploymentInfo deploymentInfo, bool useDebugLibs);
// The same for one directory, mirrored below the destination.
void deployPlugins(const ApplicationBundleInfo &appBundleInfo, const QString &pluginSourcePath,
                   const QString pluginDestinationPath, DeploymentInfo deploymentInfo, bool useDebugLibs);
// Writes Contents/Resources/qt.conf pointing Qt at the bundle's plug-ins;
// an existing one is left as it is.
void createQtConf(const QString &appBundlePath);
// Copies the toolkit's plug-ins found below pluginSourcePath flat into
// Contents/PlugIns and deploys what each links.
void deployZebPlugins(const QString &appBundlePath, DeploymentInfo deploymentInfo, const QString &pluginSourcePath);
