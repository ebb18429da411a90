// Framework records: the otool line parser, the record's equality and debug
// print, the message thresholds, and the collector over a real (stand-in) otool.
#include "deployFixture.h"

#include <zebDeployFiles.h>
#include <zebDeployFrameworkInfo.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text that follows the path on a line of otool -L. The parser rows need it: the library row
// without a note expects an empty record.
const char *const note = " (compatibility version 5.15.0, current version 5.15.2)";

// Storage order: directory, name, path, binary directory, binary name,
// binary path, version, install name, deployed install name, source, deployed directory.
QStringList fieldsOf(const FrameworkInfo &i)
{
    // Comparing lists lets a failure name the index of the first difference: 6 is the version, 7
    // the install name, 8 the deployed one. The expected rows rely on this order, so a new field
    // changes all of them.
    return {i.frameworkDirectory, i.frameworkName, i.frameworkPath, i.binaryDirectory, i.binaryName, i.binaryPath,
            i.version, i.installName, i.deployedInstallName, i.sourceFilePath, i.deployedDirectory};
}

// Eleven empty strings stand for the record of a line that is passed over. The number has to
// follow the number of fields in fieldsOf.
const QStringList none = QVector<QString>(11).toList();

} // namespace

// The parser and the record are tested on plain text lines, without running a tool. Only
// collectFromOtool starts a process, and it checks names alone because parse has covered the other
// fields.
class tst_zebDeployFrameworkInfo : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void equality();
    void debugPrint();
    void messagesByLevel_data();
    void messagesByLevel();
    void collectFromOtool_data();
    void collectFromOtool();
};

void tst_zebDeployFrameworkInfo::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("fields");

    // The leading tab and the note are dropped and the path is split around QtGui.framework:
    // "/opt/qt/lib/" before it, "Versions/5" and "QtGui" after it. The binary path is relative to
    // the framework and starts with a slash. Only the part from the framework's name onwards is
    // carried over to the deployed names.
    QTest::newRow("framework")
        << QStringLiteral("\t/opt/qt/lib/QtGui.framework/Versions/5/QtGui") + note << false
        << QStringList{"/opt/qt/lib/", "QtGui.framework", "/opt/qt/lib/QtGui.framework", "Versions/5", "QtGui",
                       "/Versions/5/QtGui", "5", "/opt/qt/lib/QtGui.framework/Versions/5/QtGui",
                       "@executable_path/../Frameworks/QtGui.framework/Versions/5/QtGui",
                       "/opt/qt/lib/QtGui.framework/Versions/5/QtGui", "Contents/Frameworks/QtGui.framework/Versions/5"};
    // A library has no version, and its binary directory is the same as its directory. The install
    // name keeps the name without _debug, since that is what the binary records; the source path
    // and the deployed name carry the suffix, because that is the file to be copied.
    QTest::newRow("library, debug")
        << QStringLiteral("\t/opt/local/lib/libz.1.dylib (compatibility version 1.0.0, current version 1.2.11)") << true
        << QStringList{"/opt/local/lib/", "libz.1.dylib", "/opt/local/lib/libz_debug.1.dylib", "/opt/local/lib/",
                       "libz_debug.1.dylib", "/opt/local/lib/libz_debug.1.dylib", "", "/opt/local/lib/libz.1.dylib",
                       "@executable_path/../Frameworks/libz_debug.1.dylib", "/opt/local/lib/libz_debug.1.dylib",
                       "Contents/Frameworks/"};
    // For a framework the suffix goes to the end of the binary's name, and the framework folder
    // keeps its own: QtCore becomes QtCore_debug inside an unchanged QtCore.framework.
    QTest::newRow("framework, debug")
        << QStringLiteral("/opt/qt/lib/QtCore.framework/Versions/5/QtCore") + note << true
        << QStringList{"/opt/qt/lib/", "QtCore.framework", "/opt/qt/lib/QtCore.framework", "Versions/5", "QtCore_debug",
                       "/Versions/5/QtCore_debug", "5", "/opt/qt/lib/QtCore.framework/Versions/5/QtCore",
                       "@executable_path/../Frameworks/QtCore.framework/Versions/5/QtCore_debug",
                       "/opt/qt/lib/QtCore.framework/Versions/5/QtCore_debug",
                       "Contents/Frameworks/QtCore.framework/Versions/5"};
    QTest::newRow("white space only") << QStringLiteral("  \t  ") << false << none;
    // System libraries give an empty record, just as a blank line does, and the collector leaves
    // them out of its result.
    QTest::newRow("/usr/lib") << QStringLiteral("\t/usr/lib/libSystem.B.dylib") + note << false << none;
    QTest::newRow("/System/Library")
        << QStringLiteral("\t/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit") + note << false << none;
    // A reference that already points into the bundle gives an empty record, so it is not taken
    // for something still to be deployed.
    QTest::newRow("@executable_path")
        << QStringLiteral("\t@executable_path/../Frameworks/QtCore.framework/Versions/5/QtCore") + note << false << none;
    QTest::newRow("library without note") << QStringLiteral("/opt/local/lib/libz.1.dylib") << false << none;
    // The record is only partly filled here: directory and name are known, while the source path
    // and the deployed names stay empty. A framework name by itself does not prove a complete
    // record.
    QTest::newRow("framework without Versions")
        << QStringLiteral("/opt/qt/lib/QtGui.framework/QtGui") + note << false
        << QStringList{"/opt/qt/lib/", "QtGui.framework", "", "", "", "", "", "/opt/qt/lib/", "", "", ""};
    // Without a folder of its own the framework is looked for in /Library/Frameworks/. The install
    // name stays exactly as the binary wrote it, without that folder.
    QTest::newRow("relative framework")
        << QStringLiteral("QtCore.framework/Versions/5/QtCore") + note << false
        << QStringList{"/Library/Frameworks/", "QtCore.framework", "/Library/Frameworks/QtCore.framework", "Versions/5",
                       "QtCore", "/Versions/5/QtCore", "5", "QtCore.framework/Versions/5/QtCore",
                       "@executable_path/../Frameworks/QtCore.framework/Versions/5/QtCore",
                       "/Library/Frameworks/QtCore.framework/Versions/5/QtCore",
                       "Contents/Frameworks/QtCore.framework/Versions/5"};
    // A bare name is given the folder /usr/lib/ and a full record. A line that spells out /usr/lib
    // itself is passed over, as the row further up shows.
    QTest::newRow("bare library name")
        << QStringLiteral("libfoo.dylib (compatibility version 1.0.0, current version 1.0.0)") << false
        << QStringList{"/usr/lib/", "libfoo.dylib", "/usr/lib/libfoo.dylib", "/usr/lib/", "libfoo.dylib",
                       "/usr/lib/libfoo.dylib", "", "libfoo.dylib", "@executable_path/../Frameworks/libfoo.dylib",
                       "/usr/lib/libfoo.dylib", "Contents/Frameworks/"};
    // A reference keeps its own directory, relative ones included, so
    // install_name_tool -change matches what the binary records.
    QTest::newRow("@rpath framework")
        << QStringLiteral("@rpath/QtCore.framework/Versions/5/QtCore") + note << false
        << QStringList{"@rpath/", "QtCore.framework", "@rpath/QtCore.framework", "Versions/5", "QtCore",
                       "/Versions/5/QtCore", "5", "@rpath/QtCore.framework/Versions/5/QtCore",
                       "@executable_path/../Frameworks/QtCore.framework/Versions/5/QtCore",
                       "@rpath/QtCore.framework/Versions/5/QtCore", "Contents/Frameworks/QtCore.framework/Versions/5"};
    QTest::newRow("library in bin")
        << QStringLiteral("/opt/tools/bin/libtool.1.dylib") + note << false
        << QStringList{"/opt/tools/bin/", "libtool.1.dylib", "/opt/tools/bin/libtool.1.dylib", "/opt/tools/bin/",
                       "libtool.1.dylib", "/opt/tools/bin/libtool.1.dylib", "", "/opt/tools/bin/libtool.1.dylib",
                       "@executable_path/../Frameworks/libtool.1.dylib", "/opt/tools/bin/libtool.1.dylib",
                       "Contents/Frameworks/"};
    QTest::newRow("library in libexec keeps its directory")
        << QStringLiteral("/opt/local/libexec/libfoo.dylib") + note << false
        << QStringList{"/opt/local/libexec/", "libfoo.dylib", "/opt/local/libexec/libfoo.dylib", "/opt/local/libexec/",
                       "libfoo.dylib", "/opt/local/libexec/libfoo.dylib", "", "/opt/local/libexec/libfoo.dylib",
                       "@executable_path/../Frameworks/libfoo.dylib", "/opt/local/libexec/libfoo.dylib",
                       "Contents/Frameworks/"};
    // This gives the same files as the relative framework above; only the install name differs, as
    // it includes the folder that was written in the line.
    QTest::newRow("framework in /Library/Frameworks keeps its directory")
        << QStringLiteral("\t/Library/Frameworks/QtCore.framework/Versions/5/QtCore") + note << false
        << QStringList{"/Library/Frameworks/", "QtCore.framework", "/Library/Frameworks/QtCore.framework", "Versions/5",
                       "QtCore", "/Versions/5/QtCore", "5", "/Library/Frameworks/QtCore.framework/Versions/5/QtCore",
                       "@executable_path/../Frameworks/QtCore.framework/Versions/5/QtCore",
                       "/Library/Frameworks/QtCore.framework/Versions/5/QtCore",
                       "Contents/Frameworks/QtCore.framework/Versions/5"};
    // With several dots the suffix goes before the first: libfoo.2.3.dylib becomes
    // libfoo_debug.2.3.dylib, not libfoo.2.3_debug.dylib.
    QTest::newRow("debug suffix before the first dot")
        << QStringLiteral("/opt/lib/libfoo.2.3.dylib") + note << true
        << QStringList{"/opt/lib/", "libfoo.2.3.dylib", "/opt/lib/libfoo_debug.2.3.dylib", "/opt/lib/",
                       "libfoo_debug.2.3.dylib", "/opt/lib/libfoo_debug.2.3.dylib", "", "/opt/lib/libfoo.2.3.dylib",
                       "@executable_path/../Frameworks/libfoo_debug.2.3.dylib", "/opt/lib/libfoo_debug.2.3.dylib",
                       "Contents/Frameworks/"};
}

void tst_zebDeployFrameworkInfo::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, debug);
    QFETCH(QStringList, fields);
    // The captured messages are not looked at; this test judges the record only.
    messageCapture capture;
    QCOMPARE(fieldsOf(parseOtoolLibraryLine(line, debug)), fields);
}

void tst_zebDeployFrameworkInfo::equality()
{
    messageCapture capture;
    const FrameworkInfo a = parseOtoolLibraryLine(QStringLiteral("/opt/qt/lib/QtGui.framework/Versions/5/QtGui") + note, false);
    FrameworkInfo b = a;
    // Two records stay equal when only the install name or the version differs, so two references
    // to the same binary written in different ways can match.
    b.installName = QStringLiteral("elsewhere");
    b.version = QStringLiteral("6");
    QVERIFY(a == b);
    // The binary path does count. That is also why the debug record below differs: its path ends
    // in QtGui_debug.
    b.binaryPath = QStringLiteral("/Versions/6/QtGui");
    QVERIFY(!(a == b));
    const FrameworkInfo debug = parseOtoolLibraryLine(QStringLiteral("/opt/qt/lib/QtGui.framework/Versions/5/QtGui") + note, true);
    QVERIFY(!(a == debug));
}

void tst_zebDeployFrameworkInfo::debugPrint()
{
    messageCapture capture;
    const FrameworkInfo info = parseOtoolLibraryLine(QStringLiteral("/opt/qt/lib/QtGui.framework/Versions/5/QtGui") + note, false);
    QString text;
    // The temporary QDebug is destroyed at the end of this statement and has then written
    // everything to text, so the next line may read it.
    QDebug(&text) << info;
    // Lines are trimmed and empty ones removed, so the test fixes the entries and their order but
    // not the indentation or blank lines around them.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    // The print starts with the name and then gives the directory, the other way round from
    // fieldsOf, so the two lists cannot be exchanged.
    const QStringList expected{
        "Framework name \"QtGui.framework\"",
        "Framework directory \"/opt/qt/lib/\"",
        "Framework path \"/opt/qt/lib/QtGui.framework\"",
        "Binary directory \"Versions/5\"",
        "Binary name \"QtGui\"",
        "Binary path \"/Versions/5/QtGui\"",
        "Version \"5\"",
        "Install name \"/opt/qt/lib/QtGui.framework/Versions/5/QtGui\"",
        "Deployed install name \"@executable_path/../Frameworks/QtGui.framework/Versions/5/QtGui\"",
        "Source file Path \"/opt/qt/lib/QtGui.framework/Versions/5/QtGui\"",
        "Deployed Directory (relative to bundle) \"Contents/Frameworks/QtGui.framework/Versions/5\"",
    };
    QCOMPARE(lines, expected);
}

void tst_zebDeployFrameworkInfo::messagesByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("expected");
    // The paths lie in a temporary folder and change with every run; the test puts these
    // placeholders in their place before it compares.
    const QStringList errors{"ERROR: file copy failed from \"<missing>\"", "ERROR:  to \"<to>\""};
    const QStringList progress{"Log:  copied: \"<source>\"", "Log:  to \"<copy>\""};
    const QStringList details{"Log: Adding framework:"};
    // Each level keeps the messages of the levels below it and adds its own, so every row extends
    // the one before. At level 0 even the failed copy says nothing.
    QTest::newRow("0 silent") << 0 << QStringList();
    QTest::newRow("1 errors") << 1 << errors;
    QTest::newRow("2 progress") << 2 << errors + progress;
    QTest::newRow("3 details") << 3 << errors + progress + details;
}

void tst_zebDeployFrameworkInfo::messagesByLevel()
{
    QFETCH(int, level);
    QFETCH(QStringList, expected);
    globalsGuard guard;
    logLevel = level;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QVERIFY(writeText(source, "x"));

    messageCapture capture;
    // One call for each kind of message: a copy that fails for want of a source, a copy that
    // succeeds, and a collected framework. The expected lists are joined in the same order.
    copyFilePrintStatus(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("to")));
    copyFilePrintStatus(source, dir.filePath(QStringLiteral("copy")));
    // This overload takes the lines themselves, so no tool has to run.
    getQtFrameworks(QStringList{QStringLiteral("/opt/qt/lib/QtGui.framework/Versions/5/QtGui") + note}, false);

    QStringList lines = capture.lines();
    // The record's own print follows "Adding framework:" as one long line.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &l) { return l.startsWith(QLatin1String("Log: Framework name")); }),
                lines.end());
    for (QString &l : lines) {
        // These are plain text replacements, so no file name used here may begin with another one:
        // a file called tools would turn into "<to>ols".
        l.replace(dir.filePath(QStringLiteral("missing")), QStringLiteral("<missing>"));
        l.replace(dir.filePath(QStringLiteral("copy")), QStringLiteral("<copy>"));
        l.replace(dir.filePath(QStringLiteral("to")), QStringLiteral("<to>"));
        l.replace(source, QStringLiteral("<source>"));
    }
    QCOMPARE(lines, expected);
    // One line was given to the collector, so one record is printed, and only at level 3.
    if (level > 2)
        QCOMPARE(capture.matching(QStringLiteral("Log: Framework name \"QtGui.framework\"")).count(), 1);
}

void tst_zebDeployFrameworkInfo::collectFromOtool_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("deps");
    QTest::addColumn<QStringList>("names");

    const QString gui = QStringLiteral("/opt/qt/lib/QtGui.framework/Versions/5/QtGui");
    const QString core = QStringLiteral("/opt/qt/lib/QtCore.framework/Versions/5/QtCore");
    // Listed among the dependencies but not among the expected names: the collector drops it and
    // keeps the others in the order in which otool gave them.
    const QString system = QStringLiteral("/usr/lib/libSystem.B.dylib");
    const QString z = QStringLiteral("/opt/local/lib/libz.1.dylib");
    // An executable has no identification line: only the file's name line is dropped.
    QTest::newRow("executable") << "App" << "" << QStringList{gui, system, core, z}
                                << QStringList{"QtGui.framework", "QtCore.framework", "libz.1.dylib"};
    // The collector does not merge repeated entries; a caller that wants each framework once has
    // to see to it itself.
    QTest::newRow("duplicates stay") << "App" << "" << QStringList{core, core} << QStringList{"QtCore.framework", "QtCore.framework"};
    // For a library the identification line goes as well.
    QTest::newRow("dylib") << "libplugin.dylib" << "/opt/plugins/libplugin.dylib" << QStringList{core}
                           << QStringList{"QtCore.framework"};
    // The file has no .dylib suffix but does carry an identification. If that line were kept,
    // QtGui.framework would turn up in the result as a dependency of itself.
    QTest::newRow("framework binary") << "QtGui.framework/Versions/5/QtGui" << gui << QStringList{core}
                                      << QStringList{"QtCore.framework"};
    // A binary that links nothing gives an empty list, and the check for errors at the end of the
    // test makes sure that this is not reported as a failure.
    QTest::newRow("nothing linked") << "Empty" << "" << QStringList() << QStringList();
}

void tst_zebDeployFrameworkInfo::collectFromOtool()
{
    QFETCH(QString, file);
    QFETCH(QString, id);
    QFETCH(QStringList, deps);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    useStandinTools(dir.filePath(QStringLiteral("tools.log")));
    const QString path = dir.filePath(file);
    QVERIFY(writeBinary(path, id, deps));

    messageCapture capture;
    QStringList found;
    // Given a path instead of a list of lines, getQtFrameworks runs otool and parses its output.
    for (const FrameworkInfo &info : getQtFrameworks(path, false))
        found << info.frameworkName;
    QCOMPARE(found, names);
    // The complete log is compared, so exactly one otool -L run for this file is allowed, and no
    // other tool.
    QCOMPARE(toolCalls(dir.filePath(QStringLiteral("tools.log")), dir.path()), QStringList{"otool -L <T>/" + file});
    QVERIFY(capture.matching(QStringLiteral("ERROR:")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_zebDeployFrameworkInfo)
#include "tst_zebDeployFrameworkInfo.moc"
