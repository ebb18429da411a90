#include "batchStandIn.h"

#include <zebDistributedResourceManagerOar.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

#include <memory>

class tst_zebDistributedResourceManagerOar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void submitArguments_data();
    void submitArguments();
    void submitRefused_data();
    void submitRefused();
    void submitFailures_data();
    void submitFailures();
    void applicationScript();
    void endedJobLosesItsScript();
    void deljob();
    void status();
    void statusFailures_data();
    void statusFailures();

private:
    // Lists the commands to replace. The object is built together with the test class, but
    // initTestCase() has to start it before a manager runs a command.
    BatchStandIn m_standIn{QStringLiteral("oar"), {"oarsub", "oardel", "oarstat", "oarnodes"}};
};

void tst_zebDistributedResourceManagerOar::initTestCase()
{
    m_standIn.start();
}

// Runs after each data row as well, so an exit code or hang set for one row does not reach the
// next.
void tst_zebDistributedResourceManagerOar::cleanup()
{
    m_standIn.clean();
}

// The expected order is the "-p" filter, the "-l" request and the script, followed by "-q" with
// the queue or by the extra options. The "-l" request is present even when the document names no
// resources.
void tst_zebDistributedResourceManagerOar::submitArguments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("arguments");

    // Nodes and cores form one path, "/nodes=2/core=8", and the walltime joins the same argument
    // after a comma.
    QTest::newRow("nodes, cores, walltime, queue")
        << QByteArray(R"({"resources":{"nodes":2,"cores":8},"walltime":"01:00:00","script":"/home/u/job.sh","queue":"default"})")
        << QStringList{"-l", "/nodes=2/core=8,walltime=01:00:00", "/home/u/job.sh", "-q", "default"};
    // A count of zero drops its part of the path, so nodes 0 and cores 4 leave "/core=4".
    QTest::newRow("cores only") << QByteArray(R"({"resources":{"nodes":0,"cores":4},"script":"job.sh"})")
                                << QStringList{"-l", "/core=4", "job.sh"};
    QTest::newRow("nodes only") << QByteArray(R"({"resources":{"nodes":3,"cores":0},"script":"job.sh"})")
                                << QStringList{"-l", "/nodes=3", "job.sh"};
    // Without a "resources" object the request is "/core=" with no number after it.
    QTest::newRow("no resources") << QByteArray(R"({"script":"job.sh"})") << QStringList{"-l", "/core=", "job.sh"};
    // "cpu_model" is renamed to "cputype" and pushes the other properties out: the gpu does not
    // appear in the filter.
    QTest::newRow("cpu model wins")
        << QByteArray(R"({"properties":{"cpu_model":"xeon","gpu":"T10"},"script":"job.sh"})")
        << QStringList{"-p", "cputype='xeon'", "-l", "/core=", "job.sh"};
    // The JSON object keeps its keys sorted, so "a" comes before "b" although the document has
    // them the other way round. The number 1 is quoted like a text.
    QTest::newRow("properties in key order")
        << QByteArray(R"({"properties":{"b":"2","a":1},"script":"job.sh"})")
        << QStringList{"-p", "a='1' and b='2'", "-l", "/core=", "job.sh"};
    // A queue key with an empty value still produces "-q" and an empty argument; in the row above,
    // where the key is absent, "-q" is left out.
    QTest::newRow("empty queue") << QByteArray(R"({"script":"job.sh","queue":""})")
                                 << QStringList{"-l", "/core=", "job.sh", "-q", ""};
    // Double quotes hold words together and are then dropped, so the text becomes three arguments,
    // with "my job" as one of them.
    QTest::newRow("options split as a command line")
        << QByteArray(R"({"script":"job.sh","options":"-n \"my job\" --project=p1"})")
        << QStringList{"-l", "/core=", "job.sh", "-n", "my job", "--project=p1"};
    // Hostile values: each stays one argument, a quote cannot leave its value.
    QTest::newRow("hostile script") << QByteArray(R"({"script":"job.sh; rm -rf ~ #"})")
                                    << QStringList{"-l", "/core=", "job.sh; rm -rf ~ #"};
    // The raw string needs a delimiter of its own because the text contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    QTest::newRow("hostile walltime and queue")
        << QByteArray(R"j({"walltime":"1:0:0 -t besteffort","script":"job.sh","queue":"a \"b\" $(id)"})j")
        << QStringList{"-l", "/core=,walltime=1:0:0 -t besteffort", "job.sh", "-q", "a \"b\" $(id)"};
    // Each single quote inside a value is doubled, the SQL way of writing a quote within a text:
    // x' or '1'='1 becomes x'' or ''1''=''1 between the outer quotes.
    QTest::newRow("hostile cpu model")
        << QByteArray(R"({"properties":{"cpu_model":"x' or '1'='1"},"script":"job.sh"})")
        << QStringList{"-p", "cputype='x'' or ''1''=''1'", "-l", "/core=", "job.sh"};
    // The same doubling applies to ordinary properties; the percent sign passes through unchanged.
    QTest::newRow("hostile property value")
        << QByteArray(R"({"properties":{"host":"n1' or host like '%"},"script":"job.sh"})")
        << QStringList{"-p", "host='n1'' or host like ''%'", "-l", "/core=", "job.sh"};
}

void tst_zebDistributedResourceManagerOar::submitArguments()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    zebDistributedResourceManagerOar manager;
    QCOMPARE(manager.submit(QString::fromUtf8(document)), QString("4242"));
    // Comparing lists rather than a joined line also checks where each argument begins and ends.
    QCOMPARE(m_standIn->arguments("oarsub"), arguments);
}

void tst_zebDistributedResourceManagerOar::submitRefused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("not JSON") << QByteArray("script=job.sh");
    QTest::newRow("array") << QByteArray(R"([{"script":"job.sh"}])");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no script, no application") << QByteArray(R"({"resources":{"nodes":1,"cores":1}})");
    // Keys stand unquoted in the filter expression, so doubling quotes cannot help there, and a
    // key that is not a plain identifier makes the whole submission fail.
    QTest::newRow("key not an identifier") << QByteArray(R"({"properties":{"1=1 or host":"x"},"script":"job.sh"})");
    QTest::newRow("key with blank") << QByteArray(R"({"properties":{"a b":"x"},"script":"job.sh"})");
    // The raw string holds a JSON escape: the two backslashes decode to one, followed by a quote.
    QTest::newRow("value with backslash") << QByteArray(R"({"properties":{"host":"n1\\' or 1=1"},"script":"job.sh"})");
    // Here too JSON does the decoding, so the value ends in a real line break. The check covers
    // "cpu_model" as well as ordinary properties.
    QTest::newRow("value with line break") << QByteArray(R"({"properties":{"cpu_model":"x\n"},"script":"job.sh"})");
}

void tst_zebDistributedResourceManagerOar::submitRefused()
{
    QFETCH(QByteArray, document);
    zebDistributedResourceManagerOar manager;
    QCOMPARE(manager.submit(QString::fromUtf8(document)), QString("ERROR"));
    // The refusal has to come before oarsub is started, not from its reply.
    QCOMPARE(m_standIn->arguments("oarsub"), QStringList{"<not run>"});
}

// Some rows print a well-formed id and still expect "ERROR": the id counts only when the command
// finished normally with exit code 0.
void tst_zebDistributedResourceManagerOar::submitFailures_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failure"); // "", "crash" or "hang"
    QTest::addColumn<QString>("result");

    QTest::newRow("job id") << QByteArray("OAR_JOB_ID=77\n") << 0 << "" << "77";
    // The id line is looked for among all the output lines, as the admission rules may print their
    // own text first.
    QTest::newRow("job id after other lines") << QByteArray("[ADMISSION RULE] x\nOAR_JOB_ID=78\n") << 0 << "" << "78";
    QTest::newRow("no job id") << QByteArray("[ADMISSION RULE] rejected\n") << 0 << "" << "ERROR";
    QTest::newRow("exit code 1") << QByteArray("OAR_JOB_ID=79\n") << 1 << "" << "ERROR";
    QTest::newRow("crashed") << QByteArray("OAR_JOB_ID=80\n") << 0 << "crash" << "ERROR";
    QTest::newRow("does not finish") << QByteArray("OAR_JOB_ID=81\n") << 0 << "hang" << "ERROR";
}

void tst_zebDistributedResourceManagerOar::submitFailures()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(QString, failure);
    QFETCH(QString, result);
    m_standIn->setOutput("oarsub", output);
    m_standIn->setExitCode("oarsub", exitCode);
    // Set for every row, the successful ones included, so error output by itself must not make a
    // submission fail.
    m_standIn->setError("oarsub", "oarsub: refused\n");
    if (failure == "crash")
        m_standIn->setCrash("oarsub");
    // The pointer lets just the hanging row create a limit, and still keeps that limit alive past
    // the if block until submit() has returned.
    std::unique_ptr<CommandTimeLimit> limit;
    if (failure == "hang") {
        m_standIn->setHang("oarsub");
        limit.reset(new CommandTimeLimit(CommandTimeLimit::Short));
    }
    zebDistributedResourceManagerOar manager;
    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), result);
}

void tst_zebDistributedResourceManagerOar::endedJobLosesItsScript()
{
    zebDistributedResourceManagerOar manager;
    QCOMPARE(manager.submit(R"({"application":"/opt/solver"})"), QString("4242"));
    // The arguments are "-l", "/core=" and the script path, hence index 2. value() yields an empty
    // string if the list is shorter, so the next check fails cleanly instead of reading past the
    // end.
    const QString script = m_standIn->arguments("oarsub").value(2);
    QVERIFY(QFile::exists(script));
    // The end of another job leaves it; the end of its own removes it, and the
    // job stays known, so it can still be deleted.
    manager.jobEnded(QStringLiteral("17"));
    QVERIFY(QFile::exists(script));
    manager.jobEnded(QStringLiteral("4242"));
    QVERIFY(!QFile::exists(script));
    QCOMPARE(manager.submittedJobs(), QStringList{"4242"});
    QCOMPARE(manager.deljob("4242"), QString("OK"));
    QVERIFY(manager.submittedJobs().isEmpty());
}

void tst_zebDistributedResourceManagerOar::applicationScript()
{
    zebDistributedResourceManagerOar manager;
    const QString dir = QCoreApplication::applicationDirPath();
    // A relative program is looked up from the folder of the server program, and its arguments are
    // carried into the generated script.
    QCOMPARE(manager.submit(R"({"application":"bin/solver -n 4","queue":"q"})"), QString("4242"));
    QStringList first = m_standIn->arguments("oarsub");
    // These are "-l", "/core=", the script path, "-q" and "q".
    QCOMPARE(first.size(), 5);
    QCOMPARE(first.mid(3), (QStringList{"-q", "q"}));
    QCOMPARE(m_standIn->script("oarsub"), "#!/bin/bash\n" + dir.toUtf8() + "/bin/solver -n 4");
    // OAR reads the script when the job starts: it stays, owner-only, and the
    // next submission gets a file of its own.
    QFileInfo script(first.at(2));
    QVERIFY(script.exists());
    QCOMPARE(script.absolutePath(), dir);
    // The owner must have all three permission bits, and group and others none of them. Two masks
    // are used so that each half of the rule is checked on its own.
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(script.permissions() & owner, owner);
    QCOMPARE(script.permissions() & others, QFileDevice::Permissions());

    QCOMPARE(manager.submit(R"({"application":"/opt/solver"})"), QString("4242"));
    const QString second = m_standIn->arguments("oarsub").at(2);
    QVERIFY(second != first.at(2));
    // An absolute program path goes into the script as it stands, without the folder in front.
    QCOMPARE(m_standIn->script("oarsub"), QByteArray("#!/bin/bash\n/opt/solver"));
    QFile firstScript(first.at(2));
    QVERIFY(firstScript.open(QIODevice::ReadOnly));
    // The first job's script must be untouched by the second submission, since its job may not
    // have started yet.
    QVERIFY(firstScript.readAll().endsWith("/bin/solver -n 4"));
    firstScript.close();

    // Both jobs got id 4242 from the stand-in; deleting it removes the last one's script.
    QCOMPARE(manager.deljob("4242"), QString("OK"));
    QVERIFY(!QFile::exists(second));
    // The second submission took over the entry for 4242, so the manager no longer removes the
    // first script and the test has to do it.
    QFile::remove(first.at(2));

    // A refused submission leaves no script behind.
    m_standIn->setExitCode("oarsub", 1);
    QCOMPARE(manager.submit(R"({"application":"/opt/solver"})"), QString("ERROR"));
    // The path comes from the arguments oarsub did receive: the script existed during the call and
    // was removed after the exit code of 1.
    QVERIFY(!QFile::exists(m_standIn->arguments("oarsub").at(2)));
}

void tst_zebDistributedResourceManagerOar::deljob()
{
    zebDistributedResourceManagerOar manager;
    QCOMPARE(manager.deljob("4242"), QString("ERROR")); // not submitted here
    // An id this manager did not submit is turned down without running oardel at all.
    QCOMPARE(m_standIn->arguments("oardel"), QStringList{"<not run>"});

    QCOMPARE(manager.submit(R"({"script":"job.sh"})"), QString("4242"));
    m_standIn->setExitCode("oardel", 1);
    m_standIn->setError("oardel", "no such job\n");
    // A failing oardel leaves the job known to the manager, which is what lets the next attempt
    // succeed.
    QCOMPARE(manager.deljob("4242"), QString("ERROR"));
    // Drops both the behaviour set above and the recorded call, so the next deletion meets a
    // working command and the later "<not run>" check can hold.
    m_standIn->forget("oardel");
    QCOMPARE(manager.deljob("4242"), QString("OK"));
    QCOMPARE(m_standIn->arguments("oardel"), QStringList{"4242"});
    m_standIn->forget("oardel");
    QCOMPARE(manager.deljob("4242"), QString("ERROR")); // deleted already
    // The whole text is compared with the known ids, so two ids in one string match none of them
    // and do not reach oardel as arguments.
    QCOMPARE(manager.deljob("4242 4243"), QString("ERROR"));
    QCOMPARE(m_standIn->arguments("oardel"), QStringList{"<not run>"});
}

void tst_zebDistributedResourceManagerOar::status()
{
    zebDistributedResourceManagerOar manager;
    const QJsonObject document = jsonObject(manager.status());
    QCOMPARE(m_standIn->arguments("oarstat"), QStringList{"-fJ"});
    QCOMPARE(m_standIn->arguments("oarnodes"), (QStringList{"-J", "--sql", "host!=''"}));
    // Unlike the local manager's document, this one has no version key.
    QVERIFY(!document.contains("version"));

    const QJsonArray jobs = document.value("jobs").toArray();
    QCOMPARE(jobs.size(), 3);
    const QJsonObject running = jobs.at(0).toObject();
    QCOMPARE(running.value("id").toString(), QString("12"));
    QCOMPARE(running.value("username").toString(), QString("alice"));
    QCOMPARE(running.value("state").toString(), QString("running"));
    QCOMPARE(running.value("queue_time").toString(), QString("1766300000"));
    // Walltimes are passed on as text in differing forms: "12:00:00" here, "1:0:0" and "7200" for
    // the next two jobs.
    QCOMPARE(running.value("walltime").toString(), QString("12:00:00"));
    QCOMPARE(running.value("resources").toObject(), (QJsonObject{{"nodes", 1}, {"cores", 1}}));
    const QJsonObject scheduled = jobs.at(1).toObject();
    QCOMPARE(scheduled.value("state").toString(), QString("scheduled"));
    // A job can be listed with 0 nodes and still have a core count.
    QCOMPARE(scheduled.value("resources").toObject(), (QJsonObject{{"nodes", 0}, {"cores", 2}}));
    QCOMPARE(scheduled.value("walltime").toString(), QString("1:0:0"));
    const QJsonObject held = jobs.at(2).toObject();
    QCOMPARE(held.value("state").toString(), QString("blocked"));
    QCOMPARE(held.value("resources").toObject(), (QJsonObject{{"nodes", 0}, {"cores", 2}}));
    QCOMPARE(held.value("walltime").toString(), QString("7200"));

    const QJsonArray nodes = document.value("nodes").toArray();
    QCOMPARE(nodes.size(), 3);
    const QJsonObject a = nodes.at(0).toObject();
    QCOMPARE(a.value("name").toString(), QString("nodeA"));
    QCOMPARE(a.value("state").toString(), QString("free"));
    QCOMPARE(a.value("cpus").toInt(), 1);
    QCOMPARE(a.value("cores_busy").toInt(), 1);
    const QJsonArray aCores = a.value("cores").toArray();
    // The two entries differ in type: the idle core's id is a number, the busy core's a string,
    // and only the busy one names its job. Whole objects are compared, so a change to either form
    // shows up.
    QCOMPARE(aCores.at(0).toObject(), (QJsonObject{{"id", 1}}));
    QCOMPARE(aCores.at(1).toObject(), (QJsonObject{{"id", "2"}, {"job", "12"}}));
    // The properties are an array here, not an object as in the local manager, with the values in
    // its first element.
    QCOMPARE(a.value("properties").toArray().at(0).toObject(),
             (QJsonObject{{"cpu_arch", "x86_64"}, {"cpu_model", "xeon"}}));
    const QJsonObject b = nodes.at(1).toObject();
    QCOMPARE(b.value("state").toString(), QString("down"));
    // A node without known properties still has that first element, as an empty object.
    QCOMPARE(b.value("properties").toArray().at(0).toObject(), QJsonObject());
    const QJsonObject c = nodes.at(2).toObject();
    QCOMPARE(c.value("state").toString(), QString("standby"));
    QCOMPARE(c.value("cpus").toInt(), 2);
    QCOMPARE(c.value("properties").toArray().at(0).toObject().value("cpu_model").toString(), QString("opteron"));
}

void tst_zebDistributedResourceManagerOar::statusFailures_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("failure"); // "garbage", "crash" or "hang"
    QTest::newRow("oarstat garbage") << "oarstat" << "garbage";
    QTest::newRow("oarnodes garbage") << "oarnodes" << "garbage";
    QTest::newRow("oarstat crashed") << "oarstat" << "crash";
    QTest::newRow("oarnodes does not finish") << "oarnodes" << "hang";
}

void tst_zebDistributedResourceManagerOar::statusFailures()
{
    QFETCH(QString, tool);
    QFETCH(QString, failure);
    // The command ends normally here, so what has to be noticed is that the text is not JSON.
    if (failure == "garbage")
        m_standIn->setOutput(tool, "OAR is down\n");
    else if (failure == "crash")
        m_standIn->setCrash(tool);
    // Created for the hanging row alone, and alive until status() has returned.
    std::unique_ptr<CommandTimeLimit> limit;
    if (failure == "hang") {
        m_standIn->setHang(tool);
        limit.reset(new CommandTimeLimit(CommandTimeLimit::Short));
    }
    zebDistributedResourceManagerOar manager;
    // One failing command empties the whole answer, so a caller does not receive jobs without
    // nodes or nodes without jobs.
    QCOMPARE(manager.status(), QByteArray());
}

// The macro creates the QCoreApplication that applicationDirPath() in applicationScript() depends
// on.
QTEST_GUILESS_MAIN(tst_zebDistributedResourceManagerOar)
#include "tst_zebDistributedResourceManagerOar.moc"
