/*
 * Checks the version comparison, the metadata gathered by scanning, and the loading, refusing and
 * unloading of plug-ins. initTestCase() scans both fixture directories into the handler behind
 * instance(), which keeps the metadata after the scanning manager has gone, so later tests look up
 * paths and dependencies without scanning again. Each test then works with managers of its own and
 * judges them from three sides: the paths they report as loaded, the notes the fixtures leave when
 * initialized or uninitialized, and the captured log. init() empties the notes first, so the
 * counts belong to one test or data row.
 */
#include "fixturePaths.h"
#include "logCapture.h"
#include "testConcept.h"

#include <zebCorePluginManager.h>
#include <zebCorePluginManagerHandler.h>

#include <QtTest>

// The manager every test uses: the fixture plug-ins are built for layer 2.1.0.
class layerManager : public testConceptPluginManager
{
public:
    // Setting a layer version is what turns the layer check on: the "oldLayer" fixture is refused
    // by this manager, yet loads in noLayerCheckByDefault(), which uses the base class.
    layerManager() { setLayerVersion(QStringLiteral("2.1.0")); }
    // A failing QVERIFY or QCOMPARE returns from the test at once and skips its own
    // uninitialize(), so the destructor unloads what is left before the next test. After a passing
    // test it is often the second call, which must not uninitialize anything again.
    ~layerManager() override { uninitialize(); }
};

class tst_zebCorePluginManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Record every fixture once, so dependencies are known whatever the test order.
        testConceptPluginManager manager;
        // Must come before initialize(): with auto loading off the directories are scanned and
        // recorded, but no plug-in is loaded, so no library stays open for the tests that follow.
        manager.setAutoLoading(false);
        // The path is a list of directories separated by colons.
        manager.initialize(fixtureDir("good") + ':' + fixtureDir("faulty"));
        // A failure in initTestCase() makes QtTest skip the test functions, so fixtures that were
        // not found show up here once instead of in each test.
        QVERIFY(!fixture("alpha").isEmpty());
    }

    // QtTest calls this before every data row too, not just once for a test function.
    void init() { testConceptClearNotes(); }

    // The first version is the one at hand, the second the one required. Majors must be equal, a
    // newer minor is enough by itself, and with equal minors the patch must not be older. So 3.3.0
    // meets 3.2.0, while 3.1.1 fails 3.1.3 because patch 1 is below 3.
    void checkVersion_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("result");
        QTest::newRow("equal") << "3.1.1" << "3.1.1" << true;
        QTest::newRow("newer major") << "4.1.1" << "3.1.1" << false;
        QTest::newRow("older major") << "3.1.1" << "4.1.1" << false;
        QTest::newRow("newer patch") << "3.1.1" << "3.1.0" << true;
        QTest::newRow("older patch") << "3.1.1" << "3.1.3" << false;
        QTest::newRow("older minor") << "3.1.0" << "3.2.0" << false;
        QTest::newRow("newer minor") << "3.3.0" << "3.2.0" << true;
        QTest::newRow("two-part target, same minor") << "3.2.1" << "3.2" << true;
        QTest::newRow("two-part target, newer minor") << "3.2.1" << "3.3" << false;
        QTest::newRow("two-part target, older minor") << "3.2.1" << "3.1" << true;
        QTest::newRow("two-part target, other major") << "3.2.1" << "2.3" << false;
        QTest::newRow("one-part older major") << "3.2.1" << "2" << false;
        QTest::newRow("one-part newer major") << "3.2.1" << "4" << false;
        // Parts a version does not give count as 0.
        QTest::newRow("one-part target, same major") << "3.2.1" << "3" << true;
        QTest::newRow("one-part ref, minor required") << "3" << "3.1" << false;
        QTest::newRow("one-part both") << "3" << "3" << true;
        // The patch is an exception to counting as 0, since 0 against 5 would fail: when the first
        // version gives no patch, the patch is not compared.
        QTest::newRow("two-part ref ignores patch") << "3.2" << "3.2.5" << true;
        QTest::newRow("empty both") << "" << "" << true;
        // The empty version has major 0, which differs from 1.
        QTest::newRow("empty ref") << "" << "1.0" << false;
        // Parts that are not numbers also read as 0, so this compares 0.0 with 0.0.
        QTest::newRow("not numbers") << "a.b" << "0.0" << true;
        QTest::newRow("fourth part ignored") << "3.2.1.0" << "3.2.1.9" << true;
    }
    void checkVersion()
    {
        QFETCH(QString, ref);
        QFETCH(QString, target);
        QFETCH(bool, result);
        // The leading :: is needed because the test function of the same name hides the free
        // function inside this class.
        QCOMPARE(::checkVersion(ref, target), result);
    }

    // Reads what initTestCase() recorded and scans nothing itself.
    void scanMetadata()
    {
        zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
        const QString alpha = fixture("alpha");
        QCOMPARE(handler->name(alpha), QStringLiteral("alphaPlugin"));
        QCOMPARE(handler->version(alpha), QStringLiteral("1.2.0"));
        QCOMPARE(handler->concept(alpha), QStringLiteral("testConcept"));
        QCOMPARE(handler->pluginsLayerVersion(alpha), QStringLiteral("2.1.0"));
        QVERIFY(handler->dependencies(alpha).isEmpty());
        QCOMPARE(handler->pluginPath(QStringLiteral("alphaPlugin")), alpha);

        // A dependency is a map with a name and the version required. Here alpha 1.2.0 meets the
        // required 1.1, as the majors are equal and minor 2 is above 1, which is why beta passes
        // in load().
        const QVariantList deps = handler->dependencies(fixture("beta"));
        QCOMPARE(deps.size(), 1);
        QCOMPARE(deps.first().toMap().value("name").toString(), QStringLiteral("alphaPlugin"));
        QCOMPARE(deps.first().toMap().value("version").toString(), QStringLiteral("1.1"));

        // Missing members are null, a missing dependency list is empty.
        const QString noDeps = fixture("noDependencies");
        QVERIFY(handler->dependencies(noDeps).isEmpty());
        // Null rather than merely empty, so an absent layer version can be told from one given as
        // an empty string.
        QVERIFY(handler->pluginsLayerVersion(noDeps).isNull());

        // A library without plug-in metadata is known, with nothing in it.
        const QString noMeta = fixture("noMetadata");
        QVERIFY(handler->pluginPaths().contains(noMeta));
        QVERIFY(handler->name(noMeta).isNull());
        QVERIFY(handler->concept(noMeta).isNull());
        // True because the library without metadata is recorded under a null name.
        QVERIFY(handler->hasName(QString()));

        // A file that is not a library is never recorded.
        QVERIFY(!handler->pluginPaths().contains(fixture("readme.txt")));

        QVERIFY(handler->hasConcept(QStringLiteral("otherConcept")));
        QVERIFY(handler->hasVersion(QStringLiteral("3.0")));
        QVERIFY(!handler->hasName(QStringLiteral("ghostPlugin")));
        QVERIFY(handler->pluginPath(QStringLiteral("ghostPlugin")).isNull());
        // Asking for a path that was not scanned gives a null string, the same answer as for a
        // recorded library that lacks the member.
        QVERIFY(handler->version(QStringLiteral("/nowhere/libx.so")).isNull());
        QVERIFY(handler->name(QStringLiteral("/nowhere/libx.so")).isNull());

        // The two lists of the names table stay aligned.
        const QStringList paths = handler->pluginPaths();
        const QStringList names = handler->names();
        QCOMPARE(paths.size(), names.size());
        // An index found in one list is used in the other, so a change to how either list is built
        // must keep both in the same order.
        QCOMPARE(names.at(paths.indexOf(alpha)), QStringLiteral("alphaPlugin"));
    }

    void scanTwice()
    {
        zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
        const QString alpha = fixture("alpha");
        const int known = handler->pluginPaths().size();
        {
            logCapture log;
            // With true as second argument a path already recorded is left alone and the skip is
            // logged; with false, below, the file is read again without that line.
            handler->scan(alpha, true);
            QCOMPARE(log.matching("scan: skip path").size(), 1);
            QVERIFY(log.matching("scan: skip path").first().contains(alpha));
        }
        {
            logCapture log;
            handler->scan(alpha, false);
            QVERIFY(log.matching("scan: skip path").isEmpty());
        }
        // Paths identify the records, so reading a file again replaces its record and does not add
        // a second one.
        QCOMPARE(handler->pluginPaths().size(), known);
        QCOMPARE(handler->name(alpha), QStringLiteral("alphaPlugin"));
    }

    void rescanReplacesMetadata()
    {
        // A plug-in file replaced by another keeps its path and gets the new metadata.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("libswapPlugin.so");
        QVERIFY(QFile::copy(fixture("alpha"), path));
        zebCorePluginManagerHandler *handler = zebCorePluginManagerHandler::instance();
        handler->scan(path, false);
        QCOMPARE(handler->name(path), QStringLiteral("alphaPlugin"));
        // QFile::copy() does not overwrite an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(fixture("beta"), path));
        handler->scan(path, true);
        // The file is beta by now, but the scan that skips known paths still answers with the
        // metadata of alpha. Reading it again, below, brings the new name and the one dependency.
        QCOMPARE(handler->name(path), QStringLiteral("alphaPlugin"));
        handler->scan(path, false);
        QCOMPARE(handler->name(path), QStringLiteral("betaPlugin"));
        QCOMPARE(handler->dependencies(path).size(), 1);
    }

    // Each message is a piece of text that must occur somewhere in the log of the load. A refused
    // plug-in must give its reason there, as well as stay unloaded.
    void load_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right concept") << "alpha" << true << QStringList{"Loaded plugin", "alphaPlugin"};
        QTest::newRow("sound dependency") << "beta" << true << QStringList{"Loaded plugin", "betaPlugin"};
        QTest::newRow("wrong concept")
            << "otherConcept" << false
            << QStringList{"skip plugin: not an implementation of the current concept", "otherConcept",
                           "check failure for plugin file "};
        // The layer is 1.4.0 against the manager's 2.1.0, so the majors differ.
        QTest::newRow("old layer") << "oldLayer" << false
                                   << QStringList{"    Version mismatch: layer version ", "1.4.0"};
        QTest::newRow("missing dependency") << "missingDependency" << false
                                            << QStringList{"  Missing dependency:", "ghostPlugin"};
        QTest::newRow("nameless dependency") << "namelessDependency" << false
                                             << QStringList{"  Missing dependency:"};
        // Same major, but minor 2 is below the 5 required. The order in the message matters: 1.5.0
        // at hand with 1.2.0 required would pass.
        QTest::newRow("old dependency")
            << "oldDependency" << false << QStringList{"    Version mismatch:", "\"1.2.0\" but \"1.5.0\""};
        // Both faults must be logged, so the check may not stop at the first bad dependency.
        QTest::newRow("two faulty dependencies")
            << "twoFaults" << false << QStringList{"  Missing dependency:", "    Version mismatch:"};
        QTest::newRow("dependency cycle") << "cycleA" << false
                                          << QStringList{"Dependency cycle:", "Corrupted dependency:"};
        QTest::newRow("depends on itself") << "selfDependency" << false << QStringList{"Dependency cycle:"};
        QTest::newRow("no interface") << "notAnInterface" << false << QStringList{"Unable to retrieve "};
        QTest::newRow("no metadata") << "noMetadata" << false << QStringList{"check failure for plugin file "};
        QTest::newRow("not a library") << "readme.txt" << false
                                       << QStringList{"Unable to load non library file "};
    }
    void load()
    {
        QFETCH(QString, name);
        QFETCH(bool, loaded);
        QFETCH(QStringList, messages);
        const QString path = fixture(name);
        QVERIFY(!path.isEmpty());

        layerManager manager;
        // Needed for the rows whose refusal is silent otherwise, as quietRefusals() shows.
        manager.setVerboseLoading(true);
        logCapture log;
        manager.load(path);
        const QString text = log.lines().join('\n');
        for (const QString &message : messages)
            QVERIFY2(text.contains(message), qPrintable(message + " not in:\n" + text));
        QCOMPARE(manager.plugin(path) != nullptr, loaded);
        // For beta the list holds beta alone: its dependency on alpha is checked, but alpha is not
        // loaded along with it.
        QCOMPARE(manager.loadedPaths(), loaded ? QStringList{path} : QStringList());
        // "initialize" is also part of "uninitialize", so this count is right only while nothing
        // has been unloaded yet.
        QCOMPARE(testConceptNotes().filter("initialize").size(), loaded ? 1 : 0);

        manager.uninitialize();
        QVERIFY(manager.loadedPaths().isEmpty());
        QCOMPARE(testConceptNotes().filter(" uninitialize").size(), loaded ? 1 : 0);
    }

    void quietRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("not a library") << "readme.txt";
        QTest::newRow("wrong concept") << "otherConcept";
        QTest::newRow("no metadata") << "noMetadata";
    }
    void quietRefusals()
    {
        // Without verbose loading these refusals write nothing.
        QFETCH(QString, name);
        layerManager manager;
        logCapture log;
        manager.load(fixture(name));
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        QVERIFY(manager.loadedPaths().isEmpty());
    }

    // The counterpart of quietRefusals(): a cycle is logged even without verbose loading, and once
    // for the whole load, not again for each plug-in met on the way round.
    void cycleReportedWithoutVerbose()
    {
        layerManager manager;
        logCapture log;
        manager.load(fixture("cycleB"));
        QCOMPARE(log.matching("Dependency cycle:").size(), 1);
        QVERIFY(manager.loadedPaths().isEmpty());
    }

    void noLayerCheckByDefault()
    {
        testConceptPluginManager manager;
        manager.load(fixture("oldLayer"));
        QCOMPARE(manager.loadedPaths().size(), 1);
        // This is not a layerManager, whose destructor would do it, so the test unloads by hand.
        manager.uninitialize();
    }

    void loadTwice()
    {
        layerManager manager;
        const QString alpha = fixture("alpha");
        logCapture log(zebLog::Warn);
        manager.load(alpha);
        manager.load(alpha);
        // The second load() warns and returns without initializing the plug-in again, so one
        // uninitialize note follows in the end.
        QCOMPARE(testConceptNotes(), QStringList{"alpha initialize"});
        QCOMPARE(manager.loadedPaths(), QStringList{alpha});
        QCOMPARE(log.matching("already loaded").size(), 1);
        manager.uninitialize();
        // The inner parentheses keep the macro from taking the comma between the braces as the end
        // of an argument.
        QCOMPARE(testConceptNotes(), (QStringList{"alpha initialize", "alpha uninitialize"}));
    }

    void refusedUnload()
    {
        // Two managers hold the same library: the first unload is refused by
        // Qt, the plug-in is uninitialized once, and nothing is left to
        // uninitialize it again.
        const QString alpha = fixture("alpha");
        layerManager first;
        layerManager second;
        first.load(alpha);
        second.load(alpha);
        // Each manager initializes the plug-in for itself, though both share one loaded library.
        QCOMPARE(testConceptNotes().filter("alpha initialize").size(), 2);
        {
            logCapture log(zebLog::Warn);
            // Qt unmaps a library when the last loader holding it lets go, and the second manager
            // still does. The plug-in is uninitialized all the same, and the first manager forgets
            // it, so the two calls further down find nothing to do.
            first.unload(alpha);
            QCOMPARE(log.matching("unload").size(), 1);
        }
        QCOMPARE(testConceptNotes().filter("alpha uninitialize").size(), 1);
        QVERIFY(first.loadedPaths().isEmpty());
        first.uninitialize();
        first.unload(alpha);
        QCOMPARE(testConceptNotes().filter("alpha uninitialize").size(), 1);
        // The library is still mapped, so the second manager's plug-in stays usable after the
        // first has given it up.
        QVERIFY(second.plugin(alpha));
        second.uninitialize();
        QCOMPARE(testConceptNotes().filter("alpha uninitialize").size(), 2);
    }

    // Covers a path that is recorded but not loaded by this manager and a path never recorded:
    // unload() ignores both without a word.
    void unloadUnknown()
    {
        layerManager manager;
        logCapture log;
        manager.unload(fixture("alpha"));
        manager.unload(QStringLiteral("/nowhere/libx.so"));
        QVERIFY(log.lines().isEmpty());
        QVERIFY(testConceptNotes().isEmpty());
    }

    void initializeLoadsConcept()
    {
        layerManager manager;
        manager.setVerboseLoading(true);
        logCapture log;
        manager.initialize(fixtureDir("good"));
        QStringList loaded = manager.loadedPaths();
        // Sorted on both sides, so the test does not depend on the order in which the directory is
        // read.
        loaded.sort();
        QStringList expected{fixture("alpha"), fixture("beta")};
        expected.sort();
        QCOMPARE(loaded, expected);
        QCOMPARE(log.matching("scanning directory for plugins:").size(), 1);
        // The other concept's plug-in and the text file are skipped with both concept names.
        const QStringList skipped = log.matching("skip plugin: not an implementation of the current concept");
        QCOMPARE(skipped.size(), 2);
        QCOMPARE(skipped.filter("\"testConcept\" , this plugin is for  \"otherConcept\"").size(), 1);
        // The text file has no recorded concept, hence the empty name.
        QCOMPARE(skipped.filter("\"testConcept\" , this plugin is for  \"\"").size(), 1);
        manager.uninitialize();
        QVERIFY(manager.loadedPaths().isEmpty());
        QCOMPARE(testConceptNotes().filter(" uninitialize").size(), 2);
    }

    // "scans" counts the directories tried, not those that exist: a missing directory counts as 1
    // and loads nothing. In "faulty::good" the empty middle part is dropped, leaving 2 scans, and
    // the 2 plug-ins loaded are alpha and beta.
    void initializePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("scans");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("colons only") << "::" << 0 << 0;
        QTest::newRow("empty part") << fixtureDir("faulty") + "::" + fixtureDir("good") << 2 << 2;
        QTest::newRow("missing directory") << QDir::temp().filePath("zeb-no-such-dir") << 0 << 1;
    }
    void initializePaths()
    {
        QFETCH(QString, path);
        QFETCH(int, loaded);
        QFETCH(int, scans);
        layerManager manager;
        {
            logCapture log;
            manager.initialize(path);
            QCOMPARE(manager.loadedPaths().size(), loaded);
            // Silence is demanded just where nothing is scanned, since faulty fixtures can log
            // their refusal even without verbose loading.
            if (scans == 0)
                QVERIFY(log.lines().isEmpty());
        }
        // Empties the manager for the second pass, which would otherwise meet plug-ins that are
        // already loaded.
        manager.uninitialize();
        manager.setVerboseLoading(true);
        logCapture log;
        manager.initialize(path);
        QCOMPARE(log.matching("scanning directory for plugins:").size(), scans);
    }

    void autoLoadingOff()
    {
        layerManager manager;
        manager.setAutoLoading(false);
        logCapture log;
        manager.initialize(fixtureDir("good") + ':' + fixtureDir("faulty"));
        QVERIFY(manager.loadedPaths().isEmpty());
        // One line for each of the two directories, and written without verbose loading.
        QCOMPARE(log.matching("auto loading disabled").size(), 2);
        QVERIFY(testConceptNotes().isEmpty());
        QVERIFY(!manager.autoLoading());
    }

    void loadFromName()
    {
        layerManager manager;
        // The short name "alpha" leads to the plug-in recorded as "alphaPlugin".
        manager.loadFromName(QStringLiteral("alpha"));
        QCOMPARE(manager.loadedPaths(), QStringList{fixture("alpha")});
        manager.uninitialize();

        logCapture log;
        manager.loadFromName(QStringLiteral("ghost"));
        QVERIFY(manager.loadedPaths().isEmpty());
        QCOMPARE(log.matching("WARN").size(), 2);
        QCOMPARE(log.matching(" not found ").size(), 1);
        // The keys listed are the paths the handler knows, so alpha is among them although this
        // manager has just unloaded it.
        QVERIFY(log.matching("keys").first().contains(fixture("alpha")));
    }

    void flags()
    {
        testConceptPluginManager manager;
        QVERIFY(!manager.verboseLoading());
        QVERIFY(manager.autoLoading());
        // This null default is what leaves the layer check off in noLayerCheckByDefault().
        QVERIFY(manager.layerVersion().isNull());
        manager.setVerboseLoading(true);
        manager.setAutoLoading(false);
        QVERIFY(manager.verboseLoading());
        QVERIFY(!manager.autoLoading());
    }
};

// No test here creates a widget, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_zebCorePluginManager)
#include "tst_zebCorePluginManager.moc"
