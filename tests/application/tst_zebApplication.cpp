/*
 * Tests an application's start-up from outside: all test functions but the last run a probe
 * program as a child process and check its exit code, its key=value report or the log files it
 * leaves. Each probeRun owns a temporary home, so cases share no settings or logs. A test builds a
 * probeRun, may write settings files into its folders or add arguments, calls run() and only then
 * reads the results. Table tests take their rows from the matching _data slots, whose column names
 * QFETCH must repeat.
 */
#include <zebApplicationPrivate.h>
#include <zebCoreApplication.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the probe program in a child process whose settings, data and working
// folders all lie in one temporary folder.
class probeRun
{
public:
    // Only prepares the run; arguments can still be appended to args until run() starts the child.
    probeRun(const QStringList &arguments, const QString &platform = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", configDir());
        env.insert("XDG_DATA_HOME", dataDir());
        // The probe reports both variables, so inherited values would hide what the start-up
        // itself does.
        env.remove("QT_PLUGIN_PATH");
        env.remove("LC_ALL");
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        args = arguments;
    }

    QString configDir() const { return home.filePath("config"); }
    QString dataDir() const { return home.filePath("data"); }
    // The log file the start-up uses when none is given.
    QString defaultLog() const { return home.filePath("data/zebtest/appProbe/appProbe.log"); }

    // False means that the child did not start, ran longer than 30 seconds or crashed. A nonzero
    // exit code still counts as a run, so tests check exitCode() separately.
    bool run()
    {
        process.start(QStringLiteral(ZEB_APP_PROBE), args);
        if (!process.waitForFinished(30000))
            return false;
        out = QString::fromLocal8Bit(process.readAllStandardOutput());
        err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return process.exitCode(); }
    // The value of a "key=value" line of the probe's report.
    QString report(const QString &key) const
    {
        // The '=' is part of the match, so a key is not confused with a longer one. The first
        // match wins: "nw=no" yields "no".
        for (const QString &line : out.split('\n'))
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        // Differs from an empty string, so an absent line is not taken for an empty value.
        return QStringLiteral("<missing>");
    }

    // Declared ahead of process and therefore destroyed after it: the child is gone before its
    // folder is removed.
    QTemporaryDir home;
    QProcess process;
    QStringList args;
    QString out;
    QString err;
};

// A file that cannot be opened reads as empty, so a missing log shows up as a failed content
// check.
static QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file closes when the function returns, so the text is written out before a child is started.
// Missing folders are created first.
static bool writeIni(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

class tst_zebApplication : public QObject
{
    Q_OBJECT

private slots:
    // Help and version end with exit code 0, a bad command line with 1; the last column is a
    // fragment expected in the output.
    void endingOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "main settings file";
        QTest::newRow("help, one dash") << QStringList{"-help"} << 0 << "verbose plugin initialization";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "appProbe 1.2.3";
        QTest::newRow("unknown option") << QStringList{"--nosuch"} << 1 << "Unknown option 'nosuch'";
        QTest::newRow("missing value") << QStringList{"--loglevel"} << 1 << "Missing value after '--loglevel'";
    }
    void endingOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        probeRun probe(arguments);
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), exitCode);
        // Both streams are searched together, so a row need not say which one carries its text.
        QVERIFY2((probe.out + probe.err).contains(output), qPrintable(probe.out + probe.err));
        // The process ended inside the start-up: no report, no log file.
        QVERIFY(!probe.out.contains("level="));
        QVERIFY(!QFile::exists(probe.defaultLog()));
    }

    void helpText()
    {
        probeRun probe({"--help"});
        QVERIFY(probe.run());
        // Help lines are wrapped; compare with the blanks collapsed, except for
        // the two blanks that are part of the logfilemax text.
        const QString help = probe.out.simplified();
        for (const char *text : {"--settings <filename> main settings file", "--verbose verbose plugin initialization",
                                 "--nw, --no-window non GUI application (no window)",
                                 "--loglevel <level> log level used by zebLog (default is info), available: "
                                 "trace|debug|info|warn|error|fatal",
                                 "--logfile <filename | console> log file used by zebLog; default is: ",
                                 "--logfilemax <size> log file max size (in MB); default is: 3072 (3GB)"})
            QVERIFY2(help.contains(QLatin1String(text)), text);
        QVERIFY(probe.out.contains("log file max size  (in MB)"));
        // Qt breaks a long path anywhere; remove every blank to find it.
        QVERIFY(QString(help).remove(' ').contains("defaultis:" + probe.defaultLog()));
        // Program options stand ahead of the standard ones.
        QVERIFY(help.indexOf("--lines") < help.indexOf("--settings"));
    }

    // The rows set out an order of precedence: a level in the settings beats the option, and the
    // option beats the default, info. Names are case-sensitive, and an unknown one falls back to
    // info.
    void logLevel_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("ownSettings");
        QTest::addColumn<QByteArray>("fileSettings");
        QTest::addColumn<QString>("level");
        QTest::newRow("default") << QStringList() << QByteArray() << QByteArray() << "info";
        QTest::newRow("option") << QStringList{"--loglevel", "debug"} << QByteArray() << QByteArray() << "debug";
        QTest::newRow("one dash") << QStringList{"-loglevel", "trace"} << QByteArray() << QByteArray() << "trace";
        QTest::newRow("unknown name") << QStringList{"--loglevel", "verbose"} << QByteArray() << QByteArray()
                                      << "info";
        QTest::newRow("wrong case") << QStringList{"--loglevel", "Debug"} << QByteArray() << QByteArray() << "info";
        QTest::newRow("own store wins") << QStringList{"--loglevel", "debug"} << QByteArray("[General]\nlog_level=warn\n")
                                        << QByteArray() << "warn";
        QTest::newRow("settings file wins")
            << QStringList{"--loglevel", "debug"} << QByteArray() << QByteArray("[General]\nlog_level=error\n") << "error";
        // The given file has no log_level, and the result is info, not warn: the own store is not
        // consulted as a second source.
        QTest::newRow("settings file replaces own store")
            << QStringList() << QByteArray("[General]\nlog_level=warn\n") << QByteArray("[General]\nother=1\n")
            << "info";
    }
    void logLevel()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, ownSettings);
        QFETCH(QByteArray, fileSettings);
        QFETCH(QString, level);
        probeRun probe(arguments);
        const QString own = probe.configDir() + "/zebtest/appProbe.conf";
        if (!ownSettings.isEmpty())
            QVERIFY(writeIni(own, ownSettings));
        QString file;
        if (!fileSettings.isEmpty()) {
            file = probe.home.filePath("main.ini");
            QVERIFY(writeIni(file, fileSettings));
            probe.args << "--settings" << file;
        }
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.report("level"), level);
        // The own store's path is expected even in rows where no file was written for it.
        QCOMPARE(probe.report("settings"), file.isEmpty() ? own : file);
    }

    // File names are relative to the child's working folder, which is the temporary home. Only the
    // lower-case word console selects the console; Console is an ordinary file name.
    void destinations_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("console");
        QTest::newRow("default file") << QStringList() << "data/zebtest/appProbe/appProbe.log" << false;
        QTest::newRow("console") << QStringList{"--logfile", "console"} << QString() << true;
        QTest::newRow("console, one dash") << QStringList{"-logfile", "console"} << QString() << true;
        QTest::newRow("Console is a file") << QStringList{"--logfile", "Console"} << "Console" << false;
        QTest::newRow("named file") << QStringList{"--logfile", "logs/run.log"} << "logs/run.log" << false;
    }
    void destinations()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(bool, console);
        probeRun probe(arguments);
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        // Console logging goes to standard error, which keeps it apart from the report on standard
        // output.
        QCOMPARE(probe.err.contains("probe line"), console);
        // Checks both directions: the default log must exist in its own row and be absent in the
        // others.
        QCOMPARE(QFile::exists(probe.defaultLog()), file == "data/zebtest/appProbe/appProbe.log");
        if (!file.isEmpty()) {
            const QByteArray log = readFile(probe.home.filePath(file));
            QCOMPARE(log.count("probe line"), 1);
            QVERIFY(log.startsWith("INFO  - "));
        }
    }

    void logFileLimit_data()
    {
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<bool>("warned");
        // 1500 lines of 1000 characters make about 1.5 million bytes: more than 1 MB, which is
        // 1048576, so the next row rotates, but far below 10 MB.
        QTest::newRow("default limit") << QStringList() << 1500 << false << false;
        QTest::newRow("1 MB") << QStringList{"--logfilemax", "1"} << 1500 << true << false;
        QTest::newRow("10 MB") << QStringList{"--logfilemax", "10"} << 1500 << false << false;
        // A limit that is not a size keeps the default instead of rotating before every line.
        QTest::newRow("not a number") << QStringList{"--logfilemax", "ten"} << 3 << false << true;
        QTest::newRow("negative") << QStringList{"--logfilemax", "-4"} << 3 << false << true;
        QTest::newRow("overflows") << QStringList{"--logfilemax", "99999999999999999"} << 3 << false << true;
    }
    void logFileLimit()
    {
        QFETCH(QStringList, limit);
        QFETCH(int, lines);
        QFETCH(bool, rotated);
        QFETCH(bool, warned);
        probeRun probe(QStringList{"--logfile", "run.log", "--lines", QString::number(lines)} + limit);
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        const QString log = probe.home.filePath("run.log");
        QCOMPARE(QFile::exists(log + ".old"), rotated);
        const QByteArray text = readFile(log);
        QCOMPARE(text.contains("logfilemax is not a size in MB"), warned);
        // The probe line adds one to the filler lines and the warning another: 1500 + 1 = 1501, or
        // 3 + 1 + 1 = 5 with a bad limit. After a rotation the lines are spread over more than one
        // file, so the size of the current one is checked instead.
        if (!rotated)
            QCOMPARE(text.count('\n'), lines + 1 + (warned ? 1 : 0));
        else
            QVERIFY(QFileInfo(log).size() < (1 << 20));
    }

    // In Qt's default mode -nw would be read as the short options n and w; these rows need a whole
    // name after one dash. The -verbose row must neither end the program nor set nw.
    void acceptedOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("nw");
        QTest::newRow("-nw") << QStringList{"-nw"} << "yes";
        QTest::newRow("--nw") << QStringList{"--nw"} << "yes";
        QTest::newRow("-no-window") << QStringList{"-no-window"} << "yes";
        QTest::newRow("--no-window") << QStringList{"--no-window"} << "yes";
        QTest::newRow("-verbose") << QStringList{"-verbose"} << "no";
        QTest::newRow("none") << QStringList() << "no";
    }
    void acceptedOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, nw);
        probeRun probe(arguments);
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.report("nw"), nw);
    }

    void environment()
    {
        probeRun probe({});
        QVERIFY(probe.run());
        QCOMPARE(probe.report("before"), QStringLiteral("null"));
        // probeRun removed LC_ALL from the child's environment, so this value must come from the
        // start-up.
        QCOMPARE(probe.report("LC_ALL"), QStringLiteral("C"));
        QCOMPARE(probe.report("locale"), QStringLiteral("C"));
        // Nothing relative to the working directory reaches Qt's plug-in search path.
        QCOMPARE(probe.report("QT_PLUGIN_PATH"), QStringLiteral("<unset>"));
        // A null and an empty string compare equal here, while an absent line would give
        // <missing>.
        QCOMPARE(probe.report("relativeLibraryPaths"), QString());
        QCOMPARE(probe.report("core"), probe.configDir() + "/velko/zeb-core.ini");
    }

    void noGui_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("noGui");
        QTest::newRow("minimal") << "minimal" << "true";
        QTest::newRow("offscreen") << "offscreen" << "false";
    }
    void noGui()
    {
        QFETCH(QString, platform);
        QFETCH(QString, noGui);
        // The word gui has to stay first, since the probe looks for it in argv[1] alone. The
        // platform travels through QT_QPA_PLATFORM, and neither of the two needs a display.
        probeRun probe({"gui", "--logfile", "console"}, platform);
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.report("noGui"), noGui);
    }

    // No organization or application name is set in this mode, and the start-up must still produce
    // settings and the default level.
    void withoutApplication()
    {
        probeRun probe({"noapp"});
        QVERIFY(probe.run());
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.report("level"), QStringLiteral("info"));
        QCOMPARE(probe.report("settings"), QStringLiteral("set"));
    }

    void privateBeforeInitialize()
    {
        // A derived start-up reaches the parser before the shared routine runs.
        zebApplicationPrivate d;
        // The parser exists from construction on, while settings and app are still null.
        QVERIFY(!d.settings);
        QVERIFY(!d.app);
        QVERIFY(d.parser);
        QVERIFY(d.parser->addOption(QCommandLineOption("policy", "policy", "name")));
        // The first entry stands for the program name. The value arrives only if -policy is taken
        // as one long name, so the constructor must already have chosen that parsing mode.
        QVERIFY(d.parser->parse({"prog", "-policy", "x"}));
        QCOMPARE(d.parser->value("policy"), QStringLiteral("x"));
    }
};

// Runs with a QCoreApplication, so the tests need no display. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_zebApplication)
#include "tst_zebApplication.moc"
