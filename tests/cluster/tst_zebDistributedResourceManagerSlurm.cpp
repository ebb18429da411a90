#include "StandIn.h"

#include <zebDistributedResourceManagerSlurm.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

namespace {

// Put in front of the sinfo text in each test. The title line itself must give no node, which the
// "nothing" row checks with the titles alone.
const QByteArray sinfoTitles = "HOSTNAMES     STATE    CPUS S:C:T    MEMORY   PARTITION         \n";
// CPUS stands last, after the node list, so the number that ends a row is the job's core count:
// the "running" row ends in 2 and gives "cores":2.
const QByteArray squeueTitles =
    "             JOBID PARTITION     NAME     USER ST TIME_LIMIT START_TIME  NODES NODELIST(REASON) CPUS\n";

// Parsing the expected text frees the rows from exact spacing and key order, since values are
// compared and not characters. Malformed text gives an empty array, not an error.
QJsonArray jsonArray(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

// The Slurm manager's reading of sinfo and squeue output, and the arguments
// it gives sbatch and scancel (stand-ins that record them). The manager
// against a running Slurm is tst_zebDistributedSlurmCluster.
class tst_zebDistributedResourceManagerSlurm : public QObject
{
    Q_OBJECT

private slots:
    void nodes_data();
    void nodes();
    void jobs_data();
    void jobs();
    void coresOfPartlyAllocatedNodes();
    void submitArguments_data();
    void submitArguments();
    void submitResults_data();
    void submitResults();
    void deljob();
};

// In the expected records "cpus" is the first number of S:C:T, the sockets, while the list of
// cores is as long as the CPUS column says.
void tst_zebDistributedResourceManagerSlurm::nodes_data()
{
    QTest::addColumn<QByteArray>("sinfo");
    QTest::addColumn<QByteArray>("nodes"); // JSON; empty: no "nodes" key

    QTest::newRow("idle") << QByteArray("node1         idle     4    2:2:1    7000     debug*\n")
                          << QByteArray(R"([{"name":"node1","state":"free","cpus":2,"cores_busy":0,"gpus":0,"gpus_busy":0,
                                             "cores":[{"id":0},{"id":1},{"id":2},{"id":3}]}])");
    // CPUS wins over the product of S:C:T: 2:8:1 would make 16 cores, but the node gets the two
    // cores 0 and 1. An allocated node has them all busy, even with no job text to say so.
    QTest::newRow("alloc") << QByteArray("node1 alloc 2 2:8:1 64000 batch\n")
                           << QByteArray(R"([{"name":"node1","state":"busy","cpus":2,"cores_busy":2,"gpus":0,"gpus_busy":0,
                                              "cores":[{"id":0},{"id":1}]}])");
    // Partly allocated: busy, not down, with at least one core in use.
    QTest::newRow("mix") << QByteArray("node1 mix 2 1:2:1 64000 batch\n")
                         << QByteArray(R"([{"name":"node1","state":"busy","cpus":1,"cores_busy":1,"gpus":0,"gpus_busy":0,
                                            "cores":[{"id":0},{"id":1}]}])");
    // The job text is empty here, so the busy core follows from the node's state alone.
    QTest::newRow("completing") << QByteArray("node1 comp 1 1:1:1 100 batch\n")
                                << QByteArray(R"([{"name":"node1","state":"busy","cpus":1,"cores_busy":1,"gpus":0,"gpus_busy":0,
                                                   "cores":[{"id":0}]}])");
    QTest::newRow("drained") << QByteArray("node1 drain 1 1:1:1 100 batch\n")
                             << QByteArray(R"([{"name":"node1","state":"down","cpus":1,"cores_busy":0,"gpus":0,"gpus_busy":0,
                                                "cores":[{"id":0}]}])");
    // The first line has its fields in another order and is skipped. n1 is printed once per
    // partition but must be listed once, or its cores would count twice. Core ids run on across
    // nodes: n1 takes 0 and 1, so n2 starts at 2.
    QTest::newRow("two partitions, ids continue")
        << QByteArray("a 1 idle 1:1:1\nn1 idle 2 1:2:1 100 p1\nn1 idle 2 1:2:1 100 p2*\nn2 alloc 1 1:1:1 100 p1\n")
        << QByteArray(R"([{"name":"n1","state":"free","cpus":1,"cores_busy":0,"gpus":0,"gpus_busy":0,"cores":[{"id":0},{"id":1}]},
                          {"name":"n2","state":"busy","cpus":1,"cores_busy":1,"gpus":0,"gpus_busy":0,"cores":[{"id":2}]}])");
    // A dash in the name, or a mark such as * or ~ after the state, keeps a line from matching.
    // With all three lines dropped, the key is missing altogether.
    QTest::newRow("names and states outside the pattern")
        << QByteArray("node-1 idle 2 1:2:1 100 p\nnode2 down* 2 1:2:1 100 p\nnode3 idle~ 2 1:2:1 100 p\n") << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QByteArray();
}

void tst_zebDistributedResourceManagerSlurm::nodes()
{
    QFETCH(QByteArray, sinfo);
    QFETCH(QByteArray, nodes);
    const QJsonObject document = jsonObject(
        zebDistributedResourceManagerSlurm::statusDocument(QString::fromUtf8(sinfoTitles + sinfo), QString()));
    QCOMPARE(document.value("version").toString(), QString("1.1"));
    QVERIFY(!document.contains("jobs"));
    // Reading a missing key with value().toArray() also gives an empty array, so the comparison
    // below could not tell a missing key from an empty list. Absence is therefore checked on its
    // own.
    if (nodes.isEmpty())
        QVERIFY(!document.contains("nodes"));
    else
        QCOMPARE(document.value("nodes").toArray(), jsonArray(nodes));
}

void tst_zebDistributedResourceManagerSlurm::jobs_data()
{
    QTest::addColumn<QByteArray>("squeue");
    QTest::addColumn<QByteArray>("jobs"); // JSON; empty: no "jobs" key

    // The id becomes a JSON number, both times stay text as printed, and the job name and node
    // list are not passed on.
    QTest::newRow("running")
        << QByteArray("                12     debug zebDistr     root  R      10:00 2026-12-21T14:36:05      1 localhost 2\n")
        << QByteArray(R"([{"id":12,"username":"root","queue":"debug","start_time":"2026-12-21T14:36:05","walltime":"10:00",
                          "resources":{"nodes":1,"cores":2},"state":"running"}])");
    // PD is queued, CG and CD are both exiting, and S stands for states that have no mapping and
    // come out as unknown. The CPUS figure is not divided by the nodes: job 2 has 2 nodes and 8
    // cores. A reason of one word may stand in place of the node list.
    QTest::newRow("states")
        << QByteArray("1 p a u PD 1:00 N/A 1 (Resources) 4\n2 p a u CG 1:00 t 2 n[1-2] 8\n3 p a u CD 1:00 t 1 n1 1\n"
                      "4 p a u S 1:00 t 1 n1 1\n")
        << QByteArray(R"([{"id":1,"username":"u","queue":"p","start_time":"N/A","walltime":"1:00","resources":{"nodes":1,"cores":4},"state":"queued"},
                          {"id":2,"username":"u","queue":"p","start_time":"t","walltime":"1:00","resources":{"nodes":2,"cores":8},"state":"exiting"},
                          {"id":3,"username":"u","queue":"p","start_time":"t","walltime":"1:00","resources":{"nodes":1,"cores":1},"state":"exiting"},
                          {"id":4,"username":"u","queue":"p","start_time":"t","walltime":"1:00","resources":{"nodes":1,"cores":1},"state":"unknown"}])");
    QTest::newRow("names with dot or dash are left out")
        << QByteArray("5 p job.sh u R 1:00 t 1 n1 1\n6 p my-job u R 1:00 t 1 n1 1\n") << QByteArray();
    // The blank splits the reason in two, so this line has eleven fields where the titles have
    // ten.
    QTest::newRow("reason with blanks is left out")
        << QByteArray("7 p a u PD 1:00 N/A 1 (ReqNodeNotAvail, Reserved) 1\n") << QByteArray();
}

void tst_zebDistributedResourceManagerSlurm::jobs()
{
    QFETCH(QByteArray, squeue);
    QFETCH(QByteArray, jobs);
    const QJsonObject document = jsonObject(
        zebDistributedResourceManagerSlurm::statusDocument(QString(), QString::fromUtf8(squeueTitles + squeue)));
    if (jobs.isEmpty())
        QVERIFY(!document.contains("jobs"));
    else
        QCOMPARE(document.value("jobs").toArray(), jsonArray(jobs));
}

// Needs both reports at once: sinfo says that a mixed node is partly in use but not how far, so
// the number must come from the jobs.
void tst_zebDistributedResourceManagerSlurm::coresOfPartlyAllocatedNodes()
{
    const QByteArray sinfo = "n1 mix 8 2:4:1 100 p\nn2 mix 4 1:4:1 100 p\nn3 alloc 4 1:4:1 100 p\n";
    // Jobs 1 and 2 run on n1 and add up to 2 + 3 = 5. Job 3 is pending and names no node, so its 4
    // cores count nowhere. Job 5 claims 9 cores on n2, which has 4, to reach the upper limit.
    const QByteArray squeue = "1 p a u R 1:00 t 1 n1 2\n2 p a u R 1:00 t 1 n1 3\n3 p a u PD 1:00 N/A 1 (Resources) 4\n"
                              "4 p a u R 1:00 t 1 n3 4\n5 p a u R 1:00 t 1 n2 9\n";
    const QJsonArray nodes = jsonObject(zebDistributedResourceManagerSlurm::statusDocument(
                                            QString::fromUtf8(sinfoTitles + sinfo), QString::fromUtf8(squeueTitles + squeue)))
                                 .value("nodes")
                                 .toArray();
    QCOMPARE(nodes.at(0).toObject().value("cores_busy").toInt(), 5); // the running jobs on n1
    QCOMPARE(nodes.at(1).toObject().value("cores_busy").toInt(), 4); // never more than it has
    QCOMPARE(nodes.at(2).toObject().value("cores_busy").toInt(), 4);
}

void tst_zebDistributedResourceManagerSlurm::submitArguments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("arguments");

    // --tasks is the total over the nodes: 2 nodes times 4 cores gives 8.
    QTest::newRow("nodes, tasks, time, script")
        << QByteArray(R"({"resources":{"nodes":2,"cores":4},"walltime":"01:00:00","script":"/home/u/job.sh"})")
        << QStringList{"--parsable", "--nodes=2", "--tasks=8", "--time=01:00:00", "/home/u/job.sh"};
    QTest::newRow("no nodes: no resource request")
        << QByteArray(R"({"resources":{"nodes":0,"cores":4},"script":"job.sh"})") << QStringList{"--parsable", "job.sh"};
    // Half a request is dropped whole: --nodes=3 must not appear without a core count.
    QTest::newRow("no cores: no resource request")
        << QByteArray(R"({"resources":{"nodes":3},"script":"job.sh"})") << QStringList{"--parsable", "job.sh"};
    QTest::newRow("queue is the partition") << QByteArray(R"({"script":"job.sh","queue":"debug"})")
                                            << QStringList{"--parsable", "--partition=debug", "job.sh"};
    // Options must come before the script: sbatch hands what follows it to the script.
    QTest::newRow("options before the script")
        << QByteArray(R"({"script":"job.sh","options":"--output=/dev/null -J \"my job\""})")
        << QStringList{"--parsable", "--output=/dev/null", "-J", "my job", "job.sh"};
    // Each value ends up inside one argument, blanks and semicolon included, so " --uid=0" stays
    // part of the time and never becomes an option. Only "options" is split into words, as the row
    // above shows.
    QTest::newRow("hostile values stay single arguments")
        << QByteArray(R"({"walltime":"1:00:00 --uid=0","script":"job.sh; id","queue":"a b"})")
        << QStringList{"--parsable", "--time=1:00:00 --uid=0", "--partition=a b", "job.sh; id"};
}

void tst_zebDistributedResourceManagerSlurm::submitArguments()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    StandIn standIn(QStringLiteral("cluster/slurm"));
    zebDistributedResourceManagerSlurm manager;
    QCOMPARE(manager.submit(QString::fromUtf8(document)), QString("1234"));
    // The whole list is compared, so a wrong order or an extra argument fails as well as a missing
    // one.
    QCOMPARE(standIn.arguments("sbatch"), arguments);
}

void tst_zebDistributedResourceManagerSlurm::submitResults_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crash");
    // QtTest stores a plain literal streamed into a row as QString, so this column takes "4321" as
    // it is, while the output column needs the explicit QByteArray.
    QTest::addColumn<QString>("result");
    QTest::newRow("parsable id") << QByteArray("4321\n") << 0 << false << "4321";
    // The id ends at the semicolon; what follows names the cluster.
    QTest::newRow("id with cluster") << QByteArray("4322;zebtest\n") << 0 << false << "4322";
    QTest::newRow("id with dot") << QByteArray("4323.0\n") << 0 << false << "4323";
    QTest::newRow("nothing printed") << QByteArray("  \n") << 0 << false << "ERROR";
    // A failing exit code outweighs an id that was printed.
    QTest::newRow("exit code 1") << QByteArray("4324\n") << 1 << false << "ERROR";
    // The exit code is 0 here, so the crash has to be noticed separately.
    QTest::newRow("crashed") << QByteArray("4325\n") << 0 << true << "ERROR";
}

void tst_zebDistributedResourceManagerSlurm::submitResults()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(bool, crash);
    QFETCH(QString, result);
    StandIn standIn(QStringLiteral("cluster/slurm"));
    standIn.setOutput("sbatch", output);
    standIn.setExitCode("sbatch", exitCode);
    // Set for the successful rows too: error text alone must not turn a submission into a failure.
    standIn.setError("sbatch", "sbatch: error: Batch job submission failed\n");
    if (crash)
        standIn.setCrash("sbatch");
    zebDistributedResourceManagerSlurm manager;
    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), result);
}

void tst_zebDistributedResourceManagerSlurm::deljob()
{
    StandIn standIn(QStringLiteral("cluster/slurm"));
    zebDistributedResourceManagerSlurm manager;
    // This manager has submitted nothing yet, so it refuses the id without starting scancel. The
    // same call succeeds further down, once submit has returned 1234.
    QCOMPARE(manager.deljob("1234"), QString("ERROR"));
    QCOMPARE(standIn.arguments("scancel"), QStringList{"<not run>"});
    QCOMPARE(manager.submit(R"({"application":"bin/solver -n 4"})"), QString("1234"));
    // sbatch keeps its own copy of the wrapper script, so it is not left behind.
    const QString script = standIn.arguments("sbatch").last();
    // The command is taken relative to the directory of the running program, and its arguments are
    // kept.
    QCOMPARE(standIn.script("sbatch"), "#!/bin/bash\n" + QCoreApplication::applicationDirPath().toUtf8() + "/bin/solver -n 4");
    QVERIFY(!QFile::exists(script));
    // The text must equal a submitted id as a whole; beginning with one is not enough.
    QCOMPARE(manager.deljob("1234 --signal=KILL"), QString("ERROR"));
    QCOMPARE(manager.deljob("1234"), QString("OK"));
    QCOMPARE(standIn.arguments("scancel"), QStringList{"1234"});
}

// Creates a QCoreApplication without a GUI, which applicationDirPath() in deljob depends on.
QTEST_GUILESS_MAIN(tst_zebDistributedResourceManagerSlurm)
#include "tst_zebDistributedResourceManagerSlurm.moc"
