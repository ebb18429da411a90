#pragma once

#include "zebDeployFrameworkInfo.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>

void countDeployError();

// The tool's message lines, each printed only when logLevel passes its
// threshold. A for statement, not an if, so that a line standing unbraced
// under the caller's own if leaves no else to dangle.
#define LogError()                                                                 \
    for (bool deploy_log_on = (countDeployError(), logLevel >= 1); deploy_log_on; \
         deploy_log_on = false)                                                    \
        qDebug() << "ERROR:"
#define LogWarning()                                                               \
    for (bool deploy_log_on = logLevel >= 1; deploy_log_on; deploy_log_on = false) \
        qDebug() << "WARNING:"
#define LogNormal()                                                                \
    for (bool deploy_log_on = logLevel >= 2; deploy_log_on; deploy_log_on = false) \
        qDebug() << "Log:"
#define LogDebug()                                                                 \
    for (bool deploy_log_on = logLevel >= 3; deploy_log_on; deploy_log_on = false) \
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

// Why an entry met on a walk is not copied, or null when it may be: a
// device would be read without end, a FIFO or socket blocks the copy and a
// link to nowhere has nothing to copy. A link to a regular file is copied as
// that file, wherever it leads: the walks read Qt installations that package
// managers link into a shared prefix. A folder passes; the copy reports it.
const char *deployUncopiable(const QString &entry);

// The directories a walk is inside, so that links that lead back into it are
// not followed without end. Links that lead elsewhere are followed.
class DeployWalk
{
public:
    explicit DeployWalk(const QString &root);
    // True when the directory may be entered; reports a link that leads
    // back to the walk, the root or one of the root's ancestors, or into a
    // directory the walk writes. Links to what is no directory are passed
    // over silently: they are listed (and refused) as files.
    bool enter(const QString &directory);
    void leave();
    // Keeps the walk out of a directory it writes into (a destination inside
    // its source, or one a link leads to), and out of all below it.
    void avoid(const QString &directory);

private:
    QString m_root;
    QStringList m_stack;
    QStringList m_avoided;
};
