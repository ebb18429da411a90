// The concept generator's command line: help and version are answered
// without a display, anything else than Qt's own options is refused.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_zebConceptGeneratorProgram : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("-h after an unknown option")
            << QStringList{"--bogus", "-h"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("-hv, run together") << QStringList{"-hv"} << 0 << "Usage: zebConceptGenerator [options]" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "zebConceptGenerator " ZEB_VERSION << "";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << "" << "zebConceptGenerator: Unknown option 'bogus'.";
        QTest::newRow("unknown option after Qt's own")
            << QStringList{"-platform", "offscreen", "--bogus"} << 2 << ""
            << "zebConceptGenerator: Unknown option 'bogus'.";
        QTest::newRow("an option that only starts like one")
            << QStringList{"--help-me"} << 2 << "" << "zebConceptGenerator: Unknown option 'help-me'.";
        QTest::newRow("a positional argument")
            << QStringList{"out"} << 2 << ""
            << "zebConceptGenerator: Unexpected argument 'out': the wizard takes no file names.";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess program;
        program.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Help needs no display; a refusal must come before any window.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), work.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZEB_PROGRAM), arguments);
        QVERIFY2(program.waitForFinished(60000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString standardOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
        if (!out.isEmpty())
            QVERIFY2(standardOut.startsWith(out), qPrintable(standardOut));
        if (!err.isEmpty()) {
            QVERIFY2(standardError.contains(err), qPrintable(standardError));
            QVERIFY(standardOut.isEmpty());
        }
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .filter(QRegularExpression(QStringLiteral("^[^.]"))),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_zebConceptGeneratorProgram)
#include "tst_zebConceptGeneratorProgram.moc"
