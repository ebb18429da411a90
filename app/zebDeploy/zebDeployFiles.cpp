#include "zebDeployFiles.h"
#include "zebDeployMessages_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// QFile::copy writes each copy to an unnamed temporary file and links it in
// afterwards, which costs ext4 an inode search per file: a bundle of 10^4
// files took thirty times as long as cp. The destination is opened with
// O_EXCL instead, so an existing file is still never overwritten, and a
// copy that fails half-way is removed again.
bool copyFile(const QString &from, const QString &to)
{
    // Reading a device never ends and opening a FIFO blocks: only regular
    // files are copied.
    if (!QFileInfo(from).isFile())
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile destination(to);
    if (!destination.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (destination.write(buffer.constData(), n) != n) {
            ok = false;
            break;
        }
    }
    destination.close();
    // Copied binaries stay executable, as with Qt's own copy.
    ok = ok && destination.error() == QFileDevice::NoError && destination.setPermissions(source.permissions());
    if (!ok)
        destination.remove();
    return ok;
}

} // namespace

bool copyFilePrintStatus(const QString &from, const QString &to)
{
    if (copyFile(from, to)) {
        LogNormal() << " copied:" << from;
        LogNormal() << " to" << to;
        return true;
    }
    LogError() << "file copy failed from" << from;
    LogError() << " to" << to;
    return false;
}

namespace {

// destinationRoot keeps the copy to its destination: a folder there that
// already is a link out of it is not written through.
void copyTree(const QString &sourcePath, const QString &destinationPath, const QString &destinationRoot, DeployWalk &walk)
{
    QDir().mkpath(destinationPath);
    const QDir source(sourcePath);
    // System entries too, so that devices and FIFOs are named when passed over.
    const QStringList files =
        source.entryList(QStringList() << QStringLiteral("*"), QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &file : files) {
        const QString path = sourcePath + QLatin1Char('/') + file;
        if (const char *why = deployUncopiable(path))
            LogWarning() << "not copying" << path << why;
        else
            copyFilePrintStatus(path, destinationPath + QLatin1Char('/') + file);
    }

    const QStringList subdirs = source.entryList(QStringList() << QStringLiteral("*"), QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : subdirs) {
        const QString path = sourcePath + QLatin1Char('/') + dir;
        const QString destination = destinationPath + QLatin1Char('/') + dir;
        if (!walk.enter(path))
            continue;
        if (deployStaysInside(destinationRoot, destination))
            copyTree(path, destination, destinationRoot, walk);
        walk.leave();
    }
}

} // namespace

void recursiveCopy(const QString &sourcePath, const QString &destinationPath)
{
    QDir().mkpath(destinationPath);
    // QDir("") is the working directory: an empty source names nothing.
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isDir())
        return;
    DeployWalk walk(sourcePath);
    // A destination inside the source would otherwise be copied into itself without end.
    walk.avoid(destinationPath);
    copyTree(sourcePath, destinationPath, destinationPath, walk);
}

QString findAppBinary(const QString &appBundlePath)
{
    const QString name = QFileInfo(appBundlePath).completeBaseName();
    const QString binaryPath = appBundlePath + QStringLiteral("/Contents/MacOS/") + name;
    if (QFileInfo::exists(binaryPath))
        return binaryPath;
    LogError() << "Could not find bundle binary for" << appBundlePath;
    return QString();
}

namespace {

void runReportingTool(const QString &program, const QStringList &arguments)
{
    const ToolRun run = runDeployTool(program, arguments);
    if (run.finished && run.exitCode != 0) {
        LogError() << run.standardError;
        LogError() << run.standardOutput;
    }
}

} // namespace

void runInstallNameTool(const QStringList &options)
{
    runReportingTool(QStringLiteral("install_name_tool"), options);
}

void changeIdentification(const QString &id, const QString &binaryPath)
{
    LogDebug() << "Using install_name_tool:";
    LogDebug() << " change identification in" << binaryPath;
    LogDebug() << " to" << id;
    runInstallNameTool(QStringList() << QStringLiteral("-id") << id << binaryPath);
}

void changeInstallName(const QString &oldName, const QString &newName, const QString &binaryPath)
{
    LogDebug() << "Using install_name_tool:";
    LogDebug() << " in" << binaryPath;
    LogDebug() << " change reference" << oldName;
    LogDebug() << " to" << newName;
    runInstallNameTool(QStringList() << QStringLiteral("-change") << oldName << newName << binaryPath);
}

void runStrip(const QString &binaryPath)
{
    if (!runStripEnabled)
        return;
    LogDebug() << "Using strip:";
    LogDebug() << " stripped" << binaryPath;
    runReportingTool(QStringLiteral("strip"), QStringList() << QStringLiteral("-x") << binaryPath);
}
