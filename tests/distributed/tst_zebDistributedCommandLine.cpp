/*
 * Checks the command line from outside by starting a probe program as a child process and judging
 * its exit code, its output and the JSON object it prints. The tests go through run(), which gives
 * the child a controlled environment and a temporary home and collects everything into a Result.
 * The data rows pair options and environment with the hosts, ranks and messages they should lead
 * to. Bad input is expected to produce a message on standard error and a normal exit, apart from
 * faulty options, which end the program with code 1.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Runs the probe program, a real distributed program, in a child process
// with a home of its own.
class tst_zebDistributedCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // The initial values stand for a child that did not finish: exit code -1 and an empty state,
    // so a test expecting 0 fails without further checks.
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QJsonObject state;
    };

    // Starts the probe with the given arguments and waits for its end. Entries in environment are
    // added last and so override the prepared ones; a non-empty prlimit holds options for the
    // prlimit tool, which then starts the probe under those limits.
    Result run(const QStringList &arguments, const QMap<QString, QString> &environment = {},
               const QStringList &prlimit = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, configuration and data all point into the temporary directory, so settings of the
        // account running the tests do not leak in.
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        // Removed before the caller's entries are inserted, so a row can still set one of these on
        // purpose.
        for (const char *name : {"PBS_NODEFILE", "OAR_NODEFILE", "ZEB_NUM_PROCS", "QT_QPA_PLATFORM"})
            env.remove(name);
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        // Logging to the console is what lets the tests look for messages in the captured output.
        const QStringList probe = QStringList{"-logfile", "console"} + arguments;
        // The "--" ends the options of prlimit; what follows is the command it runs.
        if (prlimit.isEmpty())
            process.start(QStringLiteral(ZEB_PROBE), probe);
        else
            process.start(QStringLiteral("prlimit"), prlimit + QStringList{"--", QStringLiteral(ZEB_PROBE)} + probe);
        Result result;
        // A child that hangs for 60 seconds, or does not start, gives the default Result. The
        // QProcess destructor kills a child that is still running.
        if (!process.waitForFinished(60000))
            return result;
        // A crash has no meaningful exit code, so it is mapped to -1 and cannot be mistaken for a
        // normal end with 0.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        // The state is the line that starts with a brace; other output is passed over. If several
        // lines match, the last one counts, and a line that is not valid JSON gives an empty
        // object.
        const QList<QByteArray> lines = result.out.split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith('{'))
                result.state = QJsonDocument::fromJson(line).object();
        }
        return result;
    }

    // Writes contents to a file of that name in the temporary home, replacing an earlier one, and
    // returns its full path for use in PBS_NODEFILE.
    QString nodeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void help()
    {
        const Result result = run({"--help"});
        QCOMPARE(result.exitCode, 0);
        // QT_QPA_PLATFORM was removed from the environment by run(), so the platform name is not
        // inherited from the caller.
        QVERIFY(result.out.startsWith("platform=minimal\n"));
        // Qt wraps long help texts; compare with the blanks collapsed.
        const QString help = QString::fromUtf8(result.out).simplified();
        const QStringList expected{
            "--policy <qthread|mpi|mpi3>", "zebDistributed policy (default is qthread)",
            "--np <int>", "number of processes",
            "--no-spawn", "disable spawning",
            "--nt <int>", "number of threads (for hybrid plugins)",
            "--wrapper <command>", "use wrapper command when spawning processes",
            "--smp <single|funneled|serialized|multiple>", "smp option (disabled by default)",
            "--hosts <hostname>", "hosts (multiple hosts can be specified)",
            "--distributed-settings <filename>", "zebDistributed settings file",
            "--settings <filename>"};
        // The distributed options come first, in this order, then the standard ones.
        int at = 0;
        // Each search starts behind the previous match. A text that stands earlier in the help is
        // therefore not found, and a wrong order fails just like a missing entry.
        for (const QString &text : expected) {
            const int found = help.indexOf(text, at);
            QVERIFY2(found >= 0, qPrintable(text + " missing or out of order in\n" + help));
            at = found + text.size();
        }
    }

    // Runs that stop before the ranks start. An empty output column places no demand on the text,
    // since every string contains the empty one.
    void endsEarly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "zebDistributedProbe 2.5";
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << 1 << "";
        QTest::newRow("np without value") << QStringList{"-np"} << 1 << "";
    }
    void endsEarly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        const Result result = run(arguments);
        QTEST(result.exitCode, "exitCode");
        // No JSON object was printed, which shows that the program ended before reporting a state.
        QVERIFY(result.state.isEmpty());
        QVERIFY(QString::fromUtf8(result.out).contains(output));
    }

    // Each row names the environment and options of one run and what its
    // policy and ranks come to.
    void ranks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The contents of the node file, not its path; a null array leaves PBS_NODEFILE unset. The
        // procs column treats null the same way.
        QTest::addColumn<QByteArray>("pbs");
        QTest::addColumn<QByteArray>("procs");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("ranks");
        QTest::addColumn<QString>("error");
        QTest::newRow("defaults") << QStringList() << QByteArray() << QByteArray() << QStringList{"localhost"} << 1 << "";
        QTest::newRow("nw") << QStringList{"-nw", "-np", "2"} << QByteArray() << QByteArray() << QStringList{"localhost", "localhost"} << 2 << "";
        // One line of the node file stands for one rank, so n1 listed twice gets two ranks and the
        // total is 3.
        QTest::newRow("pbs node file") << QStringList() << QByteArray("n1\nn1\nn2\n") << QByteArray()
                                       << QStringList{"n1", "n1", "n2"} << 3 << "";
        // The count cuts the list from its end: of n1, n1, n2 the first two remain.
        QTest::newRow("pbs node file, np 2") << QStringList{"-np", "2"} << QByteArray("n1\nn1\nn2\n") << QByteArray()
                                             << QStringList{"n1", "n1"} << 2 << "";
        QTest::newRow("ZEB_NUM_PROCS") << QStringList() << QByteArray() << QByteArray("3")
                                       << QStringList{"localhost", "localhost", "localhost"} << 3 << "";
        // A refused variable is reported and then ignored, so the two hosts of the node file still
        // decide the number of ranks.
        QTest::newRow("ZEB_NUM_PROCS refused") << QStringList() << QByteArray("n1\nn2\n") << QByteArray("abc")
                                               << QStringList{"n1", "n2"} << 2 << "ZEB_NUM_PROCS is not a positive number";
        QTest::newRow("np refused") << QStringList{"-np", "zero"} << QByteArray() << QByteArray()
                                    << QStringList{"localhost"} << 1 << "option np is not a positive number";
    }
    void ranks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, pbs);
        QFETCH(QByteArray, procs);
        QFETCH(QStringList, hosts);
        QFETCH(QString, error);
        QMap<QString, QString> environment;
        // The row's name serves as the file name, which gives each row its own node file; such a
        // name must not contain a slash.
        if (!pbs.isNull())
            environment.insert("PBS_NODEFILE", nodeFile(QTest::currentDataTag(), pbs));
        if (!procs.isNull())
            environment.insert("ZEB_NUM_PROCS", QString::fromUtf8(procs));
        const Result result = run(arguments, environment);
        // Rows with a refused value also expect 0: the error is a message, not a reason to stop.
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.state.value("type").toString(), QString("qthread"));
        QStringList seen;
        for (const QJsonValue &host : result.state.value("hosts").toArray())
            seen << host.toString();
        QCOMPARE(seen, hosts);
        QTEST(result.state.value("ranks").toInt(), "ranks");
        const QString err = QString::fromUtf8(result.err);
        // Rows without an expected error fail on any ERROR text in standard error, not just on the
        // known messages.
        if (error.isEmpty())
            QVERIFY2(!err.contains("ERROR"), qPrintable(err));
        else
            QVERIFY2(err.contains("ERROR") && err.contains(error), qPrintable(err));
    }

    // Files and counts a careless user hands over: each is refused with a
    // message, and the program goes on with its defaults instead of hanging
    // or aborting.
    void carelessInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Here the column is a path handed over as it stands, unlike in ranks_data(), where it
        // holds file contents.
        QTest::addColumn<QString>("pbs");
        QTest::addColumn<int>("ranks");
        QTest::addColumn<QString>("error");
        // Just the path is made here; the FIFO itself is created by carelessInput() when its first
        // row runs.
        const QString fifo = m_home.filePath("fifo");
        QTest::newRow("settings a FIFO") << QStringList{"--settings", fifo} << QString() << 1
                                         << fifo + " is not a regular file";
        QTest::newRow("distributed settings a FIFO") << QStringList{"-distributed-settings", fifo} << QString() << 1
                                                     << fifo + " is not a regular file";
        QTest::newRow("settings a folder") << QStringList{"--settings", m_home.path()} << QString() << 1
                                           << "is a folder";
        // Reading this device does not reach an end, so a program that read the node file to its
        // end would hang.
        QTest::newRow("node file a device") << QStringList() << QStringLiteral("/dev/zero") << 1
                                            << "the node file /dev/zero is not a regular file";
        QTest::newRow("node file a FIFO") << QStringList() << fifo << 1 << "is not a regular file";
        // A count beyond the limit starts no rank at all, rather than a reduced number, and the
        // program still exits with 0.
        QTest::newRow("more ranks than threads") << QStringList{"-np", "999999"} << QString() << 0
                                                 << "999999 ranks are more than the";
    }
    void carelessInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, pbs);
        QFETCH(int, ranks);
        QFETCH(QString, error);
        const QString fifo = m_home.filePath("fifo");
        // The first row creates the FIFO and the later ones reuse it. Opening a FIFO for reading
        // blocks until a writer comes, and there is none, so a program that opened it would run
        // into the timeout of run() and return -1.
        if (!QFileInfo::exists(fifo))
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QMap<QString, QString> environment;
        if (!pbs.isEmpty())
            environment.insert("PBS_NODEFILE", pbs);
        const Result result = run(arguments, environment);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.state.value("ranks").toInt(), ranks);
        const QString err = QString::fromUtf8(result.err);
        QVERIFY2(err.contains(error), qPrintable(err));
    }

    // A thousand ranks cost what their work needs: no table of every pair is
    // made before two ranks talk.
    void manyRanksStaySmall()
    {
        // A table of all pairs would have 1000 * 1000, that is a million, entries. The bound of
        // 400 * 1024 KiB leaves about 410 KiB per rank, with the program itself included.
        const Result result = run({"-np", "1000"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.state.value("ranks").toInt(), 1000);
        const double peak = result.state.value("peakKiB").toDouble();
        QVERIFY2(peak < 400 * 1024, qPrintable(QString::number(peak)));
        qInfo("peak resident memory with 1000 ranks: %.0f MiB", peak / 1024);
    }

    // A rank thread the system cannot start is an error, not an abort.
    void threadsThatCannotStart()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers reserve more address space than the limit leaves");
#endif
        // 1 GiB of address space holds the program, not 2000 thread stacks.
        const Result result = run({"-np", "2000"}, {}, {"--as=1073741824"});
        // The 1 GiB limit divided by 2000 leaves roughly 524 KiB of address space per rank, even
        // before the program takes its share. The program must report this, run no rank and still
        // end normally.
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.state.value("ranks").toInt(), 0);
        QVERIFY2(QString::fromUtf8(result.err).contains("cannot start the threads of 2000 ranks"),
                 result.err.constData());
    }
};

// QProcess needs an application object, but nothing here needs a display.
QTEST_GUILESS_MAIN(tst_zebDistributedCommandLine)
#include "tst_zebDistributedCommandLine.moc"
