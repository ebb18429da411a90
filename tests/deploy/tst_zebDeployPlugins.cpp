// The Qt plug-in step, qt.conf and the toolkit plug-in step over a fixture
// bundle, with the stand-in developer tools of tests/fixtures/deploy first on PATH.
#include "deployFixture.h"

#include <zebDeployFiles.h>
#include <zebDeployPlugins.h>

#include <QTemporaryDir>
#include <QtTest>

// Checks what ends up in Contents/PlugIns and what the copied plug-ins link. Most tests hand the
// plug-in step a DeploymentInfo made by info() instead of running the framework step first, so the
// list of deployed frameworks, which decides what is left out, can be chosen freely. The tree is
// already created in init(), and tests then alter it before they call the step.
class tst_zebDeployPlugins : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exclusionRules_data();
    void exclusionRules();
    void pluginDependenciesAreDeployed();
    void secondRunReportsEveryCopy();
    void linkCycleInQtPlugins();
    void phononBackend_data();
    void phononBackend();
    void qtConf_data();
    void qtConf();
    void toolkitPluginsFlat();
    void toolkitPluginsMissingSource_data();
    void toolkitPluginsMissingSource();

private:
    // Builds the record a framework run would leave, with pluginPath filled in. The names in
    // deployed are only claimed: nothing is copied for them, so the bundle may lack a framework
    // listed here.
    DeploymentInfo info(const QStringList &deployed) const
    {
        DeploymentInfo result;
        result.qtPath = m_tree->qt();
        result.pluginPath = m_tree->qt() + QStringLiteral("/plugins");
        result.deployedFrameworks = deployed;
        return result;
    }
    // The target folder. The step creates it when needed, so several tests check that it or a
    // subfolder does not exist.
    QString plugIns() const { return m_tree->bundle() + QStringLiteral("/Contents/PlugIns"); }

    // Holds the tree and the log, and is therefore deleted last.
    QTemporaryDir *m_dir = nullptr;
    fixtureTree *m_tree = nullptr;
    QString m_log;
    globalsGuard *m_globals = nullptr;
};

// Runs before each test and data row. If create() fails here, Qt Test does not run the test
// function on a half-built tree.
void tst_zebDeployPlugins::init()
{
    m_dir = new QTemporaryDir;
    m_tree = new fixtureTree(m_dir->path());
    m_log = m_dir->filePath(QStringLiteral("tools.log"));
    useStandinTools(m_log);
    // Made before the globals are changed below and deleted first in cleanup().
    m_globals = new globalsGuard;
    logLevel = 1;
    runStripEnabled = true;
    QVERIFY(m_tree->create());
}

void tst_zebDeployPlugins::cleanup()
{
    delete m_globals;
    delete m_tree;
    delete m_dir;
}

// Each row pairs a list of deployed frameworks with the plug-ins that may follow. The SVG icon
// engine and image format need QtSvg, and the SQL drivers need QtSql. The designer folder is
// expected in no row.
void tst_zebDeployPlugins::exclusionRules_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("deployed");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QStringList>("absentFolders");

    const QStringList gui{"QtGui.framework", "QtCore.framework"};
    QTest::newRow("release, no QtSvg, no QtSql")
        << false << gui
        << QStringList{"generic/libqtuiotouchplugin.dylib", "imageformats/libqjpeg.dylib", "platforms/libqcocoa.dylib"}
        << QStringList{"designer", "iconengines", "sqldrivers"};
    QTest::newRow("release, QtSvg and QtSql deployed")
        << false << gui + QStringList{"QtSvg.framework", "QtSql.framework"}
        << QStringList{"generic/libqtuiotouchplugin.dylib", "iconengines/libqsvgicon.dylib", "imageformats/libqjpeg.dylib",
                       "imageformats/libqsvg.dylib", "platforms/libqcocoa.dylib", "sqldrivers/libqsqlite.dylib"}
        << QStringList{"designer"};
    QTest::newRow("release, QtSvg only")
        << false << gui + QStringList{"QtSvg.framework"}
        << QStringList{"generic/libqtuiotouchplugin.dylib", "iconengines/libqsvgicon.dylib", "imageformats/libqjpeg.dylib",
                       "imageformats/libqsvg.dylib", "platforms/libqcocoa.dylib"}
        << QStringList{"designer", "sqldrivers"};
    // Only the platform plug-in has a _debug file in the fixture, so the folders whose plug-ins
    // exist in release form alone must not appear.
    QTest::newRow("debug") << true << gui << QStringList{"platforms/libqcocoa_debug.dylib"}
                           << QStringList{"designer", "generic", "imageformats"};
}

void tst_zebDeployPlugins::exclusionRules()
{
    QFETCH(bool, debug);
    QFETCH(QStringList, deployed);
    QFETCH(QStringList, plugins);
    QFETCH(QStringList, absentFolders);
    messageCapture capture;
    deployPlugins(m_tree->bundle(), info(deployed), debug);
    // Debug variants of the frameworks are not in the fixture: only missing sources may be reported.
    const QStringList errors = capture.matching(QStringLiteral("ERROR:"));
    // In a release row any error fails the test. In the debug row an error passes only if it
    // reports a missing source.
    for (const QString &error : errors)
        QVERIFY2(debug && error.contains("no file at"), qPrintable(error));
    QCOMPARE(filesBelow(plugIns()), plugins);
    // Checked separately because filesBelow() lists files, so an empty folder left behind for an
    // excluded plug-in would go unnoticed above.
    for (const QString &folder : absentFolders)
        QVERIFY2(!QFileInfo::exists(plugIns() + '/' + folder), qPrintable(folder));
    for (const QString &plugin : plugins)
        QVERIFY(readBinary(plugIns() + '/' + plugin).value("stripped").toBool());
}

// The one test here that runs both steps in their real order, to see that the plug-ins share the
// frameworks already in the bundle.
void tst_zebDeployPlugins::pluginDependenciesAreDeployed()
{
    // Level 2 is needed for the "Log: Deploying plugins from" lines counted below.
    logLevel = 2;
    messageCapture capture;
    const DeploymentInfo frameworks = deployQtFrameworks(m_tree->bundle(), false);
    DeploymentInfo record = frameworks;
    // The framework step leaves this null, and the plug-in step needs to know where to look.
    record.pluginPath = m_tree->qt() + QStringLiteral("/plugins");
    // Removes the framework step's strip calls, which would otherwise spoil the count of zero
    // below.
    QFile::remove(m_log);
    deployPlugins(m_tree->bundle(), record, false);
    QVERIFY(capture.matching("ERROR:").isEmpty());
    QCOMPARE(capture.matching("Log: Deploying plugins from").count(), 7); // the root and its six folders

    // Frameworks already in the bundle are not copied again, but the plug-ins point at them.
    QCOMPARE(depsOf(plugIns() + "/platforms/libqcocoa.dylib"),
             QStringList({fixtureTree::deployed("QtGui"), fixtureTree::deployed("QtCore")}));
    // The filter ends in "Frameworks/Qt", so it counts the Qt frameworks but not libhelper, which
    // is new to the bundle and may be stripped.
    QCOMPARE(toolCalls(m_log, m_dir->path()).filter("strip -x <T>/Foo.app/Contents/Frameworks/Qt").count(), 0);
    // A library only a plug-in links joins the bundle.
    const QString helper = m_tree->bundle() + "/Contents/Frameworks/libhelper.1.dylib";
    QVERIFY(QFileInfo(helper).isFile());
    QCOMPARE(depsOf(plugIns() + "/generic/libqtuiotouchplugin.dylib"),
             QStringList({fixtureTree::deployed("QtCore"), "@executable_path/../Frameworks/libhelper.1.dylib"}));
    QCOMPARE(readBinary(helper).value("id").toString(), QStringLiteral("@executable_path/../Frameworks/libhelper.1.dylib"));
}

// Existing copies are not overwritten. Each one is reported and then left out of all further work.
void tst_zebDeployPlugins::secondRunReportsEveryCopy()
{
    deployPlugins(m_tree->bundle(), info({"QtGui.framework", "QtCore.framework"}), false);
    const QByteArray cocoa = contentsOf(plugIns() + "/platforms/libqcocoa.dylib");
    QFile::remove(m_log);
    messageCapture capture;
    deployPlugins(m_tree->bundle(), info({"QtGui.framework", "QtCore.framework"}), false);
    // Three plug-ins qualify with QtGui and QtCore alone: the generic, the image format and the
    // platform one. Each failed copy gives two lines, hence 3 errors and 6 lines in all.
    QCOMPARE(capture.matching("ERROR: file copy failed from").count(), 3);
    QCOMPARE(capture.lines().count(), 6);
    QVERIFY(!QFileInfo::exists(m_log)); // no tool ran
    QCOMPARE(contentsOf(plugIns() + "/platforms/libqcocoa.dylib"), cocoa);
}

void tst_zebDeployPlugins::linkCycleInQtPlugins()
{
    const QString link = m_tree->qt() + "/plugins/platforms/again";
    // The target is relative to the folder holding the link, so platforms/again leads back to
    // plugins. Following it would give platforms/again/platforms/again and so on without end.
    QVERIFY(QFile::link(QStringLiteral(".."), link));
    messageCapture capture;
    deployPlugins(m_tree->bundle(), info({"QtGui.framework", "QtCore.framework"}), false);
    const QStringList errors = capture.matching("ERROR:");
    // The cycle is refused at the first visit and named once, and the plug-ins next to the link
    // are still deployed.
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.first().contains(link), qPrintable(errors.first()));
    QVERIFY(QFileInfo(plugIns() + "/platforms/libqcocoa.dylib").isFile());
}

void tst_zebDeployPlugins::phononBackend_data()
{
    QTest::addColumn<bool>("phononDeployed");
    QTest::newRow("phonon deployed") << true;
    QTest::newRow("phonon not deployed") << false;
}

// The QuickTime backend links CoreVideo, which it is pointed away from once copied.
void tst_zebDeployPlugins::phononBackend()
{
    QFETCH(bool, phononDeployed);
    const QString coreVideo = QStringLiteral("/System/Library/Frameworks/CoreVideo.framework/Versions/A/CoreVideo");
    QVERIFY(writeBinary(m_tree->qt() + "/plugins/phonon_backend/libphonon_qt7.dylib", "libphonon_qt7.dylib",
                        {coreVideo, m_tree->framework("QtCore")}));
    // phonon.framework in this list is what lets the backend through. Without it the plug-in must
    // not be copied at all.
    QStringList deployed{"QtCore.framework"};
    if (phononDeployed)
        deployed << "phonon.framework";
    messageCapture capture;
    deployPlugins(m_tree->bundle(), info(deployed), false);
    QVERIFY(capture.matching("ERROR:").isEmpty());
    const QString copy = plugIns() + "/phonon_backend/libphonon_qt7.dylib";
    QCOMPARE(QFileInfo::exists(copy), phononDeployed);
    // CoreVideo is replaced by QuartzCore at the same position, and the QtCore reference is
    // pointed into the bundle as for other plug-ins.
    if (phononDeployed)
        QCOMPARE(depsOf(copy), QStringList({"/System/Library/Frameworks/QuartzCore.framework/Versions/A/QuartzCore",
                                            fixtureTree::deployed("QtCore")}));
}

// state tells the test what to put in the way of qt.conf, and lines holds the expected messages,
// with <B> in place of the bundle's path.
void tst_zebDeployPlugins::qtConf_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fresh, no Resources folder")
        << "fresh"
        << QStringList{"Log: Created configuration file: \"<B>/Contents/Resources/qt.conf\"",
                       "Log: This file sets the plugin search path to \"<B>/Contents/PlugIns\""};
    QTest::newRow("existing")
        << "existing"
        << QStringList{"WARNING:", "WARNING: \"<B>/Contents/Resources/qt.conf\" already exists, will not overwrite.",
                       "WARNING: To make sure the plugins are loaded from the correct location,",
                       "WARNING: please make sure qt.conf contains the following lines:", "WARNING: [Paths]",
                       "WARNING:   Plugins = PlugIns"};
    // Only the start of the message is given, and the test compares it with startsWith().
    QTest::newRow("cannot be created") << "blocked" << QStringList{"ERROR: could not create"};
    QTest::newRow("a link to nowhere outside the bundle")
        << "dangling"
        << QStringList{"ERROR: not writing \"<B>/Contents/Resources/qt.conf\" : a link on the way leads out of \"<B>\""};
}

// An existing qt.conf must keep its contents, and a link must not lead the write out of the
// bundle.
void tst_zebDeployPlugins::qtConf()
{
    QFETCH(QString, state);
    QFETCH(QStringList, lines);
    logLevel = 2;
    const QString conf = m_tree->bundle() + "/Contents/Resources/qt.conf";
    if (state == "existing")
        QVERIFY(writeText(conf, "[Paths]\nPlugins = Elsewhere\n"));
    if (state == "blocked") // a file where the folder should be: root may write anywhere else
        QVERIFY(writeText(m_tree->bundle() + "/Contents/Resources", "not a folder"));
    // Writing through the link would make the file outside the bundle.
    const QString outside = m_tree->root + "/outside/qt.conf";
    if (state == "dangling") {
        // The outside folder is really created, so a write through the link would succeed and be
        // noticed. Without it, the file could be absent merely because its folder was.
        QVERIFY(QDir().mkpath(m_tree->root + "/outside") && QDir().mkpath(m_tree->bundle() + "/Contents/Resources"));
        QVERIFY(QFile::link(outside, conf));
    }
    messageCapture capture;
    createQtConf(m_tree->bundle());
    QStringList got = capture.lines();
    // Makes the messages comparable with the rows, since the bundle lies in a differently named
    // temporary folder each time.
    for (QString &line : got)
        line.replace(m_tree->bundle(), "<B>");
    if (state == "dangling") {
        QCOMPARE(got, lines);
        // exists() follows the link, but here the target itself is asked for. The next check shows
        // that the link was left in place and not replaced by a file.
        QVERIFY(!QFileInfo::exists(outside));
        QCOMPARE(QFileInfo(conf).symLinkTarget(), outside);
        return;
    }
    // Ends early because Resources is a plain file in this state, so there is no qt.conf to read.
    // Its text must have survived the attempt.
    if (state == "blocked") {
        QCOMPARE(got.count(), 1);
        QVERIFY2(got.first().startsWith(lines.first()), qPrintable(got.first()));
        QCOMPARE(contentsOf(m_tree->bundle() + "/Contents/Resources"), QByteArray("not a folder"));
        return;
    }
    QCOMPARE(got, lines);
    // "Elsewhere" differs from the value the step would write, so an overwrite would show.
    QCOMPARE(contentsOf(conf), state == "fresh" ? QByteArray("[Paths]\nPlugins = PlugIns\n")
                                                : QByteArray("[Paths]\nPlugins = Elsewhere\n"));
}

// The toolkit's plug-ins lie in nested folders but are all placed directly in PlugIns, unlike
// Qt's, which keep their subfolders. Their dependencies are deployed as well.
void tst_zebDeployPlugins::toolkitPluginsFlat()
{
    messageCapture capture;
    deployZebPlugins(m_tree->bundle(), info({}), m_tree->root + "/zebplugins");
    // Collected flat, debug variants under their own names; the link back up is refused once.
    QCOMPARE(filesBelow(plugIns()),
             QStringList({"libalpha.dylib", "libbeta.dylib", "libdelta_debug.dylib", "libgamma.dylib"}));
    const QStringList errors = capture.matching("ERROR:");
    QCOMPARE(errors.count(), 1);
    // The link named up leads back to a parent folder, so it is reported, while the plug-ins
    // around it are still collected.
    QVERIFY2(errors.first().contains(m_tree->root + "/zebplugins/data/readers/up"), qPrintable(errors.first()));

    QCOMPARE(depsOf(plugIns() + "/libalpha.dylib"),
             QStringList({"@executable_path/../Frameworks/libhelper.1.dylib", "/usr/lib/libSystem.B.dylib"}));
    QVERIFY(QFileInfo(m_tree->bundle() + "/Contents/Frameworks/libhelper.1.dylib").isFile());
    // No framework was deployed beforehand, so the QtCore that libbeta links has to be brought in
    // by this step.
    QCOMPARE(depsOf(plugIns() + "/libbeta.dylib"), QStringList{fixtureTree::deployed("QtCore")});
    QVERIFY(QFileInfo(m_tree->bundled("QtCore")).isFile());
    for (const QString &plugin : filesBelow(plugIns()))
        QVERIFY(readBinary(plugIns() + '/' + plugin).value("stripped").toBool());
}

// A source folder that does not exist and one that is empty must have the same outcome.
void tst_zebDeployPlugins::toolkitPluginsMissingSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing") << "nothing-here";
    QTest::newRow("empty") << "empty";
}

// Having no toolkit plug-ins is no error: nothing is reported, no PlugIns folder is made, and the
// missing log shows that no tool was started.
void tst_zebDeployPlugins::toolkitPluginsMissingSource()
{
    QFETCH(QString, source);
    QDir().mkpath(m_tree->root + "/empty");
    messageCapture capture;
    deployZebPlugins(m_tree->bundle(), info({}), m_tree->root + '/' + source);
    QCOMPARE(capture.lines(), QStringList());
    QVERIFY(!QFileInfo::exists(plugIns()));
    QVERIFY(!QFileInfo::exists(m_log));
}

// Supplies this test's own main(), so the file has to be linked as a program separate from other
// tests that use the macro.
QTEST_GUILESS_MAIN(tst_zebDeployPlugins)
#include "tst_zebDeployPlugins.moc"
