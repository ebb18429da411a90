/*
 * Keeps a small JSON record per server port, holding a process id and a list of job ids, and uses
 * it to stop the server that was recorded. The path is fixed at construction. load() checks the
 * file's type, owner, mode and size before it fills the pid and jobs in memory, and
 * endRecordedServer() works on that pid alone, so load() has to come first: until load() or save()
 * has set it, the pid is 0 and nothing is signalled. save() replaces the whole file, then brings
 * memory in line with it.
 */
#include "zebDistributedServerState.h"

#include <zebLog.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and just tests for existence; EPERM means the process exists but
    // belongs to someone else. The pid > 0 test matters because kill() takes 0 and negative values
    // as process groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether pid runs a cluster server program. Where /proc is missing, the
// record (this user's own file) is taken at its word.
bool isServerProgram(qint64 pid)
{
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    if (!QFileInfo::exists(QStringLiteral("/proc/self/exe")))
        return true;
    // Guards against a pid that was reused by another program. A link that cannot be read gives an
    // empty name and so counts as no server. The prefix match still holds when Linux appends "
    // (deleted)" to the target of a replaced binary.
    const QString target = QFileInfo(exe).symLinkTarget();
    return QFileInfo(target).fileName().startsWith(QLatin1String("zebDistributedServer"));
}

} // namespace

zebDistributedServerState::zebDistributedServerState(quint16 port, const QString &directory)
{
    QString folder = directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zeb/servers");
    m_path = QDir(folder).filePath(QStringLiteral("server-%1.json").arg(port));
}

QString zebDistributedServerState::path() const
{
    return m_path;
}

bool zebDistributedServerState::load()
{
    // Cleared before any check, so a failed load() leaves pid 0 and no jobs rather than those of
    // an earlier call.
    m_pid = 0;
    m_jobs.clear();
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link at this path fails the regular-file test
    // below.
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0)
        return false;
    // Only a regular file of this user that nobody else may write is believed:
    // its pid is signalled and its jobs deleted on request.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH))
        || info.st_size > 1 << 20) {
        zebLogWarn() << "zebDistributedServerState::load():" << m_path
                     << "is not a regular file of this user only, ignored";
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    // A missing or non-numeric pid becomes 0, which endRecordedServer() takes as no server
    // running.
    m_pid = qint64(record.value(QStringLiteral("pid")).toDouble());
    for (const QJsonValue &job : record.value(QStringLiteral("jobs")).toArray()) {
        if (job.isString() && !job.toString().isEmpty())
            m_jobs << job.toString();
    }
    return true;
}

qint64 zebDistributedServerState::pid() const
{
    return m_pid;
}

QStringList zebDistributedServerState::jobs() const
{
    return m_jobs;
}

bool zebDistributedServerState::endRecordedServer(int msecs)
{
    if (m_pid <= 0 || m_pid == qint64(::getpid()) || !alive(m_pid))
        return true;
    if (!isServerProgram(m_pid)) {
        zebLogDebug() << "zebDistributedServerState: process" << m_pid << "is no cluster server, left alone";
        return true;
    }
    zebLogInfo() << "ending the earlier cluster server" << m_pid << "recorded in" << m_path;
    // A failed signal is still a success if the process ended in the meantime; if it lives on, the
    // caller gets false.
    if (::kill(pid_t(m_pid), SIGTERM) != 0)
        return !alive(m_pid);
    QElapsedTimer timer;
    timer.start();
    while (alive(m_pid) && timer.elapsed() < msecs)
        QThread::msleep(20);
    if (alive(m_pid)) {
        ::kill(pid_t(m_pid), SIGKILL);
        // The timer keeps running from the SIGTERM, so the total wait is bounded: with msecs =
        // 5000, SIGKILL goes out at about 5 s and the loop gives up at about 7 s.
        while (alive(m_pid) && timer.elapsed() < msecs + 2000)
            QThread::msleep(20);
    }
    return !alive(m_pid);
}

bool zebDistributedServerState::save(qint64 pid, const QStringList &jobs)
{
    const QFileInfo info(m_path);
    QDir folder = info.dir();
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        zebLogWarn() << "zebDistributedServerState::save(): cannot create" << folder.path();
        return false;
    }
    // Applied to an existing folder too, so a directory passed to the constructor also loses its
    // group and other access.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QJsonObject record;
    record.insert(QStringLiteral("pid"), double(pid));
    record.insert(QStringLiteral("jobs"), QJsonArray::fromStringList(jobs));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves
    // the previous record intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        zebLogWarn() << "zebDistributedServerState::save(): cannot write" << m_path << file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        zebLogWarn() << "zebDistributedServerState::save(): cannot write" << m_path << file.errorString();
        return false;
    }
    // Updated after the commit, so pid() and jobs() keep their old values when save() fails.
    m_pid = pid;
    m_jobs = jobs;
    return true;
}
