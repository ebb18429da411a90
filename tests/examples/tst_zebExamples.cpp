/*
 * Runs each built example program as a child process and checks its exit status, its output and
 * the files it leaves. run() gives every start its own working folder and home, and returns what
 * it saw in a Result before those folders vanish. The data functions take their rows from the list
 * of built programs, and the table in programs() supplies the version text and refusal status that
 * differ between them. outputNames() goes further and checks how a name on the command line
 * becomes a file or folder.
 */
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// How a program is started: as on a desktop session, or on a machine with
// no display at all, where Qt's default platform cannot start.
enum class Display { Offscreen, None };
// Lets Display be used as a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Display)

namespace {

// How a demonstration program reads its command line.
struct Program
{
    // Started through the toolkit's application start-up, which refuses an
    // unknown option with Qt's text and status 1; the others read their own
    // command line and refuse with status 2.
    bool toolkitStartUp = false;
    // What --version prints: the program's own version, or the toolkit's.
    QByteArray version;
};

// The table is built on first use and shared afterwards. Adjacent literals are joined at compile
// time, so ZEB_VERSION has to be a string literal.
const QMap<QString, Program> &programs()
{
    static const QMap<QString, Program> table{
        {"zebDemo", {true, "zebDemo 1.0.0"}},
        {"zebConceptDemo", {true, "zebConceptDemo 1.0.0"}},
        {"zebDistributedDemo", {true, "zebDistributedDemo 1.0"}},
        {"zebGraphDemo", {true, "zebGraphDemo 1.0"}},
        {"zebClusterDemoJob", {true, "zebClusterDemoJob " ZEB_VERSION}},
        {"zebClusterDemo", {false, "zebClusterDemo " ZEB_VERSION}},
        {"zebWidgetsGallery", {false, "zebWidgetsGallery " ZEB_VERSION}},
        {"zebGuiImages", {false, "zebGuiImages " ZEB_VERSION}},
        {"zebEditorsDemo", {false, "zebEditorsDemo " ZEB_VERSION}},
        {"zebFinderDemo", {false, "zebFinderDemo " ZEB_VERSION}},
        {"zebTagCloudGallery", {false, "zebTagCloudGallery " ZEB_VERSION}},
        {"zebViewLayoutGallery", {false, "zebViewLayoutGallery " ZEB_VERSION}},
    };
    return table;
}

// ZEB_EXAMPLE_PROGRAMS is a comma-separated literal from the build; skipping empty parts keeps a
// stray comma from becoming a nameless program.
QStringList builtPrograms()
{
    return QString::fromLatin1(ZEB_EXAMPLE_PROGRAMS).split(',', Qt::SkipEmptyParts);
}

struct Result
{
    // Stays -1 when the program could not be started or did not exit normally, a value no test
    // expects.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList created; // what the run left in its working folder
    int files = 0;       // files below it
};

} // namespace

// Runs every demonstration program in a working folder, a home and a
// temporary folder of its own, and looks at what it answers and leaves.
class tst_zebExamples : public QObject
{
    Q_OBJECT

private slots:
    void everyProgramIsKnown();
    void help_data();
    void help();
    void version_data();
    void version();
    void unknownOption_data();
    void unknownOption();
    void outputNames_data();
    void outputNames();

private:
    Result run(const QString &program, const QStringList &arguments, Display display = Display::Offscreen);
    void addEveryProgram();
};

// Starts one program and waits for it. The three temporary folders are deleted on return, so the
// folder listing and the file count must be taken here.
Result tst_zebExamples::run(const QString &program, const QStringList &arguments, Display display)
{
    Result result;
    QTemporaryDir work;
    QTemporaryDir home;
    QTemporaryDir tmp;
    if (!work.isValid() || !home.isValid() || !tmp.isValid())
        return result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, configuration, data, cache and temporary files all go to private folders, so neither
    // the user's settings nor an earlier run can influence the result.
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("TMPDIR", tmp.path());
    const QString runtime = home.filePath("runtime");
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    if (display == Display::Offscreen) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        // All three are removed because any one inherited from the test's own environment could
        // still give Qt a platform to start on.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.start(QStringLiteral(ZEB_EXAMPLES_DIR "/") + program, arguments);
    // Bounded by CTest's limit on the test, not by a clock of its own.
    if (!process.waitForFinished(-1))
        return result;
    // exitCode() has no meaning after a crash, so a crash is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // Hidden entries are included, so a dot file left in the working folder fails the tests that
    // expect none.
    result.created = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Counts files at any depth but not folders: an empty "shots" folder appears in created while
    // files stays 0.
    QDirIterator files(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    for (; files.hasNext(); files.next())
        ++result.files;
    return result;
}

void tst_zebExamples::addEveryProgram()
{
    QTest::addColumn<QString>("program");
    for (const QString &program : builtPrograms())
        QTest::newRow(qPrintable(program)) << program;
}

// Without this check a new program would get a default Program from programs().value(), with an
// empty version and the status meant for programs that read their own command line.
void tst_zebExamples::everyProgramIsKnown()
{
    // A new example program joins the table, so its command line is checked too.
    for (const QString &program : builtPrograms())
        QVERIFY2(programs().contains(program), qPrintable(program + " is not in the table of example programs"));
}

void tst_zebExamples::help_data()
{
    addEveryProgram();
}

void tst_zebExamples::help()
{
    QFETCH(QString, program);
    const Result result = run(program, {"--help"});
    QCOMPARE(result.exitCode, 0);
    // The help text has to be on standard output and name the program itself.
    QVERIFY2(result.out.startsWith("Usage: ") && result.out.contains(program.toUtf8()), result.out.constData());
    QVERIFY2(result.out.contains("--help"), result.out.constData());
    QCOMPARE(result.created, QStringList());
}

// Every program answers --version with one line, also where no display is.
void tst_zebExamples::version_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Display>("display");
    for (const QString &program : builtPrograms()) {
        const QByteArray name = program.toUtf8();
        QTest::newRow(name) << program << QStringList{"--version"} << Display::Offscreen;
        QTest::newRow(name + " -v") << program << QStringList{"-v"} << Display::Offscreen;
        // The same answer is required with no display, so the version must be printed without a
        // working GUI platform.
        QTest::newRow(name + " without a display") << program << QStringList{"--version"} << Display::None;
    }
}

void tst_zebExamples::version()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(Display, display);
    const Result result = run(program, arguments, display);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // An exact comparison: one line with one line end, and any further output fails.
    QCOMPARE(result.out, programs().value(program).version + '\n');
    QCOMPARE(result.created, QStringList());
}

void tst_zebExamples::unknownOption_data()
{
    addEveryProgram();
}

void tst_zebExamples::unknownOption()
{
    QFETCH(QString, program);
    const Result result = run(program, {"--bogus"});
    // Status 1 comes from the toolkit's start-up and 2 from the program's own parsing; the message
    // is the same for both and goes to standard error only.
    QCOMPARE(result.exitCode, programs().value(program).toolkitStartUp ? 1 : 2);
    QVERIFY2(result.err.contains("Unknown option 'bogus'"), result.err.constData());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.created, QStringList());
}

// Each row gives a command line, its exit status and the exact top-level entries left in the
// working folder. Refusals with status 2 must leave nothing there.
void tst_zebExamples::outputNames_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("created");

    // These programs take one output folder, so they share the same rows.
    const QStringList galleries{"zebWidgetsGallery", "zebEditorsDemo", "zebFinderDemo", "zebTagCloudGallery",
                                "zebViewLayoutGallery", "zebGuiImages"};
    for (const QString &program : galleries) {
        const QByteArray name = program.toUtf8();
        QTest::newRow(name + " folder") << program << QStringList{"shots"} << 0 << QStringList{"shots"};
        // A lone dash is refused rather than used as a folder name.
        QTest::newRow(name + " dash") << program << QStringList{"-"} << 2 << QStringList();
        QTest::newRow(name + " folder like an option") << program << QStringList{"-pics"} << 2 << QStringList();
        QTest::newRow(name + " two folders") << program << QStringList{"a", "b"} << 2 << QStringList();
        // "--" ends the options: what follows is a name as written.
        QTest::newRow(name + " folder after --") << program << QStringList{"--", "-pics"} << 0
                                                 << QStringList{"-pics"};
        QTest::newRow(name + " help after --") << program << QStringList{"--", "--help"} << 0
                                               << QStringList{"--help"};
        QTest::newRow(name + " folder before --") << program << QStringList{"shots", "--"} << 0
                                                  << QStringList{"shots"};
        // After "--" the text -b is a name, so together with a it makes two folders, one too many.
        QTest::newRow(name + " two folders around --") << program << QStringList{"a", "--", "-b"} << 2
                                                       << QStringList();
    }
    QTest::newRow("zebGuiImages without folder") << "zebGuiImages" << QStringList() << 2 << QStringList();
    QTest::newRow("zebClusterDemo argument") << "zebClusterDemo" << QStringList{"shots"} << 2 << QStringList();
    // The program takes no argument at all, so "--" changes nothing: -pics is then a name, but
    // still an unwanted one.
    QTest::newRow("zebClusterDemo argument after --") << "zebClusterDemo" << QStringList{"--", "-pics"} << 2
                                                      << QStringList();

    // Placed before --keep in both rows. The kept graph must be the only entry created, so a log
    // file in the working folder would fail the first row.
    const QStringList smallGraph{"--logfile", "console", "-np", "2", "--side", "4"};
    QTest::newRow("zebGraphDemo keep") << "zebGraphDemo" << smallGraph + QStringList{"--keep", "grid.graph.gz"} << 0
                                       << QStringList{"grid.graph.gz"};
    // An option given as the name to keep is refused with status 2, not with the 1 that start-up
    // returns for an unknown option, and no file called --help may appear.
    QTest::newRow("zebGraphDemo keep an option") << "zebGraphDemo" << smallGraph + QStringList{"--keep", "--help"}
                                                 << 2 << QStringList();
}

void tst_zebExamples::outputNames()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, created);
    // These rows name programs directly instead of using the built list, so one left out of the
    // build is skipped rather than failed.
    if (!builtPrograms().contains(program))
        QSKIP("not built");
    const Result result = run(program, arguments);
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    QCOMPARE(result.created, created);
    // Success requires at least one file, since an empty output folder would already satisfy the
    // comparison of created.
    if (exitCode == 0)
        QVERIFY(result.files > 0);
    else
        QVERIFY2(!result.err.isEmpty(), "a refusal says why");
}

// A core application is enough here, as the GUI runs in the child processes; the test itself needs
// no display.
QTEST_GUILESS_MAIN(tst_zebExamples)
#include "tst_zebExamples.moc"
