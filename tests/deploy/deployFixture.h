#pragma once

// Support of the deployment tests: captured tool messages, stand-in binaries
// and the command lines the stand-in tools recorded.

#include <zebDeployFrameworkInfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// Collects the tool's messages while it lives; the parser's trace lines,
// which the tool always prints, are left out.
class messageCapture
{
public:
    messageCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&messageCapture::handler); }
    ~messageCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    QStringList matching(const QString &text) const { return s_lines.filter(text); }
    void clear() { s_lines.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message.startsWith(QLatin1String("FrameworkInfo parseOtoolLibraryLine")) || message.startsWith(QLatin1String("---"))
            || message.startsWith(QLatin1String("***")))
            return;
        s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Puts the stand-in tools first on PATH and points their log at a file.
inline void useStandinTools(const QString &logFile)
{
    static const QByteArray original = qgetenv("PATH");
    qputenv("PATH", QByteArray(ZEB_DEPLOY_STANDINS) + ':' + original);
    qputenv("ZEB_STANDIN_LOG", QFile::encodeName(logFile));
}

// Writes a stand-in binary: its identification and the references it links.
inline bool writeBinary(const QString &path, const QString &id, const QStringList &deps)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject record;
    record.insert(QStringLiteral("macho"), true);
    if (!id.isEmpty())
        record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("deps"), QJsonArray::fromStringList(deps));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(record).toJson()) > 0;
}

inline QJsonObject readBinary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QStringList depsOf(const QString &path)
{
    QStringList deps;
    for (const QJsonValue &v : readBinary(path).value(QStringLiteral("deps")).toArray())
        deps << v.toString();
    return deps;
}

// Every file below root as a relative path, sorted.
inline QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeText(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// The tool runs the stand-ins recorded, one "tool arg arg ..." line each,
// with root replaced by "<T>" so expectations stay readable.
inline QStringList toolCalls(const QString &logFile, const QString &root)
{
    QStringList calls;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList words;
        for (const QJsonValue &v : QJsonDocument::fromJson(line).array())
            words << v.toString();
        calls << words.join(QLatin1Char(' ')).replace(root, QStringLiteral("<T>"));
    }
    return calls;
}

// A copy that follows a link to a device would fill the disk. Under this
// limit, which child processes inherit, such a write fails instead and the
// run goes on, so the test sees the copy rather than the machine running out.
inline void limitFileSize()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        const rlim_t bytes = rlim_t(64) << 20;
        if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > bytes)
            limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

// Everything below root, links not followed and nothing but regular files
// read: relative path -> contents, "-> target" for a link, "folder" or
// "special" (a device, FIFO or socket). Paths below one of skipped are left out.
inline QMap<QString, QByteArray> snapshot(const QString &root, const QStringList &skipped = QStringList())
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        bool skip = false;
        for (const QString &prefix : skipped)
            skip = skip || relative == prefix || relative.startsWith(prefix + QLatin1Char('/'));
        if (skip)
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            entries.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            entries.insert(relative, "folder");
        else if (info.isFile())
            entries.insert(relative, contentsOf(path));
        else
            entries.insert(relative, "special");
    }
    return entries;
}

// Restores the tool's globals after a test changed them.
struct globalsGuard
{
    int level = logLevel;
    bool strip = runStripEnabled;
    ~globalsGuard() { logLevel = level, runStripEnabled = strip; }
};

// A Qt installation, an application bundle that links it and plug-in trees,
// all of stand-in binaries, below one root folder:
//   qt/lib/{QtCore,QtGui,QtWidgets,QtDBus,QtSvg,QtSql}.framework (with Resources), qt/lib/libz.1.dylib
//   sdk/Frameworks/Extra.framework/Versions/A/Extra
//   qt/plugins/{platforms,imageformats,iconengines,sqldrivers,designer}/...
//   Foo.app/Contents/MacOS/Foo
//   zebplugins/ (toolkit plug-ins in subfolders, with a link back up)
struct fixtureTree
{
    explicit fixtureTree(const QString &rootPath) : root(rootPath) {}

    QString root;
    QString qt() const { return root + QStringLiteral("/qt"); }
    QString bundle() const { return root + QStringLiteral("/Foo.app"); }
    QString executable() const { return bundle() + QStringLiteral("/Contents/MacOS/Foo"); }
    QString framework(const QString &name) const
    {
        return qt() + QStringLiteral("/lib/") + name + QStringLiteral(".framework/Versions/5/") + name;
    }
    QString libz() const { return qt() + QStringLiteral("/lib/libz.1.dylib"); }
    QString extra() const { return root + QStringLiteral("/sdk/Frameworks/Extra.framework/Versions/A/Extra"); }
    QString helper() const { return root + QStringLiteral("/ext/lib/libhelper.1.dylib"); }
    static QString deployed(const QString &name)
    {
        return QStringLiteral("@executable_path/../Frameworks/") + name + QStringLiteral(".framework/Versions/5/") + name;
    }
    QString bundled(const QString &name) const
    {
        return bundle() + QStringLiteral("/Contents/Frameworks/") + name + QStringLiteral(".framework/Versions/5/") + name;
    }

    // extraLinks: more references of the executable (QtSvg, QtSql, missing ones...).
    bool create(const QStringList &extraLinks = QStringList()) const
    {
        const QString system = QStringLiteral("/usr/lib/libSystem.B.dylib");
        bool ok = writeBinary(framework("QtCore"), framework("QtCore"), {system, libz()})
            && writeBinary(framework("QtDBus"), framework("QtDBus"), {framework("QtCore")})
            && writeBinary(framework("QtGui"), framework("QtGui"), {framework("QtDBus"), framework("QtCore")})
            && writeBinary(framework("QtWidgets"), framework("QtWidgets"),
                           {framework("QtGui"), framework("QtCore"), QStringLiteral("/usr/lib/libc++.1.dylib")})
            && writeBinary(framework("QtSvg"), framework("QtSvg"), {framework("QtGui"), framework("QtCore")})
            && writeBinary(framework("QtSql"), framework("QtSql"), {framework("QtCore")})
            && writeBinary(libz(), libz(), {system})
            && writeBinary(extra(), extra(), {framework("QtCore")})
            && writeBinary(helper(), helper(), {system});
        for (const char *name : {"QtCore", "QtGui", "QtWidgets", "QtDBus", "QtSvg", "QtSql"}) {
            const QString resources = qt() + QStringLiteral("/lib/") + name + QStringLiteral(".framework/Resources/");
            ok = ok && writeText(resources + QStringLiteral("Info.plist"), QByteArray("plist of ") + name);
        }
        ok = ok && writeText(qt() + QStringLiteral("/lib/QtGui.framework/Resources/en.lproj/strings.txt"), "strings");
        ok = ok && writeText(qt() + QStringLiteral("/lib/QtCore.framework/Headers/qglobal.h"), "// header");

        QStringList links{framework("QtWidgets"), framework("QtGui"), framework("QtCore"), libz(), extra(),
                          QStringLiteral("/usr/lib/libc++.1.dylib"),
                          QStringLiteral("/System/Library/Frameworks/Cocoa.framework/Versions/A/Cocoa")};
        ok = ok && writeBinary(executable(), QString(), links + extraLinks);

        const QString plugins = qt() + QStringLiteral("/plugins/");
        const QStringList gui{framework("QtGui"), framework("QtCore")};
        const struct
        {
            const char *path;
            QStringList deps;
        } qtPlugins[] = {
            {"platforms/libqcocoa.dylib", gui},
            {"platforms/libqcocoa_debug.dylib", gui},
            {"imageformats/libqjpeg.dylib", gui},
            {"imageformats/libqsvg.dylib", {framework("QtSvg")}},
            {"iconengines/libqsvgicon.dylib", {framework("QtSvg")}},
            {"sqldrivers/libqsqlite.dylib", {framework("QtSql")}},
            {"designer/libqwebview.dylib", gui},
            {"generic/libqtuiotouchplugin.dylib", {framework("QtCore"), helper()}},
        };
        for (const auto &plugin : qtPlugins)
            ok = ok && writeBinary(plugins + QLatin1String(plugin.path), QLatin1String(plugin.path), plugin.deps);
        ok = ok && writeText(plugins + QStringLiteral("platforms/readme.txt"), "not a plug-in");

        const QString zeb = root + QStringLiteral("/zebplugins/");
        ok = ok && writeBinary(zeb + QStringLiteral("libalpha.dylib"), QStringLiteral("libalpha.dylib"), {helper(), system})
            && writeBinary(zeb + QStringLiteral("data/libbeta.dylib"), QStringLiteral("libbeta.dylib"), {framework("QtCore")})
            && writeBinary(zeb + QStringLiteral("data/readers/libgamma.dylib"), QStringLiteral("libgamma.dylib"), {system})
            && writeBinary(zeb + QStringLiteral("views/libdelta_debug.dylib"), QStringLiteral("libdelta_debug.dylib"), {})
            && QFile::link(QStringLiteral(".."), zeb + QStringLiteral("data/readers/up"));
        return ok;
    }
};
