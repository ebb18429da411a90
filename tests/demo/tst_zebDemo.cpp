/*
 * Runs the demo program as a child process and checks it from outside, by exit code and printed
 * text. Both tests go through run(), which waits for the process and hands back a Result. The
 * options test takes its rows from options_data(), while runsAndCleansUp() also inspects the
 * temporary folder that the runs share.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_zebDemo : public QObject
{
    Q_OBJECT

    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // Runs the demo with a temporary folder and a home of its own.
    Result run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // On Unix, Qt takes its temporary path from TMPDIR, so folders the demo makes there land
        // where runsAndCleansUp() looks.
        env.insert("TMPDIR", m_tmp.path());
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZEB_DEMO), arguments);
        Result result;
        // A failed start or a run over 30 seconds returns the defaults: exit code -1 and no
        // output.
        if (!process.waitForFinished(30000))
            return result;
        // exitCode() means nothing after a crash, so -1 replaces it.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Lives as long as the test object, so leftovers of earlier options rows would also fail the
    // final check in runsAndCleansUp().
    QTemporaryDir m_tmp;
    QTemporaryDir m_home;

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("help") << QStringList{"--help"} << true << QByteArray("--logfile");
        QTest::newRow("version") << QStringList{"--version"} << true << QByteArray("zebDemo 1.0.0");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << false << QByteArray("frobnicate");
        QTest::newRow("bad rotation size") << QStringList{"--logfile", "console", "--rotate-at", "-3"} << false
                                           << QByteArray("--rotate-at takes a positive number");
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, succeeds);
        QFETCH(QByteArray, output);
        const Result result = run(arguments);
        QCOMPARE(result.exitCode == 0, succeeds);
        // A crash also counts as not succeeding, so the expected text is what tells a proper
        // rejection apart.
        QVERIFY2((result.out + result.err).contains(output), (result.out + result.err).constData());
    }

    void runsAndCleansUp()
    {
        const Result result = run({"--logfile", "console"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.count("error line"), 1);
        QVERIFY(result.out.contains("zebDemo.log.old ("));
        // The demo's folder is gone with it.
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_zebDemo)
#include "tst_zebDemo.moc"
