// The zebDeploy program end to end: options, exit status and the order of
// its steps, run as a child process with the stand-in developer tools of
// tests/fixtures/deploy first on its PATH.
#include "deployFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct programRun
{
    int exitCode = -1;
    QString output;
};

programRun runProgram(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZEB_DEPLOY_PROGRAM), arguments);
    programRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // The parser's trace lines are left out.
    for (const QString &line : QString::fromUtf8(process.readAll()).split('\n'))
        if (!line.startsWith("FrameworkInfo parseOtoolLibraryLine") && !line.startsWith("---") && !line.startsWith("***"))
            run.output += line + '\n';
    return run;
}

} // namespace

class tst_zebDeployProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void deploysBundle_data();
    void deploysBundle();
    void relinksQt();
    void failingToolsExitWithOne_data();
    void failingToolsExitWithOne();

private:
    QTemporaryDir *m_dir = nullptr;
    fixtureTree *m_tree = nullptr;
    QString m_log;
    QProcessEnvironment m_env;
};

void tst_zebDeployProgram::init()
{
    m_dir = new QTemporaryDir;
    m_tree = new fixtureTree(m_dir->path());
    m_log = m_dir->filePath(QStringLiteral("tools.log"));
    QVERIFY(m_tree->create());
    // The clean runs need a toolkit plug-in tree without the link back up.
    QVERIFY(QFile::remove(m_tree->root + "/zebplugins/data/readers/up"));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("PATH"), QStringLiteral(ZEB_DEPLOY_STANDINS ":") + m_env.value(QStringLiteral("PATH")));
    m_env.insert(QStringLiteral("ZEB_STANDIN_LOG"), m_log);
}

void tst_zebDeployProgram::cleanup()
{
    delete m_tree;
    delete m_dir;
}

void tst_zebDeployProgram::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no bundle") << QStringList();
    QTest::newRow("two bundles") << QStringList{"A.app", "B.app"};
    QTest::newRow("level not a number") << QStringList{"--log-level", "loud", "Foo.app"};
    QTest::newRow("level out of range") << QStringList{"--log-level", "4", "Foo.app"};
    QTest::newRow("unknown option") << QStringList{"--deploy-everything", "Foo.app"};
    QTest::newRow("option without its value") << QStringList{"Foo.app", "--qt-plugins"};
}

void tst_zebDeployProgram::usageErrors()
{
    QFETCH(QStringList, arguments);
    const programRun run = runProgram(arguments, m_env);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.output.contains("Usage:"), qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(m_log));
}

void tst_zebDeployProgram::deploysBundle_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("stripped");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("defaults") << QStringList() << true << true;
    QTest::newRow("--no-strip, progress") << QStringList{"--no-strip", "--log-level", "2"} << false << false;
    QTest::newRow("explicit Qt plug-ins") << QStringList{"--qt-plugins", "QT/plugins"} << true << true;
}

void tst_zebDeployProgram::deploysBundle()
{
    QFETCH(QStringList, options);
    QFETCH(bool, stripped);
    QFETCH(bool, quiet);
    options.replaceInStrings("QT", m_tree->qt());
    const programRun run =
        runProgram(options + QStringList{"--toolkit-plugins", m_tree->root + "/zebplugins", m_tree->bundle() + "/"}, m_env);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(quiet == run.output.trimmed().isEmpty(), qPrintable(run.output));
    QVERIFY(!run.output.contains("ERROR:"));

    const QString contents = m_tree->bundle() + "/Contents/";
    // Frameworks, then Qt's plug-ins from the Qt found (qtPath/plugins), qt.conf, the toolkit's plug-ins.
    QCOMPARE(depsOf(m_tree->executable()).first(), fixtureTree::deployed("QtWidgets"));
    QVERIFY(QFileInfo(m_tree->bundled("QtDBus")).isFile());
    QVERIFY(QFileInfo(contents + "PlugIns/platforms/libqcocoa.dylib").isFile());
    QVERIFY(!QFileInfo::exists(contents + "PlugIns/platforms/libqcocoa_debug.dylib"));
    QVERIFY(!QFileInfo::exists(contents + "PlugIns/imageformats/libqsvg.dylib"));
    QVERIFY(QFileInfo(contents + "Resources/qt.conf").isFile());
    for (const char *plugin : {"libalpha.dylib", "libbeta.dylib", "libgamma.dylib", "libdelta_debug.dylib"})
        QVERIFY2(QFileInfo(contents + "PlugIns/" + plugin).isFile(), plugin);
    QCOMPARE(readBinary(m_tree->bundled("QtCore")).value("stripped").toBool(), stripped);
    QCOMPARE(toolCalls(m_log, m_dir->path()).filter(QRegularExpression("^strip ")).isEmpty(), !stripped);

    // A second run finds nothing to deploy: warnings only, so exit 0.
    const programRun again = runProgram({m_tree->bundle()}, m_env);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.output.contains("WARNING: Perhaps zebDeploy was already used on"), qPrintable(again.output));
    QVERIFY(again.output.contains("WARNING: no Qt found and no --qt-plugins given"));
    QVERIFY(again.output.contains("already exists, will not overwrite."));
}

void tst_zebDeployProgram::relinksQt()
{
    const programRun run = runProgram({"--relink-qt", "/usr/local/qt", m_tree->bundle()}, m_env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(depsOf(m_tree->executable()).first(), QStringLiteral("/usr/local/qt/lib/QtWidgets.framework/Versions/5/QtWidgets"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/Frameworks"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/PlugIns"));
    QVERIFY(!QFileInfo::exists(m_tree->bundle() + "/Contents/Resources/qt.conf"));
}

void tst_zebDeployProgram::failingToolsExitWithOne_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    QTest::newRow("no install_name_tool") << "missing" << "1" << "ERROR: could not run \"install_name_tool\"";
    QTest::newRow("install_name_tool hangs") << "hang" << "1" << "ERROR: \"install_name_tool\" did not finish within";
    QTest::newRow("silent, still exit 1") << "missing" << "0" << "";
    QTest::newRow("no bundle") << "no bundle" << "1" << "ERROR: no bundle at";
}

void tst_zebDeployProgram::failingToolsExitWithOne()
{
    QFETCH(QString, fault);
    QFETCH(QString, level);
    QFETCH(QString, message);
    // A bundle that links one plain library keeps the number of tool runs small.
    QVERIFY(writeBinary(m_tree->executable(), QString(), {m_tree->libz()}));
    QProcessEnvironment env = m_env;
    if (fault == "missing") {
        const QString tools = m_dir->filePath("tools");
        QDir().mkpath(tools);
        for (const char *tool : {"otool", "strip"})
            QVERIFY(QFile::link(QStringLiteral(ZEB_DEPLOY_STANDINS "/standin.py"), tools + '/' + tool));
        env.insert("PATH", tools);
    } else if (fault == "hang") {
        env.insert("ZEB_DEPLOY_TOOL_TIMEOUT_MS", "3000");
        env.insert("ZEB_STANDIN_SLEEP_install_name_tool", "120");
    }
    const QString bundle = fault == "no bundle" ? m_tree->root + "/Nothing.app" : m_tree->bundle();
    const programRun run = runProgram({"--log-level", level, bundle}, env);
    QCOMPARE(run.exitCode, 1);
    if (message.isEmpty())
        QCOMPARE(run.output.trimmed(), QString());
    else
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

QTEST_GUILESS_MAIN(tst_zebDeployProgram)
#include "tst_zebDeployProgram.moc"
