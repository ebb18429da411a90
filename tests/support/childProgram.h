#pragma once

// Writing the files of a project a test builds, and running the tools and
// programs that build and drive it, with what they printed kept for the
// failure message.

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Writes contents to path, making its folder first.
inline bool writeProjectFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// Runs program to its end (ten minutes at most: builds run through it); true
// when it ended normally with exit code 0. What it printed goes to output,
// and into the warning when it failed.
inline bool runToEnd(const QString &program, const QStringList &arguments, QString *output = nullptr,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    const QString out = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = out;
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "failed"
                             << (process.exitStatus() == QProcess::CrashExit ? "(crashed)" : "")
                             << "with exit code" << process.exitCode() << ":\n" << out.right(6000);
    return ok;
}
