#pragma once

#include "zebDeployFrameworkInfo.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>

void countDeployError();

// The tool's message lines, each printed only when logLevel passes its threshold.
#define LogError()                                                                 \
    if (countDeployError(), logLevel < 1) {                                        \
    } else                                                                         \
        qDebug() << "ERROR:"
#define LogWarning()                                                               \
    if (logLevel < 1) {                                                            \
    } else                                                                         \
        qDebug() << "WARNING:"
#define LogNormal()                                                                \
    if (logLevel < 2) {                                                            \
    } else                                                                         \
        qDebug() << "Log:"
#define LogDebug()                                                                 \
    if (logLevel < 3) {                                                            \
    } else                                                                         \
        qDebug() << "Log:"

// The outcome of one developer-tool run.
struct ToolRun
{
    bool finished = false; // started, ended within the wait and did not crash
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a developer tool and waits for it. A tool that cannot start, crashes
// or outlives the wait is reported as an error (and killed when it hangs), and
// its output is dropped: a partial listing must not pass for a whole one.
ToolRun runDeployTool(const QString &program, const QStringList &arguments);

// True when path, once its missing folders are made, lies below root (a
// bundle, or the destination of a copy): nothing on the way is a link that
// leads out of it, and nothing is a link to nowhere, whose target a write
// would create. The reporting form says which path it refuses.
bool deployResolvesInside(const QString &root, const QString &path);
bool deployStaysInside(const QString &root, const QString &path);

// The directories a walk is inside, to stop at links that lead back into it
// and to keep it to what lies below its root.
class DeployWalk
{
public:
    explicit DeployWalk(const QString &root);
    // True when the directory may be entered; reports a link that leads
    // back to the walk, the root or one of the root's ancestors, and warns
    // about one that leads out of the root. Links to what is no directory
    // are passed over silently: they are listed (and warned about) as files.
    bool enter(const QString &directory);
    // True when an entry found on the walk may be copied. A device, FIFO or
    // socket would be read without end or block the copy, and a link out of
    // the root would pull in files nobody asked for: both are passed over
    // with a warning.
    bool mayCopy(const QString &entry) const;
    void leave();
    // Keeps the walk out of a directory it writes into (a destination inside its source).
    void avoid(const QString &directory);

private:
    QString m_root;
    QStringList m_stack;
    QStringList m_avoided;
};
