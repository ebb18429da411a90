#pragma once

// Support of the deployment tests: captured tool messages, stand-in binaries
// and the command lines the stand-in tools recorded.

#include <zebDeployFrameworkInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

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

// Restores the tool's globals after a test changed them.
struct globalsGuard
{
    int level = logLevel;
    bool strip = runStripEnabled;
    ~globalsGuard() { logLevel = level, runStripEnabled = strip; }
};
