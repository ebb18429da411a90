// File copying and the developer-tool commands, run against the stand-in
// tools of tests/fixtures/deploy (put first on PATH).
#include "deployFixture.h"

#include <zebDeployFiles.h>
#include <zebDeployFrameworkInfo.h>

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Runs the named tool through the tool's own routine on a binary.
QList<FrameworkInfo> runOne(const QString &tool, const QString &binary)
{
    // Only otool gives an answer to hand back. The other two tools work on the binary itself, so
    // for them the caller gets an empty list whatever happened, and a check that the list is empty
    // has force for otool alone.
    if (tool == QLatin1String("otool"))
        return getQtFrameworks(binary, false);
    // Any name other than otool and strip ends up in install_name_tool -id. A new tool in the data
    // tables needs a branch of its own here, or its row would run the wrong command.
    if (tool == QLatin1String("strip"))
        runStrip(binary);
    else
        changeIdentification(QStringLiteral("new"), binary);
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase once before the
// rest, and a slot with a matching _data slot once for each row. The tests that change logLevel or
// runStripEnabled create a globalsGuard first, so it is destroyed after everything else the test
// set up. Each of them works in a temporary folder of its own.
class tst_zebDeployFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyFileNeverOverwrites();
    void copyFileKeepsContentsAndMode_data();
    void copyFileKeepsContentsAndMode();
    void recursiveCopy_data();
    void recursiveCopy();
    void recursiveCopyFilesBeforeFolders();
    void recursiveCopyReadsLinksWritesInside_data();
    void recursiveCopyReadsLinksWritesInside();
    void findAppBinary_data();
    void findAppBinary();
    void toolCommands();
    void failingToolReportsBothStreams_data();
    void failingToolReportsBothStreams();
    void stripDisabled();
    void missingTool_data();
    void missingTool();
    void hangingToolIsKilled_data();
    void hangingToolIsKilled();
};

void tst_zebDeployFiles::initTestCase()
{
    // This has to be in force before anything is copied: one of the rows further down links to
    // /dev/zero, which can be read without end.
    limitFileSize();
}

void tst_zebDeployFiles::copyFileNeverOverwrites()
{
    globalsGuard guard;
    // At level 1 errors are printed but no progress lines, so the captured lines can be compared
    // as a complete list.
    logLevel = 1;
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from")), to = dir.filePath(QStringLiteral("to"));
    QVERIFY(writeText(from, "new"));
    QVERIFY(writeText(to, "old"));
    messageCapture capture;
    QVERIFY(!copyFilePrintStatus(from, to));
    // One failed copy is reported on two lines, both starting with "ERROR:". Tests that count such
    // lines have to reckon with two for each failed copy.
    QCOMPARE(capture.lines(), QStringList({"ERROR: file copy failed from \"" + from + "\"", "ERROR:  to \"" + to + "\""}));
    // The returned false is not enough by itself: the target is read back to show that its old
    // contents survived the attempt.
    QFile file(to);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
}

void tst_zebDeployFiles::copyFileKeepsContentsAndMode_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("executable");
    QTest::newRow("empty") << 0 << false;
    // That is 3 * 262144 + 17 = 786449 bytes. The number is odd, so a copy made in blocks of any
    // even size has to deal with a shorter last piece.
    QTest::newRow("executable binary") << 3 * (1 << 18) + 17 << true;
    QTest::newRow("text") << 100 << false;
}

void tst_zebDeployFiles::copyFileKeepsContentsAndMode()
{
    QFETCH(int, size);
    QFETCH(bool, executable);
    globalsGuard guard;
    logLevel = 1;
    QTemporaryDir dir;
    QByteArray contents(size, Qt::Uninitialized);
    // Every byte is set here, which the uninitialized array needs. The value is the low eight bits
    // of i * 7 + i / 251: 0 gives 0, 1 gives 7, and 251 gives 1757 + 1 = 1758, stored as 222. With
    // i * 7 alone the pattern would repeat every 256 bytes and swapped blocks could go unnoticed;
    // the second term shifts it.
    for (int i = 0; i < size; ++i)
        contents[i] = char(i * 7 + i / 251);
    const QString from = dir.filePath(QStringLiteral("from")), to = dir.filePath(QStringLiteral("sub/to"));
    QVERIFY(writeText(from, contents));
    // The target's folder is made by the test, so the copy is not asked to create it. The same
    // folder serves further down as the source that is no file.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    // setPermissions replaces the whole set, so the present permissions are read and the two
    // execute bits added to them. Without this row a copy that gave its target default permissions
    // could pass.
    if (executable)
        QVERIFY(QFile::setPermissions(from, QFile::permissions(from) | QFile::ExeOwner | QFile::ExeGroup));
    messageCapture capture;
    QVERIFY(copyFilePrintStatus(from, to));
    QVERIFY(capture.lines().isEmpty());
    QFile copy(to);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), contents);
    QCOMPARE(QFile::permissions(to), QFile::permissions(from));

    // A folder is no file to copy: reported, and nothing is left behind.
    QVERIFY(!copyFilePrintStatus(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("folder-copy"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("folder-copy"))));
    // The capture is still the one found empty after the good copy, so both lines belong to the
    // folder: one failed copy, two lines.
    QCOMPARE(capture.matching(QStringLiteral("ERROR:")).count(), 2);
}

void tst_zebDeployFiles::recursiveCopy_data()
{
    // Paths below the source root. Each file is written with its own path as its contents, so a
    // file that lands under another file's name is noticed.
    QTest::addColumn<QStringList>("files");
    // name -> target, relative to the source root (or absolute when it starts with '/').
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("copied");
    // Links that must not be followed, in the order in which their errors are expected; each one
    // gives exactly one error line.
    QTest::addColumn<QStringList>("refused");

    const QStringList tree{"a.txt", "sub/b.txt", "sub/deeper/c.txt", "sub/deeper/deepest/d.txt", "other/e.txt"};
    QTest::newRow("nested") << tree << QStringList() << tree << QStringList();
    // With no files to write, the source folder is never made. The expected outcome is still an
    // empty destination folder and no error.
    QTest::newRow("missing source") << QStringList() << QStringList() << QStringList() << QStringList();
    // The link text is stored as it stands and resolved from the folder the link is in: from sub,
    // "../other" is other below the source root. e.txt therefore arrives twice, as other/e.txt and
    // as sub/toOther/e.txt.
    QTest::newRow("link to a sibling folder is copied through")
        << tree << QStringList{"sub/toOther=../other"} << tree + QStringList{"sub/toOther/e.txt"} << QStringList();
    QTest::newRow("link to a file is copied as a file")
        << tree << QStringList{"sub/a-link.txt=../a.txt"} << tree + QStringList{"sub/a-link.txt"} << QStringList();
    // From sub/deeper, ".." is sub, which holds deeper and so the link again. Following it would
    // never end, so the link is refused while the rest of the tree is copied as usual.
    QTest::newRow("link to an ancestor on the walk")
        << tree << QStringList{"sub/deeper/up=.."} << tree << QStringList{"sub/deeper/up"};
    QTest::newRow("link to the root") << tree << QStringList{"sub/root=.."} << tree << QStringList{"sub/root"};
    // The root folder contains the source, so a walk through this link would come back to where it
    // started, after trying to copy the whole file system.
    QTest::newRow("link above the root") << tree << QStringList{"sub/above=/"} << tree << QStringList{"sub/above"};
}

void tst_zebDeployFiles::recursiveCopy()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, refused);
    globalsGuard guard;
    logLevel = 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source")), destination = dir.filePath(QStringLiteral("out/copy"));
    for (const QString &file : files)
        QVERIFY(writeText(source + '/' + file, file.toUtf8()));
    for (const QString &link : links) {
        // The text before the first "=" is the link's name and everything after it the target:
        // "sub/root=.." gives "sub/root" and "..".
        const QString name = link.section('=', 0, 0), target = link.section('=', 1);
        QVERIFY(QFile::link(target, source + '/' + name));
    }

    // Capturing starts after the tree is built, so only the copy's messages count. The call below
    // needs its leading "::" because the test slot of the same name hides the tool's function
    // inside this class.
    messageCapture capture;
    ::recursiveCopy(source, destination);
    // Neither out nor out/copy was made by the test, so the copy has to create the missing parent
    // as well. This holds for the missing source too.
    QVERIFY(QFileInfo(destination).isDir());
    // The rows append what comes through links at the end of the list, and the comparison depends
    // on order, so the names are sorted first.
    copied.sort();
    QCOMPARE(filesBelow(destination), copied);
    for (const QString &file : files) {
        QFile f(destination + '/' + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file.toUtf8());
    }
    // Nothing is recreated as a link.
    QDirIterator it(destination, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    // QDir::System in the filter matters: without it the iterator would pass over links that lead
    // nowhere, and such a link would escape this check.
    while (it.hasNext())
        QVERIFY2(!QFileInfo(it.next()).isSymLink(), qPrintable(it.filePath()));
    const QStringList errors = capture.matching(QStringLiteral("ERROR:"));
    // The count is compared first, so an unexpected error fails the row and errors.at(i) below
    // cannot run past the end.
    QCOMPARE(errors.count(), refused.count());
    for (int i = 0; i < refused.count(); ++i)
        QVERIFY2(errors.at(i).contains(source + '/' + refused.at(i)), qPrintable(errors.at(i)));
}

void tst_zebDeployFiles::recursiveCopyFilesBeforeFolders()
{
    globalsGuard guard;
    // Level 2 adds the progress lines, and the order of the walk is read from them.
    logLevel = 2;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    // The names mix upper and lower case on purpose. A plain comparison by character code would
    // put Z.txt before c.txt and B before a, so it could not give the order expected below.
    for (const char *file : {"B/x", "a/y", "Z.txt", "c.txt", "a/b/z"})
        QVERIFY(writeText(source + '/' + file, "1"));
    messageCapture capture;
    ::recursiveCopy(source, dir.filePath(QStringLiteral("dst")));
    QStringList order;
    // A line such as Log:  copied: "<source>/a/y" is cut after the source path, which leaves a/y
    // with the closing quote, and chopped(1) takes the quote away. The matching "to" lines are not
    // looked at.
    for (const QString &line : capture.matching(QStringLiteral("Log:  copied:")))
        order << line.section(source + '/', 1).chopped(1);
    // By name ignoring case, files before the folders of each level.
    QCOMPARE(order, QStringList({"c.txt", "Z.txt", "a/y", "a/b/z", "B/x"}));
}

void tst_zebDeployFiles::recursiveCopyReadsLinksWritesInside_data()
{
    // name=target below the source; "<out>" stands for a folder beside the
    // source, which holds secret.txt and the FIFO pipe.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("fifos");
    // The same below the destination, made before the copy.
    QTest::addColumn<QStringList>("destinationLinks");
    // Copied beside a.txt and sub/b.txt.
    QTest::addColumn<QStringList>("copied");
    // Entries of the source passed over with a warning, in the order met.
    QTest::addColumn<QStringList>("skipped");
    // An entry of the destination not written through, reported as an error.
    QTest::addColumn<QString>("refused");

    const QStringList none;
    // Reading /dev/zero never reaches an end, so a copy that opened it as a file would not finish.
    // The entry is to be passed over and the rest still copied.
    QTest::newRow("link to a device") << QStringList{"sub/zero=/dev/zero"} << none << none << none
                                      << QStringList{"sub/zero"} << QString();
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a copy that tried it would hang.
    QTest::newRow("FIFO") << none << QStringList{"sub/pipe"} << none << none << QStringList{"sub/pipe"} << QString();
    QTest::newRow("link to a FIFO") << QStringList{"pipe=<out>/pipe"} << none << none << none << QStringList{"pipe"}
                                    << QString();
    // Nothing named none is made in the outside folder, so the link's target does not exist. That
    // counts as a warning, not as an error.
    QTest::newRow("link to nowhere") << QStringList{"gone=<out>/none"} << none << none << none << QStringList{"gone"}
                                     << QString();
    // What is read may lie anywhere: a link out of the source is copied as what it leads to.
    QTest::newRow("link to a file outside") << QStringList{"sub/secret.txt=<out>/secret.txt"} << none << none
                                            << QStringList{"sub/secret.txt"} << none << QString();
    // One link leads to both kinds of entry: secret.txt is copied, the pipe beside it is skipped.
    // The warning names the pipe by its path through the link, elsewhere/pipe.
    QTest::newRow("link to a folder outside") << QStringList{"elsewhere=<out>"} << none << none
                                              << QStringList{"elsewhere/secret.txt"} << QStringList{"elsewhere/pipe"}
                                              << QString();
    // Current leads to A, and the upper Sub leads through Current to the binary. Since links are
    // copied as what they lead to, the one binary ends up in the copy three times: under
    // Versions/A, under Versions/Current and at the top of the framework.
    QTest::newRow("links inside the source are copied")
        << QStringList{"sub/Sub.framework/Versions/Current=A", "sub/Sub.framework/Sub=Versions/Current/Sub"} << none
        << none
        << QStringList{"sub/Sub.framework/Sub", "sub/Sub.framework/Versions/Current/Sub"}
        << none << QString();
    // Here the link is in the destination: sub already exists there and points outside. Everything
    // below the source's sub must then stay uncopied, which leaves a.txt alone.
    QTest::newRow("destination folder leads out") << none << none << QStringList{"sub=<out>"} << none << none << "sub";
}

void tst_zebDeployFiles::recursiveCopyReadsLinksWritesInside()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, fifos);
    QFETCH(QStringList, destinationLinks);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, skipped);
    QFETCH(QString, refused);
    globalsGuard guard;
    logLevel = 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source")), destination = dir.filePath(QStringLiteral("copy"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(writeText(source + "/a.txt", "a") && writeText(source + "/sub/b.txt", "b"));
    QVERIFY(writeText(source + "/sub/Sub.framework/Versions/A/Sub", "binary"));
    QVERIFY(writeText(outside + "/secret.txt", "secret"));
    // mkfifo does not create folders, so it has to follow the writes that bring the outside folder
    // and sub into being.
    QCOMPARE(::mkfifo(QFile::encodeName(outside + "/pipe").constData(), 0600), 0);
    for (const QString &fifo : fifos)
        QCOMPARE(::mkfifo(QFile::encodeName(source + '/' + fifo).constData(), 0600), 0);
    // The destination has to exist before the copy in this test, because some rows place a link in
    // it.
    QDir().mkpath(destination);
    for (const QString &link : links + destinationLinks) {
        // A link belongs to the source if its text is in the links column, otherwise to the
        // destination. A row must therefore not give the same text in both columns.
        const QString root = links.contains(link) ? source : destination;
        // The temporary folder's path is known only at run time, which is why the table writes
        // "<out>" and the real path is put in here.
        const QString name = link.section('=', 0, 0), target = link.section('=', 1).replace("<out>", outside);
        QVERIFY(QFile::link(target, root + '/' + name));
    }
    // Taken when all links and pipes are in place but before the copy, so that any difference
    // afterwards was caused by writing through a link.
    const QMap<QString, QByteArray> outsideBefore = snapshot(outside);

    messageCapture capture;
    ::recursiveCopy(source, destination);

    QStringList expected = QStringList{"a.txt"} + copied;
    // A refused destination folder takes with it both files that the source has below sub, so they
    // are expected only when nothing is refused.
    if (refused.isEmpty())
        expected << "sub/b.txt" << "sub/Sub.framework/Versions/A/Sub";
    expected.sort();
    QCOMPARE(filesBelow(destination), expected);
    QCOMPARE(snapshot(outside), outsideBefore);
    // Neither a device nor a FIFO is recreated or read into a file, and
    // what a link leads to is copied, not the link.
    const QMap<QString, QByteArray> copy = snapshot(destination, QStringList() << refused);
    QVERIFY(!copy.values().contains("special"));
    for (const QByteArray &entry : copy)
        QVERIFY2(!entry.startsWith("-> "), entry.constData());
    for (const QString &entry : skipped)
        QVERIFY2(!copy.contains(entry), qPrintable(entry));

    const QStringList warnings = capture.matching(QStringLiteral("WARNING:"));
    QCOMPARE(warnings.count(), skipped.count());
    // The quotes on both sides make this a match of the whole path: a warning about sub/pipe2
    // would not pass for sub/pipe. Comparing by index also fixes the order of the warnings.
    for (int i = 0; i < skipped.count(); ++i)
        QVERIFY2(warnings.at(i).contains('"' + source + '/' + skipped.at(i) + '"'), qPrintable(warnings.at(i)));
    const QStringList errors = capture.matching(QStringLiteral("ERROR:"));
    // The refused folder is reported once, although two files of the source would have gone below
    // it.
    QCOMPARE(errors.count(), refused.isEmpty() ? 0 : 1);
    if (!refused.isEmpty())
        QVERIFY2(errors.first().contains('"' + destination + '/' + refused + '"'), qPrintable(errors.first()));
}

void tst_zebDeployFiles::findAppBinary_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("found");
    QTest::newRow("Foo.app") << "Foo.app" << "Contents/MacOS/Foo" << true;
    // Only the last suffix is taken off the bundle's name: My.Tool.app has to give My.Tool, not
    // My.
    QTest::newRow("dotted name") << "My.Tool.app" << "Contents/MacOS/My.Tool" << true;
    // The executable is looked up by the bundle's name. Another file in Contents/MacOS is not
    // taken in its place.
    QTest::newRow("executable of another name") << "Foo.app" << "Contents/MacOS/Bar" << false;
    QTest::newRow("no executable") << "Foo.app" << "" << false;
}

void tst_zebDeployFiles::findAppBinary()
{
    QFETCH(QString, bundle);
    QFETCH(QString, executable);
    QFETCH(bool, found);
    globalsGuard guard;
    logLevel = 1;
    QTemporaryDir dir;
    const QString bundlePath = dir.filePath(bundle);
    QDir().mkpath(bundlePath);
    if (!executable.isEmpty())
        QVERIFY(writeText(bundlePath + '/' + executable, "x"));
    messageCapture capture;
    const QString result = ::findAppBinary(bundlePath);
    QCOMPARE(result, found ? bundlePath + '/' + executable : QString());
    QCOMPARE(capture.lines(), found ? QStringList()
                                    : QStringList{"ERROR: Could not find bundle binary for \"" + bundlePath + "\""});
}

void tst_zebDeployFiles::toolCommands()
{
    globalsGuard guard;
    // Level 3 makes the routines announce each tool they run, and the complete sequence is
    // compared at the end.
    logLevel = 3;
    runStripEnabled = true;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("tools.log"));
    useStandinTools(log);
    const QString lib = dir.filePath(QStringLiteral("libfoo.dylib"));
    QVERIFY(writeBinary(lib, QStringLiteral("/opt/lib/libfoo.dylib"), {QStringLiteral("/opt/lib/libbar.dylib")}));

    messageCapture capture;
    // All three routines work on the same file one after another, so the record read afterwards
    // shows their combined effect. Changing their order changes both the expected calls and the
    // expected messages.
    changeIdentification(QStringLiteral("@executable_path/../Frameworks/libfoo.dylib"), lib);
    changeInstallName(QStringLiteral("/opt/lib/libbar.dylib"), QStringLiteral("@executable_path/../Frameworks/libbar.dylib"), lib);
    runStrip(lib);

    QCOMPARE(toolCalls(log, dir.path()),
             QStringList({"install_name_tool -id @executable_path/../Frameworks/libfoo.dylib <T>/libfoo.dylib",
                          "install_name_tool -change /opt/lib/libbar.dylib @executable_path/../Frameworks/libbar.dylib <T>/libfoo.dylib",
                          "strip -x <T>/libfoo.dylib"}));
    // The call log shows what the tools were asked to do; the record shows what became of the
    // binary.
    const QJsonObject record = readBinary(lib);
    QCOMPARE(record.value("id").toString(), QStringLiteral("@executable_path/../Frameworks/libfoo.dylib"));
    QCOMPARE(depsOf(lib), QStringList{"@executable_path/../Frameworks/libbar.dylib"});
    QVERIFY(record.value("stripped").toBool());
    QCOMPARE(capture.lines(),
             QStringList({"Log: Using install_name_tool:", "Log:  change identification in \"" + lib + "\"",
                          "Log:  to \"@executable_path/../Frameworks/libfoo.dylib\"", "Log: Using install_name_tool:",
                          "Log:  in \"" + lib + "\"", "Log:  change reference \"/opt/lib/libbar.dylib\"",
                          "Log:  to \"@executable_path/../Frameworks/libbar.dylib\"", "Log: Using strip:",
                          "Log:  stripped \"" + lib + "\""}));
}

void tst_zebDeployFiles::failingToolReportsBothStreams_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("install_name_tool") << "install_name_tool";
    QTest::newRow("strip") << "strip";
}

void tst_zebDeployFiles::failingToolReportsBothStreams()
{
    QFETCH(QString, tool);
    globalsGuard guard;
    logLevel = 1;
    runStripEnabled = true;
    QTemporaryDir dir;
    useStandinTools(dir.filePath(QStringLiteral("tools.log")));
    // The tools do start here but are given a file they cannot handle, unlike in missingTool,
    // where the start itself fails.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeText(text, "not a binary"));
    messageCapture capture;
    if (tool == QLatin1String("strip"))
        runStrip(text);
    else
        changeInstallName(QStringLiteral("a"), QStringLiteral("b"), text);
    const QStringList lines = capture.lines();
    QCOMPARE(lines.count(), 2);
    QVERIFY2(lines.at(0).startsWith("ERROR: \"") && lines.at(0).contains(text), qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).startsWith("ERROR: \""));
    // The counter was not reset in this test, so only "more than zero" is asked for. Tests that
    // demand an exact count call resetDeployErrorCount first.
    QCOMPARE(deployErrorCount() > 0, true);
}

void tst_zebDeployFiles::stripDisabled()
{
    globalsGuard guard;
    logLevel = 3;
    runStripEnabled = false;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("tools.log"));
    useStandinTools(log);
    const QString lib = dir.filePath(QStringLiteral("libfoo.dylib"));
    QVERIFY(writeBinary(lib, QStringLiteral("libfoo.dylib"), {}));
    messageCapture capture;
    runStrip(lib);
    // Even at level 3 a disabled strip prints nothing, and the absent call log shows that no tool
    // was started.
    QVERIFY(capture.lines().isEmpty());
    QVERIFY(!QFileInfo::exists(log));
    QVERIFY(!readBinary(lib).value("stripped").toBool());
}

void tst_zebDeployFiles::missingTool_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("otool") << "otool";
    QTest::newRow("install_name_tool") << "install_name_tool";
    QTest::newRow("strip") << "strip";
}

// A tool that cannot start is an error, not a silent success.
void tst_zebDeployFiles::missingTool()
{
    QFETCH(QString, tool);
    globalsGuard guard;
    logLevel = 1;
    runStripEnabled = true;
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("libfoo.dylib"));
    QVERIFY(writeBinary(lib, QStringLiteral("libfoo.dylib"), {QStringLiteral("/opt/lib/libbar.dylib (x)")}));
    // A PATH holding every stand-in but the one under test and nothing else:
    // Linux has a strip of its own in /usr/bin.
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    for (const char *other : {"otool", "install_name_tool", "strip"})
        if (tool != QLatin1String(other))
            QVERIFY(QFile::link(QStringLiteral(ZEB_DEPLOY_STANDINS "/standin.py"), tools + '/' + other));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools));

    resetDeployErrorCount();
    messageCapture capture;
    const QList<FrameworkInfo> found = runOne(tool, lib);
    // PATH is put back before the first check, because a failing QVERIFY or QCOMPARE leaves the
    // function at once and the following tests would run with the narrowed PATH.
    qputenv("PATH", path);

    QVERIFY(found.isEmpty());
    const QStringList errors = capture.matching(QStringLiteral("ERROR:"));
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.first().contains("\"" + tool + "\""), qPrintable(errors.first()));
    QCOMPARE(deployErrorCount(), 1);
}

void tst_zebDeployFiles::hangingToolIsKilled_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("otool") << "otool";
    QTest::newRow("install_name_tool") << "install_name_tool";
    QTest::newRow("strip") << "strip";
}

// A tool that does not finish is killed, reported, and what it printed so
// far is not taken for its answer.
void tst_zebDeployFiles::hangingToolIsKilled()
{
    QFETCH(QString, tool);
    globalsGuard guard;
    logLevel = 1;
    runStripEnabled = true;
    QTemporaryDir dir;
    useStandinTools(dir.filePath(QStringLiteral("tools.log")));
    const QString pidFile = dir.filePath(QStringLiteral("pids"));
    const QString lib = dir.filePath(QStringLiteral("App"));
    // The binary links a framework that otool would normally report. An empty result therefore
    // means the output was dropped, not that there was nothing to find.
    QVERIFY(writeBinary(lib, QString(), {QStringLiteral("/opt/qt/lib/QtCore.framework/Versions/5/QtCore")}));
    qputenv("ZEB_STANDIN_PIDFILE", QFile::encodeName(pidFile));
    qputenv("ZEB_DEPLOY_TOOL_TIMEOUT_MS", "2000");
    // Only the tool of this row is slowed down, through a variable that carries its name, such as
    // ZEB_STANDIN_SLEEP_otool. The sleep has to outlast the 2000 ms limit, or the tool would
    // finish by itself and nothing would be killed.
    qputenv(("ZEB_STANDIN_SLEEP_" + tool).toLatin1(), "120");

    resetDeployErrorCount();
    messageCapture capture;
    const QList<FrameworkInfo> found = runOne(tool, lib);
    // Cleared before the checks for the same reason as PATH in missingTool: a failed check returns
    // early and would leave the later rows with a slow tool.
    qunsetenv("ZEB_STANDIN_PIDFILE");
    qunsetenv("ZEB_DEPLOY_TOOL_TIMEOUT_MS");
    qunsetenv(("ZEB_STANDIN_SLEEP_" + tool).toLatin1());

    QVERIFY(found.isEmpty());
    const QStringList errors = capture.matching(QStringLiteral("ERROR:"));
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.first().contains("\"" + tool + "\"") && errors.first().contains("killed"), qPrintable(errors.first()));
    QCOMPARE(deployErrorCount(), 1);
    // On a loaded machine the stand-in may be killed before it even noted its
    // process id; when it did, that process is gone.
    QFile pids(pidFile);
    if (pids.open(QIODevice::ReadOnly)) {
        const pid_t pid = pids.readAll().trimmed().toInt();
        // toInt gives 0 for an empty or unreadable file. That must be stopped here, since kill
        // with process id 0 addresses the test's own process group.
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
        // was not yet waited for would still count as existing, so this also needs the tool to
        // have been reaped.
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }
}

// The guiless main needs no display. As the class is defined in this source file, its moc output
// has to be included after it.
QTEST_GUILESS_MAIN(tst_zebDeployFiles)
#include "tst_zebDeployFiles.moc"
