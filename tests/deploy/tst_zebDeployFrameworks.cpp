// The framework step over a fixture bundle of stand-in binaries, with the
// stand-in developer tools of tests/fixtures/deploy first on PATH.
#include "deployFixture.h"

#include <zebDeployFiles.h>
#include <zebDeployFrameworks.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands for the version text otool prints after a library path. It starts with a space, so path +
// note gives a line that getQtFrameworks() can parse without otool being run.
const char *const note = " (compatibility version 5.15.0, current version 5.15.2)";

} // namespace

class tst_zebDeployFrameworks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deploysTransitively();
    void exactToolCalls();
    void secondRunChangesNothing();
    void missingSourceKeepsReference_data();
    void missingSourceKeepsReference();
    void qtPath_data();
    void qtPath();
    void plainLibraryWithDebugLibraries();
    void changeQtFrameworks_data();
    void changeQtFrameworks();

private:
    // Owns the folder that holds both the fixture tree and the tool log, so it is made first and
    // deleted last.
    QTemporaryDir *m_dir = nullptr;
    fixtureTree *m_tree = nullptr;
    QString m_log;
    globalsGuard *m_globals = nullptr;
};

// Qt Test calls this before every test function and again for every data row, so rows share
// neither files nor log.
void tst_zebDeployFrameworks::init()
{
    m_dir = new QTemporaryDir;
    m_tree = new fixtureTree(m_dir->path());
    m_log = m_dir->filePath(QStringLiteral("tools.log"));
    useStandinTools(m_log);
    // Has to exist before the two assignments below, so that it meets the globals as they were
    // before the test changed them.
    m_globals = new globalsGuard;
    // At this level errors and warnings come through but the "Log:" lines do not, which is why a
    // clean run can be compared with an empty list. Tests that look for "Log:" lines raise it to
    // 2.
    logLevel = 1;
    // The tests expect "strip -x" calls and a "stripped" mark on the copies, so stripping must be
    // on.
    runStripEnabled = true;
}

// Undoes init() in reverse order, and also runs after a failed test. The pointers are left as they
// are because the next init() overwrites them.
void tst_zebDeployFrameworks::cleanup()
{
    delete m_globals;
    delete m_tree;
    delete m_dir;
}

// Checks the result of a whole run: a framework that only another framework links must end up in
// the bundle too, and every reference must lead to the copy. QtDBus is that case, since only QtGui
// links it.
void tst_zebDeployFrameworks::deploysTransitively()
{
    QVERIFY(m_tree->create());
    // Kept for the comparison at the end, which would fail if a tool were run on the installed
    // file instead of on the copy.
    const QByteArray qtCoreBefore = contentsOf(m_tree->framework("QtCore"));
    messageCapture capture;
    const DeploymentInfo info = deployQtFrameworks(m_tree->bundle(), false);
    QCOMPARE(capture.lines(), QStringList());

    // The executable's own frameworks first, in otool's order, then the one only a copy links.
    QCOMPARE(info.deployedFrameworks, QStringList({"QtWidgets.framework", "QtGui.framework", "QtCore.framework",
                                                   "libz.1.dylib", "Extra.framework", "QtDBus.framework"}));
    QCOMPARE(info.qtPath, m_tree->qt());
    // The framework step finds qtPath but leaves pluginPath null, so a caller that goes on to the
    // plug-in step has to fill it in.
    QVERIFY(info.pluginPath.isNull());

    const QString frameworks = m_tree->bundle() + "/Contents/Frameworks";
    // Compares the complete list, so a surplus file fails as surely as a missing one. Resources
    // files are expected beside Versions, not below Versions/5.
    QCOMPARE(filesBelow(frameworks),
             QStringList({"Extra.framework/Versions/A/Extra", "QtCore.framework/Resources/Info.plist",
                          "QtCore.framework/Versions/5/QtCore", "QtDBus.framework/Resources/Info.plist",
                          "QtDBus.framework/Versions/5/QtDBus", "QtGui.framework/Resources/Info.plist",
                          "QtGui.framework/Resources/en.lproj/strings.txt", "QtGui.framework/Versions/5/QtGui",
                          "QtWidgets.framework/Resources/Info.plist", "QtWidgets.framework/Versions/5/QtWidgets",
                          "libz.1.dylib"}));
    QCOMPARE(contentsOf(frameworks + "/QtGui.framework/Resources/Info.plist"), QByteArray("plist of QtGui"));

    // These two are spelled out because neither has the Versions/5 layout of the Qt frameworks:
    // one is a plain file, the other uses version A.
    const QString libzDeployed = QStringLiteral("@executable_path/../Frameworks/libz.1.dylib");
    const QString extraDeployed = QStringLiteral("@executable_path/../Frameworks/Extra.framework/Versions/A/Extra");
    // References are rewritten in place, so the order stays that of the original binary. The
    // /usr/lib and /System entries belong to the system and keep their paths.
    QCOMPARE(depsOf(m_tree->executable()),
             QStringList({fixtureTree::deployed("QtWidgets"), fixtureTree::deployed("QtGui"), fixtureTree::deployed("QtCore"),
                          libzDeployed, extraDeployed, "/usr/lib/libc++.1.dylib",
                          "/System/Library/Frameworks/Cocoa.framework/Versions/A/Cocoa"}));
    // One row for each copied binary: where it lies, the install name it must carry, and what it
    // must link. The install name has to be the same string that its dependents hold as their
    // reference.
    const struct
    {
        QString copy;
        QString id;
        QStringList deps;
    } copies[] = {
        {m_tree->bundled("QtWidgets"), fixtureTree::deployed("QtWidgets"),
         {fixtureTree::deployed("QtGui"), fixtureTree::deployed("QtCore"), "/usr/lib/libc++.1.dylib"}},
        {m_tree->bundled("QtGui"), fixtureTree::deployed("QtGui"), {fixtureTree::deployed("QtDBus"), fixtureTree::deployed("QtCore")}},
        {m_tree->bundled("QtDBus"), fixtureTree::deployed("QtDBus"), {fixtureTree::deployed("QtCore")}},
        {m_tree->bundled("QtCore"), fixtureTree::deployed("QtCore"), {"/usr/lib/libSystem.B.dylib", libzDeployed}},
        {frameworks + "//libz.1.dylib", libzDeployed, {"/usr/lib/libSystem.B.dylib"}},
        {frameworks + "/Extra.framework/Versions/A/Extra", extraDeployed, {fixtureTree::deployed("QtCore")}},
    };
    for (const auto &copy : copies) {
        const QJsonObject record = readBinary(copy.copy);
        QCOMPARE(record.value("id").toString(), copy.id);
        QCOMPARE(depsOf(copy.copy), copy.deps);
        QVERIFY2(record.value("stripped").toBool(), qPrintable(copy.copy));
    }
    // The installation itself is untouched, and a shared framework is copied and stripped once.
    QCOMPARE(contentsOf(m_tree->framework("QtCore")), qtCoreBefore);
    // QtCore is linked by the executable, QtWidgets, QtGui, QtDBus and Extra, yet one strip call
    // is expected: the later references are rewritten without treating the copy again.
    QCOMPARE(toolCalls(m_log, m_dir->path()).filter("strip -x <T>/Foo.app/Contents/Frameworks/QtCore.framework").count(), 1);
}

// Pins the order of tool calls. For each item taken from the queue, the references of the binaries
// known to need it are changed, its copy is stripped and given its new id, and only then does
// otool read the copy for further dependencies.
void tst_zebDeployFrameworks::exactToolCalls()
{
    QVERIFY(m_tree->create());
    // Cuts the executable down to two links to keep the expected list short. The id is empty
    // because an executable has no install name.
    QVERIFY(writeBinary(m_tree->executable(), QString(), {m_tree->framework("QtGui"), m_tree->framework("QtCore")}));
    messageCapture capture;
    const DeploymentInfo info = deployQtFrameworks(m_tree->bundle(), false);
    QCOMPARE(info.deployedFrameworks, QStringList({"QtGui.framework", "QtCore.framework", "QtDBus.framework", "libz.1.dylib"}));

    const QString exe = QStringLiteral("<T>/Foo.app/Contents/MacOS/Foo");
    const QString fw = QStringLiteral("<T>/Foo.app/Contents/Frameworks/");
    // arg() fills in both %1 places, so src("QtGui") gives
    // <T>/qt/lib/QtGui.framework/Versions/5/QtGui. The <T> stands for the temporary folder, whose
    // path differs from run to run.
    const auto src = [](const char *name) { return QStringLiteral("<T>/qt/lib/%1.framework/Versions/5/%1").arg(name); };
    const auto dst = [](const char *name) { return fixtureTree::deployed(name); };
    const QString libz = QStringLiteral("@executable_path/../Frameworks/libz.1.dylib");
    // The copy's real path on disk, which the tools open. dst() is the @executable_path form,
    // which is only text written into a binary.
    const auto copy = [&](const char *name) { return fw + QStringLiteral("%1.framework/Versions/5/%1").arg(name); };
    // A change call is made on the executable even for QtDBus, which it does not link. When
    // QtDBus's copy turns out to need QtCore, a single change call follows with no strip or id,
    // because QtCore is already in the bundle.
    QCOMPARE(toolCalls(m_log, m_dir->path()),
             QStringList({
                 "otool -L " + exe,
                 "install_name_tool -change " + src("QtGui") + " " + dst("QtGui") + " " + exe,
                 "strip -x " + copy("QtGui"),
                 "install_name_tool -id " + dst("QtGui") + " " + copy("QtGui"),
                 "otool -L " + copy("QtGui"),
                 // QtCore arrives: the executable's reference, then the one QtGui's copy holds.
                 "install_name_tool -change " + src("QtCore") + " " + dst("QtCore") + " " + exe,
                 "install_name_tool -change " + src("QtCore") + " " + dst("QtCore") + " " + copy("QtGui"),
                 "strip -x " + copy("QtCore"),
                 "install_name_tool -id " + dst("QtCore") + " " + copy("QtCore"),
                 "otool -L " + copy("QtCore"),
                 // QtDBus was queued by QtGui's copy, libz by QtCore's after it.
                 "install_name_tool -change " + src("QtDBus") + " " + dst("QtDBus") + " " + exe,
                 "install_name_tool -change " + src("QtDBus") + " " + dst("QtDBus") + " " + copy("QtGui"),
                 "strip -x " + copy("QtDBus"),
                 "install_name_tool -id " + dst("QtDBus") + " " + copy("QtDBus"),
                 "otool -L " + copy("QtDBus"),
                 "install_name_tool -change " + src("QtCore") + " " + dst("QtCore") + " " + copy("QtDBus"),
                 // A plain library's deployed path holds a doubled slash.
                 "install_name_tool -change <T>/qt/lib/libz.1.dylib " + libz + " " + exe,
                 "install_name_tool -change <T>/qt/lib/libz.1.dylib " + libz + " " + copy("QtCore"),
                 "strip -x " + fw + "/libz.1.dylib",
                 "install_name_tool -id " + libz + " " + fw + "/libz.1.dylib",
                 "otool -L " + fw + "/libz.1.dylib",
             }));
}

// After one run the executable's Qt references start with @executable_path, so a second run finds
// nothing external, warns and stops.
void tst_zebDeployFrameworks::secondRunChangesNothing()
{
    QVERIFY(m_tree->create());
    deployQtFrameworks(m_tree->bundle(), false);
    // Drops the calls of the first run, so that the log shows the second one alone.
    QFile::remove(m_log);
    const QByteArray executable = contentsOf(m_tree->executable());
    const QByteArray core = contentsOf(m_tree->bundled("QtCore"));

    messageCapture capture;
    const DeploymentInfo info = deployQtFrameworks(m_tree->bundle(), false);
    const QString bundle = m_tree->bundle();
    QCOMPARE(capture.lines(), QStringList({"WARNING:",
                                           "WARNING: Could not find any external Qt frameworks to deploy in \"" + bundle + "\"",
                                           "WARNING: Perhaps zebDeploy was already used on \"" + bundle + "\" ?",
                                           "WARNING: If so, you will need to rebuild \"" + bundle + "\" before trying again."}));
    // Tests for null rather than empty: no path was found at all.
    QVERIFY(info.qtPath.isNull() && info.pluginPath.isNull() && info.deployedFrameworks.isEmpty());
    // Only the executable is read. With nothing to deploy, the copies in the bundle are not
    // opened.
    QCOMPARE(toolCalls(m_log, m_dir->path()), QStringList{"otool -L <T>/Foo.app/Contents/MacOS/Foo"});
    QCOMPARE(contentsOf(m_tree->executable()), executable);
    QCOMPARE(contentsOf(m_tree->bundled("QtCore")), core);
}

// The missing file is met at two depths: linkedByCopy false puts the reference in the executable,
// true puts it in Extra, whose links are read only after it has been copied.
void tst_zebDeployFrameworks::missingSourceKeepsReference_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("linkedByCopy");
    QTest::newRow("framework linked by the executable") << "QtMissing.framework/Versions/5/QtMissing" << false;
    QTest::newRow("library linked by the executable") << "libmissing.1.dylib" << false;
    QTest::newRow("framework linked by a copy") << "QtMissing.framework/Versions/5/QtMissing" << true;
}

// A reference is only pointed into the bundle once the bundle holds its target.
void tst_zebDeployFrameworks::missingSourceKeepsReference()
{
    QFETCH(QString, missing);
    QFETCH(bool, linkedByCopy);
    QVERIFY(m_tree->create());
    const QString reference = m_tree->qt() + "/lib/" + missing;
    // Extra is changed in its source location, since the bundle has no copy of it yet. The run
    // then carries the added reference along into the copy.
    const QString linker = linkedByCopy ? m_tree->extra() : m_tree->executable();
    QStringList deps = depsOf(linker);
    deps.append(reference);
    // Writes the binary anew with its old id, so that the extra dependency is the only difference.
    QVERIFY(writeBinary(linker, readBinary(linker).value("id").toString(), deps));

    messageCapture capture;
    deployQtFrameworks(m_tree->bundle(), false);
    QCOMPARE(capture.lines(), QStringList{"ERROR: no file at \"" + reference + "\""});
    const QString bundledLinker =
        linkedByCopy ? m_tree->bundle() + "/Contents/Frameworks/Extra.framework/Versions/A/Extra" : m_tree->executable();
    // The reference was appended, so last() finds it, and it must still name the original path.
    // Pointing it into the bundle would leave a link to a file that was not copied.
    QCOMPARE(depsOf(bundledLinker).last(), reference);
    // The rest is deployed as usual.
    QCOMPARE(depsOf(bundledLinker).first(),
             linkedByCopy ? fixtureTree::deployed("QtCore") : fixtureTree::deployed("QtWidgets"));
    // QtDBus is reached only through QtGui's copy, so its presence shows that the queue was worked
    // on after the error.
    QVERIFY(QFileInfo::exists(m_tree->bundled("QtDBus")));
}

// Each row feeds otool-like lines to the parser and names the Qt folder expected from them: the
// part before /lib or /libexec of the first record that is Qt. In the third row libz under
// /opt/local is passed over, and /usr/local/qt5 wins over the later /opt/qt.
void tst_zebDeployFrameworks::qtPath_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("qtPath");
    const QString framework = QStringLiteral("/opt/qt/lib/QtCore.framework/Versions/5/QtCore") + note;
    QTest::newRow("framework in lib") << QStringList{framework} << "/opt/qt";
    QTest::newRow("plain Qt library") << QStringList{QStringLiteral("/opt/qt/lib/libQt5Core.5.dylib") + note} << "/opt/qt";
    QTest::newRow("first qualifying record wins")
        << QStringList{QStringLiteral("/opt/local/lib/libz.1.dylib") + note,
                       QStringLiteral("/usr/local/qt5/lib/QtGui.framework/Versions/5/QtGui") + note, framework}
        << "/usr/local/qt5";
    QTest::newRow("Qt in libexec") << QStringList{QStringLiteral("/opt/qt/libexec/libQt5Core.5.dylib") + note} << "/opt/qt";
    // Here the framework folder is not inside a lib folder of a Qt installation, so no Qt path
    // results.
    QTest::newRow("Qt in /Library/Frameworks")
        << QStringList{QStringLiteral("/Library/Frameworks/QtCore.framework/Versions/5/QtCore") + note} << QString();
    QTest::newRow("no Qt") << QStringList{QStringLiteral("/opt/local/lib/libz.1.dylib") + note} << QString();
}

// Goes through the overload that takes ready records, so the paths in the rows need not exist.
// Only qtPath is checked, whatever becomes of the copying.
void tst_zebDeployFrameworks::qtPath()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, qtPath);
    logLevel = 0;
    QVERIFY(m_tree->create());
    messageCapture capture;
    const DeploymentInfo info = deployQtFrameworks(getQtFrameworks(lines, false), m_tree->bundle(), m_tree->executable(), false);
    QCOMPARE(info.qtPath, qtPath);
    // QCOMPARE treats a null and an empty QString as equal, so nullness is compared on its own.
    QCOMPARE(info.qtPath.isNull(), qtPath.isNull());
}

// With debug libraries asked for, libz.1.dylib is taken from libz_debug.1.dylib, while the list of
// deployed names keeps the release name.
void tst_zebDeployFrameworks::plainLibraryWithDebugLibraries()
{
    QVERIFY(m_tree->create());
    const QString debugLib = m_tree->qt() + "/lib/libz_debug.1.dylib";
    // The debug variant is written here, as the copy needs a source under that name.
    QVERIFY(writeBinary(debugLib, debugLib, {}));
    messageCapture capture;
    // The leading tab imitates the indentation of otool's output.
    const QList<FrameworkInfo> records = getQtFrameworks(QStringList{QStringLiteral("\t") + m_tree->libz() + note}, true);
    const DeploymentInfo info = deployQtFrameworks(records, m_tree->bundle(), m_tree->executable(), true);
    QCOMPARE(info.deployedFrameworks, QStringList{"libz.1.dylib"});
    const QString frameworks = m_tree->bundle() + "/Contents/Frameworks/";
    QVERIFY(QFileInfo(frameworks + "libz_debug.1.dylib").isFile());
    // The Resources step of a plain library finds no source and leaves an empty folder under the release name.
    QVERIFY(QFileInfo(frameworks + "libz.1.dylib/Resources").isDir());
    // Only files are listed, so the empty Resources folder does not show up here.
    QCOMPARE(filesBelow(frameworks), QStringList{"libz_debug.1.dylib"});
    // Index 3 is libz's place in the executable, after QtWidgets, QtGui and QtCore.
    QCOMPARE(depsOf(m_tree->executable()).at(3), QStringLiteral("@executable_path/../Frameworks/libz_debug.1.dylib"));
}

// base is the prefix the new references must get: a Qt folder has /lib/ added, /Library/Frameworks
// is used as it is, and a relative location is first made absolute from the current folder.
void tst_zebDeployFrameworks::changeQtFrameworks_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("base");
    QTest::newRow("/usr/local/qt") << "/usr/local/qt" << "/usr/local/qt/lib/";
    QTest::newRow("/Library/Frameworks") << "/Library/Frameworks" << "/Library/Frameworks/";
    QTest::newRow("relative") << "otherqt" << QDir::currentPath() + "/otherqt/lib/";
}

// Relinks the executable to another Qt without copying anything. The calls need the leading ::
// because this member function hides the free function of the same name.
void tst_zebDeployFrameworks::changeQtFrameworks()
{
    QFETCH(QString, location);
    QFETCH(QString, base);
    logLevel = 2;
    QVERIFY(m_tree->create());
    const QByteArray before = contentsOf(m_tree->framework("QtCore"));
    messageCapture capture;
    ::changeQtFrameworks(m_tree->bundle(), location, false);
    // The frameworks, Extra among them, move to the new base, while the plain library libz and the
    // system entries keep their paths.
    QCOMPARE(depsOf(m_tree->executable()),
             QStringList({base + "QtWidgets.framework/Versions/5/QtWidgets", base + "QtGui.framework/Versions/5/QtGui",
                          base + "QtCore.framework/Versions/5/QtCore", m_tree->libz(),
                          base + "Extra.framework/Versions/A/Extra", "/usr/lib/libc++.1.dylib",
                          "/System/Library/Frameworks/Cocoa.framework/Versions/A/Cocoa"}));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/Frameworks"));
    QCOMPARE(contentsOf(m_tree->framework("QtCore")), before);
    QCOMPARE(capture.matching("Log: Changing").count(), 1);
    // libz is left alone but not silently: one message names it.
    QCOMPARE(capture.matching(m_tree->libz()).count(), 1);
    QVERIFY(capture.matching("ERROR:").isEmpty());

    // Once relinked away from the bundle's own frameworks nothing is external
    // any more only if it was deployed before: a deployed bundle has nothing to change.
    QVERIFY(writeBinary(m_tree->executable(), QString(), {fixtureTree::deployed("QtCore")}));
    // Without this the messages of the first call would still be in lines(), which is compared as
    // a whole.
    capture.clear();
    ::changeQtFrameworks(m_tree->bundle(), location, false);
    QCOMPARE(capture.lines(), QStringList({"WARNING:", "WARNING: Could not find any _external_ Qt frameworks to change in \""
                                                            + m_tree->bundle() + "\""}));
}

// Makes a main() with a QCoreApplication, so the test needs no display. The .moc include after it
// is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_zebDeployFrameworks)
#include "tst_zebDeployFrameworks.moc"
