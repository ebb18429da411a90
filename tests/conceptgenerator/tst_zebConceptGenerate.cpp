// The generator: what it writes from the templates for a placeholder map,
// and what it refuses to write.
#include <zebConceptGenerate.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using placeholderMap = QMap<QString, QString>;
Q_DECLARE_METATYPE(placeholderMap)

namespace {

// A map as the wizard makes it for prefix my, root name Mesh, layer Geometry.
placeholderMap meshMap(bool runnable, bool qObject, bool custom, bool pluginSystem, const QString &customName = "zebBase")
{
    // r and c are the commas that go before QRunnable and before the custom base, present only if
    // an earlier base exists. With all three switches on the values are "QObject", ",public
    // QRunnable" and ",zebBase"; with runnable alone r is empty and c is a comma.
    const QString r = qObject ? "," : "", c = qObject || runnable ? "," : "";
    placeholderMap map;
    map.insert("${ABSTRACTION}", "myAbstractMesh");
    map.insert("${LAYER_NAME}", "myGeometry");
    map.insert("${_LAYER_NAME}", "MYGEOMETRY");
    map.insert("${QOBJECT}", qObject ? "QObject" : "");
    map.insert("${QOBJECT_INCLUDE}", qObject ? "#include <QObject>" : "");
    map.insert("${QOBJECT_CTR}", qObject ? "QObject(parent)" : "");
    map.insert("${QOBJECT_CTR_PARAM}", qObject ? "QObject* parent=0" : "");
    map.insert("${Q_OBJECT_MACRO}", qObject ? "Q_OBJECT" : "");
    map.insert("${QRUNNABLE}", runnable ? r + "public QRunnable" : "");
    map.insert("${QRUNNABLE_CTR}", runnable ? r + "QRunnable()" : "");
    map.insert("${QRUNNABLE_INCLUDE}", runnable ? "#include <QRunnable>" : "");
    // The name is put in as typed, without "public" and, in the include below, without ".h". With
    // custom on and no name the value is empty or a lone comma.
    map.insert("${CUSTOM_ANCESTOR}", custom ? c + customName : "");
    map.insert("${CUSTOM_ANCESTOR_CTR}", custom ? c + customName : "");
    map.insert("${CUSTOM_ANCESTOR_INCLUDE}", custom ? "#include \"" + customName + "\"" : "");
    // Off, the key is missing altogether, whereas the other switches leave an empty value.
    if (pluginSystem)
        map.insert("${PLUGIN_SYSTEM}", "ZEB_DECLARE_PLUGIN        (myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                                       "ZEB_DECLARE_PLUGIN_FACTORY(myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                                       "ZEB_DECLARE_PLUGIN_MANAGER(myAbstractMesh, MYGEOMETRY_EXPORT)");
    map.insert("${PLUGIN_CLASS_NAME}", "myMesh");
    map.insert("${NAMESPACE}", "geo");
    map.insert("${NODE_CLASS_NAME}", "myMeshNode");
    return map;
}

// A file that cannot be opened reads as an empty text, the same as an empty file, so a check that
// looks for a text fails in both cases.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sorted because QDirIterator promises no order; expected lists therefore have to be in sorted
// order too. Hidden files and empty folders do not appear, which is why some tests also look at
// entryList().
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Each test generates into temporary folders of its own, which are deleted when it returns, and
// there are no fields, so the tests share no state. generate() takes a kind, a map and a target
// folder and answers with a bool; the rest is judged by reading the written files.
class tst_zebConceptGenerate : public QObject
{
    Q_OBJECT

private slots:
    void writesEachKind_data();
    void writesEachKind();
    void baseLists_data();
    void baseLists();
    void customBases_data();
    void customBases();
    void placeholdersFilled();
    void layerNames_data();
    void layerNames();
    void refusals_data();
    void refusals();
    void neverOverwrites();
    void linkOutOfTarget();
};

// Each kind writes into one folder named after its own class, and its file names start with that
// class too, apart from CMakeLists.txt. The lists are in the sorted order that filesBelow()
// returns.
void tst_zebConceptGenerate::writesEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("abstraction") << "abstraction"
                                 << QStringList{"myAbstractMesh/CMakeLists.txt", "myAbstractMesh/myAbstractMesh.cpp",
                                                "myAbstractMesh/myAbstractMesh.h", "myAbstractMesh/myAbstractMeshExport.h"};
    QTest::newRow("plugin") << "plugin"
                            << QStringList{"myMesh/CMakeLists.txt", "myMesh/myMesh.cpp", "myMesh/myMesh.h",
                                           "myMesh/myMeshPlugin.cpp", "myMesh/myMeshPlugin.h", "myMesh/myMeshPlugin.json"};
    QTest::newRow("node") << "node" << QStringList{"myMeshNode/CMakeLists.txt", "myMeshNode/myMeshNode.cpp", "myMeshNode/myMeshNode.h"};
}

void tst_zebConceptGenerate::writesEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(generate(kind, meshMap(false, true, false, true), dir.path()));
    // Equality of the whole list also catches a file too many.
    QCOMPARE(filesBelow(dir.path()), files);
    for (const QString &file : files) {
        const QString text = read(dir.filePath(file));
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        // Every placeholder of ours is gone; CMake's own variables stay.
        QVERIFY2(!text.contains(QRegularExpression("\\$\\{(ABSTRACTION|LAYER_NAME|_LAYER_NAME|PLUGIN_CLASS_NAME|NODE_CLASS_NAME|"
                                                   "PLUGIN_SYSTEM|INHERITANCE|INITIALISERS|NAMESPACE)\\}")),
                 qPrintable(file));
    }
}

// Rows pair the three switches with the class line and constructor that must come out. The
// constructor text runs up to the brace, so an extra initialiser would not match.
void tst_zebConceptGenerate::baseLists_data()
{
    QTest::addColumn<QList<bool>>("switches"); // runnable, QObject, custom
    QTest::addColumn<QString>("customName");
    QTest::addColumn<QString>("classLine");
    QTest::addColumn<QString>("constructor");
    QTest::newRow("no base") << QList<bool>{false, false, false} << "zebBase"
                             << "class MYGEOMETRY_EXPORT myAbstractMesh" << "myAbstractMesh::myAbstractMesh()\n{";
    QTest::newRow("QObject") << QList<bool>{false, true, false} << "zebBase"
                             << "class MYGEOMETRY_EXPORT myAbstractMesh : public QObject"
                             << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QObject(parent)\n{";
    QTest::newRow("QRunnable") << QList<bool>{true, false, false} << "zebBase"
                               << "class MYGEOMETRY_EXPORT myAbstractMesh : public QRunnable"
                               << "myAbstractMesh::myAbstractMesh()\n    : QRunnable()\n{";
    QTest::newRow("custom") << QList<bool>{false, false, true} << "zebBase"
                            << "class MYGEOMETRY_EXPORT myAbstractMesh : public zebBase"
                            << "myAbstractMesh::myAbstractMesh()\n    : zebBase()\n{";
    QTest::newRow("QObject and QRunnable") << QList<bool>{true, true, false} << "zebBase"
                                           << "class MYGEOMETRY_EXPORT myAbstractMesh : public QObject, public QRunnable"
                                           << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QObject(parent), QRunnable()\n{";
    QTest::newRow("QRunnable and custom") << QList<bool>{true, false, true} << "zebBase"
                                          << "class MYGEOMETRY_EXPORT myAbstractMesh : public QRunnable, public zebBase"
                                          << "myAbstractMesh::myAbstractMesh()\n    : QRunnable(), zebBase()\n{";
    QTest::newRow("all three") << QList<bool>{true, true, true} << "zebBase"
                               << "class MYGEOMETRY_EXPORT myAbstractMesh : public QObject, public QRunnable, public zebBase"
                               << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QObject(parent), QRunnable(), zebBase()\n{";
    // Here meshMap() gives a lone comma as the custom base, because QObject comes before it; it
    // must add neither a base nor an initialiser.
    QTest::newRow("custom without a name") << QList<bool>{false, true, true} << ""
                                           << "class MYGEOMETRY_EXPORT myAbstractMesh : public QObject"
                                           << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QObject(parent)\n{";
}

// The base and initialiser lists are made from the map's values, whatever their separators.
void tst_zebConceptGenerate::baseLists()
{
    QFETCH(QList<bool>, switches);
    QFETCH(QString, customName);
    QFETCH(QString, classLine);
    QFETCH(QString, constructor);
    QTemporaryDir dir;
    QVERIFY(generate("abstraction", meshMap(switches[0], switches[1], switches[2], false, customName), dir.path()));
    const QString header = read(dir.filePath("myAbstractMesh/myAbstractMesh.h"));
    // The line break and brace are part of the search because the class line without bases is also
    // the beginning of one with bases.
    QVERIFY2(header.contains(classLine + "\n{"), qPrintable(header));
    QVERIFY2(read(dir.filePath("myAbstractMesh/myAbstractMesh.cpp")).contains(constructor),
             qPrintable(read(dir.filePath("myAbstractMesh/myAbstractMesh.cpp"))));
    // An unnamed custom base includes nothing; the project's own base is in a header named after it.
    QCOMPARE(header.contains("#include \"\""), false);
    // Compared both ways: the include must be there with a named custom base and must be absent
    // otherwise, for instance in the QObject row, where zebBase is the name but the switch is off.
    QCOMPARE(header.contains("#include \"zebBase.h\""), switches[2] && !customName.isEmpty());
}

// Each row names a base as a user might type it and states what follows from it: include line,
// place in the base list, constructor, libraries and run(). The libraries end in the closing
// bracket, so one library too many fails as well.
void tst_zebConceptGenerate::customBases_data()
{
    QTest::addColumn<QList<bool>>("switches"); // runnable, QObject
    QTest::addColumn<QString>("customName");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("classLine");
    QTest::addColumn<QString>("constructor");
    QTest::addColumn<QString>("libraries"); // what the abstraction links
    QTest::addColumn<bool>("run");          // whether the plug-in class implements run()

    // Two constructor shapes with the base's name at %1. In the second the base is built without
    // arguments, so the parent is handed on in the body.
    const QString plain = "myAbstractMesh::myAbstractMesh()\n    : %1()\n{\n}";
    const QString parented = "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : %1()\n{\n    QObject::setParent(parent);\n}";
    const QString linked = "zeb::Core zeb::Log zeb::Meta Qt5::Core";
    QTest::newRow("model class") << QList<bool>{false, false} << "zebAbstractObject" << "#include <zebAbstractObject.h>"
                                 << ": public zebAbstractObject\n" << plain.arg("zebAbstractObject")
                                 << linked + " zeb::Model)" << false;
    QTest::newRow("model class typed as its header")
        << QList<bool>{false, false} << "zebAbstractData.h" << "#include <zebAbstractData.h>"
        << ": public zebAbstractData\n" << plain.arg("zebAbstractData") << linked + " zeb::Model)" << false;
    // QObject is switched on but not listed, since the custom base derives from it already. That
    // base moves to the front, as moc needs the QObject side first among several bases.
    QTest::newRow("model class with QObject and QRunnable")
        << QList<bool>{true, true} << "zebAbstractObject" << "#include <zebAbstractObject.h>"
        << ": public zebAbstractObject, public QRunnable\n"
        << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : zebAbstractObject(), QRunnable()\n{\n"
           "    QObject::setParent(parent);\n}"
        << linked + " zeb::Model)" << true;
    QTest::newRow("core class with QObject") << QList<bool>{false, true} << "zebCorePluginBase"
                                             << "#include <zebCorePluginBase.h>" << ": public zebCorePluginBase\n"
                                             << parented.arg("zebCorePluginBase") << linked + ")" << false;
    QTest::newRow("distributed class") << QList<bool>{false, false} << "zebDistributedMapper"
                                       << "#include <zebDistributedMapper.h>" << ": public zebDistributedMapper\n"
                                       << plain.arg("zebDistributedMapper") << linked + " zeb::Distributed)" << false;
    QTest::newRow("QThread with QObject") << QList<bool>{false, true} << "QThread" << "#include <QThread>"
                                          << ": public QThread\n" << parented.arg("QThread") << linked + ")" << false;
    // QTcpServer belongs to Qt's Network module, so that library must be added. It is a QObject,
    // yet with that switch off the constructor takes no parent.
    QTest::newRow("Qt class of another module") << QList<bool>{false, false} << "QTcpServer" << "#include <QTcpServer>"
                                                << ": public QTcpServer\n" << plain.arg("QTcpServer")
                                                << linked + " Qt5::Network)" << false;
    // A widget's parent is a widget: QObject::setParent() would make it a child no widget knows of.
    QTest::newRow("widget with QObject")
        << QList<bool>{false, true} << "QDialog" << "#include <QDialog>" << ": public QDialog\n"
        << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QDialog()\n{\n"
           "    setParent(qobject_cast<QWidget *>(parent));\n}"
        << linked + " Qt5::Widgets)" << false;
    // Qt declares QIODevice's base on the line below its head: QTcpSocket is a QObject all the same.
    QTest::newRow("Qt class whose base follows its head, with QObject")
        << QList<bool>{false, true} << "QTcpSocket" << "#include <QTcpSocket>" << ": public QTcpSocket\n"
        << parented.arg("QTcpSocket") << linked + " Qt5::Network)" << false;
    // Typing the base that the switch already gives must list it once. It is then treated as a
    // custom base: the parent is set in the body instead of being passed to QObject().
    QTest::newRow("QObject itself with QObject") << QList<bool>{false, true} << "QObject" << "#include <QObject>"
                                                 << ": public QObject\n" << parented.arg("QObject") << linked + ")"
                                                 << false;
    QTest::newRow("QRunnable with QRunnable") << QList<bool>{true, false} << "QRunnable" << "#include <QRunnable>"
                                              << ": public QRunnable\n" << plain.arg("QRunnable") << linked + ")" << true;
    // The runnable switch is off and QObject is on. A typed QRunnable must have the same effect as
    // the switch: it comes after QObject, which still gets the parent in its initialiser, and the
    // plug-in class gets run().
    QTest::newRow("QRunnable alone") << QList<bool>{false, true} << "QRunnable" << "#include <QRunnable>"
                                     << ": public QObject, public QRunnable\n"
                                     << "myAbstractMesh::myAbstractMesh(QObject* parent)\n    : QObject(parent), QRunnable()\n{\n}"
                                     << linked + ")" << true;
    // A class that neither Qt nor the toolkit knows is included with quotes, from a header named
    // after it, and brings no library.
    QTest::newRow("own class typed as its header") << QList<bool>{false, false} << "meshBase.h" << "#include \"meshBase.h\""
                                                   << ": public meshBase\n" << plain.arg("meshBase") << linked + ")" << false;
    // The namespace stays in the base list and the initialiser, but the header is named after the
    // last part only.
    QTest::newRow("own class in a namespace") << QList<bool>{false, false} << "geo::meshBase" << "#include \"meshBase.h\""
                                              << ": public geo::meshBase\n" << plain.arg("geo::meshBase") << linked + ")"
                                              << false;
}

// A custom base the toolkit or Qt knows brings its header and its library,
// and a base it derives from is not listed a second time.
void tst_zebConceptGenerate::customBases()
{
    QFETCH(QList<bool>, switches);
    QFETCH(QString, customName);
    QFETCH(QString, include);
    QFETCH(QString, classLine);
    QFETCH(QString, constructor);
    QFETCH(QString, libraries);
    QFETCH(bool, run);
    QTemporaryDir dir;
    // Custom is on in every row, so the switches hold only runnable and QObject. The same map
    // serves both kinds because run() is looked for in the plug-in's header.
    const placeholderMap map = meshMap(switches[0], switches[1], true, false, customName);
    QVERIFY(generate("abstraction", map, dir.path()));
    QVERIFY(generate("plugin", map, dir.path()));
    const QString header = read(dir.filePath("myAbstractMesh/myAbstractMesh.h"));
    QVERIFY2(header.contains("\n" + include + "\n"), qPrintable(header));
    QVERIFY2(header.contains("class MYGEOMETRY_EXPORT myAbstractMesh " + classLine + "{"), qPrintable(header));
    const QString source = read(dir.filePath("myAbstractMesh/myAbstractMesh.cpp"));
    QVERIFY2(source.contains(constructor), qPrintable(source));
    const QString cmake = read(dir.filePath("myAbstractMesh/CMakeLists.txt"));
    QVERIFY2(cmake.contains("target_link_libraries(myAbstractMesh PUBLIC " + libraries), qPrintable(cmake));
    // QRunnable::run() is pure virtual: without it a plug-in class derived from a runnable
    // abstraction could not be instantiated, and with override it would not compile where no base
    // has run().
    QCOMPARE(read(dir.filePath("myMesh/myMesh.h")).contains("void run() override {}"), run);
}

void tst_zebConceptGenerate::placeholdersFilled()
{
    QTemporaryDir dir;
    placeholderMap map = meshMap(false, true, false, true);
    QVERIFY(generate("abstraction", map, dir.path()));
    QVERIFY(generate("plugin", map, dir.path()));
    QVERIFY(generate("node", map, dir.path()));
    const QString header = read(dir.filePath("myAbstractMesh/myAbstractMesh.h"));
    QVERIFY(header.contains(map.value("${PLUGIN_SYSTEM}")));
    QVERIFY(header.contains("#include <QObject>"));
    QVERIFY(header.contains("    Q_OBJECT\n"));
    QVERIFY(header.contains("explicit myAbstractMesh(QObject* parent=0);"));
    QVERIFY(read(dir.filePath("myMesh/myMeshPlugin.json")).contains("\"concept\": \"myAbstractMesh\""));
    QVERIFY(read(dir.filePath("myMesh/myMeshPlugin.h")).contains("Q_INTERFACES(myAbstractMeshPlugin)"));
    QVERIFY(read(dir.filePath("myMeshNode/myMeshNode.h")).contains("namespace geo {"));
    const QString cmake = read(dir.filePath("myMesh/CMakeLists.txt"));
    // The plug-in finds the abstraction in the folder beside its own, so both have to be generated
    // into the same target. CMake's variable in the path must come through unreplaced.
    QVERIFY(cmake.contains("${CMAKE_CURRENT_SOURCE_DIR}/../myAbstractMesh"));
    QVERIFY(cmake.contains("if(1)"));

    // Without the plug-in system the key is absent: its place stays empty.
    QTemporaryDir plain;
    map = meshMap(false, false, false, false);
    map.insert("${NAMESPACE}", "geo::mesh");
    QVERIFY(generate("abstraction", map, plain.path()));
    QVERIFY(generate("node", map, plain.path()));
    QVERIFY(!read(plain.filePath("myAbstractMesh/myAbstractMesh.h")).contains("ZEB_DECLARE"));
    QVERIFY(read(plain.filePath("myAbstractMesh/myAbstractMesh.h")).contains("#if 0"));
    // A qualified namespace opens one level at a time.
    const QString node = read(plain.filePath("myMeshNode/myMeshNode.h"));
    QVERIFY2(node.contains("namespace geo { namespace mesh {\n") && node.contains("} } // namespace geo::mesh"), qPrintable(node));

    // A value is written as it stands, even when it reads like a key.
    QTemporaryDir literal;
    // If keys were replaced again in text already filled in, this would become "// myMeshNode".
    // The line must reach the header unchanged.
    map.insert("${PLUGIN_SYSTEM}", "// ${NODE_CLASS_NAME}");
    QVERIFY(generate("abstraction", map, literal.path()));
    QVERIFY(read(literal.filePath("myAbstractMesh/myAbstractMesh.h")).contains("\n// ${NODE_CLASS_NAME}\n"));
}

// Every row here must be accepted, in contrast to refusals_data(), where a keyword as a class name
// is turned down.
void tst_zebConceptGenerate::layerNames_data()
{
    QTest::addColumn<QString>("layer"); // the layer's name with the prefix, as the wizard makes it
    QTest::addColumn<QString>("macro"); // its upper-cased form, as the wizard makes it
    QTest::newRow("Qt keyword macro") << "signals" << "SIGNALS";
    QTest::newRow("another Qt keyword macro") << "emit" << "EMIT";
    QTest::newRow("C++ keyword") << "export" << "EXPORT";
    QTest::newRow("type keyword") << "int" << "INT";
    // The name keeps its sharp s, which is allowed as it only goes into a comment; upper-cased the
    // letter becomes SS, so the macro is plain ASCII.
    QTest::newRow("letter beyond ASCII, ASCII upper-cased") << QStringLiteral("myStra\u00dfe") << "MYSTRASSE";
    // An empty layer leaves _EXPORT and _LIBRARY, which still are identifiers.
    QTest::newRow("none") << "" << "";
}

// The layer's name is in a comment only, and upper-cased it is followed by
// "_EXPORT" and "_LIBRARY": a keyword is no keyword there.
void tst_zebConceptGenerate::layerNames()
{
    QFETCH(QString, layer);
    QFETCH(QString, macro);
    QTemporaryDir dir;
    placeholderMap map = meshMap(false, true, false, true);
    map.insert("${LAYER_NAME}", layer);
    map.insert("${_LAYER_NAME}", macro);
    QString declarations = map.value("${PLUGIN_SYSTEM}");
    // The declarations contain the export macro as finished text, since values are not searched
    // for keys. They therefore have to be changed along with the layer, for "signals" to
    // SIGNALS_EXPORT.
    map.insert("${PLUGIN_SYSTEM}", declarations.replace(QStringLiteral("MYGEOMETRY_EXPORT"), macro + "_EXPORT"));
    QVERIFY(generate("abstraction", map, dir.path()));
    QVERIFY(generate("plugin", map, dir.path()));
    QVERIFY(generate("node", map, dir.path()));
    const QString header = read(dir.filePath("myAbstractMesh/myAbstractMesh.h"));
    QVERIFY2(header.contains("// myAbstractMesh: the abstraction of the concept in the layer " + layer + ".\n"),
             qPrintable(header));
    QVERIFY2(header.contains("class " + macro + "_EXPORT myAbstractMesh : public QObject\n"), qPrintable(header));
    // The name tested in the header and the one in the CMake file have to be spelt alike, or
    // building the library would not switch the header over.
    QVERIFY(read(dir.filePath("myAbstractMesh/myAbstractMeshExport.h")).contains("#if defined(" + macro + "_LIBRARY)"));
    QVERIFY(read(dir.filePath("myAbstractMesh/CMakeLists.txt")).contains("PRIVATE " + macro + "_LIBRARY)"));
}

// A row changes at most one value of a good map, or only the kind or the target, so the refusal
// has one cause. A dot as target means the work folder itself. In the last row, 248 letters and
// ".cpp" make 252 characters, but with "Export.h" they make 256, one more than the 255 that common
// file systems allow.
void tst_zebConceptGenerate::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target"); // below the temporary folder; "" for an empty path
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty target") << "abstraction" << "" << "" << "";
    QTest::newRow("missing target") << "abstraction" << "missing" << "" << "";
    QTest::newRow("target is a file") << "node" << "file.txt" << "" << "";
    QTest::newRow("unknown kind") << "widget" << "." << "" << "";
    // Class names become folder and file names, so a path in one would lead out of the target.
    QTest::newRow("name climbing out") << "abstraction" << "." << "${ABSTRACTION}" << "../../escaped";
    QTest::newRow("name with a slash") << "plugin" << "." << "${PLUGIN_CLASS_NAME}" << "sub/name";
    QTest::newRow("name is ..") << "node" << "." << "${NODE_CLASS_NAME}" << "..";
    QTest::newRow("absolute name") << "node" << "." << "${NODE_CLASS_NAME}" << "/tmp/elsewhere";
    QTest::newRow("empty plug-in name") << "plugin" << "." << "${PLUGIN_CLASS_NAME}" << "";
    // The name also goes into CMakeLists.txt, where the bracket would end the command and the next
    // line would start another.
    QTest::newRow("script in a name") << "abstraction" << "." << "${ABSTRACTION}" << "x)\nexecute_process(COMMAND touch pwned)#";
    QTest::newRow("script in the layer") << "abstraction" << "." << "${_LAYER_NAME}" << "A B";
    // The layer's name stands in a // comment; a line break would end the comment and turn the
    // rest into code.
    QTest::newRow("code in the layer's name") << "abstraction" << "." << "${LAYER_NAME}" << "myGeometry\n#error";
    QTest::newRow("code in the layer's name after a carriage return")
        << "abstraction" << "." << "${LAYER_NAME}" << "myGeometry\r#error";
    // "3D_EXPORT" is no identifier.
    QTest::newRow("layer's macro starting with a digit") << "abstraction" << "." << "${_LAYER_NAME}" << "3D";
    QTest::newRow("keyword as a class name") << "plugin" << "." << "${PLUGIN_CLASS_NAME}" << "int";
    // Each kind's folder is named after its class: two kinds of one name would share it.
    QTest::newRow("plug-in named as the abstraction") << "abstraction" << "." << "${PLUGIN_CLASS_NAME}" << "myAbstractMesh";
    // Asking for the node alone is enough: the clash is between names in the map, even with a kind
    // that is not being written.
    QTest::newRow("plug-in named as the node") << "node" << "." << "${PLUGIN_CLASS_NAME}" << "myMeshNode";
    QTest::newRow("Qt keyword as a class name") << "abstraction" << "." << "${ABSTRACTION}" << "emit";
    QTest::newRow("code in the namespace") << "node" << "." << "${NAMESPACE}" << "geo { int evil; } namespace x";
    QTest::newRow("key in the namespace") << "node" << "." << "${NAMESPACE}" << "${ABSTRACTION}";
    QTest::newRow("keyword in the namespace") << "node" << "." << "${NAMESPACE}" << "geo::new";
    QTest::newRow("namespace with an empty level") << "node" << "." << "${NAMESPACE}" << "geo::::mesh";
    // The leading comma is one the wizard also puts there; it is what follows zebBase that makes
    // this no class name.
    QTest::newRow("code in the custom base") << "abstraction" << "." << "${CUSTOM_ANCESTOR}" << ",zebBase {}; class x";
    QTest::newRow("keyword as the custom base") << "abstraction" << "." << "${CUSTOM_ANCESTOR}" << "int.h";
    // Each file name fits, but one of them is longer than a file name may be.
    QTest::newRow("name too long for one file") << "abstraction" << "." << "${ABSTRACTION}" << QString(248, 'a');
}

void tst_zebConceptGenerate::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    // The target is one level down, so something written beside it would be seen in the outer
    // folder.
    const QString work = dir.filePath("work");
    QVERIFY(QDir().mkpath(work));
    // Serves as the target of the row that names a file, and shows in the others that what was
    // there before stays.
    QFile file(work + "/file.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    placeholderMap map = meshMap(false, true, false, true);
    if (!key.isEmpty())
        map.insert(key, value);
    QVERIFY(!generate(kind, map, target.isEmpty() ? QString() : work + '/' + target));
    QCOMPARE(filesBelow(dir.path()), QStringList{"work/file.txt"});
    // filesBelow() does not show empty folders or hidden leftovers, so the folders' own entries
    // are checked too, with hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"work"});
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"file.txt"});
}

// Goes through three states of one folder: absent, holding some of the plug-in's files, and
// holding only a foreign file. The second must be refused, the others accepted.
void tst_zebConceptGenerate::neverOverwrites()
{
    QTemporaryDir dir;
    const placeholderMap map = meshMap(false, true, false, true);
    QVERIFY(generate("plugin", map, dir.path()));
    const QString source = dir.filePath("myMesh/myMesh.cpp");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("// edited by hand\n");
    file.close();
    QVERIFY(QFile::remove(dir.filePath("myMesh/myMesh.h")));
    // One file of the kind already there: nothing is written, not even the missing one.
    QVERIFY(!generate("plugin", map, dir.path()));
    QCOMPARE(read(source), QStringLiteral("// edited by hand\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath("myMesh/myMesh.h")));

    // A folder that holds none of the kind's files takes them, beside what else it holds.
    QDir folder(dir.filePath("myMesh"));
    // Deletes all but the edited source, which the name test exempts before remove() is called;
    // the rename then takes away the last file of the kind and keeps the edited text.
    for (const QString &name : folder.entryList(QDir::Files))
        QVERIFY(name == "myMesh.cpp" || folder.remove(name));
    QVERIFY(QFile::rename(source, dir.filePath("myMesh/notes.txt")));
    QVERIFY(generate("plugin", map, dir.path()));
    QCOMPARE(filesBelow(dir.path()), QStringList({"myMesh/CMakeLists.txt", "myMesh/myMesh.cpp", "myMesh/myMesh.h",
                                                  "myMesh/myMeshPlugin.cpp", "myMesh/myMeshPlugin.h",
                                                  "myMesh/myMeshPlugin.json", "myMesh/notes.txt"}));
    QCOMPARE(read(dir.filePath("myMesh/notes.txt")), QStringLiteral("// edited by hand\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"myMesh"});
}

// The folder the node would use exists already as a link to another place, so files written
// through it would land outside the target. The call must be refused and the other folder stay
// empty.
void tst_zebConceptGenerate::linkOutOfTarget()
{
    QTemporaryDir dir, outside;
    QVERIFY(QFile::link(outside.path(), dir.filePath("myMeshNode")));
    QVERIFY(!generate("node", meshMap(false, false, false, false), dir.path()));
    QVERIFY(QDir(outside.path()).isEmpty());
}

QTEST_MAIN(tst_zebConceptGenerate)
#include "tst_zebConceptGenerate.moc"
