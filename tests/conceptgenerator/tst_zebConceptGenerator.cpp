// The concept generator wizard, driven as a user would: typing into its
// fields, clicking its boxes and buttons, Next and Back.
#include <zebConceptGenerator.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using placeholderMap = QMap<QString, QString>;
// QTest columns need a type known to the meta-object system. The alias is what makes the macro
// usable here: the comma in QMap<QString, QString> would split its single argument in two.
Q_DECLARE_METATYPE(placeholderMap)

namespace {

// Searches only the page now shown, because several pages use the same object names: m_prefix and
// m_name exist on both the concept page and the plug-in page. Gives null when no page is current
// or none of its children has that name and type, so callers check or rely on the right page being
// open.
template <typename T>
T *on(QWizard &wizard, const char *name)
{
    return wizard.currentPage() ? wizard.currentPage()->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Replaces the text of a line edit on the current page with key events instead of setText(), so
// the wizard reacts as it does to a user. A failed QVERIFY2 marks the test as failed but by
// default leaves only this helper; the caller goes on with its next line.
void type(QWizard &wizard, const char *name, const QString &text)
{
    QLineEdit *edit = on<QLineEdit>(wizard, name);
    QVERIFY2(edit, name);
    edit->setFocus();
    // Old text must go first, as keyClicks() inserts at the cursor. With an empty text nothing is
    // typed after the Delete, so the field ends up empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Brings a box to the wanted state and confirms it. The parameter named on hides the function
// template of that name, hence the :: in front of the call.
void check(QWizard &wizard, const char *name, bool on)
{
    QCheckBox *box = ::on<QCheckBox>(wizard, name);
    QVERIFY2(box, name);
    // A click toggles, so a box already in the wanted state is left alone. The click lands 6
    // pixels from the left edge, on the indicator, because a box stretched wider than its text
    // does not react to a click in its empty part.
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(box->isChecked(), on);
}

// Needs a shown wizard: the visibility check fails on a button of a window that was never shown.
// It also catches a button the current page hides or disables, where the click would have no
// effect and a later check would fail with a less clear message.
void clickButton(QWizard &wizard, QWizard::WizardButton which)
{
    QAbstractButton *button = wizard.button(which);
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// The map with every key of the wizard filled as for empty fields.
placeholderMap emptyMap()
{
    placeholderMap map;
    // ${PLUGIN_SYSTEM} is not among these keys: it is expected only when the plug-in switch is on,
    // and placeholders() compares the key lists, so adding it here with an empty value would break
    // the rows with the switch off.
    for (const char *key : {"${LAYER_NAME}", "${_LAYER_NAME}", "${QOBJECT}", "${QOBJECT_INCLUDE}", "${QOBJECT_CTR}",
                            "${QOBJECT_CTR_PARAM}", "${Q_OBJECT_MACRO}", "${QRUNNABLE}", "${QRUNNABLE_CTR}",
                            "${QRUNNABLE_INCLUDE}", "${CUSTOM_ANCESTOR}", "${CUSTOM_ANCESTOR_CTR}",
                            "${CUSTOM_ANCESTOR_INCLUDE}", "${PLUGIN_CLASS_NAME}", "${NAMESPACE}"})
        map.insert(QLatin1String(key), QString());
    // These two class names keep their fixed part when prefix and root name are empty: prefix +
    // "Abstract" + root name leaves "Abstract", and prefix + root name + "Node" leaves "Node".
    map.insert("${ABSTRACTION}", "Abstract");
    map.insert("${NODE_CLASS_NAME}", "Node");
    return map;
}

// What is expected for layer Geometry, namespace geo, prefix my and root name Mesh with all
// switches off and no plug-in suffix. The prefix goes in front of the layer too, giving "my" +
// "Geometry" = "myGeometry" and its upper-case form MYGEOMETRY. Inserting replaces the values from
// emptyMap() and adds no new keys.
placeholderMap meshMap()
{
    placeholderMap map = emptyMap();
    map.insert("${ABSTRACTION}", "myAbstractMesh");
    map.insert("${LAYER_NAME}", "myGeometry");
    map.insert("${_LAYER_NAME}", "MYGEOMETRY");
    map.insert("${PLUGIN_CLASS_NAME}", "myMesh");
    map.insert("${NAMESPACE}", "geo");
    map.insert("${NODE_CLASS_NAME}", "myMeshNode");
    return map;
}

// Adds to or overwrites a copy of the map, so the caller's map stays as it was. The pairs are a
// flat list of key, value, key, value; a last key without a value is ignored, and a key given
// twice keeps its later value.
placeholderMap with(placeholderMap map, const QStringList &pairs)
{
    for (int i = 0; i + 1 < pairs.count(); i += 2)
        map.insert(pairs.at(i), pairs.at(i + 1));
    return map;
}

// Shared by the rows with QObject switched on. QObject comes first among the base classes, so its
// fragments have no leading comma whatever else is switched on.
const QStringList qObjectOn{"${QOBJECT}", "QObject", "${QOBJECT_INCLUDE}", "#include <QObject>", "${QOBJECT_CTR}",
                            "QObject(parent)", "${QOBJECT_CTR_PARAM}", "QObject* parent=0", "${Q_OBJECT_MACRO}", "Q_OBJECT"};

} // namespace

// QtTest runs the private slots in the order declared and calls a slot once per row of the
// matching _data slot. Each test builds its own wizard, so no state passes from one test or row to
// the next.
class tst_zebConceptGenerator : public QObject
{
    Q_OBJECT

private slots:
    void pages();
    void placeholders_data();
    void placeholders();
    void generatedName_data();
    void generatedName();
    void prefixResetOnNext();
    void browse_data();
    void browse();
    void finishGenerates();
    void refusedFinish_data();
    void refusedFinish();
    void refusedFinishThenFixed();
    void sentBackKeepsWhatWasTyped_data();
    void sentBackKeepsWhatWasTyped();
    void cancelGeneratesNothing();
    void screenshots();

private:
    // Fills the wizard page by page up to the plug-in page.
    void fill(QWizard &wizard, const QStringList &names, const QList<bool> &switches, const QString &customName);
};

// names holds path, layer, namespace, prefix and root name; switches holds runnable, QObject,
// custom and plug-in system. value() gives an empty string or false for a missing entry, so an
// empty list leaves the fields empty. The wizard must be shown and on page 0. It ends on page 3,
// whose prefix and suffix are left as the wizard set them.
void tst_zebConceptGenerator::fill(QWizard &wizard, const QStringList &names, const QList<bool> &switches,
                                   const QString &customName)
{
    QCOMPARE(wizard.currentId(), 0);
    type(wizard, "m_path", names.value(0));
    clickButton(wizard, QWizard::NextButton);
    // The page is checked after each Next because the helpers search the current page only; on a
    // wrong page the next type() could find another field of the same name.
    QCOMPARE(wizard.currentId(), 1);
    type(wizard, "m_layer", names.value(1));
    type(wizard, "m_namespace", names.value(2));
    type(wizard, "m_prefix", names.value(3));
    type(wizard, "m_name", names.value(4));
    clickButton(wizard, QWizard::NextButton);
    QCOMPARE(wizard.currentId(), 2);
    check(wizard, "m_runnable", switches.value(0));
    check(wizard, "m_qObject", switches.value(1));
    check(wizard, "m_custom", switches.value(2));
    // Typed even when the custom box is off, which the row "custom name typed, box off" depends
    // on.
    type(wizard, "m_customName", customName);
    check(wizard, "m_pluginSystem", switches.value(3));
    clickButton(wizard, QWizard::NextButton);
    QCOMPARE(wizard.currentId(), 3);
}

// Checks the structure without showing the wizard, so widgets are looked up through page(id) and
// not through on(). Texts are compared letter for letter: a change of wording on a page needs the
// same change here.
void tst_zebConceptGenerator::pages()
{
    zebConceptGenerator wizard;
    // The other tests use these ids as page numbers: 0 for the folder, 1 for the concept's names,
    // 2 for the base classes and switches, 3 for the plug-in's name.
    QCOMPARE(wizard.pageIds(), QList<int>({0, 1, 2, 3}));
    const char *classes[] = {"zebIntroPage", "zebNewConceptPage", "zebConceptDefinitionPage", "zebPluginGeneratorPage"};
    for (int id = 0; id < 4; ++id) {
        QWizardPage *page = wizard.page(id);
        QCOMPARE(page->metaObject()->className(), classes[id]);
        QCOMPARE(page->objectName(), QString::fromLatin1(classes[id]));
        QCOMPARE(page->windowTitle(), QStringLiteral("WizardPage"));
        QVERIFY(page->title().isEmpty() && page->subTitle().isEmpty());
    }
    QCOMPARE(wizard.page(0)->findChild<QPushButton *>("m_browse")->text(), QStringLiteral("Browse..."));
    QCOMPARE(wizard.page(0)->findChild<QGroupBox *>("groupBox_2")->title(), QStringLiteral("Where should I generate it?"));
    QVERIFY(wizard.page(0)->findChild<QLabel *>("label")->text().contains("a correspoding plugin and the node"));
    QVERIFY(wizard.page(2)->findChild<QLabel *>("label")->text().contains("checfk the &quot;Plugin system&quot; box."));
    QCOMPARE(wizard.page(2)->findChild<QCheckBox *>("m_pluginSystem")->text(), QStringLiteral("Plugin System"));
    QCOMPARE(wizard.page(2)->findChild<QGroupBox *>("groupBox")->title(), QStringLiteral("Inherits:"));
    QVERIFY(wizard.page(3)->findChild<QLineEdit *>("m_name")->isReadOnly());
    QCOMPARE(wizard.page(3)->findChild<QLabel *>("label_4")->text(), QStringLiteral("Generated Name:"));
    for (const char *label : {"label_2", "label_3", "label_4", "label_5"})
        QVERIFY(wizard.page(1)->findChild<QLabel *>(label));
}

// Each row gives what is entered on the first three pages and the complete map expected from it,
// built from emptyMap() or meshMap() plus the keys its switches change.
void tst_zebConceptGenerator::placeholders_data()
{
    QTest::addColumn<QStringList>("names"); // path, layer, namespace, prefix, root name
    QTest::addColumn<QList<bool>>("switches"); // runnable, QObject, custom, plug-in system
    QTest::addColumn<QString>("customName");
    QTest::addColumn<placeholderMap>("expected");

    const QStringList mesh{"", "Geometry", "geo", "my", "Mesh"};
    QTest::newRow("everything empty") << QStringList() << QList<bool>{false, false, false, false} << QString() << emptyMap();
    // The export macro is the upper-case layer name plus _EXPORT, so MYGEOMETRY becomes
    // MYGEOMETRY_EXPORT. The padding after the first macro's name and the two line breaks are part
    // of the value, which must match exactly.
    QTest::newRow("the Mesh example with the plug-in system")
        << mesh << QList<bool>{false, false, false, true} << QString()
        << with(meshMap(), {"${PLUGIN_SYSTEM}", "ZEB_DECLARE_PLUGIN        (myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                                                "ZEB_DECLARE_PLUGIN_FACTORY(myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                                                "ZEB_DECLARE_PLUGIN_MANAGER(myAbstractMesh, MYGEOMETRY_EXPORT)"});
    QTest::newRow("QRunnable alone") << mesh << QList<bool>{true, false, false, false} << QString()
                                     << with(meshMap(), {"${QRUNNABLE}", "public QRunnable", "${QRUNNABLE_CTR}", "QRunnable()",
                                                         "${QRUNNABLE_INCLUDE}", "#include <QRunnable>"});
    QTest::newRow("QObject alone") << mesh << QList<bool>{false, true, false, false} << QString() << with(meshMap(), qObjectOn);
    // Bases are joined by putting a comma in front of each one that is not first. With QObject
    // ahead, QRunnable becomes ",public QRunnable" and ",QRunnable()"; in the row above for
    // QRunnable alone the same values have no comma.
    QTest::newRow("QObject and QRunnable")
        << mesh << QList<bool>{true, true, false, false} << QString()
        << with(with(meshMap(), qObjectOn), {"${QRUNNABLE}", ",public QRunnable", "${QRUNNABLE_CTR}", ",QRunnable()",
                                             "${QRUNNABLE_INCLUDE}", "#include <QRunnable>"});
    // Here QRunnable is first and has no comma, and the custom base follows as ",zebBase". The
    // include line stands alone and needs no comma in any row.
    QTest::newRow("custom after QRunnable")
        << mesh << QList<bool>{true, false, true, false} << "zebBase"
        << with(meshMap(), {"${QRUNNABLE}", "public QRunnable", "${QRUNNABLE_CTR}", "QRunnable()", "${QRUNNABLE_INCLUDE}",
                            "#include <QRunnable>", "${CUSTOM_ANCESTOR}", ",zebBase", "${CUSTOM_ANCESTOR_CTR}", ",zebBase",
                            "${CUSTOM_ANCESTOR_INCLUDE}", "#include \"zebBase\""});
    QTest::newRow("custom alone") << mesh << QList<bool>{false, false, true, false} << "zebBase"
                                  << with(meshMap(), {"${CUSTOM_ANCESTOR}", "zebBase", "${CUSTOM_ANCESTOR_CTR}", "zebBase",
                                                      "${CUSTOM_ANCESTOR_INCLUDE}", "#include \"zebBase\""});
    // The box decides, not the text: with it off, a typed name changes nothing in the map.
    QTest::newRow("custom name typed, box off") << mesh << QList<bool>{false, false, false, false} << "zebBase" << meshMap();
    QTest::newRow("custom on, no name") << mesh << QList<bool>{false, false, true, false} << QString()
                                        << with(meshMap(), {"${CUSTOM_ANCESTOR_INCLUDE}", "#include \"\""});
    // All three bases together, in the order QObject, QRunnable, custom, so both of the later ones
    // carry a comma.
    QTest::newRow("every switch")
        << QStringList{"", "Geometry", "geo", "my", "Mesh"} << QList<bool>{true, true, true, true} << "zebBase"
        << with(with(meshMap(), qObjectOn),
                {"${QRUNNABLE}", ",public QRunnable", "${QRUNNABLE_CTR}", ",QRunnable()", "${QRUNNABLE_INCLUDE}",
                 "#include <QRunnable>", "${CUSTOM_ANCESTOR}", ",zebBase", "${CUSTOM_ANCESTOR_CTR}", ",zebBase",
                 "${CUSTOM_ANCESTOR_INCLUDE}", "#include \"zebBase\"", "${PLUGIN_SYSTEM}",
                 "ZEB_DECLARE_PLUGIN        (myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                 "ZEB_DECLARE_PLUGIN_FACTORY(myAbstractMesh, MYGEOMETRY_EXPORT)\n"
                 "ZEB_DECLARE_PLUGIN_MANAGER(myAbstractMesh, MYGEOMETRY_EXPORT)"});
}

void tst_zebConceptGenerator::placeholders()
{
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, switches);
    QFETCH(QString, customName);
    QFETCH(placeholderMap, expected);
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, names, switches, customName);
    const placeholderMap map = wizard.placeholders();
    // The keys are compared first because value() returns an empty string for a missing key: the
    // loop alone would pass if a key expected to be empty were absent, and it would not see extra
    // keys at all.
    QCOMPARE(map.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(map.value(it.key()), it.value());
    // Every row leaves the folder empty, so this also shows that the map can be read without a
    // folder being chosen.
    QVERIFY(wizard.field("intro.path").toString().isEmpty());
}

// A null prefix means the field is not touched, while "" means it is cleared. So the first row
// keeps the my taken over from the concept page, and "no prefix" gives "" + "Mesh" + "2" =
// "Mesh2".
void tst_zebConceptGenerator::generatedName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::newRow("defaults") << QString() << QString() << "myMesh";
    QTest::newRow("suffix") << QString() << "Impl" << "myMeshImpl";
    QTest::newRow("prefix and suffix") << "zeb" << "Plugin" << "zebMeshPlugin";
    QTest::newRow("no prefix") << "" << "2" << "Mesh2";
}

// The plug-in's name is prefix + root name + suffix, updated while typing: zeb, Mesh and Plugin
// give zebMeshPlugin. The text shown, the placeholder and the wizard field must agree, since each
// can be read on its own.
void tst_zebConceptGenerator::generatedName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {"", "Geometry", "geo", "my", "Mesh"}, {false, false, false, false}, QString());
    // This m_name is the read-only one on the plug-in page, not the root name typed on the concept
    // page.
    QLineEdit *generated = on<QLineEdit>(wizard, "m_name");
    QCOMPARE(on<QLineEdit>(wizard, "m_prefix")->text(), QStringLiteral("my"));
    QCOMPARE(generated->text(), QStringLiteral("myMesh"));
    // isNull(), not isEmpty(), because an empty prefix is a case of its own that has to be typed.
    if (!prefix.isNull())
        type(wizard, "m_prefix", prefix);
    type(wizard, "m_suffix", suffix);
    QCOMPARE(generated->text(), name);
    QCOMPARE(wizard.placeholders().value("${PLUGIN_CLASS_NAME}"), name);
    QCOMPARE(wizard.field("plugin.name").toString(), name);
}

// The plug-in prefix starts as the concept's prefix whenever the page is entered by Next after
// Back. The custom typed here is therefore dropped: after the concept's prefix changes to zz, the
// page shows zz and the name zzMesh. sentBackKeepsWhatWasTyped() covers the opposite case, a
// return after a refused Finish.
void tst_zebConceptGenerator::prefixResetOnNext()
{
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {"", "Geometry", "geo", "my", "Mesh"}, {false, false, false, false}, QString());
    type(wizard, "m_prefix", "custom");
    type(wizard, "m_suffix", "Impl");
    clickButton(wizard, QWizard::BackButton);
    clickButton(wizard, QWizard::BackButton);
    QCOMPARE(wizard.currentId(), 1);
    type(wizard, "m_prefix", "zz");
    clickButton(wizard, QWizard::NextButton);
    clickButton(wizard, QWizard::NextButton);
    QCOMPARE(wizard.currentId(), 3);
    QCOMPARE(on<QLineEdit>(wizard, "m_prefix")->text(), QStringLiteral("zz"));
    // Going back restored the suffix to its first value.
    QCOMPARE(on<QLineEdit>(wizard, "m_suffix")->text(), QString());
    QCOMPARE(on<QLineEdit>(wizard, "m_name")->text(), QStringLiteral("zzMesh"));
    QCOMPARE(wizard.placeholders().value("${ABSTRACTION}"), QStringLiteral("zzAbstractMesh"));
}

void tst_zebConceptGenerator::browse_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

// Clicking Browse opens a modal dialog with its own event loop, so the click does not return until
// that dialog closes. A timer started beforehand runs inside that loop and answers the dialog.
void tst_zebConceptGenerator::browse()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    // A value to lose: cancelling the dialog must leave it, and choosing a folder must replace it.
    type(wizard, "m_path", "/typed/by/hand");

    bool seen = false;
    QString caption;
    QTimer poll;
    poll.setInterval(20);
    // The lambda holds references to locals of this function, which is sound because the click
    // returns before they go out of scope. A tick that comes before the dialog is up finds no
    // QFileDialog and leaves the work to the next one, 20 ms later.
    connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is answered, so no later tick acts on it a second time.
        poll.stop();
        seen = true;
        caption = dialog->windowTitle();
        if (accept) {
            dialog->setDirectory(dir.path());
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object; reject() is public and can be called directly.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
    });
    poll.start();
    QTest::mouseClick(on<QPushButton>(wizard, "m_browse"), Qt::LeftButton);
    // Without this, a click that opened no dialog would go unnoticed in the cancelled row, where
    // the path is expected to stay the same anyway.
    QVERIFY(seen);
    QCOMPARE(caption, QStringLiteral("Save"));
    QCOMPARE(on<QLineEdit>(wizard, "m_path")->text(), accept ? dir.path() : QStringLiteral("/typed/by/hand"));
    QCOMPARE(wizard.field("intro.path").toString(), on<QLineEdit>(wizard, "m_path")->text());
}

void tst_zebConceptGenerator::finishGenerates()
{
    QTemporaryDir dir;
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {dir.path(), "Geometry", "geo", "my", "Mesh"}, {false, true, false, false}, QString());
    // Page 3 is the last one, so Finish takes the place of Next.
    QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
    clickButton(wizard, QWizard::FinishButton);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QVERIFY(!wizard.isVisible());
    // All three kinds, the plug-in too although the plug-in system is off.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"myAbstractMesh", "myMesh", "myMeshNode"}));
    // One file from each folder stands for its contents. The plug-in's sample is the JSON file,
    // whose name adds Plugin to the class name: myMesh gives myMeshPlugin.json.
    QVERIFY(QFileInfo::exists(dir.filePath("myAbstractMesh/myAbstractMesh.h")));
    QVERIFY(QFileInfo::exists(dir.filePath("myMesh/myMeshPlugin.json")));
    QVERIFY(QFileInfo::exists(dir.filePath("myMeshNode/myMeshNode.h")));
}

// Each row has one bad value; page is where that value is typed and message is part of the text
// shown there. Most rows also type the suffix Impl, so there is a value on the last page that a
// jump back could lose.
void tst_zebConceptGenerator::refusedFinish_data()
{
    QTest::addColumn<QStringList>("names"); // path below the temporary folder, layer, namespace, prefix, root name
    QTest::addColumn<QList<bool>>("switches");
    QTest::addColumn<QString>("customName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("message");

    const QList<bool> none{false, false, false, false};
    QTest::newRow("no folder") << QStringList{"", "Geometry", "geo", "my", "Mesh"} << none << QString() << "Impl" << 0
                               << "Choose the folder";
    QTest::newRow("missing folder") << QStringList{"missing", "Geometry", "geo", "my", "Mesh"} << none << QString() << "Impl" << 0
                                    << "does not exist";
    // "." stands for the temporary folder itself. The test recognises this row by its name and
    // creates the file first, so the name must be changed in both places.
    QTest::newRow("files already there") << QStringList{".", "Geometry", "geo", "my", "Mesh"} << none << QString() << "Impl" << 0
                                         << "already exists";
    // The message quotes the class name built from the input, not the input itself: "my" +
    // "Abstract" + "Mesh 2".
    QTest::newRow("root name with a blank") << QStringList{".", "Geometry", "geo", "my", "Mesh 2"} << none << QString()
                                            << "Impl" << 1 << "\"myAbstractMesh 2\" is not a C++ identifier";
    QTest::newRow("code in the namespace") << QStringList{".", "Geometry", "geo { int x; }", "my", "Mesh"} << none
                                           << QString() << "Impl" << 1 << "namespace";
    QTest::newRow("custom base that is no class")
        << QStringList{".", "Geometry", "geo", "my", "Mesh"} << QList<bool>{true, true, true, true} << "my-base" << "Impl" << 2
        << "\"my-base\" is not a C++ name";
    // The suffix makes the plug-in "my" + "Mesh" + "Node", the same as the node's class. The
    // suffix is typed on page 3, so that page is shown.
    QTest::newRow("plug-in named as the node") << QStringList{".", "Geometry", "geo", "my", "Mesh"} << none << QString()
                                              << "Node" << 3 << "\"myMeshNode\" is the node's class name too";
    // With no prefix and no suffix the plug-in is called int, while the other two classes become
    // Abstractint and intNode, which are valid names. Only the plug-in's name is refused, hence
    // page 3.
    QTest::newRow("keyword as the plug-in's name") << QStringList{".", "Geometry", "geo", "", "int"} << none << QString()
                                                  << QString() << 3 << "\"int\" is a C++ keyword";
}

// Finish with values that cannot be generated: the wizard stays open on the
// page where they are typed, says why there, keeps every value typed on the
// pages after it, and writes nothing.
void tst_zebConceptGenerator::refusedFinish()
{
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, switches);
    QFETCH(QString, customName);
    QFETCH(QString, suffix);
    QFETCH(int, page);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString existing = dir.filePath("myAbstractMesh/myAbstractMesh.h");
    if (QTest::currentDataTag() == QByteArray("files already there")) {
        QVERIFY(QDir().mkpath(dir.filePath("myAbstractMesh")));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// kept\n");
    }
    // Taken after the existing file is set up, so that it counts as already there. Hidden entries
    // are included, so a leftover hidden file would show as well.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // An empty path stays empty for the "no folder" row. The others are placed below the temporary
    // folder, and cleanPath() turns "." into that folder.
    if (!names.at(0).isEmpty())
        names[0] = QDir::cleanPath(dir.filePath(names.at(0)));

    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, names, switches, customName);
    type(wizard, "m_suffix", suffix);
    // Values from the last three pages, read just before Finish and compared after the jump.
    // QWizard resets a page's fields when the user leaves it by Back, so going back that way would
    // lose them.
    const QHash<QString, QVariant> typed{{"new.namespace", wizard.field("new.namespace")},
                                         {"new.name", wizard.field("new.name")},
                                         {"def.qObject", wizard.field("def.qObject")},
                                         {"def.customName", wizard.field("def.customName")},
                                         {"plugin.suffix", wizard.field("plugin.suffix")}};
    clickButton(wizard, QWizard::FinishButton);

    QVERIFY(wizard.isVisible());
    // Rejected is also the result a dialog has before it is closed, so this means "not accepted"
    // only together with the visibility check above.
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QCOMPARE(wizard.currentId(), page);
    QLabel *label = on<QLabel>(wizard, "m_message");
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QVERIFY2(label->text().contains(message), qPrintable(label->text()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // The listing above covers just the top level; this one shows that nothing was added next to
    // the existing file inside its folder.
    if (QFileInfo::exists(existing))
        QCOMPARE(QDir(dir.filePath("myAbstractMesh")).entryList(QDir::Files), QStringList{"myAbstractMesh.h"});
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        QCOMPARE(wizard.field(it.key()), it.value());
}

// The whole way round: refused for a missing folder, corrected, then finished from the same
// wizard. Unlike after two clicks on Back, the suffix Impl survives here and the plug-in's folder
// is myMeshImpl.
void tst_zebConceptGenerator::refusedFinishThenFixed()
{
    QTemporaryDir dir;
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {dir.filePath("missing"), "Geometry", "geo", "my", "Mesh"}, {false, true, false, true}, QString());
    type(wizard, "m_suffix", "Impl");
    clickButton(wizard, QWizard::FinishButton);
    QCOMPARE(wizard.currentId(), 0);
    QVERIFY(on<QLabel>(wizard, "m_message")->isVisible());
    // save() does not create folders, so the target is made first. ZEB_SCREENSHOT_DIR has to be a
    // string literal, because it is joined with the file name at compile time.
    QDir().mkpath(QStringLiteral(ZEB_SCREENSHOT_DIR));
    QVERIFY(wizard.grab().save(QStringLiteral(ZEB_SCREENSHOT_DIR "/refused.png")));

    type(wizard, "m_path", dir.path());
    clickButton(wizard, QWizard::NextButton);
    QVERIFY(!wizard.page(0)->findChild<QLabel *>("m_message")->isVisible());
    QCOMPARE(on<QLineEdit>(wizard, "m_name")->text(), QStringLiteral("Mesh"));
    clickButton(wizard, QWizard::NextButton);
    QVERIFY(on<QCheckBox>(wizard, "m_qObject")->isChecked());
    QVERIFY(on<QCheckBox>(wizard, "m_pluginSystem")->isChecked());
    clickButton(wizard, QWizard::NextButton);
    // The suffix typed before is still there, and in the name shown.
    QCOMPARE(on<QLineEdit>(wizard, "m_suffix")->text(), QStringLiteral("Impl"));
    QCOMPARE(on<QLineEdit>(wizard, "m_name")->text(), QStringLiteral("myMeshImpl"));
    clickButton(wizard, QWizard::FinishButton);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QVERIFY(!wizard.isVisible());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"myAbstractMesh", "myMeshImpl", "myMeshNode"}));
}

// The folder row leaves good empty because the temporary folder is not known until the test runs.
// A null prefix means the concept's prefix is not typed again.
void tst_zebConceptGenerator::sentBackKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("edit");  // the line edit with the value that is refused
    QTest::addColumn<QString>("bad");   // that value, below the temporary folder for the path
    QTest::addColumn<QString>("good");  // the value typed after
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("prefix"); // typed anew on the concept page after the refusal, if not null

    QTest::newRow("folder") << "m_path" << "missing" << "" << 0 << QString();
    QTest::newRow("namespace") << "m_namespace" << "bad name" << "geo" << 1 << QString();
    QTest::newRow("custom base") << "m_customName" << "my-base" << "zebBase" << 2 << QString();
    // The plug-in prefix follows a concept prefix changed, as on any Next.
    QTest::newRow("namespace, then the concept's prefix") << "m_namespace" << "bad name" << "geo" << 1 << "new";
}

// A refused Finish sends the user back to the page to change; on the way to
// Finish again, every page shows what was typed on it before, also where a
// page fills its fields when entered.
void tst_zebConceptGenerator::sentBackKeepsWhatWasTyped()
{
    QFETCH(QString, edit);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(int, page);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    // Both values become real paths here: bad a folder that does not exist, good the temporary
    // folder itself.
    if (edit == QLatin1String("m_path")) {
        bad = dir.filePath(bad);
        good = dir.path();
    }
    // Only the field under test gets its bad value; the other two get valid ones, so the refusal
    // can come from just one page.
    const QString path = edit == QLatin1String("m_path") ? bad : dir.path();
    const QString nameSpace = edit == QLatin1String("m_namespace") ? bad : QStringLiteral("geo");
    const QString customName = edit == QLatin1String("m_customName") ? bad : QStringLiteral("zebBase");

    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {path, "Geometry", nameSpace, "zeb", "Mesh"}, {true, true, true, true}, customName);
    // Deliberately different from the concept's prefix zeb: if entering the page filled the field
    // again, it would show zeb and the name zebMeshImpl, and the comparison would fail.
    type(wizard, "m_prefix", "My");
    type(wizard, "m_suffix", "Impl");
    QCOMPARE(on<QLineEdit>(wizard, "m_name")->text(), QStringLiteral("MyMeshImpl"));
    QHash<QString, QVariant> typed;
    for (const char *name : {"intro.path", "new.layer", "new.namespace", "new.prefix", "new.name", "def.runnable",
                             "def.qObject", "def.custom", "def.customName", "def.pluginSystem", "plugin.prefix",
                             "plugin.suffix", "plugin.name"})
        typed.insert(QLatin1String(name), wizard.field(QLatin1String(name)));
    clickButton(wizard, QWizard::FinishButton);
    QCOMPARE(wizard.currentId(), page);
    QVERIFY(on<QLabel>(wizard, "m_message")->isVisible());

    type(wizard, qPrintable(edit), good);
    // The expected values follow the correction. The conditional turns the line edit's object name
    // into the name of its wizard field.
    typed.insert(edit == QLatin1String("m_path")           ? "intro.path"
                     : edit == QLatin1String("m_namespace") ? "new.namespace"
                                                            : "def.customName",
                 good);
    // Presses Next from the refused page up to page 3: three times from page 0, twice from page 1,
    // once from page 2.
    for (int id = page; id < 3; ++id) {
        if (id == 1 && !prefix.isNull()) {
            type(wizard, "m_prefix", prefix);
            typed.insert("new.prefix", prefix);
            // A changed concept prefix wins over the plug-in prefix typed earlier: with new, My is
            // replaced and the name becomes newMeshImpl, while the suffix stays.
            typed.insert("plugin.prefix", prefix);
            typed.insert("plugin.name", prefix + "MeshImpl");
        }
        clickButton(wizard, QWizard::NextButton);
    }
    QCOMPARE(wizard.currentId(), 3);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        QVERIFY2(wizard.field(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + wizard.field(it.key()).toString() + ", typed " + it.value().toString()));
    const QString plugin = typed.value("plugin.name").toString();
    QCOMPARE(on<QLineEdit>(wizard, "m_prefix")->text(), typed.value("plugin.prefix").toString());
    QCOMPARE(on<QLineEdit>(wizard, "m_name")->text(), plugin);

    clickButton(wizard, QWizard::FinishButton);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    const QString concept = typed.value("new.prefix").toString();
    // The plug-in's folder uses its own prefix and the other two the concept's, for example
    // MyMeshImpl, zebAbstractMesh and zebMeshNode. Both this list and the folder listing are
    // sorted with case taken into account, so capitals come first in both.
    QStringList folders{plugin, concept + "AbstractMesh", concept + "MeshNode"};
    folders.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), folders);
}

// Cancels on the last page with a valid folder and valid names, the state from which Finish would
// write files, so an empty folder is due to Cancel alone.
void tst_zebConceptGenerator::cancelGeneratesNothing()
{
    QTemporaryDir dir;
    zebConceptGenerator wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    fill(wizard, {dir.path(), "Geometry", "geo", "my", "Mesh"}, {false, false, false, false}, QString());
    clickButton(wizard, QWizard::CancelButton);
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The pages as a person sees them, saved for a look.
void tst_zebConceptGenerator::screenshots()
{
    QDir().mkpath(QStringLiteral(ZEB_SCREENSHOT_DIR));
    zebConceptGenerator wizard;
    // Sized before it is shown, so the images start from the same window size.
    wizard.resize(560, 420);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    const QStringList names{"/home/me/projects/geometry", "Geometry", "geo", "my", "Mesh"};
    type(wizard, "m_path", names.at(0));
    // Page 0 is filled before the loop, the others once Next has opened them. The sample folder
    // need not exist, as Finish is never pressed here.
    for (int id = 0; id < 4; ++id) {
        if (id == 1) {
            type(wizard, "m_layer", names.at(1));
            type(wizard, "m_namespace", names.at(2));
            type(wizard, "m_prefix", names.at(3));
            type(wizard, "m_name", names.at(4));
        } else if (id == 2) {
            check(wizard, "m_qObject", true);
            check(wizard, "m_pluginSystem", true);
        } else if (id == 3) {
            type(wizard, "m_suffix", "Impl");
        }
        // Lets pending layout and paint events run, so the image shows the page just opened and
        // filled.
        QCoreApplication::processEvents();
        const QString file = QStringLiteral(ZEB_SCREENSHOT_DIR "/page%1.png").arg(id);
        QVERIFY(wizard.grab().save(file));
        if (id < 3)
            clickButton(wizard, QWizard::NextButton);
    }
}

// Creates the application object that widgets need and runs the slots. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_zebConceptGenerator)
#include "tst_zebConceptGenerator.moc"
