/*
 * Exercises zebCoreLayerManager as the place where named plug-in managers and factories are
 * brought up and down together. initialize() loads the plug-ins of a directory into the recorded
 * managers that load automatically and connects the recorded factories to the object manager, if
 * one is set; uninitialize() undoes both. The count of a zebObjectManager shows whether a factory
 * was connected when it created an object.
 */
#include "fixturePaths.h"
#include "testConcept.h"

#include <zebCoreLayerManager.h>
#include <zebCorePluginFactoryRecorder.h>
#include <zebObjectManager.h>

#include <QtTest>

namespace {

class localObject : public testConcept
{
public:
    QString origin() const override { return QStringLiteral("local"); }
};

testConcept *createLocal() { return new localObject; }

} // namespace

class tst_zebCoreLayerManager : public QObject
{
    Q_OBJECT

private slots:
    // The notes outlive a single test, so each test starts from an empty list before counting
    // them.
    void init() { testConceptClearNotes(); }

    void fresh()
    {
        zebCoreLayerManager layer;
        QVERIFY(!layer.verboseLoading());
        QVERIFY(layer.autoLoading());
        QVERIFY(!layer.objectManager());
        QVERIFY(layer.pluginManagers().isEmpty());
        QVERIFY(layer.pluginFactories().isEmpty());
        layer.setVerboseLoading(true);
        QVERIFY(layer.verboseLoading());
    }

    void initializeConnectsFactories()
    {
        testConceptPluginManager manager;
        testConceptPluginFactory factory;
        factory.record(QStringLiteral("local"), &createLocal);
        zebObjectManager objects;
        // Declared after the objects recorded in it by pointer, so it is destroyed before them.
        zebCoreLayerManager layer;
        layer.record(QStringLiteral("test"), &manager);
        layer.record(QStringLiteral("test"), &factory);
        layer.setObjectManager(&objects);
        QCOMPARE(layer.objectManager(), &objects);

        layer.initialize(fixtureDir("good"));
        QCOMPARE(manager.loadedPaths().size(), 2);
        QScopedPointer<testConcept> a(factory.create(QStringLiteral("local")));
        QCOMPARE(objects.count(), 1);

        layer.uninitialize();
        QVERIFY(manager.loadedPaths().isEmpty());
        QCOMPARE(testConceptNotes().filter(" uninitialize").size(), 2);
        QScopedPointer<testConcept> b(factory.create(QStringLiteral("local")));
        // The count is still the 1 from a, because b was created while disconnected. c later
        // brings it to 2; a leftover first connection would make it 3.
        QCOMPARE(objects.count(), 1);

        // Connecting again after a disconnect announces each object once.
        layer.initialize(fixtureDir("good"));
        QScopedPointer<testConcept> c(factory.create(QStringLiteral("local")));
        QCOMPARE(objects.count(), 2);
        QVERIFY(objects.remove(QVariant::fromValue<testConcept *>(c.data())));
        layer.uninitialize();
    }

    void withoutObjectManager()
    {
        testConceptPluginManager manager;
        testConceptPluginFactory factory;
        factory.record(QStringLiteral("local"), &createLocal);
        zebCoreLayerManager layer;
        layer.record(QStringLiteral("test"), &manager);
        layer.record(QStringLiteral("test"), &factory);
        layer.initialize(fixtureDir("good"));
        QCOMPARE(manager.loadedPaths().size(), 2);
        zebObjectManager *global = zebObjectManager::instance();
        // The global manager is shared, so its count is compared with an earlier reading. It must
        // not stand in for the object manager that was not set.
        const int before = global->count();
        QScopedPointer<testConcept> a(factory.create(QStringLiteral("local")));
        QCOMPARE(global->count(), before);
        layer.uninitialize();
        QVERIFY(manager.loadedPaths().isEmpty());
    }

    // The setters pass a flag on to the managers recorded at that moment. So early, with auto
    // loading off, loads nothing from the directory, while late loads both plug-ins.
    void flagsReachRecordedManagers()
    {
        testConceptPluginManager early;
        testConceptPluginManager late;
        zebCoreLayerManager layer;
        layer.record(QStringLiteral("early"), &early);
        layer.setVerboseLoading(true);
        layer.setAutoLoading(false);
        layer.record(QStringLiteral("late"), &late);
        QVERIFY(early.verboseLoading());
        QVERIFY(!early.autoLoading());
        // A manager recorded afterwards keeps its own flags, also through initialize().
        layer.initialize(fixtureDir("good"));
        QVERIFY(!late.verboseLoading());
        QVERIFY(late.autoLoading());
        QVERIFY(early.loadedPaths().isEmpty());
        QCOMPARE(late.loadedPaths().size(), 2);
        layer.uninitialize();
        QVERIFY(late.loadedPaths().isEmpty());
    }

    // Recording under a used name replaces the pointer, unlike the concept factory's own record(),
    // which keeps the first. The replaced objects are automatic variables here, so the layer must
    // not delete them.
    void replaceAndRecorder()
    {
        testConceptPluginFactory first, second;
        testConceptPluginManager manager, other;
        zebCoreLayerManager layer;
        layer.record(QStringLiteral("f"), &first);
        layer.record(QStringLiteral("f"), &second);
        layer.record(QStringLiteral("m"), &manager);
        layer.record(QStringLiteral("m"), &other);
        QCOMPARE(layer.pluginFactories().size(), 1);
        QCOMPARE(layer.pluginFactories().value("f"), &second);
        QCOMPARE(layer.pluginManagers().value("m"), &other);

        // Constructing the recorder is what records the factory; nothing further is called on it.
        zebCorePluginFactoryRecorder recorder(&layer, &first, QStringLiteral("recorded"));
        Q_UNUSED(recorder);
        QCOMPARE(layer.pluginFactories().value("recorded"), &first);
    }
};

// No widget is created here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_zebCoreLayerManager)
#include "tst_zebCoreLayerManager.moc"
