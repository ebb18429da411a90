/*
 * Runs a plug-in manager and the data, process and view factories against small fixture libraries,
 * checking dependency refusals, load errors, and which registered types go when a plug-in is
 * unloaded. The manager and factories are singletons shared by all tests, and Qt Test runs the
 * slots in declared order, so what one test scans, loads or registers can be seen by the next. The
 * fixtures report their initialize and uninitialize calls through a property of the application,
 * which init() clears. Outcomes are read from that list, from signal spies and from captured log
 * lines. An object made by a plug-in must be deleted before its library is unloaded.
 */
#include "logCapture.h"

#include <zebAbstractData.h>
#include <zebAbstractDataFactory.h>
#include <zebAbstractProcess.h>
#include <zebAbstractProcessFactory.h>
#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebPlugin.h>
#include <zebPluginManager.h>

#include <QtTest>

#include <memory>

// The base directory is a string literal set by the build, joined to the slash at compile time.
static QString fixtureDir(const QString &group)
{
    return QStringLiteral(ZEB_MODEL_FIXTURE_DIR "/") + group;
}

// Gives the full library path: "good" and "foo" become good/libfoo.so under the fixture directory.
static QString fixture(const QString &group, const QString &name)
{
    return fixtureDir(group) + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

static QString ladderDir(const QString &group)
{
    return QStringLiteral(ZEB_MODEL_LADDER_DIR "/") + group;
}

// Layer 0 is the top of the ladder and each layer has a side a and a side b, so layer 0 with 'a'
// is ladder/libladder0a.so.
static QString ladderPlugin(int layer, char side)
{
    return ladderDir(QStringLiteral("ladder")) + QStringLiteral("/libladder%1%2.so").arg(layer).arg(QLatin1Char(side));
}

// Fixture plug-ins add lines such as "foo initialize" here. A property of the application can be
// reached from a library and from the test without a shared symbol. An unset property reads as an
// empty list.
static QStringList notes()
{
    return qApp->property("zebFixtureNotes").toStringList();
}

// Sorted, so that tests depend on which plug-ins are loaded and not on the order in which the
// manager lists them.
static QStringList pluginNames()
{
    QStringList names;
    for (zebPlugin *plugin : zebPluginManager::instance()->plugins())
        names << plugin->name();
    names.sort();
    return names;
}

// Whether the library file is mapped into this process: a plug-in's library
// really goes when it is unloaded only if nothing (such as a unique symbol)
// pins it.
static bool mapped(const QString &library)
{
    // The kernel lists mapped files by their resolved path, so links in the fixture path have to
    // be resolved before comparing. The result is empty if the file does not exist.
    const QByteArray canonical = QFileInfo(library).canonicalFilePath().toLocal8Bit();
    QFile maps(QStringLiteral("/proc/self/maps"));
    // False can therefore also mean that the map could not be read. typesGoWithTheirPlugin() first
    // expects true for the loaded library, which shows that the lookup works.
    if (canonical.isEmpty() || !maps.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The blank in front makes the whole path match, not just the tail of a longer one.
        if (line.endsWith(' ' + canonical))
            return true;
    }
    return false;
}

// The type of a fixture plug-in in factory ("data", "process" or "view").
static QString fixtureType(const QString &plugin, const QString &factory)
{
    // "foo" in the "data" factory gives "fooData". A factory name other than "data" and "process"
    // is taken as "view", here and in the helpers below.
    if (factory == QLatin1String("data"))
        return plugin + QStringLiteral("Data");
    if (factory == QLatin1String("process"))
        return plugin + QStringLiteral("Process");
    return plugin + QStringLiteral("View");
}

// Whether factory makes an object of type; what it makes goes at once.
static bool creates(const QString &factory, const QString &type)
{
    // The destructor of the object may lie in the plug-in's library, so the object is deleted
    // here, before the caller can unload that library.
    if (factory == QLatin1String("data")) {
        std::unique_ptr<zebAbstractData> data(zebAbstractDataFactory::instance()->create(type));
        return data != nullptr;
    }
    if (factory == QLatin1String("process")) {
        std::unique_ptr<zebAbstractProcess> process(zebAbstractProcessFactory::instance()->create(type));
        return process != nullptr;
    }
    std::unique_ptr<zebAbstractView> view(zebAbstractViewFactory::instance()->create(type));
    return view != nullptr;
}

// Whether type is listed as an implementation of an interface in factory.
static bool implemented(const QString &factory, const QString &type)
{
    if (factory == QLatin1String("data"))
        return zebAbstractDataFactory::instance()->implementations().contains(type);
    if (factory == QLatin1String("process"))
        return zebAbstractProcessFactory::instance()->implementations().contains(type);
    return zebAbstractViewFactory::instance()->implementations().contains(type);
}

static bool registeredIn(const QString &factory, const QString &type)
{
    if (factory == QLatin1String("data"))
        return zebAbstractDataFactory::instance()->creators().contains(type);
    // The process factory is asked through exists(), where the other two are searched through
    // their creators().
    if (factory == QLatin1String("process"))
        return zebAbstractProcessFactory::instance()->exists(type);
    return zebAbstractViewFactory::instance()->creators().contains(type);
}

// The host's own types, with creators in the host.
static zebAbstractData *createHostData()
{
    // The creators are compiled into the test program, so their addresses stay valid whichever
    // plug-in is unloaded.
    return new zebAbstractData;
}

static zebAbstractProcess *createHostProcess()
{
    return new zebAbstractProcess;
}

static zebAbstractView *createHostView()
{
    return new zebAbstractView;
}

// The position is the number of the factory: registerHostTypeOnce, hostHooks and the factory
// column of hostTypesStay_data() all index by it, so the order must be kept in step.
static const char *const hostFactories[] = {"data", "process", "view"};

// Gives names such as "hostOncedata" and "hostQueueddata". The two ways of registering need
// separate names because a host type stays registered, and hostTypesStay() expects its type to be
// new.
static QString hostType(const QString &factory, bool queued)
{
    return (queued ? QStringLiteral("hostQueued") : QStringLiteral("hostOnce")) + factory;
}

static void registerHostType(const QString &factory, const QString &type)
{
    if (factory == QLatin1String("data"))
        zebAbstractDataFactory::instance()->registerDataType(type, &createHostData);
    else if (factory == QLatin1String("process"))
        zebAbstractProcessFactory::instance()->registerProcessType(type, &createHostProcess);
    else
        zebAbstractViewFactory::instance()->registerViewType(type, &createHostView);
}

// A host function that registers its type once, the first time anything
// needs it, with a function-local static: a type taken away is not made
// again.
template <int Factory>
void registerHostTypeOnce()
{
    // The lambda runs on the first call alone, and each template argument has a static of its own,
    // so the three factories register independently. Were the type removed with the plug-in, a
    // later call would not bring it back.
    static const bool registered = [] {
        const QString factory = QLatin1String(hostFactories[Factory]);
        registerHostType(factory, hostType(factory, false));
        return true;
    }();
    Q_UNUSED(registered)
}

using hostHook = void (*)();
// Plain function pointers, so that one can be handed to a plug-in as an integer. They are in the
// order of hostFactories.
static const hostHook hostHooks[] = {&registerHostTypeOnce<0>, &registerHostTypeOnce<1>, &registerHostTypeOnce<2>};

class tst_zebPluginManager : public QObject
{
    Q_OBJECT

    zebPluginManager *manager = nullptr;

private slots:
    // If a check here fails, Qt Test skips all the test functions, so fixtures that were not built
    // are reported once and not as a string of load failures.
    void initTestCase()
    {
        manager = zebPluginManager::instance();
        QCOMPARE(zebPluginManager::instance(), manager);
        // Looks the types up by name, which works only after they have been registered with the
        // meta-type system.
        for (const char *type : {"zebAbstractObject", "zebAbstractObject*", "zebAbstractData", "zebAbstractData*"})
            QVERIFY2(QMetaType::type(type) != QMetaType::UnknownType, type);
        QVERIFY(QFileInfo::exists(fixture(QStringLiteral("good"), QStringLiteral("base"))));
    }

    // Runs before each test and each data row. The notes live on the application and the verbose
    // flag on the shared manager, so both would otherwise carry over.
    void init()
    {
        qApp->setProperty("zebFixtureNotes", QStringList());
        manager->setVerboseLoading(false);
    }

    void pathSplitter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("two") << "a:b" << QStringList{"a", "b"};
        // Empty parts are dropped, in the middle as well as at the ends. An empty path gives an
        // empty list and not a list holding one empty string.
        QTest::newRow("empty part") << "a::b" << QStringList{"a", "b"};
        QTest::newRow("ends") << ":a:" << QStringList{"a"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("absolute") << "/x/y:z" << QStringList{"/x/y", "z"};
    }
    void pathSplitter()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        QCOMPARE(zebPluginManagerPathSplitter(path), parts);
    }

    // Runs first: nothing has set the path yet.
    void settings()
    {
        // The next lines wipe the settings store, so it has to be one made for the test and not
        // the user's own configuration.
        QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
        QSettings store(QStringLiteral("velko"), QStringLiteral("zeb"));
        store.clear();
        // Writes the wiped store out before the manager reads its settings.
        store.sync();
        // Tests for null, not just empty: no path has been set so far. An empty path read from the
        // settings is a different case, tested further down.
        QVERIFY(manager->path().isNull());

        const QString defaultPath = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../PlugIns")).absolutePath();
        {
            logCapture log(zebLog::Debug);
            manager->readSettings();
            QCOMPARE(log.matching(QStringLiteral("Filling in empty path in settings with default path:")).size(), 1);
        }
        QCOMPARE(manager->path(), defaultPath);
        // Picks up what readSettings() stored: the default path is written back, not merely used.
        store.sync();
        QCOMPARE(store.value(QStringLiteral("plugins/path")).toString(), defaultPath);
        {
            // The second read finds the stored path, so there is nothing to fill in.
            logCapture log(zebLog::Debug);
            manager->readSettings();
            QVERIFY(log.matching(QStringLiteral("Filling in")).isEmpty());
        }

        // An empty path: two warn lines, and initialize() loads nothing.
        store.setValue(QStringLiteral("plugins/path"), QString());
        // The key now exists with an empty value. Unlike an absent key, it is not replaced by the
        // default but kept and warned about.
        store.sync();
        logCapture log(zebLog::Warn);
        manager->readSettings();
        QVERIFY(manager->path().isEmpty());
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines().at(0).contains(QStringLiteral("Your zeb config does not seem to be set correctly.")));
        QVERIFY(log.lines().at(1).contains(QStringLiteral("Please set plugins.path.")));
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        manager->initialize();
        QCOMPARE(loaded.count(), 0);
        QVERIFY(manager->plugins().isEmpty());
    }

    // Before anything scans "late": directories are scanned and loaded in turn.
    void dependencyInLaterDirectory()
    {
        // "early" holds needsLate, which depends on the plug-in in the second directory.
        // "missingDirectory" shows that a directory that cannot be entered is logged without
        // stopping the others.
        manager->setPath(fixtureDir(QStringLiteral("early")) + QLatin1Char(':') + fixtureDir(QStringLiteral("late"))
                         + QStringLiteral(":missingDirectory"));
        logCapture log(zebLog::Warn);
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        manager->initialize();
        // Only late is loaded: needsLate was refused when its own directory was handled and is not
        // tried again once late is there.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toString(), QStringLiteral("late"));
        const QStringList missing = log.matching(QStringLiteral("  Missing dependency:"));
        QCOMPARE(missing.size(), 1);
        QVERIFY(missing.first().contains(QStringLiteral("\"late\" for plugin \"") + fixture(QStringLiteral("early"), QStringLiteral("needsLate"))));
        QCOMPARE(log.matching(QStringLiteral("Failed to load plugins from path  \"missingDirectory\" . Could not cd to directory.")).size(), 1);
        manager->uninitialize();
        QVERIFY(manager->plugins().isEmpty());
        // needsLate appears nowhere, as a refused plug-in is not initialized.
        QCOMPARE(notes(), QStringList({"late initialize", "late uninitialize"}));
    }

    void dependencyRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines"); // every warn line but the check failure, in order
        const QString faulty = fixtureDir(QStringLiteral("faulty"));
        // Builds the quoted path as the log prints it, so a row needs to name just the plug-in.
        const auto path = [&](const char *name) { return QStringLiteral("\"%1/lib%2.so\"").arg(faulty, QLatin1String(name)); };
        // base has version "1.0.0", and a requirement of "1.0" does not accept it.
        QTest::newRow("version 1.0 against 1.0.0") << "oldDependency"
                << QStringList{"    Version mismatch: \"base\" version \"1.0.0\" but \"1.0\" required for plugin " + path("oldDependency")};
        // The check does not stop at the first problem; both dependencies are reported.
        QTest::newRow("two missing") << "twoMissing"
                << QStringList{"  Missing dependency: \"ghostA\" for plugin " + path("twoMissing"),
                               "  Missing dependency: \"ghostB\" for plugin " + path("twoMissing")};
        // Dependencies are checked before the plug-in that needs them, so the line about
        // chainMiddle comes first and chainTop is then refused because of it.
        QTest::newRow("chain onto a missing one") << "chainTop"
                << QStringList{"  Missing dependency: \"ghostC\" for plugin " + path("chainMiddle"),
                               "Corrupted dependency: \"chainMiddle\" for plugin " + path("chainTop")};
        // Starting from cycleA, the check moves to cycleB, which needs cycleA again. The cycle is
        // therefore reported for cycleB, and cycleA is refused for its corrupted dependency.
        QTest::newRow("two-plug-in cycle") << "cycleA"
                << QStringList{"  Dependency cycle: \"cycleA\" for plugin " + path("cycleB"),
                               "Corrupted dependency: \"cycleB\" for plugin " + path("cycleA")};
        QTest::newRow("self-dependency") << "selfDependency"
                << QStringList{"  Dependency cycle: \"selfDependency\" for plugin " + path("selfDependency")};
        // Beside a scanned plug-in without a name, which it must not match.
        QTest::newRow("nameless dependency") << "namelessDependency"
                << QStringList{"  Missing dependency: \"\" for plugin " + path("namelessDependency")};
    }
    void dependencyRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        // Makes the dependencies known without loading them, so a line about a missing one means
        // that no scanned plug-in has that name.
        scanAll();
        const QString path = fixture(QStringLiteral("faulty"), name);
        // The closing "check failure" line is expected with verbose loading on; dependencyLadder()
        // runs with it off and counts no such line.
        manager->setVerboseLoading(true);
        QSignalSpy errors(manager, &zebPluginManager::loadError);
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        logCapture log(zebLog::Warn);
        manager->loadPlugin(path);
        QStringList seen;
        for (const QString &line : log.lines()) {
            // The message keeps its leading blanks; the stream's last blank goes.
            QString message = line.section(QStringLiteral(" - "), 2);
            // Trailing blanks are cut one by one. trimmed() would also remove the leading blanks,
            // which are part of the expected text.
            while (message.endsWith(QLatin1Char(' ')))
                message.chop(1);
            seen << message;
        }
        // The check failure closes the list, after the reasons for it.
        QCOMPARE(seen, lines + QStringList{QStringLiteral("\"check failure for plugin file %1\"").arg(path)});
        // A refusal for dependencies shows in the log alone; loadError is not emitted for it.
        QCOMPARE(errors.count(), 0);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!manager->plugin(name));
        // No plug-in was initialized on the way, not even a dependency that is itself in order.
        QVERIFY(notes().isEmpty());
    }

    void dependencyLadder_data()
    {
        QTest::addColumn<int>("top"); // the layer of the plug-in loaded
        // Layers are counted from the top, so a higher number is a shorter way to the floor. Row 0
        // starts at the very top and is the one that would not finish if shared layers were
        // checked again for each way to them.
        QTest::newRow("ten layers above the floor") << ZEB_MODEL_LADDER_LAYERS - 10;
        QTest::newRow("four layers above the floor") << ZEB_MODEL_LADDER_LAYERS - 4;
        QTest::newRow("the whole ladder") << 0;
    }
    // Every plug-in of the ladder needs both of the layer below, so a walk
    // that checks a plug-in once per way to it checks the last layer 2^n
    // times. Without the floor, each problem is logged once: two missing
    // floors, and one corrupted dependency per edge above them.
    void dependencyLadder()
    {
        QFETCH(int, top);
        const int last = ZEB_MODEL_LADDER_LAYERS - 1;
        // Scans the ladder without the floor. wholeDependencyLadderLoads(), which does scan the
        // floor, comes after this test.
        const QDir dir(ladderDir(QStringLiteral("ladder")));
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files))
            manager->scan(entry.absoluteFilePath());
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        logCapture log(zebLog::Warn);
        manager->loadPlugin(ladderPlugin(top, 'a'));
        QCOMPARE(loaded.count(), 0);
        const QStringList missing = log.matching(QStringLiteral("  Missing dependency:"));
        // Just the two plug-ins of the last layer need the floor, so there is one line for each.
        QCOMPARE(missing.size(), 2);
        QVERIFY(missing.at(0).contains(QStringLiteral("\"ladderFloor\" for plugin \"%1\"").arg(ladderPlugin(last, 'a'))));
        QVERIFY(missing.at(1).contains(QStringLiteral("\"ladderFloor\" for plugin \"%1\"").arg(ladderPlugin(last, 'b'))));
        // The loaded plug-in has two edges down, and each full layer between it and the last has
        // four. With the top ten layers above the floor, last - 1 - top is 8, which gives 2 + 32 =
        // 34 lines.
        QCOMPARE(log.matching(QStringLiteral("Corrupted dependency:")).size(), 2 + 4 * (last - 1 - top));
        // The two missing floors and the corrupted dependencies are all there is: 36 lines in the
        // same example.
        QCOMPARE(log.lines().size(), 2 + 2 + 4 * (last - 1 - top));
    }

    // With the floor scanned first, all of the ladder loads.
    void wholeDependencyLadderLoads()
    {
        // The floor's directory comes first because directories are scanned and loaded in turn;
        // the other way round, the last layer would be refused.
        manager->setPath(ladderDir(QStringLiteral("floor")) + QLatin1Char(':') + ladderDir(QStringLiteral("ladder")));
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        logCapture log(zebLog::Warn);
        manager->initialize();
        // One floor and two plug-ins for each layer.
        QCOMPARE(loaded.count(), 1 + 2 * ZEB_MODEL_LADDER_LAYERS);
        QVERIFY(log.lines().isEmpty());
        QVERIFY(manager->plugin(QStringLiteral("ladder0a")));
        QVERIFY(manager->plugin(QStringLiteral("ladderFloor")));
        manager->uninitialize();
        QVERIFY(manager->plugins().isEmpty());
    }

    void loadErrors_data()
    {
        QTest::addColumn<QString>("path");
        // Compared with startsWith(), because for a file that cannot be loaded the library
        // loader's own explanation follows the dash.
        QTest::addColumn<QString>("message"); // its start
        const QString faulty = fixtureDir(QStringLiteral("faulty"));
        const QString good = fixtureDir(QStringLiteral("good"));
        QTest::newRow("not a zebPlugin") << faulty + "/libnotAPlugin.so" << "Unable to retrieve " + faulty + "/libnotAPlugin.so";
        QTest::newRow("initialize() false") << faulty + "/librefusesInit.so" << "Unable to initialize refusesInit plugin";
        QTest::newRow("text file") << good + "/readme.txt" << "Unable to load " + good + "/readme.txt - ";
        QTest::newRow("directory") << good + "/subdir" << "Unable to load " + good + "/subdir - ";
    }
    void loadErrors()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The signal carries the error in both modes; verbose loading decides only whether it is
        // logged as well. The second pass also shows that a failed load can be tried again with
        // the same result.
        for (bool verbose : {true, false}) {
            manager->setVerboseLoading(verbose);
            QSignalSpy errors(manager, &zebPluginManager::loadError);
            logCapture log(zebLog::Warn);
            manager->loadPlugin(path);
            QCOMPARE(errors.count(), 1);
            const QString error = errors.at(0).at(0).toString();
            QVERIFY2(error.startsWith(message), qPrintable(error));
            if (verbose) {
                QCOMPARE(log.lines().size(), 1);
                // The logged text is the same as the signal's, put in quotes by the stream.
                QVERIFY(log.lines().first().trimmed().endsWith(QLatin1Char('"') + error + QLatin1Char('"')));
            } else {
                QVERIFY(log.lines().isEmpty());
            }
        }
        QVERIFY(manager->plugins().isEmpty());
    }

    void loadByName()
    {
        manager->setPath(fixtureDir(QStringLiteral("good")));
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        // A plug-in can be named in three ways, all used in this test: "foo", "libfoo.so" and,
        // without the suffix, "libfoobar".
        manager->load(QStringLiteral("foo"));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toString(), QStringLiteral("foo"));
        QCOMPARE(pluginNames(), QStringList{"foo"});

        // Loading it again neither loads nor initializes it a second time.
        manager->load(QStringLiteral("libfoo.so"));
        manager->loadPlugin(fixture(QStringLiteral("good"), QStringLiteral("foo")));
        QCOMPARE(loaded.count(), 1);
        // Three requests for foo gave one initialize call.
        QCOMPARE(notes(), QStringList{"foo initialize"});

        manager->load(QStringLiteral("libfoobar"));
        QCOMPARE(pluginNames(), QStringList({"foo", "foobar"}));
        // The name must match as a whole: unloading foo leaves foobar, whose name starts the same
        // way.
        manager->unload(QStringLiteral("foo"));
        QCOMPARE(pluginNames(), QStringList{"foobar"});
        manager->unload(QStringLiteral("foobar"));
        QVERIFY(manager->plugins().isEmpty());
        QCOMPARE(notes(), QStringList({"foo initialize", "foobar initialize", "foo uninitialize", "foobar uninitialize"}));
    }

    void typesGoWithTheirPlugin_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::newRow("data factory") << "data";
        QTest::newRow("process factory") << "process";
        QTest::newRow("view factory") << "view";
    }
    // After its library is unloaded no creator of a plug-in is left to call
    // into unmapped code, nor a name that shares the plug-in's literals;
    // loaded again, it registers its types afresh.
    void typesGoWithTheirPlugin()
    {
        QFETCH(QString, factory);
        const QString type = fixtureType(QStringLiteral("foo"), factory);
        const QString path = fixture(QStringLiteral("good"), QStringLiteral("foo"));

        manager->setPath(fixtureDir(QStringLiteral("good")));
        // The second round shows that unloading leaves nothing behind that would keep the types
        // from being registered again.
        for (int round = 0; round < 2; ++round) {
            manager->load(QStringLiteral("foo"));
            QCOMPARE(pluginNames(), QStringList{"foo"});
            // Makes the later check for an unmapped library meaningful: the same lookup finds the
            // library while it is loaded.
            QVERIFY(mapped(path));
            QVERIFY(implemented(factory, type));
            {
                // The block ends this capture before the unload, so the capture below counts its
                // own lines alone.
                logCapture log(zebLog::Warn);
                QVERIFY(creates(factory, type));
                QVERIFY(log.lines().isEmpty());
            }
            manager->unload(QStringLiteral("foo"));
            QVERIFY(manager->plugins().isEmpty());
            // Being absent from plugins() is not enough; the library itself must have left the
            // process.
            QVERIFY(!mapped(path));

            logCapture log(zebLog::Warn);
            QVERIFY(!creates(factory, type));
            QVERIFY(!registeredIn(factory, type));
            QVERIFY(!implemented(factory, type));
            const QStringList lines = log.lines();
            // One line in all for the three questions above: the failed create() explains where
            // the type went, and looking in the tables adds nothing.
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(QStringLiteral("\"%1\" went with the plug-in \"foo\"").arg(type)),
                     qPrintable(lines.first()));
        }
        // What other plug-ins or the program registered stays.
        QVERIFY(zebAbstractDataFactory::instance()->create(QStringLiteral("neverRegistered")) == nullptr);
    }

    void hostTypesStay_data()
    {
        // An index and not a name, because it also picks the entry in hostHooks.
        QTest::addColumn<int>("factory"); // in hostFactories
        QTest::addColumn<bool>("queued");
        QTest::newRow("data type, function-local static") << 0 << false;
        QTest::newRow("process type, function-local static") << 1 << false;
        QTest::newRow("view type, function-local static") << 2 << false;
        QTest::newRow("data type, single shot") << 0 << true;
        QTest::newRow("process type, single shot") << 1 << true;
        QTest::newRow("view type, single shot") << 2 << true;
    }
    // The host registers its own type while a plug-in is being initialized:
    // through a host function the plug-in calls, or from a single shot the
    // plug-in's processEvents() runs. The type is the host's and stays when
    // the plug-in goes; the plug-in's own types go.
    void hostTypesStay()
    {
        QFETCH(int, factory);
        QFETCH(bool, queued);
        const QString factoryName = QLatin1String(hostFactories[factory]);
        const QString type = hostType(factoryName, queued);
        const QString path = fixture(QStringLiteral("host"), QStringLiteral("callsHost"));
        // The type must be new, or its presence after the load would prove nothing.
        QVERIFY(!registeredIn(factoryName, type));

        // A zero timer fires at the next pass of the event loop, and here that happens inside the
        // plug-in's initialize(). Otherwise the plug-in gets the address of a host function as an
        // integer property and calls it.
        if (queued)
            QTimer::singleShot(0, [factoryName, type] { registerHostType(factoryName, type); });
        else
            qApp->setProperty("zebFixtureHostHook",
                              QVariant::fromValue(reinterpret_cast<quintptr>(hostHooks[factory])));
        manager->loadPlugin(path);
        // Removes the hook, so that the plug-in does not call the host function when a later row
        // loads it again.
        qApp->setProperty("zebFixtureHostHook", QVariant());
        QVERIFY(manager->plugin(QStringLiteral("callsHost")));
        QVERIFY(registeredIn(factoryName, type));
        // The plug-in's own type is registered during the same initialize(), so the manager has to
        // tell the two owners apart and cannot go by time alone.
        QVERIFY(registeredIn(factoryName, fixtureType(QStringLiteral("callsHost"), factoryName)));

        manager->unloadPlugin(path);
        QVERIFY(!manager->plugin(QStringLiteral("callsHost")));
        QVERIFY(!mapped(path));
        QVERIFY(!registeredIn(factoryName, fixtureType(QStringLiteral("callsHost"), factoryName)));
        logCapture log(zebLog::Warn);
        QVERIFY(registeredIn(factoryName, type));
        // Also makes an object, which shows that the creator kept for the host's type can still be
        // called after the library has gone.
        QVERIFY(creates(factoryName, type));
        QVERIFY(log.lines().isEmpty());
    }

    // The same sequence is run against each factory, as each keeps its own table of types.
    void nestedLoad_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::newRow("data factory") << "data";
        QTest::newRow("process factory") << "process";
        QTest::newRow("view factory") << "view";
    }
    // A plug-in that loads another one from its initialize() and registers
    // its types afterwards: they are still its own, and go with it.
    void nestedLoad()
    {
        QFETCH(QString, factory);
        const QString outer = fixture(QStringLiteral("nested"), QStringLiteral("outer"));
        const QString inner = fixture(QStringLiteral("nested"), QStringLiteral("inner"));
        const QString outerType = fixtureType(QStringLiteral("outer"), factory);
        const QString innerType = fixtureType(QStringLiteral("inner"), factory);

        manager->setPath(fixtureDir(QStringLiteral("nested")));
        manager->load(QStringLiteral("outer"));
        QCOMPARE(pluginNames(), QStringList({"inner", "outer"}));
        // inner starts after outer's note, which shows that it is loaded from within outer's
        // initialize().
        QCOMPARE(notes(), QStringList({"outer initialize", "inner initialize"}));
        QVERIFY(creates(factory, outerType));
        QVERIFY(creates(factory, innerType));

        // inner does not go with the plug-in that loaded it.
        manager->unload(QStringLiteral("outer"));
        QCOMPARE(pluginNames(), QStringList{"inner"});
        QVERIFY(!mapped(outer));
        {
            // Closes the capture before inner's type is created below, so the single line belongs
            // to outerType.
            logCapture log(zebLog::Warn);
            QVERIFY(!creates(factory, outerType));
            QVERIFY(!registeredIn(factory, outerType));
            const QStringList lines = log.lines();
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(QStringLiteral("\"%1\" went with the plug-in \"outer\"").arg(outerType)),
                     qPrintable(lines.first()));
        }
        // The plug-in it loaded keeps its types until it goes itself.
        QVERIFY(creates(factory, innerType));
        manager->unload(QStringLiteral("inner"));
        QVERIFY(manager->plugins().isEmpty());
        QVERIFY(!mapped(inner));
        // inner's types were recorded as its own and not as outer's, so they go at this point and
        // not earlier.
        QVERIFY(!registeredIn(factory, innerType));
    }

    void loadAndUse()
    {
        // "good" comes first, so its plug-ins are in place when those in "faulty" are handled.
        manager->setPath(fixtureDir(QStringLiteral("good")) + QLatin1Char(':') + fixtureDir(QStringLiteral("faulty")));
        QSignalSpy loaded(manager, &zebPluginManager::loaded);
        QSignalSpy errors(manager, &zebPluginManager::loadError);
        {
            logCapture log(zebLog::Warn);
            manager->initialize();
            // The diamond's bottom is reached twice, which is no cycle.
            const QStringList cycles = log.matching(QStringLiteral("  Dependency cycle:"));
            // Loading cycleA and loading cycleB each meet the cycle from their own side, and
            // selfDependency adds the third.
            QCOMPARE(cycles.size(), 3); // from cycleA, from cycleB, selfDependency
            QVERIFY(log.matching(QStringLiteral("diamond")).isEmpty());
        }
        QCOMPARE(pluginNames(), QStringList({"base", "dependent", "diamondBottom", "diamondLeft", "diamondRight",
                                             "diamondTop", "foo", "foobar", "noName", "refusesUninit"}));
        // One signal for each name in the list above. Plug-ins refused for their dependencies
        // count neither here nor among the errors.
        QCOMPARE(loaded.count(), 10);
        // notAPlugin, refusesInit, readme.txt and subdir
        QCOMPARE(errors.count(), 4);

        zebPlugin *base = manager->plugin(QStringLiteral("base"));
        QVERIFY(base);
        QCOMPARE(base->version(), QStringLiteral("1.0.0"));
        // A name that appears only as somebody's dependency gives no plug-in.
        QVERIFY(!manager->plugin(QStringLiteral("ghostA")));

        // The types the plug-ins registered, created by name.
        std::unique_ptr<zebAbstractData> data(zebAbstractDataFactory::instance()->create(QStringLiteral("diamondTopData")));
        QVERIFY(data);
        QCOMPARE(data->identifier(), QStringLiteral("diamondTopData"));
        std::unique_ptr<zebAbstractProcess> process(zebAbstractProcessFactory::instance()->create(QStringLiteral("baseProcess")));
        QVERIFY(process);
        // The object name is the type name followed by a running number, 0 for the first object of
        // that type.
        QCOMPARE(process->objectName(), QStringLiteral("baseProcess0"));
        QCOMPARE(process->run(), 0);
        // A plain pointer, because the view is deleted by hand below to see whether the factory
        // forgets it.
        zebAbstractView *view = zebAbstractViewFactory::instance()->create(QStringLiteral("dependentView"));
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("dependentView0"));
        QCOMPARE(zebAbstractViewFactory::instance()->view(QStringLiteral("dependentView0")), view);
        // Gone before their code is unloaded.
        data.reset();
        process.reset();
        delete view;
        // The factory must drop its entry when the view is deleted, or a lookup by name would
        // return a dangling pointer.
        QVERIFY(!zebAbstractViewFactory::instance()->view(QStringLiteral("dependentView0")));

        // A plug-in that refuses to be unloaded stays listed.
        manager->setVerboseLoading(true);
        logCapture log(zebLog::Trace);
        manager->uninitialize();
        // Everything else has been uninitialized. This plug-in stays loaded for the rest of the
        // run, so a test that expects an empty list belongs before this one.
        QCOMPARE(pluginNames(), QStringList{"refusesUninit"});
        QCOMPARE(log.matching(QStringLiteral("Unable to uninitialize  \"refusesUninit\"  plugin")).size(), 1);
    }

    // The host is a separate program because this process already has an application object, so
    // the case without one cannot be tried here.
    void application_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("output");
        QTest::newRow("host without application") << "none" << "made and deleted";
        QTest::newRow("host with a stack application") << "stack" << "host application kept";
    }
    void application()
    {
        QFETCH(QString, mode);
        QFETCH(QString, output);
        QProcess host;
        host.start(QStringLiteral(ZEB_EMBEDDED_HOST), {mode});
        // Allows up to 60 seconds, as the time is given in milliseconds.
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(QString::fromLocal8Bit(host.readAllStandardOutput()).trimmed(), output);
        // Checked before the exit code, which means nothing if the process crashed.
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }

private:
    void scanAll()
    {
        // Takes in whatever the directories hold, including readme.txt and subdir, so scan() has
        // to put up with entries that are no library.
        for (const char *group : {"good", "faulty"}) {
            const QDir dir(fixtureDir(QLatin1String(group)));
            for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
                manager->scan(entry.absoluteFilePath());
        }
    }
};

// The application object exists before the first slot runs, which the tests need because notes and
// host hooks are stored as its properties. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(tst_zebPluginManager)
#include "tst_zebPluginManager.moc"
