/*
 * Checks that a singleton's first instance() call yields one object even when eight threads make
 * it together. The test program starts itself again as a child with --race and a singleton name;
 * the child races the threads and prints the number of distinct pointers, and the parent compares
 * that line and the exit code. A first call happens once per process, hence a new child for each
 * attempt.
 */
#include <zebAbstractDataFactory.h>
#include <zebAbstractProcessFactory.h>
#include <zebAbstractViewFactory.h>
#include <zebPluginManager.h>

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

// The child program: eight threads make the first call of one singleton's
// instance() at once, in a fresh process, and it prints how many objects
// they got.
static int runRace(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray singleton = argv[2];
    std::function<QObject *()> instance;
    if (singleton == "data")
        instance = [] { return zebAbstractDataFactory::instance(); };
    else if (singleton == "process")
        instance = [] { return zebAbstractProcessFactory::instance(); };
    else if (singleton == "view")
        instance = [] { return zebAbstractViewFactory::instance(); };
    else if (singleton == "plugins")
        instance = [] { return zebPluginManager::instance(); };
    else
        return 2;

    // The threads spin until all of them are there, then ask together.
    const int threads = 8;
    // Each thread takes one off and spins until it reads 0, so the eighth arrival frees all of
    // them at nearly the same moment.
    std::atomic<int> waiting{threads};
    std::vector<QObject *> seen(threads, nullptr);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed; the joins below come before the slots are read.
            seen[t] = instance();
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    // A ninth call, after the race, has to give the same object too.
    seen.push_back(instance());

    QSet<QObject *> distinct;
    for (QObject *object : seen)
        distinct.insert(object);
    std::printf("objects %d", int(distinct.size()));
    if (singleton == "plugins") {
        // QMetaType knows these names only after registration, so the output shows what is
        // registered once the manager exists.
        for (const char *type : {"zebAbstractObject", "zebAbstractObject*", "zebAbstractData", "zebAbstractData*"})
            std::printf(" %s:%s", type, QMetaType::type(type) != QMetaType::UnknownType ? "yes" : "no");
    }
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

class tst_zebModelSingletons : public QObject
{
    Q_OBJECT

private slots:
    void firstCallsRace_data()
    {
        QTest::addColumn<QString>("singleton");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("data factory") << "data" << QByteArray("objects 1\n");
        QTest::newRow("process factory") << "process" << QByteArray("objects 1\n");
        QTest::newRow("view factory") << "view" << QByteArray("objects 1\n");
        QTest::newRow("plug-in manager") << "plugins"
                << QByteArray("objects 1 zebAbstractObject:yes zebAbstractObject*:yes zebAbstractData:yes "
                              "zebAbstractData*:yes\n");
    }

    // A race is lost only now and then: several fresh processes race each.
    void firstCallsRace()
    {
        QFETCH(QString, singleton);
        QFETCH(QByteArray, output);
        // Ten children per row, 40 in all when nothing fails.
        for (int round = 0; round < 10; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--race", singleton});
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(child.readAllStandardOutput(), output);
        }
    }
};

int main(int argc, char **argv)
{
    // Tested before QtTest sees the arguments, as it would take --race for an option of its own.
    if (argc == 3 && std::strcmp(argv[1], "--race") == 0)
        return runRace(argc, argv);
    QCoreApplication app(argc, argv);
    tst_zebModelSingletons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zebModelSingletons.moc"
