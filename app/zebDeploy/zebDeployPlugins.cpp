/*
 * Fills the bundle's Contents/PlugIns with Qt's and the toolkit's plug-ins and writes the qt.conf
 * that leads Qt there. Both kinds are found by a recursive walk that shares one DeployWalk, copied
 * and stripped by copyPlugin(), and then handed to deployQtFrameworks(), which brings in what the
 * copy links. The Qt walk keeps the subfolders and leaves out plug-ins by the names of the
 * deployed frameworks, so the framework step has to run before it. The toolkit walk puts its files
 * into one folder and filters none by name.
 */
#include "zebDeployPlugins.h"
#include "zebDeployFiles.h"
#include "zebDeployMessages_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The source is pluginPath itself, so the exclusion test in deployPluginDirectory() matches in
// each folder of this walk.
void deployPlugins(const QString &appBundlePath, DeploymentInfo deploymentInfo, bool useDebugLibs)
{
    ApplicationBundleInfo applicationBundle;
    applicationBundle.path = appBundlePath;
    applicationBundle.binaryPath = findAppBinary(appBundlePath);

    const QString pluginDestinationPath = appBundlePath + QLatin1Char('/') + QStringLiteral("Contents/PlugIns");
    deployPlugins(applicationBundle, deploymentInfo.pluginPath, pluginDestinationPath, deploymentInfo, useDebugLibs);
}

namespace {

// Copies one plug-in into its destination folder and strips the copy; false
// when nothing was copied (it is already there, the copy failed, or the
// destination lies through a link out of the bundle).
bool copyPlugin(const QString &appBundlePath, const QString &sourcePath, const QString &destinationFolder,
                const QString &destinationPath)
{
    // The full file path is checked, before mkpath() can create folders through a link that leads
    // out of the bundle.
    if (!deployStaysInside(appBundlePath, destinationPath))
        return false;
    QDir().mkpath(destinationFolder);
    if (!copyFilePrintStatus(sourcePath, destinationPath))
        return false;
    // Only a fresh copy is stripped; the installed plug-in stays as it was.
    runStrip(destinationPath);
    return true;
}

// The entries a plug-in folder is listed with: system entries too, so that
// devices, FIFOs and links to nowhere named like plug-ins are reported.
const QDir::Filters pluginEntries = QDir::AllEntries | QDir::System;

// A plug-in the run was to deploy and cannot is an error: the bundle would
// lack it, and the run must not end as if it were whole.
bool mayCopyPlugin(const QString &sourcePath)
{
    const char *why = deployUncopiable(sourcePath);
    if (!why)
        return true;
    LogError() << "not copying" << sourcePath << why;
    return false;
}

// Compares whole list entries, so the name must be given with its ".framework" ending, while the
// plug-in names in excluded() are matched by a part of the name.
bool deployed(const DeploymentInfo &info, const char *framework)
{
    return info.deployedFrameworks.contains(QLatin1String(framework));
}

// Plug-ins that the deployed frameworks cannot serve, or that are of no use in a bundle.
bool excluded(const QString &sourcePath, const QString &name, const DeploymentInfo &info, bool useDebugLibs)
{
    // Keeps one flavour only: with useDebugLibs false "libqjpeg_debug.dylib" is left out, with
    // true "libqjpeg.dylib" is.
    if (name.endsWith(QLatin1String("_debug.dylib")) != useDebugLibs)
        return true;
    // Tests the folder, not the file name, so whatever lies in or below plugins/designer is left
    // out.
    if (sourcePath.contains(QLatin1String("plugins/designer")))
        return true;
    if (name.contains(QLatin1String("libqglgraphicssystem")))
        return true;
    // From here on a plug-in depends on its framework: "libqsvg.dylib" is copied only if
    // "QtSvg.framework" is among the deployed names.
    if (!deployed(info, "Qt3Support.framework") && name.contains(QLatin1String("accessiblecompatwidgets")))
        return true;
    if (!deployed(info, "QtSvg.framework") && name.contains(QLatin1String("svg")))
        return true;
    if (!deployed(info, "phonon.framework") && name.contains(QLatin1String("phonon")))
        return true;
    if (!deployed(info, "QtSql.framework") && name.contains(QLatin1String("sql")))
        return true;
    if (!deployed(info, "QtScript.framework") && name.contains(QLatin1String("script")))
        return true;
    return false;
}

// Handles the files of one folder and then calls itself for the subfolders, extending source and
// destination alike: "imageformats/libqjpeg.dylib" ends up as
// "Contents/PlugIns/imageformats/libqjpeg.dylib".
void deployPluginDirectory(const ApplicationBundleInfo &appBundleInfo, const QString &pluginSourcePath,
                           const QString &pluginDestinationPath, const DeploymentInfo &deploymentInfo,
                           bool useDebugLibs, DeployWalk &walk)
{
    LogNormal() << "Deploying plugins from" << pluginSourcePath;
    const QDir source(pluginSourcePath);
    const QStringList plugins = source.entryList(QStringList() << QStringLiteral("*.dylib"), pluginEntries);
    for (const QString &pluginName : plugins) {
        // The exclusions apply only to folders whose path contains pluginPath; plug-ins from
        // another source are copied whatever their names.
        if (pluginSourcePath.contains(deploymentInfo.pluginPath)
            && excluded(pluginSourcePath, pluginName, deploymentInfo, useDebugLibs))
            continue;

        const QString sourcePath = pluginSourcePath + QLatin1Char('/') + pluginName;
        const QString destinationPath = pluginDestinationPath + QLatin1Char('/') + pluginName;
        // The order matters: the kind of entry is checked before the copy opens it, since a FIFO
        // would block the run. When nothing was copied, the plug-in's dependencies are not read
        // either.
        if (!mayCopyPlugin(sourcePath)
            || !copyPlugin(appBundleInfo.path, sourcePath, pluginDestinationPath, destinationPath))
            continue;
        // Both names are system frameworks, which getQtFrameworks() does not list, so the
        // deployment below would not touch this reference.
        if (pluginName.contains(QLatin1String("libphonon_qt7")))
            changeInstallName(QStringLiteral("/System/Library/Frameworks/CoreVideo.framework/Versions/A/CoreVideo"),
                              QStringLiteral("/System/Library/Frameworks/QuartzCore.framework/Versions/A/QuartzCore"),
                              destinationPath);

        // The copy is both read and passed on as the referencing binary, so its references are
        // rewritten and not those of the source. The returned record is dropped: frameworks that a
        // plug-in brings in do not change which later plug-ins are excluded.
        const QList<FrameworkInfo> frameworks = getQtFrameworks(destinationPath, useDebugLibs);
        deployQtFrameworks(frameworks, appBundleInfo.path, destinationPath, useDebugLibs);
    }

    // Without NoDotAndDotDot the list would also hold "." and "..", and the walk would be offered
    // its own folder and its parent.
    const QStringList subdirs = source.entryList(QStringList() << QStringLiteral("*"), QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &subdir : subdirs) {
        const QString path = pluginSourcePath + QLatin1Char('/') + subdir;
        // leave() belongs to a successful enter() only; calling it for a refused folder would
        // upset the walk's record of where it is.
        if (!walk.enter(path))
            continue;
        deployPluginDirectory(appBundleInfo, path, pluginDestinationPath + QLatin1Char('/') + subdir, deploymentInfo,
                              useDebugLibs, walk);
        walk.leave();
    }
}

} // namespace

void deployPlugins(const ApplicationBundleInfo &appBundleInfo, const QString &pluginSourcePath,
                   const QString pluginDestinationPath, DeploymentInfo deploymentInfo, bool useDebugLibs)
{
    if (pluginSourcePath.isEmpty()) {
        // QDir("") would list the working directory.
        LogNormal() << "Deploying plugins from" << pluginSourcePath;
        return;
    }
    DeployWalk walk(pluginSourcePath);
    // Has to be set before the walk starts. If the bundle lies below the source folder, the walk
    // would otherwise come upon the copies it has just made.
    walk.avoid(pluginDestinationPath);
    deployPluginDirectory(appBundleInfo, pluginSourcePath, pluginDestinationPath, deploymentInfo, useDebugLibs, walk);
}

void createQtConf(const QString &appBundlePath)
{
    // Qt resolves the relative path against the bundle's Contents folder, so it stays right when
    // the application is moved.
    const QByteArray contents = "[Paths]\nPlugins = PlugIns\n";
    const QString filePath = appBundlePath + QStringLiteral("/Contents/Resources/");
    const QString fileName = filePath + QStringLiteral("qt.conf");

    // Also refuses a qt.conf that is a link to nowhere: exists() below would be false for it, and
    // opening it for writing would create the link's target.
    if (!deployStaysInside(appBundlePath, fileName))
        return;
    QDir().mkpath(filePath);

    QFile qtconf(fileName);
    // A file that is already there may hold other settings, so the user is told which lines it
    // needs. This is a warning and does not raise the error count.
    if (qtconf.exists()) {
        LogWarning();
        LogWarning() << fileName << "already exists, will not overwrite.";
        LogWarning() << "To make sure the plugins are loaded from the correct location,";
        LogWarning() << "please make sure qt.conf contains the following lines:";
        LogWarning() << "[Paths]";
        LogWarning() << "  Plugins = PlugIns";
        return;
    }

    // Without qt.conf the deployed application loads Qt's plug-ins from the
    // build machine or not at all, so a failure here must not pass unnoticed.
    if (!qtconf.open(QIODevice::WriteOnly)) {
        LogError() << "could not create" << fileName << ":" << qtconf.errorString();
        return;
    }
    // A short write counts as a failure: write() must report all 26 bytes. flush() hands the
    // buffered bytes to the system here, so that an error such as a full disk is noticed before
    // success is logged.
    if (qtconf.write(contents) != contents.size() || !qtconf.flush()) {
        LogError() << "could not write" << fileName << ":" << qtconf.errorString();
        return;
    }
    qtconf.close();
    LogNormal() << "Created configuration file:" << fileName;
    LogNormal() << "This file sets the plugin search path to" << appBundlePath + QStringLiteral("/Contents/PlugIns");
}

namespace {

// The destination is the same at every depth, so "a/b/libx.dylib" becomes
// "Contents/PlugIns/libx.dylib". As copyPlugin() does not replace a file, the first of two
// plug-ins with the same name stays, and a folder's own files come before those of its subfolders.
void deployZebPluginDirectory(const QString &appBundlePath, const DeploymentInfo &deploymentInfo,
                              const QString &pluginSourcePath, DeployWalk &walk)
{
    const QString pluginDestinationPath = appBundlePath + QLatin1Char('/') + QStringLiteral("Contents/PlugIns");
    const QDir source(pluginSourcePath);
    const QStringList plugins = source.entryList(QStringList() << QStringLiteral("*.dylib"), pluginEntries);
    for (const QString &pluginName : plugins) {
        const QString sourcePath = pluginSourcePath + QLatin1Char('/') + pluginName;
        const QString destinationPath = pluginDestinationPath + QLatin1Char('/') + pluginName;
        if (!mayCopyPlugin(sourcePath) || !copyPlugin(appBundlePath, sourcePath, pluginDestinationPath, destinationPath))
            continue;
        // The toolkit's plug-ins have no debug switch, so their dependencies are read and deployed
        // with useDebugLibs off.
        const QList<FrameworkInfo> frameworks = getQtFrameworks(destinationPath, false);
        deployQtFrameworks(frameworks, appBundlePath, destinationPath, false);
    }

    const QStringList subdirs = source.entryList(QStringList() << QStringLiteral("*"), QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &subdir : subdirs) {
        const QString path = pluginSourcePath + QLatin1Char('/') + subdir;
        if (!walk.enter(path))
            continue;
        // Only the source path grows with the recursion; the destination is built anew from the
        // bundle path.
        deployZebPluginDirectory(appBundlePath, deploymentInfo, path, walk);
        walk.leave();
    }
}

} // namespace

void deployZebPlugins(const QString &appBundlePath, DeploymentInfo deploymentInfo, const QString &pluginSourcePath)
{
    ApplicationBundleInfo applicationBundle;
    applicationBundle.path = appBundlePath;
    applicationBundle.binaryPath = findAppBinary(appBundlePath);
    // Stops here because QDir would take an empty path as the working directory and the walk would
    // collect plug-ins from there.
    if (pluginSourcePath.isEmpty())
        return;
    DeployWalk walk(pluginSourcePath);
    // Must name the same folder as the destination in deployZebPluginDirectory(); if one changes,
    // the other has to follow, or the walk could enter its own output.
    walk.avoid(appBundlePath + QStringLiteral("/Contents/PlugIns"));
    deployZebPluginDirectory(applicationBundle.path, deploymentInfo, pluginSourcePath, walk);
}
