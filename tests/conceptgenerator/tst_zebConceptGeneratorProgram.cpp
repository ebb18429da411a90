// The concept generator's command line: help and version are answered
// without a display, Qt's own options are left to Qt, on whatever platform,
// and anything else is refused.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct outcome
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int status = -1;
    QString out, err;
};

// Runs the program on the platform, offscreen or xcb on a private X server,
// stopped by timeout after that many seconds when given; false when there is
// no way to run it so here.
bool runOn(const QString &platform, const QStringList &arguments, outcome *result, int seconds = 0)
{
    QStringList command{QStringLiteral(ZEB_PROGRAM)};
    if (seconds) {
        const QString timeout = QStandardPaths::findExecutable(QStringLiteral("timeout"));
        if (timeout.isEmpty())
            return false;
        // Below xvfb-run, so the X server goes with the program when that is stopped.
        command = QStringList{timeout, QString::number(seconds)} + command;
    }
    if (platform == QLatin1String("xcb")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty())
            return false;
        command = QStringList{xvfb, QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24")}
            + command;
    }
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), work.path());
    // xvfb-run -a can lose the race for a display number to a test starting
    // its own server at the same moment: it is tried again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work.path());
        program.start(command.first(), command.mid(1) + arguments);
        result->finished = program.waitForFinished(60000);
        result->exitStatus = program.exitStatus();
        result->status = program.exitCode();
        result->out = QString::fromLocal8Bit(program.readAllStandardOutput());
        result->err = QString::fromLocal8Bit(program.readAllStandardError());
        if (!result->err.contains(QLatin1String("Xvfb failed to start")))
            break;
    }
    return true;
}

// Qt's options, with their values, that each platform is given in the rows below.
void addQtOptions()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("options");
    const QString offscreen = QStringLiteral("offscreen");
    // Options of X11 that the offscreen platform does not take: left alone all the same.
    QTest::newRow("-sync") << offscreen << QStringList{"-sync"};
    QTest::newRow("--sync") << offscreen << QStringList{"--sync"};
    QTest::newRow("-display") << offscreen << QStringList{"-display", ":0"};
    QTest::newRow("-geometry") << offscreen << QStringList{"-geometry", "640x480+10+10"};
    QTest::newRow("-title") << offscreen << QStringList{"-title", "Concept"};
    QTest::newRow("-icon") << offscreen << QStringList{"-icon", "concept.png"};
    QTest::newRow("-name") << offscreen << QStringList{"-name", "concept"};
    QTest::newRow("-visual") << offscreen << QStringList{"-visual", "0x21"};
    QTest::newRow("-nograb") << offscreen << QStringList{"-nograb"};
    QTest::newRow("-dograb") << offscreen << QStringList{"-dograb"};
    QTest::newRow("-ncols") << offscreen << QStringList{"-ncols", "16"};
    QTest::newRow("-cmap") << offscreen << QStringList{"-cmap"};
    QTest::newRow("-im") << offscreen << QStringList{"-im", "ibus"};
    QTest::newRow("-inputstyle") << offscreen << QStringList{"-inputstyle", "onthespot"};
    QTest::newRow("-fn") << offscreen << QStringList{"-fn", "fixed"};
    QTest::newRow("-font") << offscreen << QStringList{"-font", "fixed"};
    QTest::newRow("-bg") << offscreen << QStringList{"-bg", "white"};
    QTest::newRow("-background") << offscreen << QStringList{"-background", "white"};
    QTest::newRow("-fg") << offscreen << QStringList{"-fg", "black"};
    QTest::newRow("-foreground") << offscreen << QStringList{"-foreground", "black"};
    QTest::newRow("-btn") << offscreen << QStringList{"-btn", "grey"};
    QTest::newRow("-button") << offscreen << QStringList{"-button", "grey"};
    // A value that looks like an option is the option's value, as Qt takes it.
    QTest::newRow("-title with a value like an option") << offscreen << QStringList{"-title", "--bogus"};
    // Those Qt takes itself on every platform.
    QTest::newRow("-platform") << offscreen << QStringList{"-platform", "offscreen"};
    QTest::newRow("-platformtheme") << offscreen << QStringList{"-platformtheme", "none"};
    QTest::newRow("-style") << offscreen << QStringList{"-style", "fusion"};
    QTest::newRow("-style=") << offscreen << QStringList{"-style=fusion"};
    QTest::newRow("-stylesheet") << offscreen << QStringList{"-stylesheet", "concept.qss"};
    QTest::newRow("-stylesheet=") << offscreen << QStringList{"-stylesheet=concept.qss"};
    QTest::newRow("-reverse") << offscreen << QStringList{"-reverse"};
    QTest::newRow("-widgetcount") << offscreen << QStringList{"-widgetcount"};
    QTest::newRow("-qwindowgeometry") << offscreen << QStringList{"-qwindowgeometry", "640x480"};
    QTest::newRow("-qwindowtitle") << offscreen << QStringList{"-qwindowtitle", "Concept"};
    QTest::newRow("-qwindowicon") << offscreen << QStringList{"-qwindowicon", "concept.png"};
    QTest::newRow("-session") << offscreen << QStringList{"-session", "concept"};
    QTest::newRow("-qmljsdebugger=") << offscreen << QStringList{"-qmljsdebugger=port:3768"};
    QTest::newRow("several") << offscreen << QStringList{"-sync", "-display", ":0", "-reverse", "-name", "concept"};
    // On X11 itself, where Qt takes some and leaves -sync.
    const QString xcb = QStringLiteral("xcb");
    QTest::newRow("xcb: -sync") << xcb << QStringList{"-sync"};
    QTest::newRow("xcb: -nograb") << xcb << QStringList{"-nograb"};
    QTest::newRow("xcb: -name") << xcb << QStringList{"-name", "concept"};
    QTest::newRow("xcb: -geometry") << xcb << QStringList{"-geometry", "640x480+10+10"};
    QTest::newRow("xcb: -title") << xcb << QStringList{"-title", "Concept"};
    QTest::newRow("xcb: -sync and -bg") << xcb << QStringList{"-sync", "-bg", "white"};
}

} // namespace

class tst_zebConceptGeneratorProgram : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("-h after an unknown option")
            << QStringList{"--bogus", "-h"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("-hv, run together") << QStringList{"-hv"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "zebConceptGenerator " ZEB_VERSION << "";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << "" << "zebConceptGenerator: Unknown option 'bogus'.";
        QTest::newRow("unknown option after Qt's own")
            << QStringList{"-platform", "offscreen", "--bogus"} << 2 << ""
            << "zebConceptGenerator: Unknown option 'bogus'.";
        QTest::newRow("an option that only starts like one")
            << QStringList{"--help-me"} << 2 << "" << "zebConceptGenerator: Unknown option 'help-me'.";
        QTest::newRow("a positional argument")
            << QStringList{"out"} << 2 << ""
            << "zebConceptGenerator: Unexpected argument 'out': the wizard takes no file names.";
        QTest::newRow("a Qt option after --")
            << QStringList{"--", "-sync"} << 2 << ""
            << "zebConceptGenerator: Unexpected argument '-sync': the wizard takes no file names.";
        QTest::newRow("a Qt option's value is no file name")
            << QStringList{"-display", ":0", "out"} << 2 << ""
            << "zebConceptGenerator: Unexpected argument 'out': the wizard takes no file names.";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess program;
        program.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Help needs no display; a refusal must come before any window.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), work.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZEB_PROGRAM), arguments);
        QVERIFY2(program.waitForFinished(60000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString standardOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
        if (!out.isEmpty())
            QVERIFY2(standardOut.startsWith(out), qPrintable(standardOut));
        if (!err.isEmpty()) {
            QVERIFY2(standardError.contains(err), qPrintable(standardError));
            QVERIFY(standardOut.isEmpty());
        }
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .filter(QRegularExpression(QStringLiteral("^[^.]"))),
                 QStringList());
    }

    // Qt's options reach the program's own parser only after QApplication
    // has run: help asked for there ("-hv") is answered, none is refused.
    void qtOptionsLeftToQt_data() { addQtOptions(); }

    void qtOptionsLeftToQt()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, options);
        outcome run;
        if (!runOn(platform, options + QStringList{"-hv"}, &run))
            QSKIP("xvfb-run is not installed: no X server to run on");
        QVERIFY2(run.finished, "the program did not end");
        QVERIFY2(!run.err.contains(QLatin1String("zebConceptGenerator:")), qPrintable(run.err));
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith("Usage: zebConceptGenerator [options]"), qPrintable(run.out));
    }

    // The wizard starts with them: the program is still running when it is
    // stopped a while later.
    void wizardStartsWithQtOptions_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("none") << "offscreen" << QStringList();
        QTest::newRow("-sync") << "offscreen" << QStringList{"-sync"};
        QTest::newRow("-display") << "offscreen" << QStringList{"-display", ":0"};
        QTest::newRow("-style") << "offscreen" << QStringList{"-style", "fusion"};
        QTest::newRow("xcb: none") << "xcb" << QStringList();
        QTest::newRow("xcb: -sync") << "xcb" << QStringList{"-sync"};
        QTest::newRow("xcb: -sync and -nograb") << "xcb" << QStringList{"-sync", "-nograb"};
    }

    void wizardStartsWithQtOptions()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, options);
        outcome run;
        if (!runOn(platform, options, &run, 3))
            QSKIP("xvfb-run or timeout is not installed");
        QVERIFY2(run.finished, "the program did not end");
        QVERIFY2(!run.err.contains(QLatin1String("zebConceptGenerator:")), qPrintable(run.err));
        // timeout's status for a program it had to stop.
        QVERIFY2(run.status == 124, qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(run.err)));
    }
};

QTEST_GUILESS_MAIN(tst_zebConceptGeneratorProgram)
#include "tst_zebConceptGeneratorProgram.moc"
