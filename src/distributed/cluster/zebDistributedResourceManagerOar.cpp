/*
 * Translates between the server's documents and the OAR command line tools. submit() turns
 * properties, resources and walltime into oarsub arguments and reads the job id from its output.
 * status() runs oarstat and oarnodes and hands both reports to statusDocument(), which links them
 * through the resource ids assigned to each job. A wrapper script written for an application is
 * remembered under its job id, and is removed by deljob() or jobEnded(), whichever comes first.
 */
#include "zebDistributedResourceManagerOar.h"

#include "zebDistributedBatchCommand.h"

#include <zebLog.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QVariantList>

// Holds entries only for jobs submitted through this object with an "application". Jobs that came
// with a "script" or were adopted from an earlier server have none, so a lookup may come back
// empty.
class zebDistributedResourceManagerOarPrivate
{
public:
    // Wrapper scripts of submitted jobs, removed with their job.
    QHash<QString, QString> scripts;
};

namespace {

// A value between single quotes of OAR's SQL-like property syntax. Quotes are
// doubled; backslashes and control characters are refused, since some of
// OAR's databases read a backslash as an escape.
bool quotedValue(const QString &value, QString *quoted)
{
    // Checked before anything is written, so *quoted keeps its old content on failure. Line feeds
    // and tabs are control characters and are refused too. An accepted value such as it's becomes
    // 'it''s'.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    *quoted = QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return true;
}

// Maps OAR's state names to those of the status document. A waiting job is "scheduled" only if its
// reservation field says so, otherwise "queued". A missing state or one not named here gives
// "unknown".
QString jobState(const QVariantMap &job)
{
    const QString state = job.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("Running"))
        return QStringLiteral("running");
    if (state == QLatin1String("Waiting"))
        return job.value(QStringLiteral("reservation")).toString() == QLatin1String("scheduled")
            ? QStringLiteral("scheduled")
            : QStringLiteral("queued");
    if (state == QLatin1String("Suspended"))
        return QStringLiteral("suspended");
    if (state == QLatin1String("Hold"))
        return QStringLiteral("blocked");
    if (state == QLatin1String("Finishing"))
        return QStringLiteral("exiting");
    return QStringLiteral("unknown");
}

// Judges by a single entry of the oarnodes report. An absent node is "standby" only with a
// positive available_upto; a missing field reads as 0 and gives "absent". An alive one is "free"
// when its jobs text is empty or missing. Other states give an empty text.
QString nodeState(const QVariantMap &resource)
{
    const QString state = resource.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("Absent"))
        return resource.value(QStringLiteral("available_upto")).toLongLong() > 0 ? QStringLiteral("standby")
                                                                                 : QStringLiteral("absent");
    if (state == QLatin1String("Dead"))
        return QStringLiteral("down");
    if (state == QLatin1String("Suspected"))
        return QStringLiteral("absent");
    if (state == QLatin1String("Alive"))
        return resource.value(QStringLiteral("jobs")).toString().isEmpty() ? QStringLiteral("free")
                                                                           : QStringLiteral("busy");
    return QString();
}

} // namespace

zebDistributedResourceManagerOar::zebDistributedResourceManagerOar()
    : d(new zebDistributedResourceManagerOarPrivate)
{
}

// Only the map goes. The script files stay on disk, because a job still waiting in OAR runs its
// script from there.
zebDistributedResourceManagerOar::~zebDistributedResourceManagerOar()
{
    delete d;
}

bool zebDistributedResourceManagerOar::propertyExpression(const QVariantMap &properties, QString *expression)
{
    // \A and \z bind the match to the whole key; with $ instead, a key ending in a line feed would
    // pass.
    static const QRegularExpression identifier(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    QString quoted;
    // cpu_model takes precedence: it alone forms the expression, under OAR's name cputype, and the
    // other properties are not looked at. The value xeon gives cputype='xeon'.
    if (properties.contains(QStringLiteral("cpu_model"))) {
        if (!quotedValue(properties.value(QStringLiteral("cpu_model")).toString(), &quoted))
            return false;
        *expression = QStringLiteral("cputype=") + quoted;
        return true;
    }
    QStringList clauses;
    // The map is sorted by key, so the same properties give the same text: a=1 and b=two become
    // a='1' and b='two'. A single refused entry fails the whole call and leaves *expression
    // untouched.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!identifier.match(it.key()).hasMatch() || !quotedValue(it.value().toString(), &quoted))
            return false;
        clauses << it.key() + QLatin1Char('=') + quoted;
    }
    *expression = clauses.join(QStringLiteral(" and "));
    return true;
}

// The properties are checked before the wrapper script is written, so a refused property leaves no
// file behind. From appendJobProgram() on, a failure has to remove the script again.
QString zebDistributedResourceManagerOar::submit(QString input)
{
    QVariantMap document;
    if (!parseSubmitDocument(input, &document))
        return QStringLiteral("ERROR");
    const QVariantMap properties = document.value(QStringLiteral("properties")).toMap();
    const QVariantMap resources = document.value(QStringLiteral("resources")).toMap();

    QStringList arguments;
    QString wrapper;
    // Without properties -p is left out altogether, since propertyExpression() would return an
    // empty text for them.
    if (!properties.isEmpty()) {
        QString expression;
        if (!propertyExpression(properties, &expression)) {
            zebLogError() << "zebDistributedResourceManagerOar::submit(QString): property names must be identifiers"
                             " and values free of backslashes and control characters:"
                          << properties;
            return QStringLiteral("ERROR");
        }
        arguments << QStringLiteral("-p") << expression;
    }

    const QString nodesText = resources.value(QStringLiteral("nodes")).toString();
    const QString coresText = resources.value(QStringLiteral("cores")).toString();
    QString resource;
    // Builds OAR's resource path from the numbers that are not 0: 2 nodes and 4 cores give
    // "/nodes=2/core=4", 0 nodes "/core=4", and 0 cores "/nodes=2". A walltime follows after a
    // comma, as in "/nodes=2/core=4,walltime=1:00:00".
    if (resources.value(QStringLiteral("nodes")).toInt() == 0)
        resource = QStringLiteral("/core=") + coresText;
    else if (resources.value(QStringLiteral("cores")).toInt() != 0)
        resource = QStringLiteral("/nodes=") + nodesText + QStringLiteral("/core=") + coresText;
    else
        resource = QStringLiteral("/nodes=") + nodesText;
    if (document.contains(QStringLiteral("walltime")))
        resource += QStringLiteral(",walltime=") + document.value(QStringLiteral("walltime")).toString();
    arguments << QStringLiteral("-l") << resource;

    // OAR runs a wrapper script from its path when the job starts, so it stays until the job is deleted.
    if (!appendJobProgram(document, &arguments, &wrapper))
        return QStringLiteral("ERROR");
    appendQueue(document, &arguments);
    appendOptions(document, &arguments);

    zebLogDebug() << "oarsub" << arguments;
    zebDistributedBatchCommand oarsub(QStringLiteral("oarsub"), arguments);
    oarsub.setMessages(QStringLiteral("Unable to launch oarsub command"),
                       QStringLiteral("Unable to completed oarsub command"), QStringLiteral("Error running oarsub :"));
    static const QRegularExpression jobId(QStringLiteral("OAR_JOB_ID=(\\d+)"));
    const bool ran = oarsub.run(true);
    // A line "OAR_JOB_ID=1234" gives "1234". Without a match the capture is empty, which
    // acceptJobId() refuses, so both kinds of failure end in the branch below. After a failed run
    // acceptJobId() is not called at all.
    const QString id = ran ? jobId.match(oarsub.output()).captured(1) : QString();
    if (!ran
        || !acceptJobId(id, "zebDistributedResourceManagerOar::submit(QString): no OAR_JOB_ID= in the output of oarsub",
                        oarsub.output())) {
        // No job will use the script now, and no entry in d->scripts would lead to it later.
        if (!wrapper.isEmpty())
            QFile::remove(wrapper);
        return QStringLiteral("ERROR");
    }
    zebLogDebug() << id;
    if (!wrapper.isEmpty())
        d->scripts.insert(id, wrapper);
    return id;
}

// The script is touched only after oardel has succeeded: if the deletion fails, the job may still
// need it. Taking the entry out of the map keeps a later jobEnded() from removing the file again.
QString zebDistributedResourceManagerOar::deljob(QString jobid)
{
    if (!deleteSubmittedJob(QStringLiteral("oardel"), QStringLiteral("oardel"), jobid))
        return QStringLiteral("ERROR");
    const QString script = d->scripts.take(jobid);
    if (!script.isEmpty())
        QFile::remove(script);
    return QStringLiteral("OK");
}

// Leaves the job among the submitted ones, so deljob() still accepts its id afterwards and then
// finds no script to remove.
void zebDistributedResourceManagerOar::jobEnded(const QString &jobid)
{
    const QString script = d->scripts.take(jobid);
    if (!script.isEmpty())
        QFile::remove(script);
}

// Works in two passes whose order matters: the jobs come first and fill jobOfResource, from which
// the pass over the resources learns which core is held by which job.
QByteArray zebDistributedResourceManagerOar::statusDocument(const QByteArray &oarstatOutput,
                                                           const QByteArray &oarnodesOutput)
{
    const QJsonDocument jobsJson = QJsonDocument::fromJson(oarstatOutput);
    if (jobsJson.isNull() || !jobsJson.isObject()) {
        zebLogError() << "Error while parsing JSON document (OAR) : not a json object" << oarstatOutput;
        return QByteArray();
    }
    const QJsonDocument nodesJson = QJsonDocument::fromJson(oarnodesOutput);
    if (nodesJson.isNull() || !nodesJson.isObject()) {
        zebLogError() << "Error while parsing JSON document (OAR) : not a JSON object" << oarnodesOutput;
        return QByteArray();
    }

    // The hour of a walltime may have several digits: the lazy ".*?" leaves them to the capture.
    static const QRegularExpression wanted(
        QStringLiteral("/network_address=(\\d+|ALL|BEST)(?:/core=)?(\\d+)?.*?(?:walltime=)?(\\d+:\\d+:\\d+)"));

    QVariantMap document;
    QHash<QString, QString> jobOfResource;
    QVariantList jobs;
    const QVariantMap jobMap = jobsJson.object().toVariantMap();
    for (auto it = jobMap.constBegin(); it != jobMap.constEnd(); ++it) {
        const QVariantMap job = it.value().toMap();
        const QString id = job.value(QStringLiteral("Job_Id")).toString();
        const QVariantList assigned = job.value(QStringLiteral("assigned_resources")).toList();
        // Ids are compared as text on both sides, so it does not matter whether a report gives
        // them as numbers or strings.
        for (const QVariant &resource : assigned)
            jobOfResource.insert(resource.toString(), id);

        // "/network_address=2/core=4,walltime=12:0:0" yields 2 nodes, 4 cores and "12:0:0". ALL
        // and BEST are matched but convert to 0 nodes.
        const QRegularExpressionMatch match = wanted.match(job.value(QStringLiteral("wanted_resources")).toString());
        const int nodes = match.captured(1).toInt();
        int cores = match.captured(2).toInt();
        // Reached when the request names no core count; the number of resources actually assigned
        // stands in, which is 0 for a job that has none yet.
        if (cores == 0)
            cores = assigned.size();
        QString walltime;
        if (match.hasMatch()) {
            walltime = match.captured(3);
        } else {
            walltime = job.value(QStringLiteral("walltime")).toString();
            zebLogDebug() << "can't find walltime from wanted resources! " << walltime;
        }
        jobs.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("username"), job.value(QStringLiteral("job_user")).toString()},
            {QStringLiteral("queue"), job.value(QStringLiteral("queue")).toString()},
            {QStringLiteral("queue_time"), job.value(QStringLiteral("submissionTime")).toString()},
            {QStringLiteral("start_time"), job.value(QStringLiteral("scheduledStart")).toString()},
            {QStringLiteral("walltime"), walltime},
            {QStringLiteral("resources"), QVariantMap{{QStringLiteral("nodes"), nodes}, {QStringLiteral("cores"), cores}}},
            {QStringLiteral("state"), jobState(job)}});
    }
    // The "jobs" key is missing when there are no jobs, whereas "nodes" is written even if its
    // list is empty.
    if (!jobs.isEmpty())
        document.insert(QStringLiteral("jobs"), jobs);

    QMap<QString, QVariantMap> nodeOfHost;
    QHash<QString, QList<qint64>> cpusOfHost;
    const QVariantMap resourceMap = nodesJson.object().toVariantMap();
    // Each entry is one resource, shown as one core, and entries with the same host are gathered
    // into one node. The map is sorted by its keys as text, so "10" comes before "2".
    for (auto it = resourceMap.constBegin(); it != resourceMap.constEnd(); ++it) {
        const QVariantMap resource = it.value().toMap();
        const QString host = resource.value(QStringLiteral("host")).toString();
        const qint64 cpu = resource.value(QStringLiteral("cpu")).toLongLong();
        const QVariant resourceId = resource.value(QStringLiteral("resource_id"));
        const QString job = jobOfResource.value(resourceId.toString());
        auto node = nodeOfHost.find(host);
        // The first entry of a host creates the node and settles its name, state and properties;
        // later ones only add their core, their cpu and their share of cores_busy.
        if (node == nodeOfHost.end()) {
            QVariantMap properties;
            const QString cputype = resource.value(QStringLiteral("cputype")).toString();
            if (cputype.contains(QLatin1String("opteron")))
                properties = {{QStringLiteral("cpu_model"), QStringLiteral("opteron")},
                              {QStringLiteral("cpu_arch"), QStringLiteral("x86_64")}};
            else if (cputype.contains(QLatin1String("xeon")))
                properties = {{QStringLiteral("cpu_model"), QStringLiteral("xeon")},
                              {QStringLiteral("cpu_arch"), QStringLiteral("x86_64")}};
            QVariantMap core{{QStringLiteral("id"), resourceId}};
            if (!job.isEmpty())
                core.insert(QStringLiteral("job"), job);
            cpusOfHost[host] = {cpu};
            nodeOfHost.insert(host, QVariantMap{{QStringLiteral("name"), resource.value(QStringLiteral("host"))},
                                                {QStringLiteral("state"), nodeState(resource)},
                                                {QStringLiteral("cores"), QVariantList{core}},
                                                {QStringLiteral("cores_busy"), job.isEmpty() ? 0 : 1},
                                                {QStringLiteral("properties"), QVariantList{properties}}});
        } else {
            QVariantMap core{{QStringLiteral("id"), resourceId.toString()}};
            if (!job.isEmpty()) {
                core.insert(QStringLiteral("job"), job);
                node->insert(QStringLiteral("cores_busy"), node->value(QStringLiteral("cores_busy")).toInt() + 1);
            }
            QList<qint64> &cpus = cpusOfHost[host];
            // Several cores share a cpu, so each cpu number is kept once: cores on cpus 1, 1, 2, 2
            // make 2 cpus.
            if (!cpus.contains(cpu))
                cpus.append(cpu);
            QVariantList cores = node->value(QStringLiteral("cores")).toList();
            cores.append(core);
            node->insert(QStringLiteral("cores"), cores);
        }
    }
    QVariantList nodes;
    for (auto it = nodeOfHost.begin(); it != nodeOfHost.end(); ++it) {
        // The cpu count is filled in last because it is known only after the host's last resource
        // has been seen.
        it->insert(QStringLiteral("cpus"), cpusOfHost.value(it.key()).size());
        nodes.append(*it);
    }
    document.insert(QStringLiteral("nodes"), nodes);
    return QJsonDocument(QJsonObject::fromVariantMap(document)).toJson();
}

// Both commands must succeed, and oarnodes is not run after a failed oarstat. The reports are
// taken one after the other, so a job that starts or ends in between may appear in only one of
// them.
QByteArray zebDistributedResourceManagerOar::status()
{
    zebDistributedBatchCommand oarstat(QStringLiteral("oarstat"), {QStringLiteral("-fJ")});
    oarstat.setMessages(QStringLiteral("Unable to launch oarstat command"),
                        QStringLiteral("Unable to completed oarstat command"), QStringLiteral("Error running oarstat :"));
    if (!oarstat.run(false))
        return QByteArray();
    // The condition leaves out resources without a host, which statusDocument() would otherwise
    // gather into a node with an empty name.
    zebDistributedBatchCommand oarnodes(QStringLiteral("oarnodes"),
                                        {QStringLiteral("-J"), QStringLiteral("--sql"), QStringLiteral("host!=''")});
    oarnodes.setMessages(QStringLiteral("Unable to launch oarnodes command"),
                         QStringLiteral("Unable to completed oarnodes command"),
                         QStringLiteral("Error running oarnodes :"));
    if (!oarnodes.run(false))
        return QByteArray();
    return statusDocument(oarstat.output().toUtf8(), oarnodes.output().toUtf8());
}
