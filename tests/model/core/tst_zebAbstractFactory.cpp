/*
 * Checks that an application's quit reaches a factory's clear(), by starting this same binary
 * again as a child process that really quits. main() picks the role: with "--quit-child" it runs
 * runChild(), otherwise the Qt tests. The child prints what happened, and the parent compares its
 * exit state and both output streams with the data row.
 */
#include <zebAbstractFactory.h>

#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>

// A factory whose clear() leaves a trace on the standard output.
class TracingFactory : public zebAbstractFactory
{
    Q_OBJECT

public slots:
    void clear() override
    {
        ++clears;
        std::printf("cleared %d\n", clears);
        std::fflush(stdout);
    }

public:
    int clears = 0;
};

// The child program: an application that makes its factories, runs its event
// loop and really quits.
static int runChild(int argc, char **argv)
{
    // main() calls this with argc == 3 only, so argv[2] exists.
    const QByteArray mode = argv[2];
    zebAbstractFactory *early = nullptr;
    if (mode == "before application")
        early = new TracingFactory; // no application yet: nothing to connect to
    QCoreApplication app(argc, argv);
    TracingFactory *traced = nullptr;
    zebAbstractFactory *base = nullptr;
    if (mode == "quit")
        traced = new TracingFactory;
    else if (mode == "base")
        base = new zebAbstractFactory;
    // The zero timer fires once exec() runs; a quit() called before exec() would have no effect.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int code = app.exec();
    std::printf("exit %d\n", code);
    delete traced;
    delete base;
    delete early;
    return 0;
}

class tst_zebAbstractFactory : public QObject
{
    Q_OBJECT

private slots:
    void quitReachesClear_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("application quits") << "quit" << QByteArray("cleared 1\nexit 0\n");
        QTest::newRow("base clear does nothing") << "base" << QByteArray("exit 0\n");
        QTest::newRow("made before the application") << "before application" << QByteArray("exit 0\n");
    }
    void quitReachesClear()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, output);
        QProcess child;
        // The list form passes "before application" as one argument despite its space, which keeps
        // the child's argc at 3.
        child.start(QCoreApplication::applicationFilePath(), {"--quit-child", mode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // Comparing the whole output also catches a second clear() or one printed after "exit".
        QCOMPARE(child.readAllStandardOutput(), output);
        // No complaint from Qt about a null sender.
        QCOMPARE(child.readAllStandardError(), QByteArray());
    }

    void parentless()
    {
        TracingFactory factory;
        QVERIFY(factory.parent() == nullptr);
        QVERIFY(QMetaObject::invokeMethod(&factory, "clear"));
        QCOMPARE(factory.clears, 1);
    }
};

int main(int argc, char **argv)
{
    // Decided before any QCoreApplication exists, because one child mode must construct a factory
    // first.
    if (argc == 3 && std::strcmp(argv[1], "--quit-child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_zebAbstractFactory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zebAbstractFactory.moc"
