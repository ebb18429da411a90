#pragma once

// What the tests of the resource managers share: the stand-in tools of a
// batch system first on PATH, their record folder, and what they record.

#include "CommandTimeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

class StandIn
{
public:
    // Puts the stand-ins of folder (under the test fixtures) first on PATH.
    explicit StandIn(const QString &folder)
    {
        const QString tools = QStringLiteral(ZEB_FIXTURES_DIR "/") + folder;
        if (!m_pathSet) {
            m_originalPath = qgetenv("PATH");
            m_pathSet = true;
        }
        qputenv("PATH", tools.toLocal8Bit() + ':' + m_originalPath);
        qputenv("ZEB_STANDIN_DIR", m_records.path().toLocal8Bit());
    }
    ~StandIn() { qputenv("PATH", m_originalPath); }

    QString records() const { return m_records.path(); }

    // The arguments the tool received last, or {"<not run>"} when it did not run.
    QStringList arguments(const QString &tool) const
    {
        QFile file(m_records.filePath(tool + QStringLiteral(".args")));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        QStringList list;
        const QList<QByteArray> parts = file.readAll().split('\0');
        for (int i = 0; i + 1 < parts.size(); ++i)
            list << QString::fromUtf8(parts.at(i));
        return list;
    }
    QByteArray script(const QString &tool) const { return read(tool + QStringLiteral(".script")); }
    void forget(const QString &tool) const
    {
        for (const char *suffix : {".args", ".script", ".out", ".err", ".exit", ".hang", ".crash"})
            QFile::remove(m_records.filePath(tool + QLatin1String(suffix)));
    }

    void setOutput(const QString &tool, const QByteArray &text) const { write(tool + QStringLiteral(".out"), text); }
    void setError(const QString &tool, const QByteArray &text) const { write(tool + QStringLiteral(".err"), text); }
    void setExitCode(const QString &tool, int code) const
    {
        write(tool + QStringLiteral(".exit"), QByteArray::number(code));
    }
    void setHang(const QString &tool) const { write(tool + QStringLiteral(".hang"), "1"); }
    void setCrash(const QString &tool) const { write(tool + QStringLiteral(".crash"), "1"); }

    QByteArray read(const QString &name) const
    {
        QFile file(m_records.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void write(const QString &name, const QByteArray &text) const
    {
        QFile file(m_records.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    QTemporaryDir m_records;
    static inline QByteArray m_originalPath;
    static inline bool m_pathSet = false;
};

inline QJsonObject jsonObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Removes the wrapper scripts a tool was given, when the manager left them
// behind; other tests' scripts in the same folder are left alone.
inline void removeWrapperScripts(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (QFileInfo(argument).fileName().startsWith(QLatin1String("zebDistributedServerScript")))
            QFile::remove(argument);
    }
}
