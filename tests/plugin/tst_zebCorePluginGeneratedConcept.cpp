// A concept as the concept generator makes it, built against the toolkit
// installed into a temporary prefix, its plug-in built so that its library
// leaves the process when unloaded. A program of the test's own loads the
// plug-in through the generated manager, creates an object by the key the
// plug-in records, unloads the plug-in and asks for the key again: it gets
// null and a warning, and the program ends normally, the factory's
// destructor running after the library has gone.
#include <zebConceptGenerate.h>
#include <zebConceptGenerator.h>

#include "childProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString s_abstraction = QStringLiteral("uAbstractMesh");
const QString s_plugin = QStringLiteral("uMesh");

// The map as the wizard makes it from its fields: a concept of QObjects with
// the plug-in system.
QMap<QString, QString> placeholders()
{
    zebConceptGenerator wizard;
    wizard.setField("new.layer", "Geometry");
    wizard.setField("new.namespace", QString());
    wizard.setField("new.prefix", "u");
    wizard.setField("new.name", "Mesh");
    wizard.setField("def.runnable", false);
    wizard.setField("def.qObject", true);
    wizard.setField("def.custom", false);
    wizard.setField("def.pluginSystem", true);
    wizard.setField("plugin.prefix", "u");
    wizard.setField("plugin.suffix", QString());
    return wizard.placeholders();
}

// The program that drives the generated concept, from its template.
QByteArray driverProgram()
{
    QFile file(QStringLiteral(ZEB_DRIVER_SOURCE));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray text = file.readAll();
    text.replace("@ABSTRACTION@", s_abstraction.toUtf8());
    text.replace("@PLUGIN@", s_plugin.toUtf8());
    return text;
}



} // namespace

class tst_zebCorePluginGeneratedConcept : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unloadedPluginForgotten_data();
    void unloadedPluginForgotten();

private:
    QString m_prefix, m_build;
};

void tst_zebCorePluginGeneratedConcept::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("the process's mappings cannot be read here, so an unmapped library cannot be told");
    const QString work = QStringLiteral(ZEB_WORK_DIR);
    QDir(work).removeRecursively();
    const QString source = work + "/src";
    m_prefix = work + "/prefix";
    m_build = work + "/build";
    QVERIFY(runToEnd(ZEB_CMAKE, {"--install", ZEB_BUILD_DIR, "--prefix", m_prefix}));

    QVERIFY(QDir().mkpath(source));
    const QMap<QString, QString> map = placeholders();
    QCOMPARE(map.value("${ABSTRACTION}"), s_abstraction);
    QCOMPARE(map.value("${PLUGIN_CLASS_NAME}"), s_plugin);
    for (const char *kind : {"abstraction", "plugin"})
        QVERIFY2(generate(QLatin1String(kind), map, source), kind);
    const QByteArray driver = driverProgram();
    QVERIFY(!driver.isEmpty());
    QVERIFY(writeProjectFile(source + "/driver.cpp", driver));
    // GCC's unique symbols would keep the library mapped after dlclose().
    const QString top = QStringLiteral("cmake_minimum_required(VERSION 3.16)\nproject(unloadedConcept LANGUAGES CXX)\n"
                                       "set(CMAKE_CXX_STANDARD 17)\nset(CMAKE_CXX_STANDARD_REQUIRED ON)\n"
                                       "find_package(zeb REQUIRED)\n"
                                       "add_subdirectory(%1)\nadd_subdirectory(%2)\n"
                                       "set_target_properties(%2Plugin PROPERTIES LIBRARY_OUTPUT_DIRECTORY "
                                       "${CMAKE_BINARY_DIR}/plugins)\n"
                                       "if(CMAKE_CXX_COMPILER_ID STREQUAL \"GNU\")\n"
                                       "    target_compile_options(%2Plugin PRIVATE -fno-gnu-unique)\nendif()\n"
                                       "add_executable(driver driver.cpp)\n"
                                       "target_link_libraries(driver PRIVATE %1)\n")
                                .arg(s_abstraction, s_plugin);
    QVERIFY(writeProjectFile(source + "/CMakeLists.txt", top.toUtf8()));

    QStringList configure{"-S", source, "-B", m_build, "-G", ZEB_GENERATOR, "-DCMAKE_PREFIX_PATH=" + m_prefix,
                          "-DCMAKE_BUILD_TYPE=Release"};
    const QString ccache = QStandardPaths::findExecutable(QStringLiteral("ccache"));
    if (!ccache.isEmpty())
        configure << "-DCMAKE_CXX_COMPILER_LAUNCHER=" + ccache;
    QVERIFY(runToEnd(ZEB_CMAKE, configure));
    QVERIFY(runToEnd(ZEB_CMAKE, {"--build", m_build, "--parallel", "2"}));
}

void tst_zebCorePluginGeneratedConcept::unloadedPluginForgotten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("unload(path)") << "unload";
    QTest::newRow("uninitialize()") << "uninitialize";
}

void tst_zebCorePluginGeneratedConcept::unloadedPluginForgotten()
{
    QFETCH(QString, how);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", m_prefix + "/lib");
    QString output;
    QVERIFY(runToEnd(m_build + "/driver", {m_build + "/plugins", how}, &output, environment));
    QCOMPARE(output.count("created before"), 1);
    QCOMPARE(output.count("unmapped"), 1);
    QCOMPARE(output.count("null after"), 1);
    const QStringList warnings = output.split('\n').filter("WARN");
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("::create(")) &&
                 warnings.first().contains(QStringLiteral("- the key \"%1\" went with the plug-in \"%1Plugin\" that "
                                                          "registered it: its library has been unloaded")
                                               .arg(s_plugin)),
             qPrintable(warnings.first()));
    // The warning comes between the unloading and the answer.
    QVERIFY(output.indexOf("unmapped") < output.indexOf(warnings.first()));
    QVERIFY(output.indexOf(warnings.first()) < output.indexOf("null after"));
}

QTEST_MAIN(tst_zebCorePluginGeneratedConcept)
#include "tst_zebCorePluginGeneratedConcept.moc"
