/*
 * Finds which libraries a binary links by running otool and turning the lines of its output into
 * FrameworkInfo values, and holds what the deployment shares: its settings, the error count, the
 * tool runner and the link checks. A binary's path goes through runDeployTool to the line parser,
 * and lines that yield no frameworkName are dropped. The directory checks compare canonical paths,
 * so links are resolved before a place is judged. main sets the settings and resets the count
 * before any tool runs.
 */
#include "zebDeployFrameworkInfo.h"
#include "zebDeployMessages_p.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

int logLevel = 1;
bool runStripEnabled = true;
const QString bundleFrameworkDirectory = QStringLiteral("Contents/Frameworks");

namespace {
int errorCount = 0;

// Tests shorten the wait for a hanging tool; the tool itself waits 30 s.
int toolTimeout()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZEB_DEPLOY_TOOL_TIMEOUT_MS", &ok);
    // Unset, non-numeric, zero or negative values fall back to 30000 ms; "250" gives 250 ms.
    return ok && ms > 0 ? ms : 30000;
}
} // namespace

void countDeployError()
{
    ++errorCount;
}

int deployErrorCount()
{
    return errorCount;
}

void resetDeployErrorCount()
{
    errorCount = 0;
}

// Blocks until the tool ends. finished is set only after a normal exit, whatever the exit code, so
// callers test finished first and exitCode after it. The start and the run each get the full
// timeout.
ToolRun runDeployTool(const QString &program, const QStringList &arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(toolTimeout())) {
        LogError() << "could not run" << program << ":" << process.errorString();
        return run;
    }
    const int timeout = toolTimeout();
    if (!process.waitForFinished(timeout)) {
        process.kill();
        // Waits without a limit, so that the QProcess is not destroyed while the killed process is
        // still there.
        process.waitForFinished(-1);
        LogError() << program << "did not finish within" << timeout << "ms and was killed";
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        LogError() << program << "crashed:" << process.errorString();
        return run;
    }
    run.finished = true;
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

namespace {

// Expects canonical paths, which are empty for something that does not exist; the empty tests keep
// two missing paths from counting as equal. The added slash keeps siblings apart: /a/App.app-old
// is not below /a/App.app.
bool below(const QString &canonicalRoot, const QString &canonical)
{
    return !canonicalRoot.isEmpty() && !canonical.isEmpty()
        && (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

} // namespace

// For root /b/App.app and path /b/App.app/Contents/Frameworks/x where only Contents exists, the
// loop climbs to Contents, which lies inside. Were Frameworks a link to /opt, its canonical path
// would be /opt and the answer false. A missing root gives false too.
bool deployResolvesInside(const QString &root, const QString &path)
{
    // The deepest part of the path that is there decides where the rest is
    // made; a link to nowhere stops the search and resolves to nothing.
    QFileInfo info(path);
    while (!info.exists() && !info.isSymLink() && info.path() != info.filePath())
        info.setFile(info.path());
    return below(QFileInfo(root).canonicalFilePath(), info.canonicalFilePath());
}

bool deployStaysInside(const QString &root, const QString &path)
{
    if (deployResolvesInside(root, path))
        return true;
    LogError() << "not writing" << path << ": a link on the way leads out of" << root;
    return false;
}

DeployWalk::DeployWalk(const QString &root)
    : m_root(QFileInfo(root).canonicalFilePath())
{
    if (!m_root.isEmpty())
        m_stack.append(m_root);
}

// A true answer pushes the directory, so the caller must pair it with one leave(), as copyTree
// does, and must not call leave() after false. The stack holds just the chain from the root to the
// current directory: a folder reached through two sibling links is entered both times, a link to
// an ancestor is refused.
bool DeployWalk::enter(const QString &directory)
{
    const QFileInfo info(directory);
    if (!info.isDir())
        return false;
    const QString canonical = info.canonicalFilePath();
    // With root /src/a, a link to /src would bring the walk back to its root. "/" needs its own
    // test, since adding a slash gives "//", which no canonical path here starts with.
    const bool ancestorOfRoot = !m_root.isEmpty()
        && (canonical == m_root || canonical == QLatin1String("/") || m_root.startsWith(canonical + QLatin1Char('/')));
    // Reading what the walk writes would copy each copy again, one level deeper.
    bool avoided = false;
    // An avoided directory and what lies below it are refused; a directory that merely contains it
    // is still entered.
    for (const QString &path : qAsConst(m_avoided))
        avoided = avoided || below(QFileInfo(path).canonicalFilePath(), canonical);
    if (canonical.isEmpty() || ancestorOfRoot || avoided || m_stack.contains(canonical)) {
        LogError() << "not entering" << directory << ": it leads back to" << canonical;
        return false;
    }
    m_stack.append(canonical);
    return true;
}

// Callers print the returned literal right after the path, hence its leading colon. Links are
// judged by their target, so a link to a FIFO is not a regular file; nullptr also covers
// directories.
const char *deployUncopiable(const QString &entry)
{
    const QFileInfo info(entry);
    if (info.isSymLink() && !info.exists())
        return ": the link leads nowhere";
    if (!info.isFile() && !info.isDir())
        return ": not a regular file";
    return nullptr;
}

void DeployWalk::leave()
{
    if (!m_stack.isEmpty())
        m_stack.removeLast();
}

void DeployWalk::avoid(const QString &directory)
{
    // Resolved when a directory is entered: the destination may not exist yet.
    m_avoided.append(directory);
}

// Install names are left out: /Library/Frameworks/QtCore.framework/Versions/5/QtCore and the same
// reference without its directory compare equal. Two versions of one framework differ in
// binaryPath.
bool operator==(const FrameworkInfo &a, const FrameworkInfo &b)
{
    return a.frameworkPath == b.frameworkPath && a.binaryPath == b.binaryPath;
}

QDebug operator<<(QDebug debug, const FrameworkInfo &info)
{
    debug << "Framework name" << info.frameworkName << "\n";
    debug << "Framework directory" << info.frameworkDirectory << "\n";
    debug << "Framework path" << info.frameworkPath << "\n";
    debug << "Binary directory" << info.binaryDirectory << "\n";
    debug << "Binary name" << info.binaryName << "\n";
    debug << "Binary path" << info.binaryPath << "\n";
    debug << "Version" << info.version << "\n";
    debug << "Install name" << info.installName << "\n";
    debug << "Deployed install name" << info.deployedInstallName << "\n";
    debug << "Source file Path" << info.sourceFilePath << "\n";
    debug << "Deployed Directory (relative to bundle)" << info.deployedDirectory << "\n";
    return debug;
}

// A state machine over the slash-separated parts: 0 seeks the directory, 1 takes a framework's
// folder, 3 its version, 2 a dylib's file name, 4 ends. With useDebugLibs,
// /opt/Qt/lib/QtCore.framework/Versions/5/QtCore keeps that installName, while sourceFilePath ends
// in QtCore_debug. An empty frameworkName means nothing to deploy.
FrameworkInfo parseOtoolLibraryLine(const QString &line, bool useDebugLibs)
{
    FrameworkInfo info;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return info;
    // macOS brings the system libraries itself, and references relative to the executable already
    // have the form that deployedInstallName gives.
    if (trimmed.startsWith(QLatin1String("/System/Library/")) || trimmed.startsWith(QLatin1String("/usr/lib/"))
        || trimmed.startsWith(QLatin1String("@executable_path")))
        return info;

    const QString suffix = useDebugLibs ? QStringLiteral("_debug") : QString();
    const QString executablePrefix = QStringLiteral("@executable_path/../Frameworks/");
    const bool absolute = trimmed.startsWith(QLatin1Char('/'));
    const QStringList parts = trimmed.split(QLatin1Char('/'));
    QString prefix;
    QString name;
    int state = 0;
    int i = 0;
    while (i < parts.count()) {
        const QString part = parts.at(i).simplified();
        qDebug() << "FrameworkInfo parseOtoolLibraryLine(const QString &, bool)" << state << parts << part << i + 1;
        if (part.isEmpty()) {
            ++i;
            continue;
        }
        if (state == 0) {
            const bool hasNext = i + 1 < parts.count();
            // The space after .dylib is the one before otool's "(compatibility" note, so this
            // matches the file name at the end of the line.
            const bool library = hasNext && parts.at(i + 1).contains(QLatin1String(".dylib "));
            const bool framework = !library && hasNext && parts.at(i + 1).endsWith(QLatin1String(".framework"));
            if (library || framework) {
                // The directory is the one the reference names, so the copy is
                // looked for where the file is and install_name_tool -change
                // matches the reference as the binary records it.
                const QString directory = (absolute ? QStringLiteral("/") : QString()) + prefix + part + QLatin1Char('/');
                info.installName += directory;
                info.frameworkDirectory = info.installName;
                qDebug() << (library ? "---" : "***") << info.installName;
                state = library ? 2 : 1;
            } else if (absolute) {
                prefix += part + QLatin1Char('/');
            } else {
                // A reference that starts with the library itself names no directory, so a default
                // one is assumed and installName gets none. The part is not consumed: the next
                // state reads it again.
                info.frameworkDirectory = part.contains(QLatin1String(".framework")) ? QStringLiteral("/Library/Frameworks/")
                                                                                    : QStringLiteral("/usr/lib/");
                state = part.contains(QLatin1String(".framework")) ? 1 : 2;
                continue;
            }
            ++i;
        } else if (state == 1) {
            // Cuts the ten characters of ".framework"; the step of two below also passes over the
            // Versions folder.
            name = part.left(part.length() - 10);
            info.frameworkName = part;
            state = 3;
            i += 2;
        } else if (state == 2) {
            const int note = part.indexOf(QLatin1String(" (compatibility"));
            name = note < 0 ? part : part.left(note);
            info.frameworkName = name;
            // The suffix goes before the first dot: libfoo.1.dylib becomes libfoo_debug.1.dylib.
            // installName keeps the plain name, as it must match the recorded reference.
            const int dot = name.indexOf(QLatin1Char('.'));
            info.binaryName = dot < 0 ? name + suffix + name : name.left(dot) + suffix + name.mid(dot);
            info.installName += name;
            info.deployedInstallName = executablePrefix + info.binaryName;
            info.frameworkPath = info.frameworkDirectory + info.binaryName;
            info.sourceFilePath = info.frameworkPath;
            info.deployedDirectory = bundleFrameworkDirectory + QLatin1Char('/');
            info.binaryDirectory = info.frameworkDirectory;
            info.binaryPath = info.frameworkPath;
            state = 4;
            i += 2;
        } else if (state == 3) {
            info.version = part;
            info.binaryDirectory = QStringLiteral("Versions/") + info.version;
            info.binaryName = name + suffix;
            info.binaryPath = QLatin1Char('/') + info.binaryDirectory + QLatin1Char('/') + info.binaryName;
            info.installName += info.frameworkName + QLatin1Char('/') + info.binaryDirectory + QLatin1Char('/') + name;
            info.deployedInstallName = executablePrefix + info.frameworkName + info.binaryPath;
            info.frameworkPath = info.frameworkDirectory + info.frameworkName;
            info.sourceFilePath = info.frameworkPath + info.binaryPath;
            info.deployedDirectory = bundleFrameworkDirectory + QLatin1Char('/') + info.frameworkName + QLatin1Char('/')
                + info.binaryDirectory;
            state = 4;
            ++i;
        } else {
            break;
        }
    }
    return info;
}

QList<FrameworkInfo> getQtFrameworks(const QString &path, bool useDebugLibs)
{
    LogDebug() << "Using otool:";
    LogDebug() << " inspecting" << path;
    const ToolRun run = runDeployTool(QStringLiteral("otool"), {QStringLiteral("-L"), path});
    if (!run.finished)
        return {};
    // A failing otool is reported, but whatever it printed is still parsed.
    if (run.exitCode != 0)
        LogError() << run.standardError;

    QByteArray output = run.standardOutput;
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    // The first line of otool -L names the inspected file, not a library.
    if (!lines.isEmpty())
        lines.removeFirst();
    // For a library the next line is its own install name; kept, it would make the library its own
    // dependency. The path's text alone decides this.
    if ((path.contains(QLatin1String(".framework")) || path.contains(QLatin1String(".dylib"))) && !lines.isEmpty())
        lines.removeFirst();
    return getQtFrameworks(lines, useDebugLibs);
}

// Keeps the order of the lines and does not merge duplicates.
QList<FrameworkInfo> getQtFrameworks(const QStringList &otoolLines, bool useDebugLibs)
{
    QList<FrameworkInfo> libraries;
    for (const QString &line : otoolLines) {
        const FrameworkInfo info = parseOtoolLibraryLine(line, useDebugLibs);
        if (info.frameworkName.isEmpty())
            continue;
        LogDebug() << "Adding framework:";
        LogDebug() << info;
        libraries.append(info);
    }
    return libraries;
}
