/*
 * Turns submit documents into qsub command lines and Torque's XML reports into the JSON status
 * document. status() runs pbsnodes and qstat and hands both parsed reports to statusDocument(),
 * which starts no command itself and works on whatever two documents it is given. submit() puts
 * the resource limits together first, then relies on shared helpers to add the program, queue and
 * options, to run qsub and to check the job id. Failure is told by the string "ERROR"; a stat
 * command that fails only leaves its section out of the status document.
 */
#include "zebDistributedResourceManagerTorque.h"

#include "zebDistributedBatchCommand.h"

#include <zebLog.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantList>

namespace {

// A missing child yields a null element whose text is empty, so callers need no check of their own
// and a toInt() on the result gives 0.
inline QString childText(const QDomElement &element, const QString &name)
{
    return element.firstChildElement(name).text().simplified();
}

// Only the first letter of the state counts. An empty text is mapped to the null character, so
// at(0) is not called on an empty string and the result is "unknown".
QString jobState(const QString &state)
{
    switch (state.isEmpty() ? QChar().unicode() : state.at(0).unicode()) {
    case 'R': return QStringLiteral("running");
    case 'E': return QStringLiteral("exiting");
    case 'Q': return QStringLiteral("queued");
    case 'W': return QStringLiteral("scheduled");
    case 'S': return QStringLiteral("suspended");
    case 'H': return QStringLiteral("blocked");
    default: return QStringLiteral("unknown");
    }
}

inline bool isZero(const QVariant &value)
{
    return value.isValid() && value == QVariant(0);
}

// The XML report a Torque command prints; an empty document when the command fails.
QDomDocument getXML(const QString &program, const QStringList &arguments)
{
    QDomDocument document;
    zebDistributedBatchCommand command(program, arguments);
    command.setMessages(QStringLiteral("Unable to launch stat command"), QStringLiteral("Unable to completed stat command"),
                        QStringLiteral("Error running stat command :"));
    if (!command.run(false))
        return document;
    QString message;
    // The false switches namespace processing off, so elementsByTagName() later matches tag names
    // as they are written. A parse error is logged here and not reported to the caller.
    if (!document.setContent(command.output(), false, &message)) {
        zebLogDebug() << "Error retrieving xml output out of torque " << message;
    }
    return document;
}

} // namespace

zebDistributedResourceManagerTorque::zebDistributedResourceManagerTorque() = default;

zebDistributedResourceManagerTorque::~zebDistributedResourceManagerTorque() = default;

QString zebDistributedResourceManagerTorque::submit(QString input)
{
    QVariantMap document;
    if (!parseSubmitDocument(input, &document))
        return QStringLiteral("ERROR");
    const QVariantMap properties = document.value(QStringLiteral("properties")).toMap();
    const QVariantMap resources = document.value(QStringLiteral("resources")).toMap();

    // One feature at most is passed on, and a cpu_model wins over the GPU keys: "xeon" gives
    // ":xeon" even if "nvidia-C2050" is also there. For the GPU keys only their presence counts,
    // not their value.
    QString feature;
    if (properties.contains(QStringLiteral("cpu_model")))
        feature = QLatin1Char(':') + properties.value(QStringLiteral("cpu_model")).toString();
    else if (properties.contains(QStringLiteral("nvidia-C2050")))
        feature = QStringLiteral(":C2050");
    else if (properties.contains(QStringLiteral("nvidia-C2070")))
        feature = QStringLiteral(":C2070");
    else if (properties.contains(QStringLiteral("nvidia-T10")))
        feature = QStringLiteral(":T10");

    QStringList arguments;
    QString limits;
    const QVariant nodes = resources.value(QStringLiteral("nodes"));
    const QVariant cores = resources.value(QStringLiteral("cores"));
    // With 2 nodes, 8 cores and the feature ":xeon" this gives "nodes=2:xeon:ppn=8", and a
    // walltime then makes it "nodes=2:xeon:ppn=8,walltime=01:00:00". A zero in either number drops
    // the whole part, the feature included.
    if (!isZero(nodes) && !isZero(cores))
        limits = QStringLiteral("nodes=") + nodes.toString() + feature + QStringLiteral(":ppn=") + cores.toString();
    // Without a resource request the time limit still needs its own -l.
    if (document.contains(QStringLiteral("walltime")))
        limits += (limits.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("walltime=")
            + document.value(QStringLiteral("walltime")).toString();
    // All limits share one -l. Without limits the option is left out too, because it would take
    // the next argument as its value.
    if (!limits.isEmpty())
        arguments << QStringLiteral("-l") << limits;

    // Links two helper calls: appendJobProgram() receives its address and runSubmission() receives
    // it along with the command, so both must use this same variable.
    QString wrapper;
    if (!appendJobProgram(document, &arguments, &wrapper))
        return QStringLiteral("ERROR");
    appendQueue(document, &arguments);
    appendOptions(document, &arguments);

    zebLogDebug() << "qsub" << arguments;
    zebDistributedBatchCommand qsub(QStringLiteral("qsub"), arguments);
    qsub.setMessages(QStringLiteral("Unable to launch qsub command"), QStringLiteral("Unable to complete qsub command"),
                     QStringLiteral("Error running qsub :"));
    // qsub hands a copy of the script to the server once it accepts the job.
    if (!runSubmission(qsub, wrapper))
        return QStringLiteral("ERROR");
    // "1234.master" becomes "1234". The trim matters when the output has no dot, since the line
    // end is then still attached.
    const QString jobid = qsub.output().section(QLatin1Char('.'), 0, 0).trimmed();
    if (!acceptJobId(jobid, "zebDistributedResourceManagerTorque::submit(QString): no job id in the output of qsub",
                     qsub.output()))
        return QStringLiteral("ERROR");
    return jobid;
}

// The daemon tests the result of deljob() for a leading "OK" to choose its answer, so these two
// words are part of the interface.
QString zebDistributedResourceManagerTorque::deljob(QString jobid)
{
    return deleteSubmittedJob(QStringLiteral("qdel"), QStringLiteral("qdel"), jobid) ? QStringLiteral("OK")
                                                                                      : QStringLiteral("ERROR");
}

QByteArray zebDistributedResourceManagerTorque::statusDocument(const QDomDocument &nodesReport,
                                                              const QDomDocument &jobsReport)
{
    // "3/1234.master" gives core 3 and job 1234; "0/77[5].master" gives core 0, job 77 and array
    // index 5. The pattern is not anchored, so a space left in front of an entry by the split at
    // commas does no harm.
    static const QRegularExpression jobEntry(QStringLiteral("(\\d+)/(\\d+)\\[?(\\d*)\\]?\\..*"));

    QVariantMap document{{QStringLiteral("version"), QStringLiteral("1.1")}};
    // Core ids run on across the nodes: with np 8 and then np 4, the first node gets ids 0 to 7
    // and the second 8 to 11.
    int coreOffset = 0;

    QVariantList nodes;
    const QDomNodeList nodeElements = nodesReport.elementsByTagName(QStringLiteral("Node"));
    for (int n = 0; n < nodeElements.size(); ++n) {
        const QDomElement node = nodeElements.at(n).toElement();
        // A negative count would move coreOffset backwards and hand out ids twice, hence the floor
        // of 0.
        const int np = qMax(0, childText(node, QStringLiteral("np")).toInt());
        const QString stateText = childText(node, QStringLiteral("state"));

        // These two entries are constants, the same for each node, and are not read from the
        // report.
        QVariantMap properties{{QStringLiteral("infiniband"), QStringLiteral("QDR")},
                               {QStringLiteral("ethernet"), QStringLiteral("1G")}};
        int cpus = 2;
        const QStringList parts = childText(node, QStringLiteral("properties")).split(QLatin1Char(','));
        for (const QString &part : parts) {
            auto set = [&](const char *key, const char *value, const char *archKey, const char *arch) {
                properties.insert(QLatin1String(key), QLatin1String(value));
                properties.insert(QLatin1String(archKey), QLatin1String(arch));
            };
            // The first match within a part wins, but a later part overwrites the same keys. CPU
            // and GPU parts write different keys, so a node can carry both models.
            if (part.contains(QLatin1String("opteron")))
                set("cpu_model", "opteron", "cpu_arch", "x86_64");
            else if (part.contains(QLatin1String("xeon")))
                set("cpu_model", "xeon", "cpu_arch", "x86_64");
            else if (part.contains(QLatin1String("C2050")))
                set("gpu_model", "C2050", "gpu_arch", "nvidia-2.0");
            else if (part.contains(QLatin1String("C2070")))
                set("gpu_model", "C2070", "gpu_arch", "nvidia-2.0");
            else if (part.contains(QLatin1String("T10")))
                set("gpu_model", "T10", "gpu_arch", "nvidia-1.3");
            if (part.contains(QLatin1String("dellr815")))
                cpus = 4;
        }

        QVariantList cores;
        for (int k = 0; k < np; ++k)
            cores.append(QVariantMap{{QStringLiteral("id"), coreOffset + k}});

        int busy = 0;
        // Splitting an empty text gives a list with one empty string, so the first entry has to be
        // tested or an idle node would count one busy core.
        const QStringList entries = childText(node, QStringLiteral("jobs")).split(QLatin1Char(','));
        if (!entries.first().isEmpty()) {
            for (const QString &entry : entries) {
                // Counted before the core number is checked, so cores_busy also includes entries
                // that mark no core.
                ++busy;
                // An entry that does not match reads as core 0 with an empty job id.
                const QRegularExpressionMatch match = jobEntry.match(entry);
                const int core = match.captured(1).toInt();
                // An entry naming a core the node does not have marks none.
                if (core < 0 || core >= np)
                    continue;
                // toMap() returns a copy, so the changed record has to be written back into the
                // list. If two entries name one core, the later job stays. An array job is written
                // as "77[]", without its index.
                QVariantMap record = cores.at(core).toMap();
                record.insert(QStringLiteral("job"),
                              match.captured(2) + (match.captured(3).isEmpty() ? QString() : QStringLiteral("[]")));
                cores[core] = record;
            }
        }

        // "job-exclusive" is tested before "free", so a text holding both reads as busy. A state
        // with neither word is reported as down.
        QString state = QStringLiteral("down");
        if (stateText.contains(QLatin1String("job-exclusive")))
            state = QStringLiteral("busy");
        else if (stateText.contains(QLatin1String("free")))
            state = QStringLiteral("free");

        nodes.append(QVariantMap{{QStringLiteral("name"), childText(node, QStringLiteral("name"))},
                                 {QStringLiteral("state"), state},
                                 {QStringLiteral("cores"), cores},
                                 {QStringLiteral("cpus"), cpus},
                                 {QStringLiteral("cores_busy"), busy},
                                 {QStringLiteral("gpus"), childText(node, QStringLiteral("gpus")).toInt()},
                                 {QStringLiteral("gpus_busy"), 0},
                                 {QStringLiteral("properties"), properties}});
        coreOffset += np;
    }
    // With no node the key is left out instead of holding an empty list, so readers must cope
    // without it; the same goes for "jobs" below.
    if (!nodes.isEmpty())
        document.insert(QStringLiteral("nodes"), nodes);

    QVariantList jobs;
    const QDomNodeList jobElements = jobsReport.elementsByTagName(QStringLiteral("Job"));
    for (int j = 0; j < jobElements.size(); ++j) {
        const QDomElement job = jobElements.at(j).toElement();
        const QDomElement resourceList = job.firstChildElement(QStringLiteral("Resource_List"));
        // "2:xeon:ppn=8" splits into three parts: the first gives 2 nodes, and the text after "="
        // in the last gives 8 cores. An empty specification gives 0 for both.
        const QStringList spec = childText(resourceList, QStringLiteral("nodes")).split(QLatin1Char(':'));
        const QString stateText = childText(job, QStringLiteral("job_state"));
        const QString state = jobState(stateText);
        // Only these two states report a start time; for the others the field is an empty string.
        const bool started = state == QLatin1String("running") || state == QLatin1String("exiting");
        jobs.append(QVariantMap{
            {QStringLiteral("id"), childText(job, QStringLiteral("Job_Id")).section(QLatin1Char('.'), 0, 0)},
            {QStringLiteral("username"), childText(job, QStringLiteral("Job_Owner")).section(QLatin1Char('@'), 0, 0)},
            {QStringLiteral("queue"), childText(job, QStringLiteral("queue"))},
            {QStringLiteral("queue_time"), childText(job, QStringLiteral("ctime"))},
            {QStringLiteral("start_time"), started ? childText(job, QStringLiteral("start_time")) : QString()},
            {QStringLiteral("walltime"), childText(resourceList, QStringLiteral("walltime"))},
            {QStringLiteral("resources"),
             QVariantMap{{QStringLiteral("nodes"), spec.first().toInt()},
                         {QStringLiteral("cores"), spec.last().section(QLatin1Char('='), -1).toInt()}}},
            {QStringLiteral("state"), state}});
    }
    if (!jobs.isEmpty())
        document.insert(QStringLiteral("jobs"), jobs);
    return QJsonDocument(QJsonObject::fromVariantMap(document)).toJson();
}

QByteArray zebDistributedResourceManagerTorque::status()
{
    // The two reports are taken one after the other, so a job that ends in between can still mark
    // a core here and be absent from the job list.
    const QDomDocument nodes = getXML(QStringLiteral("pbsnodes"), {QStringLiteral("-x")});
    const QDomDocument jobs = getXML(QStringLiteral("qstat"), {QStringLiteral("-x")});
    return statusDocument(nodes, jobs);
}
