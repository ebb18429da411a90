#include <zebDistributedBatchCommand.h>
#include <zebDistributedResourceManagerSlurm.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// The Slurm manager against the single-node Slurm that
// tests/support/slurm-start.sh runs for the tests (SLURM_CONF points at it).
class tst_zebDistributedSlurmCluster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void idleStatus();
    void jobLifecycle();
    void refusedSubmission();

private:
    // The status document's job of the given id, polled until predicate holds or time runs out.
    template <typename Predicate>
    QJsonObject waitForStatus(Predicate predicate);
    static QJsonObject job(const QJsonObject &document, qint64 id);
    int m_cpus = 0;
};

void tst_zebDistributedSlurmCluster::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("SLURM_CONF")), "the Slurm of tests/support is not running");
    QProcess sinfo;
    sinfo.start("sinfo", {"-h", "-o", "%c"});
    QVERIFY(sinfo.waitForFinished(10000));
    m_cpus = sinfo.readAllStandardOutput().trimmed().toInt();
    QVERIFY(m_cpus > 0);
}

template <typename Predicate>
QJsonObject tst_zebDistributedSlurmCluster::waitForStatus(Predicate predicate)
{
    zebDistributedResourceManagerSlurm manager;
    QJsonObject document;
    QDeadlineTimer deadline(20000);
    do {
        document = QJsonDocument::fromJson(manager.status()).object();
        if (predicate(document))
            break;
        QTest::qWait(200);
    } while (!deadline.hasExpired());
    return document;
}

QJsonObject tst_zebDistributedSlurmCluster::job(const QJsonObject &document, qint64 id)
{
    const QJsonArray jobs = document.value("jobs").toArray();
    for (const QJsonValue &job : jobs) {
        if (qint64(job.toObject().value("id").toDouble()) == id)
            return job.toObject();
    }
    return QJsonObject();
}

void tst_zebDistributedSlurmCluster::idleStatus()
{
    const QJsonObject document = waitForStatus([](const QJsonObject &d) { return !d.contains("jobs"); });
    QCOMPARE(document.value("version").toString(), QString("1.1"));
    const QJsonArray nodes = document.value("nodes").toArray();
    QCOMPARE(nodes.size(), 1);
    const QJsonObject node = nodes.at(0).toObject();
    QCOMPARE(node.value("name").toString(), QString("localhost"));
    QCOMPARE(node.value("state").toString(), QString("free"));
    QCOMPARE(node.value("cores").toArray().size(), m_cpus);
    QCOMPARE(node.value("cores_busy").toInt(), 0);
}

void tst_zebDistributedSlurmCluster::jobLifecycle()
{
    zebDistributedResourceManagerSlurm manager;
    const QString id = manager.submit(
        R"({"application":"/bin/sleep 120","resources":{"nodes":1,"cores":1},"walltime":"00:05:00","queue":"debug",
            "options":"--output=/dev/null"})");
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    QVERIFY2(numeric, qPrintable(id));

    // sinfo runs before squeue and Slurm updates the node a moment after the
    // job: wait until both tell of the running job.
    const QJsonObject running = waitForStatus([&](const QJsonObject &d) {
        return job(d, number).value("state").toString() == QLatin1String("running")
            && d.value("nodes").toArray().at(0).toObject().value("state").toString() == QLatin1String("busy");
    });
    const QJsonObject record = job(running, number);
    QCOMPARE(record.value("state").toString(), QString("running"));
    QCOMPARE(record.value("queue").toString(), QString("debug"));
    QCOMPARE(record.value("walltime").toString(), QString("5:00"));
    QCOMPARE(record.value("resources").toObject(), (QJsonObject{{"nodes", 1}, {"cores", 1}}));
    QCOMPARE(record.value("username").toString(), qEnvironmentVariable("USER", "root").left(8));
    // One core of several in use: Slurm says "mix", which is busy.
    const QJsonObject node = running.value("nodes").toArray().at(0).toObject();
    QCOMPARE(node.value("state").toString(), QString("busy"));
    if (m_cpus > 1)
        QCOMPARE(node.value("cores_busy").toInt(), 1);

    QCOMPARE(manager.deljob(id), QString("OK"));
    const QJsonObject after = waitForStatus([&](const QJsonObject &d) { return job(d, number).isEmpty(); });
    QVERIFY(job(after, number).isEmpty());
    QCOMPARE(manager.deljob(id), QString("ERROR")); // deleted already
}

void tst_zebDistributedSlurmCluster::refusedSubmission()
{
    zebDistributedResourceManagerSlurm manager;
    // A partition the cluster does not have: sbatch refuses with exit code 1.
    QCOMPARE(manager.submit(R"({"application":"/bin/true","queue":"nosuch"})"), QString("ERROR"));
    QCOMPARE(manager.submit(R"({"script":"/nonexistent/job.sh"})"), QString("ERROR"));
    QCOMPARE(manager.deljob("1"), QString("ERROR"));
}

QTEST_GUILESS_MAIN(tst_zebDistributedSlurmCluster)
#include "tst_zebDistributedSlurmCluster.moc"
