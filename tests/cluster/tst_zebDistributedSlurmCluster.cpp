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
    QJsonObject waitForStatus(Predicate predicate, int milliseconds = 20000);
    static QJsonObject job(const QJsonObject &document, qint64 id);
    // What the controller and the node daemon logged of a job, to show why it lingers.
    static QString slurmLog(qint64 id);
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
QJsonObject tst_zebDistributedSlurmCluster::waitForStatus(Predicate predicate, int milliseconds)
{
    zebDistributedResourceManagerSlurm manager;
    QJsonObject document;
    QDeadlineTimer deadline(milliseconds);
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

QString tst_zebDistributedSlurmCluster::slurmLog(qint64 id)
{
    const QDir folder = QFileInfo(qEnvironmentVariable("SLURM_CONF")).dir();
    const QRegularExpression mention(QStringLiteral("JobId=%1\\b|job %1\\b|\\[%1\\.").arg(id));
    QString text;
    for (const QString &name : {QStringLiteral("slurmctld.log"), QStringLiteral("slurmd.log")}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.contains(mention))
                text += name + QLatin1String(": ") + line + QLatin1Char('\n');
        }
    }
    return text;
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
    // The job tells when its program runs: a job cancelled while slurmd is
    // still launching it can stay "completing" until slurmctld resends the
    // kill, which on a loaded machine is longer than any wait below.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString started = folder.filePath("started");
    // squeue's job name must be a word to be listed: no ".sh".
    const QString script = folder.filePath("lifecycle");
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch '" + started.toUtf8() + "'\nexec /bin/sleep 120\n");
    }
    QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));

    zebDistributedResourceManagerSlurm manager;
    const QJsonObject submission{{"script", script},
                                 {"resources", QJsonObject{{"nodes", 1}, {"cores", 1}}},
                                 {"walltime", "00:05:00"},
                                 {"queue", "debug"},
                                 {"options", "--output=/dev/null"}};
    const QString id = manager.submit(QString::fromUtf8(QJsonDocument(submission).toJson(QJsonDocument::Compact)));
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    QVERIFY2(numeric, qPrintable(id));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 60000);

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
    // Gone, or on its way out while slurmd reports the end.
    const QJsonObject leaving = waitForStatus([&](const QJsonObject &d) {
        return job(d, number).value("state").toString() != QLatin1String("running");
    });
    const QString state = job(leaving, number).value("state").toString();
    QVERIFY2(state.isEmpty() || state == QLatin1String("exiting"), qPrintable(state));
    const QJsonObject after = waitForStatus([&](const QJsonObject &d) { return job(d, number).isEmpty(); }, 60000);
    QVERIFY2(job(after, number).isEmpty(), qPrintable(slurmLog(number)));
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
