/*
 * Checks how a concept's plug-in factory turns keys into objects and what becomes of a key when
 * the library behind it is unloaded. A key may lead to a creator function, to a plug-in object the
 * factory owns, or to a widget creator kept apart from both. Created objects belong to the caller
 * and are announced to an object manager connected at that moment. The later tests use
 * testConceptFactory(), the shared factory that real plug-ins record into, so objects made by a
 * library must be deleted before it is unloaded.
 */
#include "fixturePaths.h"
#include "logCapture.h"
#include "testConcept.h"

#include <zebCorePluginFactory.h>
#include <zebCorePluginManagerHandler.h>
#include <zebObjectManager.h>

#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QtTest>

namespace {

// The library of the fixture plug-in that leaves the process when unloaded.
QString unmappingLibrary()
{
    // fixture() searches only the good and faulty groups, so this group is looked up directly and
    // its first file is taken. The canonical path has symbolic links resolved, which is how
    // /proc/self/maps lists a file. The result is empty if the group has no file.
    const QDir dir(fixtureDir(QStringLiteral("unmapping")));
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    return files.isEmpty() ? QString() : files.first().canonicalFilePath();
}

// Whether the process maps the file; false when the system cannot tell.
bool mapped(const QString &file)
{
    // The path is matched as a run of bytes anywhere in the table; a failed open ends the
    // expression as false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file.toLocal8Bit());
}

// origin() reports which creator made the object, so a test can tell apart two creators recorded
// under one key.
class plainObject : public testConcept
{
public:
    explicit plainObject(const QString &origin = QStringLiteral("plain")) : m_origin(origin) {}
    QString origin() const override { return m_origin; }

private:
    QString m_origin;
};

testConcept *createPlain() { return new plainObject; }
testConcept *createOther() { return new plainObject(QStringLiteral("other")); }
testConcept *createNothing() { return nullptr; }

// A plug-in object held by the factory itself.
class makerPlugin : public testConceptPlugin
{
public:
    explicit makerPlugin(bool makes) : m_makes(makes) {}
    void *create() override { return m_makes ? new plainObject(QStringLiteral("maker")) : nullptr; }

private:
    bool m_makes;
};

} // namespace

// A concept class with a registered pointer type of its own: objects of it
// are announced under that type.
class registeredObject : public testConcept
{
    Q_OBJECT
public:
    QString origin() const override { return QStringLiteral("registered"); }
};
// Q_DECLARE_METATYPE specializes a Qt template and has to stand at global scope, so the class
// stays outside the unnamed namespace.
Q_DECLARE_METATYPE(registeredObject *)

namespace {
testConcept *createRegistered() { return new registeredObject; }
}

class tst_zebCorePluginFactory : public QObject
{
    Q_OBJECT

private slots:
    void recordAndCreate()
    {
        testConceptPluginFactory factory;
        factory.record(QStringLiteral("plain"), &createPlain);
        QScopedPointer<testConcept> object(factory.create(QStringLiteral("plain")));
        QVERIFY(object);
        QCOMPARE(object->origin(), QStringLiteral("plain"));
        QCOMPARE(factory.keys(), QStringList{"plain"});

        // The first creator of a key stays.
        logCapture log;
        // A second record() under a used key changes nothing and logs one line; the object created
        // afterwards still says plain, not other.
        factory.record(QStringLiteral("plain"), &createOther);
        QCOMPARE(log.matching("Factory already contains key").size(), 1);
        QVERIFY(log.matching("Factory already contains key").first().contains("\"plain\" . Nothing is done"));
        object.reset(factory.create(QStringLiteral("plain")));
        QCOMPARE(object->origin(), QStringLiteral("plain"));

        log.clear();
        QVERIFY(!factory.create(QStringLiteral("unknown")));
        factory.record(QStringLiteral("nothing"), &createNothing);
        // A null result from a creator function is passed on without a log line, and an unknown
        // key is silent too. A plug-in object that returns null is logged, as pluginObjects()
        // shows.
        QVERIFY(!factory.create(QStringLiteral("nothing")));
        QVERIFY(log.lines().isEmpty());

        factory.clear();
        QVERIFY(factory.keys().isEmpty());
        QVERIFY(!factory.create(QStringLiteral("plain")));
    }

    void pluginObjects()
    {
        testConceptPluginFactory factory;
        // The factory takes ownership of plug-in objects. QPointer turns null when its object is
        // deleted, which is how the deletion in clear() is observed.
        QPointer<makerPlugin> maker = new makerPlugin(true);
        QPointer<makerPlugin> empty = new makerPlugin(false);
        factory.record(QStringLiteral("maker"), maker.data());
        factory.record(QStringLiteral("empty"), empty.data());
        // One key can sit in both tables, since a creator function is accepted under a key that a
        // plug-in object already has; keys() then lists it twice.
        factory.record(QStringLiteral("both"), new makerPlugin(true));
        factory.record(QStringLiteral("both"), &createPlain);

        QScopedPointer<testConcept> object(factory.create(QStringLiteral("maker")));
        QCOMPARE(object->origin(), QStringLiteral("maker"));
        // The creators table wins over the plug-ins table.
        object.reset(factory.create(QStringLiteral("both")));
        QCOMPARE(object->origin(), QStringLiteral("plain"));
        QCOMPARE(factory.keys().count("both"), 2);

        logCapture log;
        QVERIFY(!factory.create(QStringLiteral("empty")));
        QCOMPARE(log.matching("Nullptr is returned by plugin creator.").size(), 1);

        // clear() deletes the plug-in objects the factory holds.
        factory.clear();
        QVERIFY(!maker);
        QVERIFY(!empty);
        QVERIFY(factory.keys().isEmpty());
    }

    void widgets()
    {
        testConceptPluginFactory factory;
        factory.recordWidget(QStringLiteral("panel"), [] {
            QWidget *w = new QWidget;
            w->setObjectName(QStringLiteral("panel"));
            return w;
        });
        QScopedPointer<QWidget> widget(factory.createWidget(QStringLiteral("panel")));
        QCOMPARE(widget->objectName(), QStringLiteral("panel"));
        QVERIFY(!factory.createWidget(QStringLiteral("none")));
        // Widget creators are neither listed nor cleared with the object creators.
        QVERIFY(factory.keys().isEmpty());
        factory.clear();
        widget.reset(factory.createWidget(QStringLiteral("panel")));
        QVERIFY(widget);
    }

    void announcements()
    {
        // Registered before an object of the class is created, so that its pointer type can be
        // found when the object is announced.
        qRegisterMetaType<registeredObject *>();
        testConceptPluginFactory factory;
        factory.record(QStringLiteral("plain"), &createPlain);
        factory.record(QStringLiteral("registered"), &createRegistered);
        zebObjectManager manager;

        QScopedPointer<testConcept> silent(factory.create(QStringLiteral("plain")));
        QCOMPARE(manager.count(), 0);

        // The object created before this call is not announced afterwards: the count goes from 0
        // to 2 with the two objects below.
        factory.connect(&manager);
        QScopedPointer<testConcept> plain(factory.create(QStringLiteral("plain")));
        QScopedPointer<testConcept> registered(factory.create(QStringLiteral("registered")));
        QCOMPARE(manager.count(), 2);
        const QStringList keys = manager.keys();
        // Typed as the most derived registered pointer type, else as the concept's.
        QCOMPARE(keys.filter("testConcept* ").size(), 1);
        QCOMPARE(keys.filter("registeredObject* ").size(), 1);
        const QVariant first = manager.value(keys.filter("testConcept* ").first());
        QCOMPARE(first.value<testConcept *>(), plain.data());
        const QVariant second = manager.value(keys.filter("registeredObject* ").first());
        QCOMPARE(second.value<registeredObject *>(), registered.data());

        // Connecting twice announces twice; disconnecting ends the announcements.
        factory.connect(&manager);
        // This one object enters the manager twice, taking the count from 2 to 4, and the single
        // remove() below takes out both entries, back to 2.
        QScopedPointer<testConcept> twice(factory.create(QStringLiteral("plain")));
        QCOMPARE(manager.count(), 4);
        factory.disconnect(&manager);
        factory.disconnect(&manager);
        QScopedPointer<testConcept> none(factory.create(QStringLiteral("plain")));
        QCOMPARE(manager.count(), 4);
        QVERIFY(manager.remove(QVariant::fromValue(twice.data())));
        QCOMPARE(manager.count(), 2);
    }

    void pluginRecordsCreator()
    {
        // A real plug-in records its creator in the concept's factory when it is initialized.
        testConceptPluginManager manager;
        zebCorePluginManagerHandler::instance()->scan(fixture("alpha"), true);
        manager.load(fixture("alpha"));
        QVERIFY(manager.plugin(fixture("alpha")));
        QVERIFY(testConceptFactory()->keys().contains("alpha"));
        QScopedPointer<testConcept> object(testConceptFactory()->create(QStringLiteral("alpha")));
        QVERIFY(object);
        QCOMPARE(object->origin(), QStringLiteral("alpha"));
        // The object's code is in the library, so the object goes first; then the factory drops
        // the creator before the manager lets go of the plug-in.
        object.reset();
        testConceptFactory()->clear();
        manager.uninitialize();
    }

    // The two rows differ only in how the manager lets go of the library: by its path, or together
    // with everything it holds.
    void unloadedPluginForgotten_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("unload(path)") << false;
        QTest::newRow("uninitialize()") << true;
    }
    void unloadedPluginForgotten()
    {
        // What a plug-in recorded goes with its library; what the host
        // recorded while the plug-in initialized stays.
        QFETCH(bool, whole);
        const QString path = unmappingLibrary();
        QVERIFY(!path.isEmpty());
        // mapped() returns false without this file, so the check that the library is mapped after
        // loading would fail.
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("the process's mappings cannot be read here");
        zebCorePluginManagerHandler::instance()->scan(path, false);
        testConceptPluginManager manager;
        testConceptPluginFactory *factory = testConceptFactory();
        for (int round = 0; round < 2; ++round) {
            manager.load(path);
            QVERIFY(manager.plugin(path));
            QVERIFY(mapped(path));
            // The keys cover a creator of the library, a plug-in object of the library, and a
            // creator the host recorded during the same initialization. Each object is deleted at
            // the end of its pass, while the library is still loaded.
            for (const char *key : {"unmapping", "unmappingMaker", "host"}) {
                QScopedPointer<testConcept> object(factory->create(QLatin1String(key)));
                QVERIFY2(object, key);
                // Comparing with a QByteArray compares the text; two char pointers would be
                // compared by address.
                QCOMPARE(object->origin(), QLatin1String(key == QByteArray("host") ? "host" : "unmapping"));
            }
            QScopedPointer<QWidget> panel(factory->createWidget(QStringLiteral("unmappingPanel")));
            QVERIFY(panel);
            QCOMPARE(panel->objectName(), QStringLiteral("unmappingPanel"));
            // Its name is text of the library about to go.
            panel.reset();

            // Notes from loading are dropped, so the one checked later comes from the unload.
            testConceptClearNotes();
            // The capture starts before the unload, so a warning given by the unload itself would
            // show up in the check for an empty log.
            logCapture log(zebLog::Warn);
            if (whole)
                manager.uninitialize();
            else
                manager.unload(path);
            QVERIFY(manager.loadedPaths().isEmpty());
            QVERIFY2(!mapped(path), "the library stayed mapped");
            QVERIFY(log.lines().isEmpty());

            // Each of these three calls has to fail and log one warning of its own. Their order
            // matters, because lines.at(0) to lines.at(2) are matched against it below.
            QVERIFY(!factory->create(QStringLiteral("unmapping")));
            QVERIFY(!factory->create(QStringLiteral("unmappingMaker")));
            QVERIFY(!factory->createWidget(QStringLiteral("unmappingPanel")));
            // The plug-in object was deleted while its code was there.
            QCOMPARE(testConceptNotes(), QStringList{"unmapping maker deleted"});
            const QStringList lines = log.matching("went with the plug-in");
            QCOMPARE(lines.size(), 3);
            // With both counts at 3, no warning of another wording was logged beside the expected
            // ones.
            QCOMPARE(log.lines().size(), 3);
            // After the function's signature, as the factory's other warnings.
            QVERIFY2(lines.at(0).contains(QRegularExpression(
                         "zebCorePluginFactory<.*>::create\\(.*testConcept.* - the key \"unmapping\" went with the "
                         "plug-in \"unmappingPlugin\" that registered it: its library has been unloaded")),
                     qPrintable(lines.at(0)));
            QVERIFY(lines.at(1).contains("::create(") && lines.at(1).contains("- the key \"unmappingMaker\" went with "
                                                                            "the plug-in \"unmappingPlugin\""));
            QVERIFY(lines.at(2).contains("::createWidget(") && lines.at(2).contains("- the widget key \"unmappingPanel\" "
                                                                                  "went with the plug-in \"unmappingPlugin\""));
            // Keys nobody recorded stay silent.
            QVERIFY(!factory->create(QStringLiteral("unknown")));
            QVERIFY(!factory->createWidget(QStringLiteral("unknown")));
            QCOMPARE(log.lines().size(), 3);

            QVERIFY(!factory->keys().contains("unmapping"));
            QVERIFY(!factory->keys().contains("unmappingMaker"));
            QScopedPointer<testConcept> host(factory->create(QStringLiteral("host")));
            QVERIFY(host);
            QCOMPARE(host->origin(), QStringLiteral("host"));
            // The second round loads the plug-in again: its keys work anew.
        }
    }

    void libraryHeldByAnotherManager()
    {
        // Two managers hold the library: the first unload leaves it mapped and
        // what its plug-in recorded usable; the second forgets it.
        const QString path = unmappingLibrary();
        zebCorePluginManagerHandler::instance()->scan(path, false);
        testConceptPluginManager first;
        testConceptPluginManager second;
        first.load(path);
        second.load(path);
        first.unload(path);
        QScopedPointer<testConcept> object(testConceptFactory()->create(QStringLiteral("unmapping")));
        QVERIFY(object);
        QCOMPARE(object->origin(), QStringLiteral("unmapping"));
        // Reset before the second unload, because the object's destructor is code of the library.
        object.reset();
        QScopedPointer<QWidget> panel(testConceptFactory()->createWidget(QStringLiteral("unmappingPanel")));
        QVERIFY(panel);
        panel.reset();
        second.unload(path);
        // The capture starts after both unloads: the warning comes from asking for the key, not
        // from losing it.
        logCapture log(zebLog::Warn);
        QVERIFY(!testConceptFactory()->create(QStringLiteral("unmapping")));
        QCOMPARE(log.matching("went with the plug-in \"unmappingPlugin\"").size(), 1);
    }
};

// Widgets are created here, so the run needs a QApplication.
QTEST_MAIN(tst_zebCorePluginFactory)
#include "tst_zebCorePluginFactory.moc"
