#pragma once

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QList>

// Verbosity of the tool's messages: 0 silent, 1 errors and warnings,
// 2 progress, 3 tool details.
extern int logLevel;
// Whether copied binaries are stripped.
extern bool runStripEnabled;
// Bundle-relative directory that receives the deployed libraries.
extern const QString bundleFrameworkDirectory;

// The number of errors met since the last reset, counted whatever logLevel
// prints, so the program can tell a clean run from a failed one.
int deployErrorCount();
void resetDeployErrorCount();

// One framework or plain library that a binary links, with where it lives
// now and where it goes inside the bundle.
struct FrameworkInfo
{
    QString frameworkDirectory;
    QString frameworkName;
    QString frameworkPath;
    QString binaryDirectory;
    QString binaryName;
    QString binaryPath;
    QString version;
    QString installName;
    QString deployedInstallName;
    QString sourceFilePath;
    QString deployedDirectory;
};

// Equal when both the framework path and the binary path are equal.
bool operator==(const FrameworkInfo &a, const FrameworkInfo &b);
QDebug operator<<(QDebug debug, const FrameworkInfo &info);

// One dependency line of `otool -L` as a record; its frameworkName is empty
// when the line names nothing to deploy (system libraries, references
// already relative to the executable, lines it does not understand).
FrameworkInfo parseOtoolLibraryLine(const QString &line, bool useDebugLibs);
// The non-system dependencies of a binary, in the order otool lists them.
QList<FrameworkInfo> getQtFrameworks(const QString &path, bool useDebugLibs);
QList<FrameworkInfo> getQtFrameworks(const QStringList &otoolLines, bool useDebugLibs);
