// The generated code compiles and works: every combination of the wizard's
// four switches is generated into one tree with distinct names, configured
// and built against the toolkit installed into a temporary prefix, and each
// combination's check program runs. With the plug-in system the built
// plug-in is loaded by the generated manager and creates an object by key.
#include <zebConceptGenerate.h>
#include <zebConceptGenerator.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct combination
{
    int index;
    bool runnable, qObject, custom, pluginSystem;
    QString prefix() const { return QStringLiteral("c%1").arg(index); }
    QString abstraction() const { return prefix() + QStringLiteral("AbstractMesh"); }
    QString plugin() const { return prefix() + QStringLiteral("Mesh") + (index % 2 ? QStringLiteral("Impl") : QString()); }
    QString node() const { return prefix() + QStringLiteral("MeshNode"); }
    QString nameSpace() const { return index % 3 ? QStringLiteral("ns%1").arg(index) : QString(); }
};

// The map as the wizard makes it from its fields.
QMap<QString, QString> mapOf(const combination &c)
{
    zebConceptGenerator wizard;
    wizard.setField("new.layer", QStringLiteral("Geometry%1").arg(c.index));
    wizard.setField("new.namespace", c.nameSpace());
    wizard.setField("new.prefix", c.prefix());
    wizard.setField("new.name", "Mesh");
    wizard.setField("def.runnable", c.runnable);
    wizard.setField("def.qObject", c.qObject);
    wizard.setField("def.custom", c.custom);
    wizard.setField("def.customName", "zebGeneratedBase");
    wizard.setField("def.pluginSystem", c.pluginSystem);
    wizard.setField("plugin.prefix", c.prefix());
    wizard.setField("plugin.suffix", c.index % 2 ? QStringLiteral("Impl") : QString());
    return wizard.placeholders();
}

// A program of the test's own that uses the generated classes.
QByteArray checkProgram(const combination &c)
{
    const QString node = c.nameSpace().isEmpty() ? c.node() : c.nameSpace() + "::" + c.node();
    QString text = QStringLiteral("#include \"%1.h\"\n#include \"%2.h\"\n").arg(c.abstraction(), c.node());
    if (!c.pluginSystem)
        text += QStringLiteral("#include \"%1.h\"\n").arg(c.plugin());
    text += QStringLiteral("#include <QCoreApplication>\n#include <cstdio>\n\nint main(int argc, char **argv)\n{\n"
                           "    QCoreApplication app(argc, argv);\n");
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
    text += QStringLiteral("    %1 node;\n    node.setObject(object);\n"
                           "    std::printf(\"%s\\n\", qPrintable(node.description()));\n"
                           "    const bool ok = node.description() == QLatin1String(\"%2\");\n"
                           "    delete object;\n"
                           "    return ok ? 0 : 3;\n}\n")
                .arg(node, c.plugin());
    return text.toUtf8();
}

bool write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

bool run(const QString &program, const QStringList &arguments, QString *output = nullptr,
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    const QString out = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = out;
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qWarning().noquote() << program << arguments.join(' ') << "failed:\n" << out.right(6000);
    return ok;
}

} // namespace

class tst_zebConceptGeneratorBuild : public QObject
{
    Q_OBJECT

private slots:
    void generatedProjectsBuildAndRun();
};

void tst_zebConceptGeneratorBuild::generatedProjectsBuildAndRun()
{
    const QString work = QStringLiteral(ZEB_WORK_DIR);
    QDir(work).removeRecursively();
    const QString prefix = work + "/prefix", source = work + "/src", build = work + "/build";
    QVERIFY(run(ZEB_CMAKE, {"--install", ZEB_BUILD_DIR, "--prefix", prefix}));

    QList<combination> combinations;
    for (int i = 0; i < 16; ++i)
        combinations.append({i, bool(i & 1), bool(i & 2), bool(i & 4), bool(i & 8)});

    QVERIFY(QDir().mkpath(source));
    QString top = QStringLiteral("cmake_minimum_required(VERSION 3.16)\nproject(generatedConcepts LANGUAGES CXX)\n"
                                 "set(CMAKE_CXX_STANDARD 17)\nset(CMAKE_CXX_STANDARD_REQUIRED ON)\n"
                                 "find_package(zeb REQUIRED)\n"
                                 "include_directories(${CMAKE_CURRENT_SOURCE_DIR}/include)\n");
    for (const combination &c : combinations) {
        const QMap<QString, QString> map = mapOf(c);
        QCOMPARE(map.value("${ABSTRACTION}"), c.abstraction());
        QCOMPARE(map.value("${PLUGIN_CLASS_NAME}"), c.plugin());
        QCOMPARE(map.contains("${PLUGIN_SYSTEM}"), c.pluginSystem);
        for (const char *kind : {"abstraction", "plugin", "node"})
            QVERIFY2(generate(QLatin1String(kind), map, source), kind);
        QVERIFY(write(source + QStringLiteral("/checks/check%1.cpp").arg(c.index), checkProgram(c)));
        top += QStringLiteral("add_subdirectory(%1)\nadd_subdirectory(%2)\nadd_subdirectory(%3)\n")
                   .arg(c.abstraction(), c.plugin(), c.node());
        if (c.pluginSystem)
            top += QStringLiteral("set_target_properties(%1Plugin PROPERTIES LIBRARY_OUTPUT_DIRECTORY "
                                  "${CMAKE_BINARY_DIR}/plugins)\n")
                       .arg(c.plugin());
        top += QStringLiteral("add_executable(check%1 checks/check%1.cpp)\n"
                              "target_link_libraries(check%1 PRIVATE %2 %3)\n")
                   .arg(c.index)
                   .arg(c.node(), c.pluginSystem ? QString() : c.plugin() + "Plugin");
    }
    QVERIFY(write(source + "/CMakeLists.txt", top.toUtf8()));
    QVERIFY(write(source + "/include/zebGeneratedBase",
                  "#pragma once\n\n// The custom base the generated abstractions may derive from.\n"
                  "class zebGeneratedBase\n{\npublic:\n    zebGeneratedBase() = default;\n"
                  "    virtual ~zebGeneratedBase() = default;\n};\n"));

    QStringList configure{"-S", source, "-B", build, "-G", ZEB_GENERATOR, "-DCMAKE_PREFIX_PATH=" + prefix,
                          "-DCMAKE_BUILD_TYPE=Release"};
    // The generated sources are the same on every run: a compiler cache keeps reruns short.
    const QString ccache = QStandardPaths::findExecutable(QStringLiteral("ccache"));
    if (!ccache.isEmpty())
        configure << "-DCMAKE_CXX_COMPILER_LAUNCHER=" + ccache;
    QVERIFY(run(ZEB_CMAKE, configure));
    QVERIFY(run(ZEB_CMAKE, {"--build", build, "--parallel", QString::number(QThread::idealThreadCount())}));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", prefix + "/lib");
    for (const combination &c : combinations) {
        QString output;
        QVERIFY2(run(QStringLiteral("%1/check%2").arg(build).arg(c.index), {build + "/plugins"}, &output, environment),
                 qPrintable(QStringLiteral("combination %1").arg(c.index)));
        QCOMPARE(output.trimmed().split('\n').last(), c.plugin());
    }
}

QTEST_MAIN(tst_zebConceptGeneratorBuild)
#include "tst_zebConceptGeneratorBuild.moc"
