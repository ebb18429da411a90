/*
 * Connects the server to Slurm through its command line tools. status() runs sinfo and squeue with
 * fixed column formats and passes both texts to statusDocument(), which reads them line by line
 * with matching regular expressions. submit() builds an sbatch call and takes the job id from its
 * output, and deljob() cancels through the base class, which accepts submitted jobs only. The
 * class keeps no state of its own.
 */
#include "zebDistributedResourceManagerSlurm.h"

#include "zebDistributedBatchCommand.h"

#include <zebLog.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariantList>

namespace {

// The columns of both formats must keep the order of the capture groups in statusDocument(): a
// column added, dropped or moved here needs the same change in the expression there.
const QString sinfoFormat = QStringLiteral("%13n %8t %4c %8z %8m %18P");
const QString squeueFormat = QStringLiteral("%.18i %.9P %.8j %.8u %.2t %.10l %S %.6D %R %C");

// coreId runs on from node to node, which makes core ids unique across the cluster: two nodes with
// 4 processors get 0 to 3 and 4 to 7. A state that none of the cases recognises leaves the node
// "down" with no busy cores.
QVariantMap nodeFromLine(const QRegularExpressionMatch &match, int *coreId)
{
    const QString state = match.captured(2);
    const int processors = match.captured(3).toInt();
    QVariantList cores;
    for (int i = 0; i < processors; ++i)
        cores.append(QVariantMap{{QStringLiteral("id"), (*coreId)++}});

    QString nodeState = QStringLiteral("down");
    int busy = 0;
    if (state.contains(QLatin1String("alloc")) || state.contains(QLatin1String("comp"))) {
        nodeState = QStringLiteral("busy");
        busy = processors;
    } else if (state.contains(QLatin1String("mix"))) {
        // Partly allocated: busy, not down; the jobs on it tell how many cores they hold.
        nodeState = QStringLiteral("busy");
        // Marks the count as not known yet; statusDocument() replaces it once the jobs have been
        // read, so it must not reach the finished document.
        busy = -1;
    } else if (state.contains(QLatin1String("idle"))) {
        nodeState = QStringLiteral("free");
    } else if (state.contains(QLatin1String("power_save"))) {
        nodeState = QStringLiteral("standby");
    }
    return QVariantMap{{QStringLiteral("name"), match.captured(1)},
                       {QStringLiteral("state"), nodeState},
                       {QStringLiteral("cores"), cores},
                       {QStringLiteral("cpus"), match.captured(4).toInt()},
                       {QStringLiteral("cores_busy"), busy},
                       {QStringLiteral("gpus"), 0},
                       {QStringLiteral("gpus_busy"), 0}};
}

// Maps squeue's short state codes. Completed and completing jobs both count as "exiting", and a
// code not listed here gives "unknown".
QString jobState(const QString &state)
{
    if (state == QLatin1String("R"))
        return QStringLiteral("running");
    if (state == QLatin1String("PD"))
        return QStringLiteral("queued");
    if (state == QLatin1String("CD") || state == QLatin1String("CG"))
        return QStringLiteral("exiting");
    return QStringLiteral("unknown");
}

} // namespace

zebDistributedResourceManagerSlurm::zebDistributedResourceManagerSlurm() = default;

zebDistributedResourceManagerSlurm::~zebDistributedResourceManagerSlurm() = default;

QByteArray zebDistributedResourceManagerSlurm::statusDocument(const QString &sinfoOutput,
                                                             const QString &squeueOutput)
{
    // The whole line has to fit. "node1 mix 16 2:8:1 64000 batch" gives the name node1, the state
    // mix, 16 processors and, from the first number of 2:8:1, 2 cpus. The memory and partition
    // columns are matched but not used.
    static const QRegularExpression nodeLine(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(\\w+)\\s+(\\w+)\\s+(\\d+)\\s+(\\d+):(\\d+):(\\d+)\\s+(\\d+)\\s+(\\S+)\\s*")),
        QRegularExpression::UseUnicodePropertiesOption);
    // Ten columns, among them the partition (2), user (4), state (5), time limit (6), start time
    // (7), node count (8), node list or waiting reason (9) and cpu count (10). The job name (3) is
    // matched but not reported.
    static const QRegularExpression jobLine(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "\\s*(\\d+)\\s+(\\w+)\\s+(\\w+)\\s+(\\w+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\d+)\\s+(\\S+)\\s+(\\d+)\\s*")),
        QRegularExpression::UseUnicodePropertiesOption);

    QVariantMap document{{QStringLiteral("version"), QStringLiteral("1.1")}};

    QVariantList nodes;
    QSet<QString> seen;
    int coreId = 0;
    const QStringList sinfoLines = sinfoOutput.split(QLatin1Char('\n'));
    // Starts at 1 to pass over the header line. Empty output splits into one empty piece, so the
    // loop then does not run at all.
    for (int i = 1; i < sinfoLines.size(); ++i) {
        const QString &line = sinfoLines.at(i);
        const QRegularExpressionMatch match = nodeLine.match(line);
        if (!match.hasMatch()) {
            if (!line.isEmpty()) {
                zebLogInfo() << "slurm sinfo: skip line" << line;
            }
            continue;
        }
        // sinfo lists a node once for each of its partitions.
        if (seen.contains(match.captured(1)))
            continue;
        // Repeated lines are dropped before nodeFromLine() is called, so they use up no core ids.
        seen.insert(match.captured(1));
        nodes.append(nodeFromLine(match, &coreId));
    }

    QVariantList jobs;
    QHash<QString, int> cpusOnNode; // of the running jobs that name a single node
    const QStringList squeueLines = squeueOutput.split(QLatin1Char('\n'));
    for (int i = 1; i < squeueLines.size(); ++i) {
        const QString &line = squeueLines.at(i);
        const QRegularExpressionMatch match = jobLine.match(line);
        if (!match.hasMatch()) {
            if (!line.isEmpty()) {
                zebLogInfo() << "slurm squeue: skip line" << line;
            }
            continue;
        }
        // Adds up the cpus per node name: two running jobs on node1 with 4 and 6 cpus make 10. A
        // job spread over several nodes is filed under its list text, such as node[1-2], which
        // matches no single node.
        if (match.captured(5) == QLatin1String("R"))
            cpusOnNode[match.captured(9)] += match.captured(10).toInt();
        jobs.append(QVariantMap{
            {QStringLiteral("id"), match.captured(1).toLongLong()},
            {QStringLiteral("username"), match.captured(4)},
            {QStringLiteral("queue"), match.captured(2)},
            {QStringLiteral("start_time"), match.captured(7)},
            {QStringLiteral("walltime"), match.captured(6)},
            {QStringLiteral("resources"),
             QVariantMap{{QStringLiteral("nodes"), match.captured(8).toInt()},
                         {QStringLiteral("cores"), match.captured(10).toInt()}}},
            {QStringLiteral("state"), jobState(match.captured(5))}});
    }
    if (!jobs.isEmpty())
        document.insert(QStringLiteral("jobs"), jobs);

    // Settles the nodes marked with -1, which is possible only now that the squeue lines have been
    // counted.
    for (QVariant &entry : nodes) {
        QVariantMap node = entry.toMap();
        if (node.value(QStringLiteral("cores_busy")).toInt() >= 0)
            continue;
        const int processors = node.value(QStringLiteral("cores")).toList().size();
        // Keeps the count between 1 and the node's size, since a mixed node has at least one core
        // in use. With 16 processors, a sum of 10 stays 10, no known job gives 1, and 20 would
        // give 16.
        node.insert(QStringLiteral("cores_busy"),
                    qBound(1, cpusOnNode.value(node.value(QStringLiteral("name")).toString()), processors));
        // toMap() returned a copy, so the changed map has to be stored back into the list.
        entry = node;
    }
    // As with the jobs, an empty list leaves the key out; with neither, the document holds just
    // the version.
    if (!nodes.isEmpty())
        document.insert(QStringLiteral("nodes"), nodes);

    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(document)).toJson();
    zebLogTrace() << "slurm status: done" << json;
    return json;
}

// Returns an empty array as soon as one command fails, so a document is never built from half of
// the information.
QByteArray zebDistributedResourceManagerSlurm::status()
{
    zebLogTrace() << "slurm status";
    zebDistributedBatchCommand sinfo(QStringLiteral("sinfo"), {QStringLiteral("-o"), sinfoFormat});
    sinfo.setMessages(QStringLiteral("Unable to launch sinfo command"), QStringLiteral("Unable to completed sinfo command"),
                      QStringLiteral("Error running sinfo :"));
    if (!sinfo.run(false))
        return QByteArray();
    zebDistributedBatchCommand squeue(QStringLiteral("squeue"), {QStringLiteral("-o"), squeueFormat});
    squeue.setMessages(QStringLiteral("Unable to launch squeue command"),
                       QStringLiteral("Unable to completed squeue command"), QStringLiteral("Error running squeue :"));
    if (!squeue.run(false))
        return QByteArray();
    return statusDocument(sinfo.output(), squeue.output());
}

// The order of the arguments matters: whatever is meant for sbatch has to be appended before
// appendJobProgram() adds the script.
QString zebDistributedResourceManagerSlurm::submit(QString input)
{
    QVariantMap document;
    if (!parseSubmitDocument(input, &document))
        return QStringLiteral("ERROR");

    // --parsable makes sbatch print the job id alone ("id" or "id;cluster").
    QStringList arguments{QStringLiteral("--parsable")};
    const QVariantMap resources = document.value(QStringLiteral("resources")).toMap();
    const int nodes = resources.value(QStringLiteral("nodes")).toInt();
    const int cores = resources.value(QStringLiteral("cores")).toInt();
    // 2 nodes with 8 cores give --nodes=2 and --tasks=16, the total over all nodes. If one number
    // is 0 or missing, both options are left out and sbatch applies its defaults.
    if (nodes != 0 && cores != 0) {
        arguments << QStringLiteral("--nodes=") + resources.value(QStringLiteral("nodes")).toString()
                  << QStringLiteral("--tasks=") + QString::number(qint64(nodes) * cores);
    }
    if (document.contains(QStringLiteral("walltime")))
        arguments << QStringLiteral("--time=") + document.value(QStringLiteral("walltime")).toString();
    // Slurm calls a queue a partition, so the queue is added here and not with appendQueue(),
    // which would write -q.
    const QString queue = document.value(QStringLiteral("queue")).toString();
    if (!queue.isEmpty())
        arguments << QStringLiteral("--partition=") + queue;
    // sbatch stops reading options at the script: what follows it goes to the script.
    appendOptions(document, &arguments);

    QString wrapper;
    if (!appendJobProgram(document, &arguments, &wrapper))
        return QStringLiteral("ERROR");

    zebLogDebug() << "sbatch" << arguments;
    zebDistributedBatchCommand sbatch(QStringLiteral("sbatch"), arguments);
    sbatch.setMessages(QStringLiteral("Unable to launch sbatch command"),
                       QStringLiteral("Unable to completed sbatch command"), QStringLiteral("Error running sbatch :"));
    // sbatch keeps its own copy of the script once it has accepted the job.
    if (!runSubmission(sbatch, wrapper))
        return QStringLiteral("ERROR");
    // The id is taken from the last line, past anything printed ahead of it. Splitting an empty
    // text still gives one empty piece, so last() is valid and acceptJobId() then refuses the
    // empty id.
    const QStringList lines = sbatch.output().trimmed().split(QLatin1Char('\n'));
    QString jobid = lines.last().trimmed();
    // Keeps what stands before the first semicolon and then before the first dot: "1234;cluster1"
    // and "1234.cluster1" both become "1234".
    jobid = jobid.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('.'), 0, 0).trimmed();
    if (!acceptJobId(jobid, "zebDistributedResourceManagerSlurm::submit(QString): no job id in the output of sbatch",
                     sbatch.output()))
        return QStringLiteral("ERROR");
    return jobid;
}

// An id that was neither submitted nor adopted by this manager gives "ERROR" without scancel being
// run.
QString zebDistributedResourceManagerSlurm::deljob(QString jobid)
{
    return deleteSubmittedJob(QStringLiteral("scancel"), QStringLiteral("qcancel"), jobid) ? QStringLiteral("OK")
                                                                                           : QStringLiteral("ERROR");
}
