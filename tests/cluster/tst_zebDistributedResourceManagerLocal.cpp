/*
 * Drives the local resource manager against real child processes and compares what it returns with
 * what the processes did. A test sets the ZEB_JOB_* variables and the settings store, builds a
 * manager, submits a JSON document and then looks at the id, the status document or the job's own
 * record of its arguments. The variables and settings have to be in place before the submission,
 * since the job reads its environment when it starts. Unless ZEB_JOB_ID says otherwise, the job
 * reports its pid as its id, so an id can be handed straight to alive() and recordedArguments().
 * The record folder is shared by the whole run, while init() resets settings and variables for
 * each test.
 */
#include "StandIn.h"

#include <zebDistributedResourceManagerLocal.h>

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The macro holds a string literal, which the compiler joins to the rest of the path. The script
// plays two parts: it is the submitted job, and in arguments() also the launcher.
const QString job = QStringLiteral(ZEB_FIXTURES_DIR "/cluster/job.sh");
// How long a check waits for a process to start or end: a busy machine may
// take seconds, an idle one returns at once.
constexpr int patience = 30000;

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// has not been waited for still counts as existing. The text must be a decimal pid: anything else
// converts to 0, and kill(0, 0) asks about the caller's own process group and succeeds, so "ERROR"
// would look alive.
bool alive(const QString &pid)
{
    return ::kill(pid_t(pid.toLongLong()), 0) == 0;
}

// A negative node count leaves the "resources" key out, while 0 writes it with zero nodes, so both
// cases can be tested apart. For example ("a.sh", 2, 4) gives
// {"application":"a.sh","resources":{"cores":4,"nodes":2}}.
QString submitDocument(const QString &application, int nodes, int cores)
{
    QJsonObject document{{"application", application}};
    if (nodes >= 0)
        document.insert("resources", QJsonObject{{"nodes", nodes}, {"cores", cores}});
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

} // namespace

// The local manager starts real child processes: the fixture job.sh records
// the arguments it was started with and prints the job-id line.
class tst_zebDistributedResourceManagerLocal : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests among the private slots by name: a slot ending in _data fills the
    // table for the slot with the same stem, which then runs once per row. init() and cleanup()
    // surround each row, not just each function.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void arguments_data();
    void arguments();
    void statusWithoutJobs();
    void statusWithJobs();
    void jobThatEndsByItself();
    void jobIdLine_data();
    void jobIdLine();
    void noJobIdLine_data();
    void noJobIdLine();
    void refused_data();
    void refused();
    void errorOutputIsKept();
    void deljob();
    void sameIdTwice();
    void keepOutputFiles_data();
    void keepOutputFiles();
    void throughMpirun();

private:
    QStringList recordedArguments(const QString &pid) const;
    void setLauncher(const QString &path, const QString &arguments);

    // Serves as the home folder of the run, so the settings file vanishes with this object.
    QTemporaryDir m_config;
    // Holds one job.<pid>.args file for each job that got as far as writing its record. The files
    // stay until the run ends, so a test that looks for new ones has to compare with an earlier
    // listing.
    QTemporaryDir m_records;
    // Host name with dots turned into underscores ("a.b" becomes "a_b"), the prefix of the
    // launcher's settings keys.
    QString m_host;
    QString m_relativeJob;
    // Absolute path of the copied job, kept so that cleanupTestCase() can remove the copy from the
    // program folder.
    QString m_relativeJobPath;
};

// The environment is changed first, because init() empties the settings store before the first
// test.
void tst_zebDistributedResourceManagerLocal::initTestCase()
{
    // The settings store must live in a folder of this run, never the user's:
    // in test mode it lies below the home folder, which every run of the
    // suite shares unless the run brings its own.
    qputenv("HOME", m_config.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_config.filePath(QStringLiteral("config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // If this fails, QtTest runs none of the test functions, so init() does not get to clear a
    // store outside the temporary folder.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(m_config.path()));
    qputenv("ZEB_STANDIN_DIR", m_records.path().toLocal8Bit());
    m_host = QHostInfo::localHostName().replace('.', '_');

    // An application given by a relative path lives next to the server program.
    m_relativeJob = QStringLiteral("zebLocalJob-%1.sh").arg(QCoreApplication::applicationPid());
    m_relativeJobPath = QCoreApplication::applicationDirPath() + '/' + m_relativeJob;
    // QFile::copy() carries the permissions over, so the copy stays executable, and it refuses to
    // overwrite. The pid in the name keeps runs that share the program folder apart.
    QVERIFY(QFile::copy(job, m_relativeJobPath));
}

// Gives each row the default state: no launcher, default output handling, and a job that prints
// its own pid as id.
void tst_zebDistributedResourceManagerLocal::init()
{
    QSettings(QStringLiteral("velko"), QStringLiteral("zeb")).clear();
    for (const char *name : {"ZEB_JOB_BEFORE", "ZEB_JOB_SECONDS", "ZEB_JOB_SILENT", "ZEB_JOB_ID"})
        qunsetenv(name);
}

// Runs after failed tests too, so settings and job variables do not outlast the test that set
// them, even the last one.
void tst_zebDistributedResourceManagerLocal::cleanup()
{
    init();
}

void tst_zebDistributedResourceManagerLocal::cleanupTestCase()
{
    QFile::remove(m_relativeJobPath);
}

// Returns the arguments in the order the job received them. A missing record gives a marker
// instead of an empty list, so "did not run" and "ran without arguments" stay distinct.
QStringList tst_zebDistributedResourceManagerLocal::recordedArguments(const QString &pid) const
{
    QFile file(m_records.filePath(QStringLiteral("job.%1.args").arg(pid)));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not run>")};
    QStringList list;
    const QList<QByteArray> parts = file.readAll().split('\0');
    // Every argument ends with a NUL, so the split leaves one empty part at the end, which the
    // loop skips. "-i\0in.txt\0" splits into three parts and yields two arguments, while a lone
    // "\0" yields one empty argument.
    for (int i = 0; i + 1 < parts.size(); ++i)
        list << QString::fromUtf8(parts.at(i));
    return list;
}

// Must be called before the manager is used. A null argument text leaves the third key unset,
// whereas an empty one stores an empty value. The settings object writes its values out when it
// goes out of scope here.
void tst_zebDistributedResourceManagerLocal::setLauncher(const QString &path, const QString &arguments)
{
    QSettings settings(QStringLiteral("velko"), QStringLiteral("zeb"));
    settings.beginGroup(QStringLiteral("distributed"));
    settings.setValue(m_host + "_server_mpirun_path", path);
    settings.setValue(m_host + "_server_mpirun", "test launcher");
    if (!arguments.isNull())
        settings.setValue(m_host + "_server_mpirun_args", arguments);
}

// Without a launcher the process count follows the job's own arguments as "-np" and nodes times
// cores: 2 nodes with 4 cores give 8. With a launcher and two nodes, "-np" comes first, then the
// launcher's arguments, the program and the program's arguments.
void tst_zebDistributedResourceManagerLocal::arguments_data()
{
    QTest::addColumn<QString>("application"); // %1: the job next to the server program, %2: its absolute path
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("cores");
    QTest::addColumn<QString>("launcherArguments"); // null: no launcher
    QTest::addColumn<QStringList>("arguments");     // %2 as above

    QTest::newRow("relative with arguments, one node") << "%1 -i in.txt" << 1 << 4 << QString()
                                                       << QStringList{"-i", "in.txt", "-np", "4"};
    // An application without arguments of its own gets one empty argument ahead of "-np".
    QTest::newRow("alone, one node") << "%1" << 1 << 4 << QString() << QStringList{"", "-np", "4"};
    QTest::newRow("two nodes") << "%1 -i in.txt" << 2 << 4 << QString()
                               << QStringList{"-i", "in.txt", "-np", "8", ""};
    QTest::newRow("no resources") << "%2 -x" << -1 << 0 << QString() << QStringList{"-x"};
    // The four cores are ignored as well: no "-np" appears, just as when the resources are left
    // out.
    QTest::newRow("zero nodes count as no resources") << "%2 -x" << 0 << 4 << QString() << QStringList{"-x"};
    // No shell: operators and substitutions are plain arguments.
    QTest::newRow("no shell") << "%1 a;id $(id) >out" << 1 << 1 << QString()
                              << QStringList{"a;id", "$(id)", ">out"};
    QTest::newRow("launcher, two nodes") << "%1 -x" << 2 << 4 << ""
                                         << QStringList{"-np", "8", "%2", "-x"};
    // The trailing blank in the launcher's arguments must not turn into an empty argument. The
    // count is 2 * 1 = 2.
    QTest::newRow("launcher with arguments") << "%1 -x" << 2 << 1 << "--oversubscribe "
                                             << QStringList{"-np", "2", "--oversubscribe", "%2", "-x"};
    // On one node the launcher still starts the program, but gets no "-np" in spite of the four
    // cores.
    QTest::newRow("launcher, one node") << "%2" << 1 << 4 << "" << QStringList{"%2"};
}

void tst_zebDistributedResourceManagerLocal::arguments()
{
    QFETCH(QString, application);
    QFETCH(int, nodes);
    QFETCH(int, cores);
    QFETCH(QString, launcherArguments);
    QFETCH(QStringList, arguments);
    // With the job script as launcher, the record shows the command line the launcher received,
    // program path included. No second process is needed to see it.
    if (!launcherArguments.isNull())
        setLauncher(job, launcherArguments);
    for (QString &argument : arguments)
        argument.replace("%2", m_relativeJobPath);

    zebDistributedResourceManagerLocal manager;
    const QString id = manager.submit(
        submitDocument(application.replace("%1", m_relativeJob).replace("%2", m_relativeJobPath), nodes, cores));
    QVERIFY(id != "ERROR");
    // The record is read without waiting, which relies on the job writing it before it prints the
    // id line that lets submit() return.
    QCOMPARE(recordedArguments(id), arguments);
    QCOMPARE(manager.deljob(id), QString("OK"));
}

void tst_zebDistributedResourceManagerLocal::statusWithoutJobs()
{
    zebDistributedResourceManagerLocal manager;
    const QJsonObject document = jsonObject(manager.status());
    QCOMPARE(document.value("version").toString(), QString("1.1"));
    QCOMPARE(document.value("jobs").toArray(), QJsonArray());
    const QJsonArray nodes = document.value("nodes").toArray();
    QCOMPARE(nodes.size(), 1);
    const QJsonObject node = nodes.at(0).toObject();
    QCOMPARE(node.value("name").toString(), QString("localhost"));
    QCOMPARE(node.value("state").toString(), QString("free"));
    QCOMPARE(node.value("cores_busy").toInt(), 0);
    QCOMPARE(node.value("properties").toObject(), (QJsonObject{{"cpu_arch", "x86_64"}, {"ethernet", "1G"}}));
    const QJsonArray cores = node.value("cores").toArray();
    QCOMPARE(cores.size(), QThread::idealThreadCount());
    // Comparing whole objects also proves that an idle core has no "job" key. The ids are numbers
    // counted from 0.
    for (int i = 0; i < cores.size(); ++i)
        QCOMPARE(cores.at(i).toObject(), (QJsonObject{{"id", i}}));
}

// Submits one job by "script" and one by "application"; both must show up alike, each with one
// node and one core although neither document asks for resources.
void tst_zebDistributedResourceManagerLocal::statusWithJobs()
{
    zebDistributedResourceManagerLocal manager;
    const QString first = manager.submit(QString(R"({"script":"%1"})").arg(job));
    const QString second = manager.submit(submitDocument(job, -1, 0));
    QVERIFY(first != "ERROR" && second != "ERROR");

    const QJsonObject document = jsonObject(manager.status());
    const QJsonArray jobs = document.value("jobs").toArray();
    QCOMPARE(jobs.size(), 2);
    const QJsonObject node = document.value("nodes").toArray().at(0).toObject();
    QCOMPARE(node.value("cores_busy").toInt(), 2);
    const QJsonArray cores = node.value("cores").toArray();
    // The loop below reads the second core, which a machine with a single ideal thread does not
    // list.
    if (cores.size() < 2)
        QSKIP("needs two ideal threads");
    for (int i = 0; i < 2; ++i) {
        // Cores are handed out in the order of the job list: core 0 carries the first listed job,
        // core 1 the second.
        QCOMPARE(cores.at(i).toObject().value("job"), jobs.at(i).toObject().value("id"));
        QCOMPARE(jobs.at(i).toObject(),
                 (QJsonObject{{"id", jobs.at(i).toObject().value("id")}, {"username", "me"}, {"queue", "default"},
                              {"queue_time", ""}, {"start_time", ""}, {"walltime", "12:0:0"}, {"state", "running"},
                              {"resources", QJsonObject{{"nodes", 1}, {"cores", 1}}}}));
    }
    // The third core must be idle. With exactly two cores the index wraps, 2 % 2 = 0, to a busy
    // core, and the second condition lets that case pass.
    QVERIFY(!cores.at(2 % cores.size()).toObject().contains("job") || cores.size() == 2);
    // Compared as sets, because the order of the list need not be the order of submission.
    QCOMPARE(QSet<QString>({jobs.at(0).toObject().value("id").toString(), jobs.at(1).toObject().value("id").toString()}),
             QSet<QString>({first, second}));
    QCOMPARE(recordedArguments(first), QStringList{""}); // a script gets one empty argument
}

void tst_zebDistributedResourceManagerLocal::jobThatEndsByItself()
{
    qputenv("ZEB_JOB_SECONDS", "0");
    zebDistributedResourceManagerLocal manager;
    const QString id = manager.submit(submitDocument(job, -1, 0));
    QVERIFY(id != "ERROR");
    QTRY_VERIFY_WITH_TIMEOUT(!alive(id), patience);
    // The manager learns of the end from its event loop.
    auto state = [&manager] {
        // With an empty job list at(0) gives an undefined value and the chain ends in an empty
        // string, so the check below simply tries again.
        return jsonObject(manager.status()).value("jobs").toArray().at(0).toObject().value("state").toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(state(), QString("exiting"), patience);
    const QJsonObject document = jsonObject(manager.status());
    const QJsonObject node = document.value("nodes").toArray().at(0).toObject();
    // An ended job gives up its core at once but stays in the list as "exiting" until deljob()
    // takes it out.
    QCOMPARE(node.value("cores_busy").toInt(), 0);
    QVERIFY(!node.value("cores").toArray().at(0).toObject().contains("job"));
    QCOMPARE(manager.deljob(id), QString("OK"));
    QCOMPARE(jsonObject(manager.status()).value("jobs").toArray(), QJsonArray());
}

// The doubled backslashes pass a backslash and an "n" to the job, not a line break.
void tst_zebDistributedResourceManagerLocal::jobIdLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("jobid"); // empty: the job's pid
    QTest::addColumn<QString>("expected");
    QTest::newRow("first line") << QByteArray() << QByteArray("1234") << "1234";
    // A line without an equals sign and one without a value are both passed over, so the id comes
    // from the later line with 77.
    QTest::newRow("after other lines") << QByteArray("starting\\nZEB_JOBID\\nZEB_JOBID=\\n") << QByteArray("77") << "77";
    QTest::newRow("blank after the equals sign") << QByteArray() << QByteArray(" 1234") << " 1234";
    // Runs of blanks shrink to one and trailing ones go, while the row above shows that a leading
    // blank stays. The id is used in exactly this form for deljob().
    QTest::newRow("inner blanks shortened") << QByteArray() << QByteArray("a   b  ") << "a b";
}

void tst_zebDistributedResourceManagerLocal::jobIdLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, jobid);
    QFETCH(QString, expected);
    qputenv("ZEB_JOB_BEFORE", before);
    qputenv("ZEB_JOB_ID", jobid);
    zebDistributedResourceManagerLocal manager;
    QCOMPARE(manager.submit(submitDocument(job, -1, 0)), expected);
    QCOMPARE(manager.deljob(expected), QString("OK"));
}

void tst_zebDistributedResourceManagerLocal::noJobIdLine_data()
{
    QTest::addColumn<QByteArray>("seconds");
    QTest::addColumn<QByteArray>("before");
    // A running job outlives CTest's limit on the test: the submission has
    // to give up on it, not wait for its end.
    QTest::newRow("silent and ending") << QByteArray("0") << QByteArray();
    QTest::newRow("silent and running") << QByteArray("600") << QByteArray();
    QTest::newRow("other output only") << QByteArray("600") << QByteArray("hello\\n");
}

void tst_zebDistributedResourceManagerLocal::noJobIdLine()
{
    QFETCH(QByteArray, seconds);
    QFETCH(QByteArray, before);
    qputenv("ZEB_JOB_SECONDS", seconds);
    qputenv("ZEB_JOB_SILENT", "1");
    qputenv("ZEB_JOB_BEFORE", before);

    // Earlier tests left records in the same folder, so the job of this test is found by
    // difference.
    const QStringList earlier = QDir(m_records.path()).entryList({"job.*.args"});
    {
        // Locals are destroyed in reverse order, so the manager goes first and its destructor
        // still runs while the limit object exists.
        CommandTimeLimit limit(CommandTimeLimit::Short);
        zebDistributedResourceManagerLocal manager;
        QCOMPARE(manager.submit(submitDocument(job, -1, 0)), QString("ERROR"));
        QCOMPARE(jsonObject(manager.status()).value("jobs").toArray(), QJsonArray());
    }
    // The process is not left running unaccounted.
    QStringList started = QDir(m_records.path()).entryList({"job.*.args"});
    for (const QString &record : earlier)
        started.removeAll(record);
    // (A job given up on before it got as far as its record has gone too.)
    QVERIFY(started.size() <= 1);
    // The pid is the second part of the file name: "job.123.args" gives "123".
    for (const QString &record : qAsConst(started))
        QTRY_VERIFY_WITH_TIMEOUT(!alive(record.section('.', 1, 1)), patience);
}

void tst_zebDistributedResourceManagerLocal::refused_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("not JSON") << "application=job.sh";
    QTest::newRow("array") << R"(["job.sh"])";
    QTest::newRow("empty") << "";
    QTest::newRow("no script, no application") << R"({"resources":{"nodes":1,"cores":1}})";
    // The document itself is valid here; the refusal comes from a program that cannot be started.
    QTest::newRow("program missing") << R"({"script":"/nonexistent/job.sh"})";
}

void tst_zebDistributedResourceManagerLocal::refused()
{
    QFETCH(QString, document);
    zebDistributedResourceManagerLocal manager;
    QCOMPARE(manager.submit(document), QString("ERROR"));
}

void tst_zebDistributedResourceManagerLocal::errorOutputIsKept()
{
    zebDistributedResourceManagerLocal manager;
    const QString first = manager.submit(submitDocument(job, -1, 0));
    const QString second = manager.submit(submitDocument(job, -1, 0));
    QVERIFY(first != "ERROR" && second != "ERROR");
    // Opens the file afresh on each attempt to see text added since. A file that cannot be opened
    // counts as empty, which keeps the wait going.
    auto errors = [&manager] {
        QFile file(manager.errorFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Error output travels apart from the id line, so it may arrive after submit() has returned.
    // Both jobs write to the same file, and the second must not displace the text of the first.
    QTRY_VERIFY_WITH_TIMEOUT(errors().contains(QString("job %1 error output").arg(second).toUtf8()), patience);
    QVERIFY(errors().contains(QString("job %1 error output").arg(first).toUtf8()));
}

void tst_zebDistributedResourceManagerLocal::deljob()
{
    zebDistributedResourceManagerLocal manager;
    // Process 1 exists, but this manager did not submit it, so it must be left alone.
    QCOMPARE(manager.deljob("1"), QString("ERROR"));
    const QString id = manager.submit(submitDocument(job, -1, 0));
    QVERIFY(alive(id));
    QCOMPARE(manager.deljob(id), QString("OK"));
    // Checked without waiting: by the time deljob() returns, the process must have ended and been
    // collected.
    QVERIFY(!alive(id));
    QCOMPARE(manager.deljob(id), QString("ERROR"));
}

// When the reported id is a fixed word, it no longer tells the pid, so the pid is taken from the
// name of the new record file. The second submission takes over the entry of the first, which
// leaves one job in the list for two processes.
void tst_zebDistributedResourceManagerLocal::sameIdTwice()
{
    qputenv("ZEB_JOB_ID", "same");
    QString firstPid;
    {
        zebDistributedResourceManagerLocal manager;
        const QStringList before = QDir(m_records.path()).entryList({"job.*.args"});
        QCOMPARE(manager.submit(submitDocument(job, -1, 0)), QString("same"));
        QStringList started = QDir(m_records.path()).entryList({"job.*.args"});
        for (const QString &record : before)
            started.removeAll(record);
        QCOMPARE(started.size(), 1);
        firstPid = started.first().section('.', 1, 1);
        QCOMPARE(manager.submit(submitDocument(job, -1, 0)), QString("same"));
        const QJsonArray jobs = jsonObject(manager.status()).value("jobs").toArray();
        QCOMPARE(jobs.size(), 1);
        QVERIFY(alive(firstPid)); // the earlier process is left running while the manager lives
    }
    QTRY_VERIFY_WITH_TIMEOUT(!alive(firstPid), patience); // and does not outlive it
}

void tst_zebDistributedResourceManagerLocal::keepOutputFiles_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("removed") << false;
    QTest::newRow("kept") << true;
}

void tst_zebDistributedResourceManagerLocal::keepOutputFiles()
{
    QFETCH(bool, keep);
    // Written before the manager exists. Unlike the launcher keys, this one carries no host
    // prefix.
    QSettings(QStringLiteral("velko"), QStringLiteral("zeb")).setValue("distributed/keep_output_files", keep);
    QString errorFile;
    {
        zebDistributedResourceManagerLocal manager;
        const QString id = manager.submit(submitDocument(job, -1, 0));
        QVERIFY(id != "ERROR");
        // The name is saved now because the manager is gone when the file's fate is checked.
        errorFile = manager.errorFileName();
        QVERIFY(QFile::exists(errorFile));
        // Masks out all but the read and write bits for other users and expects neither to be set.
        QCOMPARE(QFileInfo(errorFile).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
    // The manager's end decides: the file is still there inside the block and goes with the
    // manager unless the setting keeps it.
    QCOMPARE(QFile::exists(errorFile), keep);
    QFile::remove(errorFile);
}

void tst_zebDistributedResourceManagerLocal::throughMpirun()
{
    const QString mpirun = QStandardPaths::findExecutable("mpirun");
    if (mpirun.isEmpty())
        QFAIL("mpirun is missing (scripts/setup.sh installs openmpi-bin)");
    // Open MPI refuses root unless told twice; the library leaves that to its caller.
    qputenv("OMPI_ALLOW_RUN_AS_ROOT", "1");
    qputenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    // Limits Open MPI's message transport to a process talking to itself, which is enough since
    // the ranks are scripts that exchange no messages.
    qputenv("OMPI_MCA_btl", "self");
    setLauncher(mpirun, "--oversubscribe ");

    zebDistributedResourceManagerLocal manager;
    QString id;
    {
        CommandTimeLimit limit(CommandTimeLimit::Patient);
        // 2 nodes with 1 core each make two ranks.
        id = manager.submit(submitDocument(m_relativeJob + " -r", 2, 1));
    }
    QVERIFY2(id != "ERROR", "mpirun did not start the job");
    // The id is the pid of a rank, not of mpirun, since the script prints it. Its record therefore
    // holds just the job's own argument and none of the launcher's.
    QCOMPARE(recordedArguments(id), QStringList{"-r"});
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_records.path()).entryList({"job.*.args"}).size() >= 2, true,
                              patience); // both ranks ran
    QCOMPARE(jsonObject(manager.status()).value("jobs").toArray().at(0).toObject().value("state").toString(),
             QString("running"));
    QCOMPARE(manager.deljob(id), QString("OK"));
    // The rank is a child of mpirun, not of the manager, so its end may lag behind deljob() and
    // has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(id), patience); // the rank goes with its launcher
}

// Creates a QCoreApplication, which supplies the event loop and the program folder used above
// without needing a display. The .moc file is included because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(tst_zebDistributedResourceManagerLocal)
#include "tst_zebDistributedResourceManagerLocal.moc"
