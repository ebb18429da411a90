// The generated code compiles and works: every combination of the wizard's
// four switches, and the kinds of custom base it takes (the toolkit's own
// classes, Qt's in several modules, the project's own, typed as class or
// header name), is generated into one tree with distinct names, configured
// and built against the toolkit installed into a temporary prefix, and each
// combination's check program runs. With the plug-in system the built
// plug-in is loaded by the generated manager and creates an object by key.
#include <zebConceptGenerate.h>
#include <zebConceptGenerator.h>

#include "childProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct combination
{
    QString tag;
    QString prefix; // distinct for every combination
    QString layer;
    QString nameSpace;
    QString suffix;
    bool runnable, qObject, custom, pluginSystem;
    QString customName;
    bool widgets; // its objects are widgets, which need a QApplication
    QString name = QStringLiteral("Mesh"); // the root name, distinct where the prefix is empty

    QString abstraction() const { return prefix + QStringLiteral("Abstract") + name; }
    QString plugin() const { return prefix + name + suffix; }
    QString node() const { return prefix + name + QStringLiteral("Node"); }
    QString check() const { return QStringLiteral("check_") + prefix + name; }
};

// Each combination takes another way through the templates.
QList<combination> combinations()
{
    QList<combination> all;
    // Every switch, with a base class of the project's own and with or without namespace and suffix.
    for (int i = 0; i < 16; ++i) {
        const bool runnable = i & 1, qObject = i & 2, custom = i & 4, pluginSystem = i & 8;
        QStringList parts;
        if (runnable)
            parts << "QRunnable";
        if (qObject)
            parts << "QObject";
        if (custom)
            parts << "custom";
        if (pluginSystem)
            parts << "plug-ins";
        all.append({parts.isEmpty() ? QStringLiteral("no switch") : parts.join(" + "), QStringLiteral("c%1").arg(i),
                     QStringLiteral("Geometry%1").arg(i), i % 3 ? QStringLiteral("ns%1").arg(i) : QString(),
                     i % 2 ? QStringLiteral("Impl") : QString(), runnable, qObject, custom, pluginSystem,
                     "zebGeneratedBase", false});
    }
    // A model class: its header and zeb::Model come with it.
    all.append({"toolkit base", "t0", "Model", "", "", false, false, true, true, "zebAbstractObject", false});
    // Typed as its header; QObject is the base's already and goes first.
    all.append({"toolkit base typed as header, with QObject and QRunnable", "t1", "Model", "geo::mesh", "Impl", true,
                true, true, true, "zebAbstractObject.h", false});
    all.append({"Qt base deriving from QObject, with QObject", "t2", "", "", "", false, true, true, false, "QThread", false});
    all.append({"Qt base of another module", "t3", "Net", "net", "", false, false, true, true, "QTcpServer", false});
    all.append({"widget base, with QObject", "t4", "Gui", "", "", false, true, true, true, "QWidget", true});
    all.append({"Qt base whose base follows its head, with QObject", "t8", "Net", "", "", false, true, true, false,
                "QTcpSocket", false});
    // QRunnable named twice, and as the custom base only: run() is given either way.
    all.append({"QRunnable as custom base too", "t5", "Jobs", "", "", true, false, true, false, "QRunnable", false});
    all.append({"QRunnable as custom base only, with QObject", "t6", "Jobs", "", "", false, true, true, true, "QRunnable",
                false});
    all.append({"own base typed as header", "t7", "Geometry", "", "", false, true, true, false, "zebGeneratedBase.h",
                false});
    // Layer names that are no names of their own in the code: written in a
    // comment, and upper-cased before "_EXPORT" and "_LIBRARY". Without a
    // prefix the layer's name is the word itself.
    all.append({"layer named as a Qt keyword macro", "", "signals", "", "", false, true, false, true, "", false,
                "Signal"});
    all.append({"layer named as a C++ keyword", "", "export", "", "", false, true, false, true, "", false, "Export"});
    all.append({"layer named as a C++ keyword, without the plug-in system", "", "class", "", "Impl", true, false,
                false, false, "", false, "Class"});
    all.append({"layer named as a toolkit library", "zeb", "Core", "", "Impl", false, true, false, true, "", false,
                "Layered"});
    all.append({"layer with a letter that upper-cases to ASCII", "", QStringLiteral("Stra\u00dfe"), "", "", false,
                false, false, true, "", false, "Street"});
    return all;
}

// The map as the wizard makes it from its fields.
QMap<QString, QString> mapOf(const combination &c)
{
    zebConceptGenerator wizard;
    wizard.setField("new.layer", c.layer);
    wizard.setField("new.namespace", c.nameSpace);
    wizard.setField("new.prefix", c.prefix);
    wizard.setField("new.name", c.name);
    wizard.setField("def.runnable", c.runnable);
    wizard.setField("def.qObject", c.qObject);
    wizard.setField("def.custom", c.custom);
    wizard.setField("def.customName", c.customName);
    wizard.setField("def.pluginSystem", c.pluginSystem);
    wizard.setField("plugin.prefix", c.prefix);
    wizard.setField("plugin.suffix", c.suffix);
    return wizard.placeholders();
}

// A program of the test's own that uses the generated classes.
QByteArray checkProgram(const combination &c)
{
    const QString node = c.nameSpace.isEmpty() ? c.node() : c.nameSpace + "::" + c.node();
    QString text = QStringLiteral("#include \"%1.h\"\n#include \"%2.h\"\n").arg(c.abstraction(), c.node());
    if (!c.pluginSystem)
        text += QStringLiteral("#include \"%1.h\"\n").arg(c.plugin());
    const QString application = c.widgets ? QStringLiteral("QApplication") : QStringLiteral("QCoreApplication");
    text += QStringLiteral("#include <%1>\n#include <cstdio>\n\nint main(int argc, char **argv)\n{\n"
                           "    %1 app(argc, argv);\n")
                .arg(application);
    if (c.pluginSystem) {
        text += QStringLiteral("    %1PluginManager manager;\n"
                               "    manager.initialize(QString::fromLocal8Bit(argv[1]));\n"
                               "    if (manager.loadedPaths().size() != 1)\n        return 1;\n"
                               "    %1 *object = %1Factory()->create(QStringLiteral(\"%2\"));\n"
                               "    if (!object)\n        return 2;\n")
                    .arg(c.abstraction(), c.plugin());
    } else {
        text += QStringLiteral("    %1 *object = new %2;\n").arg(c.abstraction(), c.plugin());
    }
    // A widget made with a widget parent is that widget's child, no window of its own.
    if (c.widgets && c.qObject) {
        text += QStringLiteral("    {\n        struct probe : %1\n        {\n"
                               "            using %1::%1;\n"
                               "            QString identifier() const override { return QString(); }\n        };\n"
                               "        QWidget window;\n        probe *child = new probe(&window);\n"
                               "        if (child->isWindow() || child->parentWidget() != &window)\n"
                               "            return 4;\n    }\n")
                    .arg(c.abstraction());
    }
    text += QStringLiteral("    %1 node;\n    node.setObject(object);\n"
                           "    std::printf(\"%s\\n\", qPrintable(node.description()));\n"
                           "    const bool ok = node.description() == QLatin1String(\"%2\");\n"
                           "    delete object;\n"
                           "    return ok ? 0 : 3;\n}\n")
                .arg(node, c.plugin());
    return text.toUtf8();
}



} // namespace

class tst_zebConceptGeneratorBuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedProjectRuns_data();
    void generatedProjectRuns();

private:
    QString m_prefix, m_build;
    QSet<QString> m_generated; // the tags of the combinations generated
};

// Generates every combination into one tree and builds it in one go, going
// on past failures, so each combination is judged on its own below.
void tst_zebConceptGeneratorBuild::initTestCase()
{
    const QString work = QStringLiteral(ZEB_WORK_DIR);
    QDir(work).removeRecursively();
    const QString source = work + "/src";
    m_prefix = work + "/prefix";
    m_build = work + "/build";
    QVERIFY(runToEnd(ZEB_CMAKE, {"--install", ZEB_BUILD_DIR, "--prefix", m_prefix}));

    QVERIFY(QDir().mkpath(source));
    QString top = QStringLiteral("cmake_minimum_required(VERSION 3.16)\nproject(generatedConcepts LANGUAGES CXX)\n"
                                 "set(CMAKE_CXX_STANDARD 17)\nset(CMAKE_CXX_STANDARD_REQUIRED ON)\n"
                                 "find_package(zeb REQUIRED)\n"
                                 "include_directories(${CMAKE_CURRENT_SOURCE_DIR}/include)\n");
    for (const combination &c : combinations()) {
        const QMap<QString, QString> map = mapOf(c);
        QCOMPARE(map.value("${ABSTRACTION}"), c.abstraction());
        QCOMPARE(map.value("${PLUGIN_CLASS_NAME}"), c.plugin());
        QCOMPARE(map.contains("${PLUGIN_SYSTEM}"), c.pluginSystem);
        bool generated = true;
        for (const char *kind : {"abstraction", "plugin", "node"})
            generated = generated && generate(QLatin1String(kind), map, source);
        if (!generated)
            continue;
        m_generated.insert(c.tag);
        QVERIFY(writeProjectFile(source + QStringLiteral("/checks/%1.cpp").arg(c.check()), checkProgram(c)));
        top += QStringLiteral("add_subdirectory(%1)\nadd_subdirectory(%2)\nadd_subdirectory(%3)\n")
                   .arg(c.abstraction(), c.plugin(), c.node());
        if (c.pluginSystem)
            top += QStringLiteral("set_target_properties(%1Plugin PROPERTIES LIBRARY_OUTPUT_DIRECTORY "
                                  "${CMAKE_BINARY_DIR}/plugins)\n")
                       .arg(c.plugin());
        top += QStringLiteral("add_executable(%1 checks/%1.cpp)\ntarget_link_libraries(%1 PRIVATE %2 %3)\n")
                   .arg(c.check(), c.node(), c.pluginSystem ? QString() : c.plugin() + "Plugin");
    }
    QVERIFY(writeProjectFile(source + "/CMakeLists.txt", top.toUtf8()));
    QVERIFY(writeProjectFile(source + "/include/zebGeneratedBase.h",
                  "#pragma once\n\n// The custom base the generated abstractions may derive from.\n"
                  "class zebGeneratedBase\n{\npublic:\n    zebGeneratedBase() = default;\n"
                  "    virtual ~zebGeneratedBase() = default;\n};\n"));

    QStringList configure{"-S", source, "-B", m_build, "-G", ZEB_GENERATOR, "-DCMAKE_PREFIX_PATH=" + m_prefix,
                          "-DCMAKE_BUILD_TYPE=Release"};
    // The generated sources are the same on every run: a compiler cache keeps reruns short.
    const QString ccache = QStandardPaths::findExecutable(QStringLiteral("ccache"));
    if (!ccache.isEmpty())
        configure << "-DCMAKE_CXX_COMPILER_LAUNCHER=" + ccache;
    QVERIFY(runToEnd(ZEB_CMAKE, configure));
    QStringList build{"--build", m_build, "--parallel", QString::number(QThread::idealThreadCount()), "--"};
    build << (QStringLiteral(ZEB_GENERATOR) == QLatin1String("Ninja") ? QStringList{"-k", "0"} : QStringList{"-k"});
    // A combination that does not build shows in its row; the compiler's words are in the warning.
    runToEnd(ZEB_CMAKE, build);
}

void tst_zebConceptGeneratorBuild::generatedProjectRuns_data()
{
    QTest::addColumn<int>("index");
    const QList<combination> all = combinations();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all.at(i).tag)) << i;
}

void tst_zebConceptGeneratorBuild::generatedProjectRuns()
{
    QFETCH(int, index);
    const combination c = combinations().at(index);
    QVERIFY2(m_generated.contains(c.tag), "refused to generate");
    const QString program = m_build + '/' + c.check();
    QVERIFY2(QFileInfo::exists(program), "did not build");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", m_prefix + "/lib");
    QString output;
    QVERIFY(runToEnd(program, {m_build + "/plugins"}, &output, environment));
    QCOMPARE(output.trimmed().split('\n').last(), c.plugin());
}

QTEST_MAIN(tst_zebConceptGeneratorBuild)
#include "tst_zebConceptGeneratorBuild.moc"
