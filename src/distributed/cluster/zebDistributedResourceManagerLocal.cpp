/*
 * Runs jobs as child processes of the server and reports them as the load of a single node called
 * localhost. submit() picks a program and its arguments from the submit document, starts it and
 * waits in a local event loop until the job has printed its id. The process is then kept under
 * that id, which is how status() lists it and deljob() finds it. The jobs share one temporary file
 * for their standard error. Processes still held when the manager is destroyed are killed.
 */
#include "zebDistributedResourceManagerLocal.h"

#include "zebDistributedBatchCommand.h"

#include <zebLog.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QVariantList>

#include <cstring>

// Owns the processes through plain pointers: one that leaves jobs must be deleted or moved to
// replaced, or nothing would stop it any more.
class zebDistributedResourceManagerLocalPrivate
{
public:
    // Job id to process. An entry outlives its process: it stays until deljob() takes it out or a
    // later job prints the same id.
    QHash<QString, QProcess *> jobs;
    // Has a name only once it has been opened, and is removed with this object unless submit() has
    // switched that off.
    QTemporaryFile errorFile;
    // Processes of an id that a later job took over: still running, no longer addressable.
    QList<QProcess *> replaced;

    // The job id a job prints, read from the output that has arrived; empty while none.
    static QString readJobId(QProcess *process, bool atEnd);
};

namespace {

// Cuts the line at its first NUL byte, so the bytes a, b, NUL, c give "ab"; without a NUL the full
// size is decoded.
QString decodeLine(const QByteArray &bytes)
{
    const void *nul = std::memchr(bytes.constData(), '\0', size_t(bytes.size()));
    const int length = nul ? int(static_cast<const char *>(nul) - bytes.constData()) : bytes.size();
    return QString::fromUtf8(bytes.constData(), length);
}

// Kills without a prior request to terminate, then waits up to one second for the end. A process
// that has already ended is only deleted.
void stop(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    delete process;
}

} // namespace

// Consumes the output, so lines ahead of the id are gone afterwards and a later call goes on where
// this one stopped. "ZEB_JOBID=17" splits at the equals sign and returns "17"; when nothing
// follows the sign, reading continues with the next line.
QString zebDistributedResourceManagerLocalPrivate::readJobId(QProcess *process, bool atEnd)
{
    // Whole lines only, unless the process has ended and its last line has no line feed.
    while (process->canReadLine() || (atEnd && process->bytesAvailable() > 0)) {
        const QString line = decodeLine(process->readLine());
        if (!line.startsWith(QLatin1String("ZEB_JOBID")))
            continue;
        const QStringList pieces = line.simplified().split(QLatin1Char('='));
        if (pieces.size() > 1 && !pieces.at(1).isEmpty())
            return pieces.at(1);
    }
    return QString();
}

zebDistributedResourceManagerLocal::zebDistributedResourceManagerLocal()
    : d(new zebDistributedResourceManagerLocalPrivate)
{
}

zebDistributedResourceManagerLocal::~zebDistributedResourceManagerLocal()
{
    // The processes go before d, which holds the pointers to them and whose end also removes the
    // error file.
    for (QProcess *process : qAsConst(d->jobs))
        stop(process);
    for (QProcess *process : qAsConst(d->replaced))
        stop(process);
    delete d;
}

// Empty until a submit() has opened the file, since a QTemporaryFile gets its name on opening.
QString zebDistributedResourceManagerLocal::errorFileName() const
{
    return d->errorFile.fileName();
}

QByteArray zebDistributedResourceManagerLocal::status()
{
    QStringList running;
    QStringList ended;
    // Ended jobs are kept apart so that they occupy no core below, although they are still listed
    // as jobs.
    for (auto it = d->jobs.constBegin(); it != d->jobs.constEnd(); ++it)
        (it.value()->state() == QProcess::NotRunning ? ended : running).append(it.key());

    QVariantList cores;
    const int threads = QThread::idealThreadCount();
    // Jobs are not bound to cores; the n-th running job is simply shown on core n. With 8 threads
    // and 3 running jobs, cores 0 to 2 carry a job and cores 3 to 7 do not.
    for (int i = 0; i < threads; ++i) {
        QVariantMap core{{QStringLiteral("id"), i}};
        if (i < running.size())
            core.insert(QStringLiteral("job"), running.at(i));
        cores.append(core);
    }
    const QVariantMap node{{QStringLiteral("name"), QStringLiteral("localhost")},
                           {QStringLiteral("cores"), cores},
                           {QStringLiteral("cpus"), 1},
                           {QStringLiteral("cores_busy"), running.size()},
                           {QStringLiteral("gpus"), 0},
                           {QStringLiteral("gpus_busy"), 0},
                           {QStringLiteral("state"), QStringLiteral("free")},
                           {QStringLiteral("properties"),
                            QVariantMap{{QStringLiteral("cpu_arch"), QStringLiteral("x86_64")},
                                        {QStringLiteral("ethernet"), QStringLiteral("1G")}}}};

    QVariantList jobs;
    auto addJobs = [&jobs](const QStringList &ids, const QString &state) {
        for (const QString &id : ids)
            jobs.append(QVariantMap{{QStringLiteral("id"), id},
                                    {QStringLiteral("username"), QStringLiteral("me")},
                                    {QStringLiteral("queue"), QStringLiteral("default")},
                                    {QStringLiteral("queue_time"), QString()},
                                    {QStringLiteral("start_time"), QString()},
                                    {QStringLiteral("walltime"), QStringLiteral("12:0:0")},
                                    {QStringLiteral("state"), state},
                                    {QStringLiteral("resources"),
                                     QVariantMap{{QStringLiteral("nodes"), 1}, {QStringLiteral("cores"), 1}}}});
    };
    addJobs(running, QStringLiteral("running"));
    // A job whose process has ended by itself is reported as such until it is deleted.
    addJobs(ended, QStringLiteral("exiting"));

    const QVariantMap document{{QStringLiteral("version"), QStringLiteral("1.1")},
                               {QStringLiteral("nodes"), QVariantList{node}},
                               {QStringLiteral("jobs"), jobs}};
    return QJsonDocument(QJsonObject::fromVariantMap(document)).toJson();
}

// May block for up to five seconds until the process starts, and then for the command timeout
// until the id arrives. The job enters d->jobs only at the very end, so a failed submission leaves
// no entry behind.
QString zebDistributedResourceManagerLocal::submit(QString input)
{
    QVariantMap document;
    if (!parseSubmitDocument(input, &document))
        return QStringLiteral("ERROR");

    QSettings settings(QStringLiteral("velko"), QStringLiteral("zeb"));
    settings.beginGroup(QStringLiteral("distributed"));

    QString program;
    QString argumentString;
    // A script wins when the document has both keys. It is started directly: the launcher settings
    // and the resources are read for an application only.
    if (document.contains(QStringLiteral("script"))) {
        program = document.value(QStringLiteral("script")).toString();
    } else if (document.contains(QStringLiteral("application"))) {
        const QString application = document.value(QStringLiteral("application")).toString();
        // Forms the prefix of the settings keys: a host "node.a" is looked up as
        // "node_a_server_mpirun_path".
        const QString host = QHostInfo::localHostName().replace(QLatin1Char('.'), QLatin1Char('_'));
        zebLogDebug() << "looking for setup in " << host;
        const QVariantMap resources = document.value(QStringLiteral("resources")).toMap();
        int nodes = resources.value(QStringLiteral("nodes")).toInt();
        int cores = nodes != 0 ? resources.value(QStringLiteral("cores")).toInt() : 0;
        // The two numbers count only together: if one is 0 or absent, neither branch below adds
        // -np.
        if (nodes == 0 || cores == 0)
            nodes = cores = 0;

        if (settings.contains(host + QStringLiteral("_server_mpirun_path"))) {
            zebLogDebug() << "found specific command for this server:"
                          << settings.value(host + QStringLiteral("_server_mpirun")).toString();
            program = settings.value(host + QStringLiteral("_server_mpirun_path")).toString();
            // 2 nodes with 4 cores give "-np 8 ", the space parting it from what is appended next.
            // The product is taken in 64 bits so that large requests do not overflow an int.
            if (nodes >= 2)
                argumentString = QStringLiteral("-np ") + QString::number(qint64(nodes) * cores) + QLatin1Char(' ');
            if (settings.contains(host + QStringLiteral("_server_mpirun_args")))
                argumentString += settings.value(host + QStringLiteral("_server_mpirun_args")).toString();
            argumentString += absoluteApplication(application);
        } else {
            QStringList pieces = application.split(QLatin1Char(' '));
            program = absoluteApplication(pieces.takeFirst());
            argumentString = pieces.join(QLatin1Char(' '));
            // Without a launcher the count goes behind the application's own arguments, and a
            // single node gets one too: 1 node with 4 cores gives -np 4, 2 nodes with 4 cores give
            // -np 8.
            if (nodes >= 2)
                argumentString += QStringLiteral(" -np ") + QString::number(qint64(nodes) * cores) + QLatin1Char(' ');
            else if (cores >= 2)
                argumentString += QStringLiteral(" -np ") + resources.value(QStringLiteral("cores")).toString();
        }
    } else {
        zebLogError() << "no script and no application";
        return QStringLiteral("ERROR");
    }

    const QStringList arguments = argumentString.split(QLatin1Char(' '));
    zebLogDebug() << program << arguments;

    // Must come before the process is set up, which needs the file's name. Later submissions find
    // the file open and share it.
    if (!d->errorFile.isOpen() && !d->errorFile.open())
        return QStringLiteral("ERROR");
    if (settings.value(QStringLiteral("keep_output_files")).toBool())
        d->errorFile.setAutoRemove(false);

    auto *process = new QProcess;
    // Appended, so a new job never wipes what earlier jobs wrote.
    process->setStandardErrorFile(d->errorFile.fileName(), QIODevice::Append);
    zebLogInfo() << "std error file of job is" << d->errorFile.fileName();
    process->start(program, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted(5000)) {
        zebLogError() << "zebDistributedResourceManagerLocal::submit(QString): unable to start" << program
                      << process->errorString();
        delete process;
        return QStringLiteral("ERROR");
    }
    zebLogDebug() << "process started";

    // Wait for the job-id line, for as long as the process lives and at most
    // the command timeout: a job that prints nothing never holds the server.
    QString jobid;
    // The nested loop keeps handling the server's other events during the wait. A status() call
    // made from one of them does not list this job yet.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(zebDistributedBatchCommand::timeout());
    while (jobid.isEmpty()) {
        // Taken before reading, so a process found ended still gets one last read that includes an
        // unfinished last line.
        const bool ended = process->state() == QProcess::NotRunning;
        jobid = d->readJobId(process, ended);
        if (!jobid.isEmpty() || ended || deadline.hasExpired())
            break;
        // Armed with what is left of the one deadline, so a job that keeps printing other lines
        // cannot extend the wait.
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
    timer.stop();
    QObject::disconnect(process, nullptr, &loop, nullptr);
    // Without an id the job could never be addressed by deljob(), so it is stopped rather than
    // left running.
    if (jobid.isEmpty()) {
        zebLogError() << "bad output file";
        stop(process);
        return QStringLiteral("ERROR");
    }

    // Nobody reads the rest of the job's output: drop it as it comes, so it does not pile up.
    process->readAllStandardOutput();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process] { process->readAllStandardOutput(); });

    // insert() would overwrite the pointer of an earlier job with the same id; moving it to
    // replaced lets the destructor still stop that process.
    if (QProcess *earlier = d->jobs.value(jobid))
        d->replaced.append(earlier);
    d->jobs.insert(jobid, process);
    zebLogDebug() << jobid;
    return jobid;
}

QString zebDistributedResourceManagerLocal::deljob(QString jobid)
{
    // Taking the entry out first means a second call for the same id ends in "ERROR". A job that
    // has already ended is still deleted with "OK".
    QProcess *process = d->jobs.take(jobid);
    if (!process) {
        zebLogError() << "Unknown job to delete" << jobid;
        return QStringLiteral("ERROR");
    }
    // A launcher such as mpirun passes a termination on to the job's ranks;
    // a kill would leave them running.
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        process->waitForFinished(3000);
    }
    // Kills a process that has not ended within the three seconds.
    process->close();
    delete process;
    return QStringLiteral("OK");
}
