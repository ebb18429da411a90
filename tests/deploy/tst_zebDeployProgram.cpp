// The zebDeploy program end to end: options, exit status and the order of
// its steps, run as a child process with the stand-in developer tools of
// tests/fixtures/deploy first on its PATH.
#include "deployFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The result of one run. An exitCode of -1 is what remains when the program could not start,
// crashed or ran out of time; the tests expect 0, 1 or 2, so such a run cannot pass for a good
// one.
struct programRun
{
    int exitCode = -1;
    // The kept lines with a newline after each. Splitting "a\n" gives "a" and an empty piece, so
    // the text becomes "a\n\n", and a silent run gives "\n" rather than nothing. Checks for
    // silence therefore trim it first.
    QString output;
};

// Blocks until the program ends or 120 seconds pass. On a timeout the early return drops the
// output, and the QProcess destructor kills the child that is still running.
programRun runProgram(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Joins standard error to standard output, so a test need not know which stream a message
    // used. It has to be set before start() to count for this run.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZEB_DEPLOY_PROGRAM), arguments);
    programRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // The parser's trace lines are left out.
    for (const QString &line : QString::fromUtf8(process.readAll()).split('\n'))
        if (!line.startsWith("FrameworkInfo parseOtoolLibraryLine") && !line.startsWith("---") && !line.startsWith("***"))
            run.output += line + '\n';
    return run;
}

} // namespace

// Qt Test calls a _data slot before init(), then init() and cleanup() around each row. A row thus
// gets a tree of its own and may damage it freely, but a _data slot cannot use m_tree, m_dir or
// m_log; rows carry placeholders such as "<root>" or "QT" that the test slot fills in.
class tst_zebDeployProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void helpNamesTheTools();
    void missingToolIsSaidFirst_data();
    void missingToolIsSaidFirst();
    void hostileBundles_data();
    void hostileBundles();
    void readSideLinksAreFollowed_data();
    void readSideLinksAreFollowed();
    void deploysBundle_data();
    void deploysBundle();
    void relinksQt();
    void failingToolsExitWithOne_data();
    void failingToolsExitWithOne();

private:
    // A folder holding the named stand-ins only (Linux has a strip of its own in /usr/bin).
    QString toolsFolder(const QStringList &tools) const;

    QTemporaryDir *m_dir = nullptr;
    fixtureTree *m_tree = nullptr;
    QString m_log;
    QProcessEnvironment m_env;
};

void tst_zebDeployProgram::initTestCase()
{
    limitFileSize();
}

QString tst_zebDeployProgram::toolsFolder(const QStringList &tools) const
{
    const QString folder = m_dir->filePath("tools");
    QDir().mkpath(folder);
    for (const QString &tool : tools)
        if (!QFile::link(QStringLiteral(ZEB_DEPLOY_STANDINS "/standin.py"), folder + '/' + tool))
            return QString();
    return folder;
}

void tst_zebDeployProgram::init()
{
    m_dir = new QTemporaryDir;
    m_tree = new fixtureTree(m_dir->path());
    m_log = m_dir->filePath(QStringLiteral("tools.log"));
    QVERIFY(m_tree->create());
    // The clean runs need a toolkit plug-in tree without the link back up.
    QVERIFY(QFile::remove(m_tree->root + "/zebplugins/data/readers/up"));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("PATH"), QStringLiteral(ZEB_DEPLOY_STANDINS ":") + m_env.value(QStringLiteral("PATH")));
    m_env.insert(QStringLiteral("ZEB_STANDIN_LOG"), m_log);
}

// The tree goes first, as the QTemporaryDir destructor removes the folder its files lie in. The
// pointers keep their old values; init() assigns new ones before the next row uses them.
void tst_zebDeployProgram::cleanup()
{
    delete m_tree;
    delete m_dir;
}

// The bundle names point at nothing the test has made. The arguments must be refused before a
// bundle is looked for, since a bundle that is not there gives exit status 1, not 2.
void tst_zebDeployProgram::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no bundle") << QStringList();
    QTest::newRow("two bundles") << QStringList{"A.app", "B.app"};
    QTest::newRow("level not a number") << QStringList{"--log-level", "loud", "Foo.app"};
    QTest::newRow("level out of range") << QStringList{"--log-level", "4", "Foo.app"};
    QTest::newRow("unknown option") << QStringList{"--deploy-everything", "Foo.app"};
    QTest::newRow("option without its value") << QStringList{"Foo.app", "--qt-plugins"};
    // A parser that simply took the next argument as the value would read --no-strip as the folder
    // and Foo.app as the bundle, and find no mistake. The two rows below set the same trap for the
    // other options that take a path.
    QTest::newRow("option taken for a folder") << QStringList{"--qt-plugins", "--no-strip", "Foo.app"};
    QTest::newRow("option taken for the plug-in folder") << QStringList{"--toolkit-plugins", "--debug-libraries", "Foo.app"};
    QTest::newRow("option taken for the Qt to relink") << QStringList{"--relink-qt", "--no-strip", "Foo.app"};
}

void tst_zebDeployProgram::usageErrors()
{
    QFETCH(QStringList, arguments);
    const programRun run = runProgram(arguments, m_env);
    QCOMPARE(run.exitCode, 2);
    // One line that says what is wrong, then the usage.
    QVERIFY2(run.output.startsWith("zebDeploy: "), qPrintable(run.output));
    QVERIFY2(run.output.contains("Usage:"), qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(m_log));
}

void tst_zebDeployProgram::helpNamesTheTools()
{
    const programRun run = runProgram({"--help"}, m_env);
    QCOMPARE(run.exitCode, 0);
    for (const char *tool : {"otool", "install_name_tool", "strip"})
        QVERIFY2(run.output.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(tool))), qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(m_log));
}

// The rows show which tools a mode needs: deploying takes the three of them, --no-strip drops the
// need for strip, and --relink-qt needs otool but not strip.
void tst_zebDeployProgram::missingToolIsSaidFirst_data()
{
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("options");
    // The tool said missing; none when the run goes ahead.
    QTest::addColumn<QString>("missing");
    const QStringList all{"otool", "install_name_tool", "strip"};
    QTest::newRow("no otool") << QStringList{"install_name_tool", "strip"} << QStringList() << "otool";
    QTest::newRow("no install_name_tool") << QStringList{"otool", "strip"} << QStringList() << "install_name_tool";
    QTest::newRow("no strip") << QStringList{"otool", "install_name_tool"} << QStringList() << "strip";
    // Level 3 asks for progress, yet the missing tool must still be the first and sole line, so
    // the check has to come before any progress is printed.
    QTest::newRow("no otool, progress asked")
        << QStringList{"install_name_tool", "strip"} << QStringList{"--log-level", "3"} << "otool";
    QTest::newRow("no otool to relink") << QStringList{"install_name_tool"} << QStringList{"--relink-qt", "/usr/local/qt"}
                                         << "otool";
    QTest::newRow("no strip, none asked") << QStringList{"otool", "install_name_tool"} << QStringList{"--no-strip"}
                                           << QString();
    QTest::newRow("no strip to relink") << QStringList{"otool", "install_name_tool"}
                                         << QStringList{"--relink-qt", "/usr/local/qt"} << QString();
}

void tst_zebDeployProgram::missingToolIsSaidFirst()
{
    QFETCH(QStringList, tools);
    QFETCH(QStringList, options);
    QFETCH(QString, missing);
    QVERIFY(writeBinary(m_tree->executable(), QString(), {m_tree->libz()}));
    const QString folder = toolsFolder(tools);
    QVERIFY(!folder.isEmpty());
    QProcessEnvironment env = m_env;
    env.insert("PATH", folder);
    const QMap<QString, QByteArray> before = snapshot(m_tree->bundle());

    const programRun run = runProgram(options + QStringList{m_tree->bundle()}, env);
    if (missing.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.output.contains("ERROR:"), qPrintable(run.output));
        // The log shows that the run went past the check and called a tool, so status 0 does not
        // come from doing nothing.
        QVERIFY(QFileInfo::exists(m_log));
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output.section('\n', 0, 0),
             "ERROR: zebDeploy needs " + missing + " (macOS developer tools), not found on PATH");
    QCOMPARE(run.output.trimmed().count('\n'), 0);
    // Refused before anything ran or was written.
    QVERIFY(!QFileInfo::exists(m_log));
    QCOMPARE(snapshot(m_tree->bundle()), before);
}

// Each row plants links in the fixture and says how the run must end. Trouble with a plug-in that
// is to be deployed, or with a place to write to, is an ERROR and status 1; trouble with a
// framework's resource is a WARNING and leaves the status at 0.
void tst_zebDeployProgram::hostileBundles_data()
{
    // Links made before the run, name=target below the fixture's root;
    // "<out>" is a folder beside the bundle, "<fifo>" a FIFO beside it.
    QTest::addColumn<QStringList>("links");
    // The folder handed to the program, "<bundle>" by default.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");
    // Looked for anywhere in the output. Left empty it matches whatever is printed, but a row with
    // status 0 is still checked for the absence of ERROR.
    QTest::addColumn<QString>("message");
    // What must not be in the bundle afterwards, relative to it.
    QTest::addColumn<QString>("absent");

    // A plug-in the run was to deploy and cannot copy fails the run.
    QTest::newRow("device link in a Qt plug-in folder")
        << QStringList{"qt/plugins/platforms/libzero.dylib=/dev/zero"} << QString() << 1
        << "ERROR: not copying \"<root>/qt/plugins/platforms/libzero.dylib\" : not a regular file"
        << "Contents/PlugIns/platforms/libzero.dylib";
    QTest::newRow("link to nowhere in a Qt plug-in folder")
        << QStringList{"qt/plugins/imageformats/libqgif.dylib=<out>/gone.dylib"} << QString() << 1
        << "ERROR: not copying \"<root>/qt/plugins/imageformats/libqgif.dylib\" : the link leads nowhere"
        << "Contents/PlugIns/imageformats/libqgif.dylib";
    // This plug-in is not among those deployed, as its name ends in _debug. Its broken link is
    // thus no reason to fail, unlike that of libqgif above.
    QTest::newRow("link to nowhere as a plug-in left out")
        << QStringList{"qt/plugins/platforms/libqminimal_debug.dylib=<out>/gone.dylib"} << QString() << 0 << QString()
        << "Contents/PlugIns/platforms/libqminimal_debug.dylib";
    QTest::newRow("device link in a framework's Resources")
        << QStringList{"qt/lib/QtGui.framework/Resources/zero=/dev/zero"} << QString() << 0
        << "WARNING: not copying \"<root>/qt/lib/QtGui.framework/Resources/zero\" : not a regular file"
        << "Contents/Frameworks/QtGui.framework/Resources/zero";
    // Opening a FIFO to read blocks until a writer comes, and none does here. A program that
    // opened it without asking what kind of file it is would hang until runProgram() gives up, and
    // the row would fail with -1.
    QTest::newRow("FIFO link in a toolkit plug-in folder")
        << QStringList{"zebplugins/data/libpipe.dylib=<fifo>"} << QString() << 1
        << "ERROR: not copying \"<root>/zebplugins/data/libpipe.dylib\" : not a regular file"
        << "Contents/PlugIns/libpipe.dylib";
    // In this and the next two rows a folder of the bundle is itself the link. The outside folder
    // is part of the snapshot compared after the run, so a single file written through the link is
    // noticed.
    QTest::newRow("Contents/Frameworks leads out")
        << QStringList{"Foo.app/Contents/Frameworks=<out>"} << QString() << 1
        << "ERROR: not writing \"<bundle>/Contents/Frameworks/QtWidgets.framework/Versions/5\" : a link on the way leads out of"
        << QString();
    QTest::newRow("Contents/Resources leads out")
        << QStringList{"Foo.app/Contents/Resources=<out>"} << QString() << 1
        << "ERROR: not writing \"<bundle>/Contents/Resources/qt.conf\" : a link on the way leads out of" << QString();
    QTest::newRow("Contents/PlugIns leads out")
        << QStringList{"Foo.app/Contents/PlugIns=<out>"} << QString() << 1
        << "ERROR: not writing \"<bundle>/Contents/PlugIns/platforms/libqcocoa.dylib\" : a link on the way leads out of"
        << QString();
    // The target is a valid binary made by the test, so reading it works and it is the writing
    // back that must be refused.
    QTest::newRow("executable lives outside")
        << QStringList{"Foo.app/Contents/MacOS/Foo=<out>/Foo"} << QString() << 1
        << "ERROR: not writing \"<bundle>/Contents/MacOS/Foo\" : a link on the way leads out of" << QString();
    QTest::newRow("a folder that is no bundle")
        << QStringList() << "<root>/Plain.app" << 1 << "ERROR: Could not find bundle binary for \"<root>/Plain.app\""
        << QString();
}

// The snapshots are taken after the outside folder, the FIFO and the row's links are in place;
// taken earlier, they would count the test's own preparations as changes made by the program.
void tst_zebDeployProgram::hostileBundles()
{
    QFETCH(QStringList, links);
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, absent);
    const QString root = m_tree->root, bundle = m_tree->bundle();
    const QString outside = root + "/outside", fifo = root + "/fifos/pipe";
    QVERIFY(writeText(outside + "/keep.txt", "kept"));
    QVERIFY(writeBinary(outside + "/Foo", QString(), {m_tree->libz()}));
    QVERIFY(QDir().mkpath(root + "/fifos"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(root + "/Plain.app/Contents/MacOS"));
    // An entry is split at its first '=': "zebplugins/data/libpipe.dylib=<fifo>" gives the name
    // zebplugins/data/libpipe.dylib below the root and the target fifos/pipe below it. The second
    // part runs to the end, so a target may itself hold '='.
    for (const QString &link : links) {
        const QString name = root + '/' + link.section('=', 0, 0);
        const QString target = link.section('=', 1).replace("<out>", outside).replace("<fifo>", fifo);
        // QFile::link() does not replace what is there, so a file of the fixture has to make way.
        // Folders are not removed: a row that names an existing one fails at the link.
        if (QFileInfo(name).isFile())
            QVERIFY(QFile::remove(name));
        QVERIFY2(QFile::link(target, name), qPrintable(name));
    }
    folder = folder.isEmpty() ? bundle : folder.replace("<root>", root);
    message.replace("<root>", root).replace("<bundle>", bundle);
    // Everything but the bundle (and the tools' log) must stay as it is.
    const QMap<QString, QByteArray> before = snapshot(root, {"Foo.app", "tools.log"});
    const QMap<QString, QByteArray> folderBefore = snapshot(folder);

    const programRun run = runProgram({"--toolkit-plugins", root + "/zebplugins", folder}, m_env);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(snapshot(root, {"Foo.app", "tools.log"}), before);
    if (folder != bundle) {
        QCOMPARE(snapshot(folder), folderBefore);
        return;
    }
    // No device or FIFO was copied or read into a file of the bundle.
    const QMap<QString, QByteArray> after = snapshot(bundle);
    QVERIFY(!after.values().contains("special"));
    // exists() follows links and is false for one that leads nowhere, so isSymLink() is asked too;
    // otherwise a broken link copied as a link would go unnoticed.
    if (!absent.isEmpty())
        QVERIFY2(!QFileInfo::exists(bundle + '/' + absent) && !QFileInfo(bundle + '/' + absent).isSymLink(), qPrintable(absent));
    // Apart from what was skipped, the bundle was deployed.
    if (exitCode == 0) {
        QVERIFY2(!run.output.contains("ERROR:"), qPrintable(run.output));
        QVERIFY(QFileInfo(bundle + "/Contents/Resources/qt.conf").isFile());
    }
}

// Counterpart of hostileBundles(): links on the side the program reads from are to be followed and
// their targets copied, as long as they do not lead back into a folder being walked or written.
void tst_zebDeployProgram::readSideLinksAreFollowed_data()
{
    // Entries moved before the run, from=to below the fixture's root, each
    // leaving a relative link in its place: a package manager's shared
    // prefix holds links into the folder it installed to.
    QTest::addColumn<QStringList>("moved");
    // More links, name=target below the root; "<root>" stands for the root.
    QTest::addColumn<QStringList>("links");
    // --qt-plugins below the root; the plug-ins of the Qt found when empty.
    QTest::addColumn<QString>("qtPlugins");
    // Regular files the bundle holds afterwards, relative to its Contents.
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<int>("exitCode");
    // A line of the output; a quiet run when empty.
    QTest::addColumn<QString>("message");

    const QStringList none;
    // A relative target counts from the folder that holds the link: ../../qt/plugins/platforms
    // seen from share/plugins is qt/plugins/platforms below the root.
    const QStringList sharedPlatforms{"share/plugins/platforms=../../qt/plugins/platforms"};
    QTest::newRow("Qt plug-in folders linked into a shared prefix")
        << none << (sharedPlatforms + QStringList{"share/plugins/imageformats=../../qt/plugins/imageformats"})
        << "share/plugins"
        << QStringList{"PlugIns/platforms/libqcocoa.dylib", "PlugIns/imageformats/libqjpeg.dylib", "Resources/qt.conf"}
        << 0 << QString();
    QTest::newRow("a Qt plug-in linked into another folder")
        << QStringList{"qt/plugins/platforms/libqcocoa.dylib=store/platforms/libqcocoa.dylib"} << none << QString()
        << QStringList{"PlugIns/platforms/libqcocoa.dylib", "PlugIns/imageformats/libqjpeg.dylib"} << 0 << QString();
    QTest::newRow("the Qt plug-in folder a link")
        << QStringList{"qt/plugins=store/plugins"} << none << QString()
        << QStringList{"PlugIns/platforms/libqcocoa.dylib", "PlugIns/generic/libqtuiotouchplugin.dylib"} << 0 << QString();
    QTest::newRow("a toolkit plug-in folder linked elsewhere")
        << QStringList{"zebplugins/data=store/data"} << none << QString()
        << QStringList{"PlugIns/libalpha.dylib", "PlugIns/libbeta.dylib", "PlugIns/libgamma.dylib"} << 0 << QString();
    // A toolkit plug-in is deployed in spite of its _debug name, whereas Qt's _debug plug-ins are
    // left out.
    QTest::newRow("a toolkit plug-in linked elsewhere")
        << QStringList{"zebplugins/views/libdelta_debug.dylib=store/libdelta_debug.dylib"} << none << QString()
        << QStringList{"PlugIns/libdelta_debug.dylib", "PlugIns/libalpha.dylib"} << 0 << QString();
    // The order of the moves counts: the second takes en.lproj out of store/QtGui.framework, a
    // path that exists only once the first has moved the framework there. The result is a link
    // inside a folder that is itself reached by a link.
    QTest::newRow("frameworks linked into a store, their resources too")
        << QStringList{"qt/lib/QtGui.framework=store/QtGui.framework",
                       "store/QtGui.framework/Resources/en.lproj=l10n/QtGui/en.lproj",
                       "qt/lib/QtCore.framework/Resources/Info.plist=store/QtCore/Info.plist",
                       "qt/lib/libz.1.dylib=store/libz.1.dylib"}
        << none << QString()
        << QStringList{"Frameworks/QtGui.framework/Versions/5/QtGui", "Frameworks/QtGui.framework/Resources/Info.plist",
                       "Frameworks/QtGui.framework/Resources/en.lproj/strings.txt",
                       "Frameworks/QtCore.framework/Resources/Info.plist", "Frameworks/libz.1.dylib"}
        << 0 << QString();

    // Followed links that lead back into the walk are still refused.
    QTest::newRow("a followed link leads back to the plug-in folder")
        << none << (sharedPlatforms + QStringList{"qt/plugins/platforms/all=../../../share/plugins"}) << "share/plugins"
        << QStringList{"PlugIns/platforms/libqcocoa.dylib"} << 1
        << "ERROR: not entering \"<root>/share/plugins/platforms/all\" : it leads back to \"<root>/share/plugins\"";
    // The link sits in qt/plugins/platforms, so ".." means qt/plugins and not share/plugins, where
    // the walk began. That folder is new to the walk, so its imageformats is copied below
    // platforms/up; its platforms is a folder the walk is already in, and entering it would go
    // round without end.
    QTest::newRow("a followed link leads up, and back from there")
        << none << (sharedPlatforms + QStringList{"qt/plugins/platforms/up=.."}) << "share/plugins"
        << QStringList{"PlugIns/platforms/libqcocoa.dylib", "PlugIns/platforms/up/imageformats/libqjpeg.dylib"} << 1
        << "ERROR: not entering \"<root>/share/plugins/platforms/up/platforms\" : it leads back to \"<root>/qt/plugins/platforms\"";
    // The target does not exist until the run creates PlugIns/platforms. Following the link then
    // would copy the bundle's plug-ins into their own folder, so the place written to is refused
    // like a folder being walked.
    QTest::newRow("a link into what the run writes")
        << none << QStringList{"qt/plugins/platforms/more=../../../Foo.app/Contents/PlugIns/platforms"} << QString()
        << QStringList{"PlugIns/platforms/libqcocoa.dylib"} << 1
        << "ERROR: not entering \"<root>/qt/plugins/platforms/more\" : it leads back to \"<root>/Foo.app/Contents/PlugIns/platforms\"";
    // What the links lead to is read; the bundle is still never written through a link out of it.
    QTest::newRow("read through a link, the bundle's folder a link out")
        << none << (sharedPlatforms + QStringList{"Foo.app/Contents/PlugIns/platforms=<root>/outside"}) << "share/plugins"
        << QStringList{"Resources/qt.conf"} << 1
        << "ERROR: not writing \"<root>/Foo.app/Contents/PlugIns/platforms/libqcocoa.dylib\" : a link on the way leads out of";
}

void tst_zebDeployProgram::readSideLinksAreFollowed()
{
    QFETCH(QStringList, moved);
    QFETCH(QStringList, links);
    QFETCH(QString, qtPlugins);
    QFETCH(QStringList, copied);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The messages name the folder a link leads back to by its resolved path, and a temporary
    // folder may itself lie behind a link, as on macOS. Starting from the canonical root keeps the
    // expected text equal to the printed one.
    const QString root = QFileInfo(m_tree->root).canonicalFilePath(), bundle = root + "/Foo.app";
    QVERIFY(writeText(root + "/outside/keep.txt", "kept"));
    for (const QString &move : moved) {
        const QString from = root + '/' + move.section('=', 0, 0), to = root + '/' + move.section('=', 1);
        QVERIFY(QDir().mkpath(QFileInfo(to).path()));
        QVERIFY2(QDir().rename(from, to), qPrintable(from));
        // The link text is worked out from the folder holding the link: for qt/plugins moved to
        // store/plugins it is ../store/plugins.
        QVERIFY(QFile::link(QDir(QFileInfo(from).path()).relativeFilePath(to), from));
    }
    // The links the row puts in the bundle, as the snapshot shows them.
    QMap<QString, QByteArray> bundleLinks;
    for (const QString &link : links) {
        const QString name = root + '/' + link.section('=', 0, 0), target = link.section('=', 1).replace("<root>", root);
        QVERIFY(QDir().mkpath(QFileInfo(name).path()));
        QVERIFY2(QFile::link(target, name), qPrintable(name));
        if (name.startsWith(bundle + '/'))
            bundleLinks.insert(name.mid(bundle.length() + 1), "-> " + QFile::encodeName(QFileInfo(name).symLinkTarget()));
    }
    message.replace("<root>", root);
    const QMap<QString, QByteArray> before = snapshot(root, {"Foo.app", "tools.log"});

    QStringList arguments{"--toolkit-plugins", root + "/zebplugins", bundle};
    if (!qtPlugins.isEmpty())
        arguments = QStringList{"--qt-plugins", root + '/' + qtPlugins} + arguments;
    const programRun run = runProgram(arguments, m_env);
    QCOMPARE(run.exitCode, exitCode);
    if (message.isEmpty())
        QCOMPARE(run.output.trimmed(), QString());
    else
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
    // Copies, not links, and nothing written beside the bundle.
    for (const QString &file : copied) {
        const QFileInfo info(bundle + "/Contents/" + file);
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(file));
    }
    // A link in the bundle is accepted only if the row made it and its target is unchanged. For a
    // link the run added, bundleLinks.value() returns an empty array, which does not match.
    const QMap<QString, QByteArray> after = snapshot(bundle);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(!it.value().startsWith("-> ") || bundleLinks.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(snapshot(root, {"Foo.app", "tools.log"}), before);
}

void tst_zebDeployProgram::deploysBundle_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("stripped");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("defaults") << QStringList() << true << true;
    QTest::newRow("--no-strip, progress") << QStringList{"--no-strip", "--log-level", "2"} << false << false;
    QTest::newRow("explicit Qt plug-ins") << QStringList{"--qt-plugins", "QT/plugins"} << true << true;
}

void tst_zebDeployProgram::deploysBundle()
{
    QFETCH(QStringList, options);
    QFETCH(bool, stripped);
    QFETCH(bool, quiet);
    // Matching is case-sensitive, so "QT/plugins" gets the real folder while the option
    // --qt-plugins is left alone.
    options.replaceInStrings("QT", m_tree->qt());
    // The bundle is passed with a slash at its end, as shell completion leaves it, and must be
    // handled like the plain path the other tests pass.
    const programRun run =
        runProgram(options + QStringList{"--toolkit-plugins", m_tree->root + "/zebplugins", m_tree->bundle() + "/"}, m_env);
    QCOMPARE(run.exitCode, 0);
    // Works both ways: a row marked quiet must print nothing, and the progress row must print
    // something.
    QVERIFY2(quiet == run.output.trimmed().isEmpty(), qPrintable(run.output));
    QVERIFY(!run.output.contains("ERROR:"));

    const QString contents = m_tree->bundle() + "/Contents/";
    // Frameworks, then Qt's plug-ins from the Qt found (qtPath/plugins), qt.conf, the toolkit's plug-ins.
    QCOMPARE(depsOf(m_tree->executable()).first(), fixtureTree::deployed("QtWidgets"));
    QVERIFY(QFileInfo(m_tree->bundled("QtDBus")).isFile());
    QVERIFY(QFileInfo(contents + "PlugIns/platforms/libqcocoa.dylib").isFile());
    QVERIFY(!QFileInfo::exists(contents + "PlugIns/platforms/libqcocoa_debug.dylib"));
    QVERIFY(!QFileInfo::exists(contents + "PlugIns/imageformats/libqsvg.dylib"));
    QVERIFY(QFileInfo(contents + "Resources/qt.conf").isFile());
    for (const char *plugin : {"libalpha.dylib", "libbeta.dylib", "libgamma.dylib", "libdelta_debug.dylib"})
        QVERIFY2(QFileInfo(contents + "PlugIns/" + plugin).isFile(), plugin);
    // Stripping is checked twice, by the mark in the copied binary and by the logged calls. The
    // pattern is anchored, so a call that merely mentions strip in its arguments does not count.
    QCOMPARE(readBinary(m_tree->bundled("QtCore")).value("stripped").toBool(), stripped);
    QCOMPARE(toolCalls(m_log, m_dir->path()).filter(QRegularExpression("^strip ")).isEmpty(), !stripped);

    // A second run finds nothing to deploy: warnings only, so exit 0.
    const programRun again = runProgram({m_tree->bundle()}, m_env);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.output.contains("WARNING: Perhaps zebDeploy was already used on"), qPrintable(again.output));
    QVERIFY(again.output.contains("WARNING: no Qt found and no --qt-plugins given"));
    QVERIFY(again.output.contains("already exists, will not overwrite."));
}

// Relinking rewrites the paths inside the binary and copies nothing. The new path is the given
// folder followed by /lib/QtWidgets.framework/Versions/5/QtWidgets. The test creates nothing at
// /usr/local/qt, so the run must not depend on finding a Qt there.
void tst_zebDeployProgram::relinksQt()
{
    const programRun run = runProgram({"--relink-qt", "/usr/local/qt", m_tree->bundle()}, m_env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(depsOf(m_tree->executable()).first(), QStringLiteral("/usr/local/qt/lib/QtWidgets.framework/Versions/5/QtWidgets"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/Frameworks"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/PlugIns"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/Resources/qt.conf"));
}

// The fault column picks how the test spoils the run, and level is passed as --log-level. At level
// 0 even errors are not printed, so an empty message stands for a silent run whose sole sign of
// failure is the exit status.
void tst_zebDeployProgram::failingToolsExitWithOne_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    QTest::newRow("install_name_tool cannot start") << "cannot start" << "1" << "ERROR: could not run \"install_name_tool\"";
    QTest::newRow("install_name_tool hangs") << "hang" << "1" << "ERROR: \"install_name_tool\" did not finish within";
    QTest::newRow("silent, still exit 1") << "cannot start" << "0" << "";
    QTest::newRow("silent about a missing tool") << "missing" << "0" << "";
    QTest::newRow("no bundle") << "no bundle" << "1" << "ERROR: no bundle at";
}

void tst_zebDeployProgram::failingToolsExitWithOne()
{
    QFETCH(QString, fault);
    QFETCH(QString, level);
    QFETCH(QString, message);
    // A bundle that links one plain library keeps the number of tool runs small.
    QVERIFY(writeBinary(m_tree->executable(), QString(), {m_tree->libz()}));
    QProcessEnvironment env = m_env;
    if (fault == "missing" || fault == "cannot start") {
        const QString tools = toolsFolder({"otool", "strip"});
        QVERIFY(!tools.isEmpty());
        // On PATH and executable, but its interpreter is not there.
        if (fault == "cannot start") {
            const QString tool = tools + "/install_name_tool";
            QVERIFY(writeText(tool, "#!/nonexistent/interpreter\n"));
            // A file just written lacks the execute bit. Without it the tool would count as
            // missing from PATH, and the row would repeat the "missing" case instead of failing at
            // the start of the tool.
            QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner));
        }
        env.insert("PATH", tools);
    } else if (fault == "hang") {
        // Far below the 120000 ms that runProgram() waits, so the program itself has to give up on
        // the tool. If it waited past that limit the exit code would be -1, not 1.
        env.insert("ZEB_DEPLOY_TOOL_TIMEOUT_MS", "3000");
        env.insert("ZEB_STANDIN_SLEEP_install_name_tool", "120");
    }
    const QString bundle = fault == "no bundle" ? m_tree->root + "/Nothing.app" : m_tree->bundle();
    const programRun run = runProgram({"--log-level", level, bundle}, env);
    QCOMPARE(run.exitCode, 1);
    if (message.isEmpty())
        QCOMPARE(run.output.trimmed(), QString());
    else
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

// Provides a QCoreApplication without a GUI, so the tests run on a machine that has no display.
QTEST_GUILESS_MAIN(tst_zebDeployProgram)
#include "tst_zebDeployProgram.moc"
