/*
 * Copies the frameworks and libraries a binary links into the bundle and makes the references name
 * the copies, or relinks an executable against a Qt elsewhere without copying. Deployment works
 * through a queue: a record is taken off, copyFramework() brings in its file, and the dependencies
 * of a fresh copy join the queue. A reference is rewritten once its target is in the bundle and
 * otherwise waits in a list until the target arrives. The returned DeploymentInfo carries the
 * names handled and the Qt location found on the way.
 */
#include "zebDeployFrameworks.h"
#include "zebDeployFiles.h"
#include "zebDeployMessages_p.h"

#include <QDir>
#include <QFileInfo>

DeploymentInfo deployQtFrameworks(const QString &appBundlePath, bool useDebugLibs)
{
    ApplicationBundleInfo applicationBundle;
    applicationBundle.path = appBundlePath;
    applicationBundle.binaryPath = findAppBinary(appBundlePath);

    const QList<FrameworkInfo> frameworks = getQtFrameworks(applicationBundle.binaryPath, useDebugLibs);
    if (frameworks.isEmpty()) {
        LogWarning();
        LogWarning() << "Could not find any external Qt frameworks to deploy in" << appBundlePath;
        LogWarning() << "Perhaps zebDeploy was already used on" << appBundlePath << "?";
        LogWarning() << "If so, you will need to rebuild" << appBundlePath << "before trying again.";
        // The default record has a null qtPath and no framework names, so later steps see that no
        // framework was handled.
        return DeploymentInfo();
    }
    return deployQtFrameworks(frameworks, applicationBundle.path, applicationBundle.binaryPath, useDebugLibs);
}

namespace {

// The Qt installation a framework directory belongs to: the folder above it.
QString installationOf(const QString &frameworkDirectory)
{
    // Trailing slashes go first, or the cut below would only remove an empty last part:
    // "/opt/Qt/lib/" becomes "/opt/Qt/lib" and then "/opt/Qt". A name without a slash gives a null
    // string.
    QString directory = frameworkDirectory;
    while (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    const int slash = directory.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : directory.left(slash);
}

// Has to build the same path as the destination in copyFramework(), since deployQtFrameworks()
// looks here for the file that method wrote.
QString deployedFilePath(const FrameworkInfo &framework, const QString &bundlePath)
{
    return bundlePath + QLatin1Char('/') + framework.deployedDirectory + QLatin1Char('/') + framework.binaryName;
}

// A copy reached through a link out of the bundle is not the bundle's own:
// pointing a reference at it would tie the bundle to that outside folder.
bool heldByBundle(const QString &bundlePath, const QString &path)
{
    // exists() follows links, so a link to nowhere does not count as held. The check that does not
    // report is used because a target that has not arrived yet is no error.
    return QFileInfo::exists(path) && deployResolvesInside(bundlePath, path);
}

// A reference waiting for its target to arrive in the bundle.
struct PendingReference
{
    QString deployedPath;
    QString installName;
    QString deployedInstallName;
    QString binary;
};

} // namespace

// The list is taken by value because it serves as the work queue: records leave at the front and
// newly found dependencies are added at the back.
DeploymentInfo deployQtFrameworks(QList<FrameworkInfo> frameworks, const QString &bundlePath,
                                  const QString &binaryPath, bool useDebugLibs)
{
    LogNormal();
    LogNormal() << "Deploying Qt frameworks found inside:" << binaryPath;
    QStringList copiedFrameworks;
    DeploymentInfo deploymentInfo;
    // A reference is only rewritten once the bundle holds its target, so a
    // framework that could not be copied leaves every binary pointing at the
    // original rather than at a file the bundle lacks.
    QList<PendingReference> pending;

    while (!frameworks.isEmpty()) {
        const FrameworkInfo framework = frameworks.takeFirst();
        // The name is noted before the copy is tried, so a framework whose copy fails is in the
        // list too and is not queued again by a later dependency.
        copiedFrameworks.append(framework.frameworkName);

        // The first match settles qtPath. The test is case-sensitive, so a framework in
        // "/Library/Frameworks" does not match "/lib" and leaves qtPath as it is.
        if (deploymentInfo.qtPath.isNull() && framework.frameworkName.contains(QLatin1String("Qt"))
            && framework.frameworkDirectory.contains(QLatin1String("/lib")))
            deploymentInfo.qtPath = installationOf(framework.frameworkDirectory);

        if (framework.installName.startsWith(QLatin1String("/@executable_path/"))) {
            LogError() << framework.frameworkName << "already deployed, skipping.";
            continue;
        }

        const QString deployedPath = deployedFilePath(framework, bundlePath);
        const QString deployedBinaryPath = copyFramework(framework, bundlePath);

        // The file in the bundle decides, not the result of the copy: copyFramework() also returns
        // null when the file was there before, and the references to it must still be rewritten.
        if (heldByBundle(bundlePath, deployedPath)) {
            changeInstallName(framework.installName, framework.deployedInstallName, binaryPath);
            // The index moves on only when nothing is removed, because removeAt() shifts the next
            // entry into the current place. The reference is not valid after that call.
            for (int i = 0; i < pending.count();) {
                const PendingReference &reference = pending.at(i);
                if (reference.deployedPath == deployedPath) {
                    changeInstallName(reference.installName, reference.deployedInstallName, reference.binary);
                    pending.removeAt(i);
                } else {
                    ++i;
                }
            }
        }

        // Without a fresh copy there is nothing to strip or rename, and no dependencies are read.
        if (deployedBinaryPath.isNull())
            continue;

        runStrip(deployedBinaryPath);
        changeIdentification(framework.deployedInstallName, deployedBinaryPath);
        // Read before the loop changes the copy, so the records hold the install names still
        // written in it, which changeInstallName() needs as the old names.
        const QList<FrameworkInfo> dependencies = getQtFrameworks(deployedBinaryPath, useDebugLibs);
        for (const FrameworkInfo &dependency : dependencies) {
            // If the executable links QtGui and then QtCore, QtGui is copied while QtCore is still
            // queued, so its reference to QtCore goes to pending; the pass that copies QtCore
            // rewrites it.
            const QString dependencyPath = deployedFilePath(dependency, bundlePath);
            if (heldByBundle(bundlePath, dependencyPath))
                changeInstallName(dependency.installName, dependency.deployedInstallName, deployedBinaryPath);
            else
                pending.append({dependencyPath, dependency.installName, dependency.deployedInstallName, deployedBinaryPath});
            // This ends cycles: when A links B and B links A, A is already among the handled names
            // when B is read, so it is not queued again.
            if (!copiedFrameworks.contains(dependency.frameworkName) && !frameworks.contains(dependency))
                frameworks.append(dependency);
        }
    }
    deploymentInfo.deployedFrameworks = copiedFrameworks;
    return deploymentInfo;
}

QString copyFramework(const FrameworkInfo &framework, const QString &path)
{
    const QString from = framework.sourceFilePath;
    const QString toDir = path + QLatin1Char('/') + framework.deployedDirectory;
    const QString to = toDir + QLatin1Char('/') + framework.binaryName;

    if (!QFileInfo::exists(from)) {
        LogError() << "no file at" << from;
        return QString();
    }
    // Checked before mkpath(), which would otherwise create folders through a link that leads out
    // of the bundle.
    if (!deployStaysInside(path, toDir))
        return QString();
    if (!QDir().mkpath(toDir)) {
        LogError() << "could not create destination directory" << to;
        return QString();
    }
    // An existing file is kept, and null tells the caller that there is no new copy to process.
    if (QFileInfo::exists(to))
        return QString();

    const bool copied = copyFilePrintStatus(from, to);
    const QString resources =
        path + QStringLiteral("/Contents/Frameworks/") + framework.frameworkName + QStringLiteral("/Resources");
    if (deployStaysInside(path, resources))
        recursiveCopy(framework.frameworkPath + QStringLiteral("/Resources"), resources);
    // Only the binary decides the result; the outcome of copying the Resources does not change it.
    return copied ? to : QString();
}

void changeQtFrameworks(const QString &appPath, const QString &qtPath, bool useDebugLibs)
{
    const QString appBinaryPath = findAppBinary(appPath);
    const QList<FrameworkInfo> frameworks = getQtFrameworks(appBinaryPath, useDebugLibs);
    if (frameworks.isEmpty()) {
        LogWarning();
        LogWarning() << "Could not find any _external_ Qt frameworks to change in" << appPath;
        return;
    }
    // Made absolute because the path becomes part of the install names: "Qt" given in "/work"
    // turns into "/work/Qt".
    changeQtFrameworks(frameworks, appBinaryPath, QFileInfo(qtPath).absoluteFilePath());
}

void changeQtFrameworks(const QList<FrameworkInfo> &frameworks, const QString &appBinaryPath, const QString &absoluteQtPath)
{
    LogNormal() << "Changing" << appBinaryPath << "to link against";
    LogNormal() << "Qt in" << absoluteQtPath;
    // Below "/Library/Frameworks" the frameworks are expected directly in the given folder,
    // elsewhere in its lib folder: "/opt/Qt" gives "/opt/Qt/lib/".
    const QString finalQtPath = absoluteQtPath.startsWith(QLatin1String("/Library/Frameworks"))
        ? absoluteQtPath + QLatin1Char('/')
        : absoluteQtPath + QStringLiteral("/lib/");
    for (const FrameworkInfo &framework : frameworks) {
        // A plain library's binary path is absolute already: glued to the Qt
        // location it would name no file, so its reference stays.
        if (!framework.frameworkName.endsWith(QLatin1String(".framework"))) {
            LogNormal() << "Leaving the reference to" << framework.installName << "as it is: not a framework";
            continue;
        }
        // No separator is added before binaryPath, so it must begin with a slash: "/opt/Qt/lib/",
        // "QtCore.framework" and "/Versions/5/QtCore" join to one path.
        changeInstallName(framework.installName, finalQtPath + framework.frameworkName + framework.binaryPath, appBinaryPath);
    }
}
