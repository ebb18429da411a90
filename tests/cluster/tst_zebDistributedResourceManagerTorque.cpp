#include "batchStandIn.h"

#include <zebDistributedResourceManagerTorque.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

class tst_zebDistributedResourceManagerTorque : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void submitArguments_data();
    void submitArguments();
    void submitRefused_data();
    void submitRefused();
    void submitResults_data();
    void submitResults();
    void applicationScript();
    void deljob();
    void status();
    void statusWithoutReports();

private:
    // Shared by the tests, unlike the managers, which each test creates anew because a manager
    // only deletes jobs it submitted itself.
    BatchStandIn m_standIn{QStringLiteral("torque"), {"qsub", "qdel", "qstat", "pbsnodes"}};
};

void tst_zebDistributedResourceManagerTorque::initTestCase()
{
    m_standIn.start();
}

// QtTest calls this after each test and after each data row, even a failed one. submitRefused
// relies on it: it expects "<not run>" although earlier rows did run qsub.
void tst_zebDistributedResourceManagerTorque::cleanup()
{
    m_standIn.clean();
}

void tst_zebDistributedResourceManagerTorque::submitArguments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("arguments");

    // Everything for -l travels in one argument: the node count, then the feature, then ppn, with
    // the time limit after a comma.
    QTest::newRow("nodes, cores, cpu model, walltime")
        << QByteArray(R"({"resources":{"nodes":2,"cores":8},"properties":{"cpu_model":"xeon"},"walltime":"01:00:00","script":"job.sh"})")
        << QStringList{"-l", "nodes=2:xeon:ppn=8,walltime=01:00:00", "job.sh"};
    // The feature is the property's name without "nvidia-", so "nvidia-C2070" asks for nodes
    // marked C2070.
    QTest::newRow("gpu feature") << QByteArray(R"({"resources":{"nodes":1,"cores":2},"properties":{"nvidia-C2070":true},"script":"job.sh"})")
                                 << QStringList{"-l", "nodes=1:C2070:ppn=2", "job.sh"};
    // The clause takes one feature only: with a CPU model given, T10 is left out.
    QTest::newRow("cpu model before gpu")
        << QByteArray(R"({"resources":{"nodes":1,"cores":2},"properties":{"cpu_model":"opteron","nvidia-T10":1},"script":"job.sh"})")
        << QStringList{"-l", "nodes=1:opteron:ppn=2", "job.sh"};
    // One zero is enough to drop the whole clause, and with no time limit -l goes too.
    QTest::newRow("zero nodes: no resource clause") << QByteArray(R"({"resources":{"nodes":0,"cores":4},"script":"job.sh"})")
                                                    << QStringList{"job.sh"};
    QTest::newRow("zero cores: no resource clause") << QByteArray(R"({"resources":{"nodes":2,"cores":0},"script":"job.sh"})")
                                                    << QStringList{"job.sh"};
    // Without a resource request the limit still travels as an option of -l.
    QTest::newRow("walltime alone")
        << QByteArray(R"({"resources":{"nodes":0,"cores":4},"walltime":"00:30:00","script":"job.sh"})")
        << QStringList{"-l", "walltime=00:30:00", "job.sh"};
    // The options text is split into words with its quotes respected, so "my job" stays one
    // argument.
    QTest::newRow("queue and options")
        << QByteArray(R"({"resources":{"nodes":1,"cores":1},"script":"job.sh","queue":"batch","options":"-N \"my job\" -V"})")
        << QStringList{"-l", "nodes=1:ppn=1", "job.sh", "-q", "batch", "-N", "my job", "-V"};
    // A node count given as text is copied as it stands. Blanks in a value do not split it: "-W x"
    // and "-q evil" remain inside the single argument of -l.
    QTest::newRow("hostile values")
        << QByteArray(R"({"resources":{"nodes":"1 -W x","cores":1},"walltime":"1:0:0 -q evil","script":"job.sh;id","queue":"a b"})")
        << QStringList{"-l", "nodes=1 -W x:ppn=1,walltime=1:0:0 -q evil", "job.sh;id", "-q", "a b"};
}

void tst_zebDistributedResourceManagerTorque::submitArguments()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    zebDistributedResourceManagerTorque manager;
    QCOMPARE(manager.submit(QString::fromUtf8(document)), QString("4711"));
    QCOMPARE(m_standIn->arguments("qsub"), arguments);
}

void tst_zebDistributedResourceManagerTorque::submitRefused_data()
{
    QTest::addColumn<QByteArray>("document");
    // Neither the key nor the value is quoted, so parsing fails.
    QTest::newRow("not JSON") << QByteArray("{script: job.sh}");
    // Valid JSON, but a submission has to be an object.
    QTest::newRow("array") << QByteArray(R"(["job.sh"])");
    QTest::newRow("no script, no application") << QByteArray(R"({"queue":"batch"})");
}

void tst_zebDistributedResourceManagerTorque::submitRefused()
{
    QFETCH(QByteArray, document);
    zebDistributedResourceManagerTorque manager;
    QCOMPARE(manager.submit(QString::fromUtf8(document)), QString("ERROR"));
    // The refusal must come before qsub is started, not from its answer.
    QCOMPARE(m_standIn->arguments("qsub"), QStringList{"<not run>"});
}

void tst_zebDistributedResourceManagerTorque::submitResults_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<QString>("result");
    // The id is what stands before the first dot; the server name after it is dropped.
    QTest::newRow("id with server") << QByteArray("4711.frontend\n") << 0 << false << "4711";
    QTest::newRow("id alone is trimmed") << QByteArray("4712\n") << 0 << false << "4712";
    // The brackets belong to the id of an array job and must survive the cut at the dot.
    QTest::newRow("array job") << QByteArray("4713[].frontend\n") << 0 << false << "4713[]";
    // A lone line break is trimmed to nothing, and an empty id counts as failure even though qsub
    // ended with 0.
    QTest::newRow("nothing printed") << QByteArray("\n") << 0 << false << "ERROR";
    QTest::newRow("exit code 2") << QByteArray("4714.frontend\n") << 2 << false << "ERROR";
    // The exit code stays 0 and an id is printed, so only the crash itself can give the error.
    QTest::newRow("crashed") << QByteArray("4715.frontend\n") << 0 << true << "ERROR";
}

void tst_zebDistributedResourceManagerTorque::submitResults()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(bool, crash);
    QFETCH(QString, result);
    m_standIn->setOutput("qsub", output);
    m_standIn->setExitCode("qsub", exitCode);
    if (crash)
        m_standIn->setCrash("qsub");
    zebDistributedResourceManagerTorque manager;
    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), result);
}

void tst_zebDistributedResourceManagerTorque::applicationScript()
{
    zebDistributedResourceManagerTorque manager;
    const QString dir = QCoreApplication::applicationDirPath();
    QCOMPARE(manager.submit(R"({"application":"bin/solver -n 4"})"), QString("4711"));
    // Absent resources are not zero: the clause is written with empty values.
    QCOMPARE(m_standIn->arguments("qsub").mid(0, 2), (QStringList{"-l", "nodes=:ppn="}));
    // value() gives an empty string when the list is too short, so a missing script fails the next
    // check instead of stopping the program as at() would.
    const QString script = m_standIn->arguments("qsub").value(2);
    // Only the beginning of the path is checked, since the rest of the file name is not fixed. The
    // wrapper lies beside the test program.
    QVERIFY(script.startsWith(dir + "/zebDistributedServerScript"));
    QCOMPARE(m_standIn->script("qsub"), "#!/bin/bash\n" + dir.toUtf8() + "/bin/solver -n 4");
    // qsub keeps its own copy: the wrapper is not left behind.
    QVERIFY(!QFile::exists(script));
}

void tst_zebDistributedResourceManagerTorque::deljob()
{
    zebDistributedResourceManagerTorque manager;
    // Gives an id with a blank in it: the text is cut at the dot only, so submit returns "12 34".
    m_standIn->setOutput("qsub", "12 34.frontend\n");
    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), QString("12 34"));
    // 4711 was not submitted by this manager, so qdel must not run for it.
    QCOMPARE(manager.deljob("4711"), QString("ERROR"));
    QCOMPARE(m_standIn->arguments("qdel"), QStringList{"<not run>"});
    // A job id with a blank reaches qdel as one argument; qdel printing nothing is success.
    QCOMPARE(manager.deljob("12 34"), QString("OK"));
    QCOMPARE(m_standIn->arguments("qdel"), QStringList{"12 34"});

    m_standIn->setOutput("qsub", "99.frontend\n");
    // A newly submitted job gives the failing calls below an id the manager knows; otherwise they
    // would be refused before qdel started.
    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), QString("99"));
    m_standIn->setExitCode("qdel", 1);
    m_standIn->setError("qdel", "qdel: Unknown Job Id 99.frontend\n");
    QCOMPARE(manager.deljob("99"), QString("ERROR"));
    m_standIn->setCrash("qdel");
    // Back to 0, so that the failure staged here is the crash and not the exit code once more.
    m_standIn->setExitCode("qdel", 0);
    QCOMPARE(manager.deljob("99"), QString("ERROR"));
}

void tst_zebDistributedResourceManagerTorque::status()
{
    zebDistributedResourceManagerTorque manager;
    // One call to status() runs both pbsnodes and qstat, and both are asked for XML with -x.
    const QJsonObject document = jsonObject(manager.status());
    QCOMPARE(m_standIn->arguments("pbsnodes"), QStringList{"-x"});
    QCOMPARE(m_standIn->arguments("qstat"), QStringList{"-x"});
    QCOMPARE(document.value("version").toString(), QString("1.1"));

    const QJsonArray nodes = document.value("nodes").toArray();
    QCOMPARE(nodes.size(), 3);
    const QJsonObject first = nodes.at(0).toObject();
    QCOMPARE(first.value("name").toString(), QString("node01"));
    QCOMPARE(first.value("state").toString(), QString("busy"));
    QCOMPARE(first.value("cpus").toInt(), 4);
    QCOMPARE(first.value("gpus").toInt(), 2);
    QCOMPARE(first.value("cores_busy").toInt(), 2);
    // The two cores with a job, 0 and 2, are the two that cores_busy counts. A free core has no
    // "job" key at all, rather than an empty one.
    QCOMPARE(first.value("cores").toArray(),
             (QJsonArray{QJsonObject{{"id", 0}, {"job", "4711"}}, QJsonObject{{"id", 1}},
                         QJsonObject{{"id", 2}, {"job", "4712[]"}}, QJsonObject{{"id", 3}}}));
    QCOMPARE(first.value("properties").toObject(),
             (QJsonObject{{"cpu_model", "opteron"}, {"cpu_arch", "x86_64"}, {"gpu_model", "C2050"},
                          {"gpu_arch", "nvidia-2.0"}, {"infiniband", "QDR"}, {"ethernet", "1G"}}));
    const QJsonObject second = nodes.at(1).toObject();
    QCOMPARE(second.value("state").toString(), QString("down"));
    QCOMPARE(second.value("cores_busy").toInt(), 0);
    // Core ids run on from node to node: the first node has 0 to 3, this one 4 and 5, the third 6
    // and 7.
    QCOMPARE(second.value("cores").toArray(), (QJsonArray{QJsonObject{{"id", 4}}, QJsonObject{{"id", 5}}}));
    // The whole object is compared, so the CPU and GPU keys the first node has must be missing
    // here, not empty.
    QCOMPARE(second.value("properties").toObject(), (QJsonObject{{"infiniband", "QDR"}, {"ethernet", "1G"}}));
    QCOMPARE(second.value("cpus").toInt(), 2);
    // A job entry naming a core beyond the node's marks no core but is counted.
    const QJsonObject third = nodes.at(2).toObject();
    QCOMPARE(third.value("name").toString(), QString("node03"));
    QCOMPARE(third.value("state").toString(), QString("free"));
    QCOMPARE(third.value("cores_busy").toInt(), 1);
    QCOMPARE(third.value("cores").toArray(), (QJsonArray{QJsonObject{{"id", 6}}, QJsonObject{{"id", 7}}}));
    QCOMPARE(third.value("properties").toObject().value("gpu_model").toString(), QString("T10"));

    const QJsonArray jobs = document.value("jobs").toArray();
    QCOMPARE(jobs.size(), 3);
    // Ids are strings here, not numbers as with Slurm, because an array job such as 4712[3] has no
    // numeric form. The queue and start times are passed on as text too.
    QCOMPARE(jobs.at(0).toObject(),
             (QJsonObject{{"id", "4711"}, {"username", "alice"}, {"queue", "batch"}, {"queue_time", "1766300000"},
                          {"start_time", "1766300100"}, {"walltime", "01:00:00"},
                          {"resources", QJsonObject{{"nodes", 2}, {"cores", 8}}}, {"state", "running"}}));
    const QJsonObject queued = jobs.at(1).toObject();
    QCOMPARE(queued.value("id").toString(), QString("4712[3]"));
    QCOMPARE(queued.value("state").toString(), QString("queued"));
    // An absent key also reads as an empty string, so this accepts a start time that is missing as
    // well as one that is empty.
    QCOMPARE(queued.value("start_time").toString(), QString());
    QCOMPARE(queued.value("resources").toObject(), (QJsonObject{{"nodes", 1}, {"cores", 1}}));
    const QJsonObject completed = jobs.at(2).toObject();
    QCOMPARE(completed.value("state").toString(), QString("unknown"));
    // The nodes are given as 0 while the cores are still reported as 2.
    QCOMPARE(completed.value("resources").toObject(), (QJsonObject{{"nodes", 0}, {"cores", 2}}));
}

void tst_zebDistributedResourceManagerTorque::statusWithoutReports()
{
    m_standIn->setCrash("pbsnodes");
    // The job element is complete but the outer element is never closed, so the XML ends too
    // early. The job read before that point must be kept.
    m_standIn->setOutput("qstat", "<Data><Job><Job_Id>1.x</Job_Id>");
    zebDistributedResourceManagerTorque manager;
    const QJsonObject document = jsonObject(manager.status());
    QCOMPARE(document.value("version").toString(), QString("1.1"));
    // A failed pbsnodes leaves the key out rather than giving an empty list, and does not keep the
    // jobs from being reported.
    QVERIFY(!document.contains("nodes"));
    QCOMPARE(document.value("jobs").toArray().size(), 1); // parsed as far as it goes
}

QTEST_GUILESS_MAIN(tst_zebDistributedResourceManagerTorque)
#include "tst_zebDistributedResourceManagerTorque.moc"
