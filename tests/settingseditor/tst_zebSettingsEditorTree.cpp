/*
 * Checks a tree widget that shows the content of a QSettings store, follows changes made from
 * outside and writes edits back. Most tests write an INI file, hand the tree a QSettings on it and
 * compare a text dump of the rows with the expected lines. Outside changes come from a real second
 * process: main() sends a run started with "--child" to childMain(), and runChild() starts such
 * runs, with values passed as base64 text. A store handed to the tree belongs to it, so deleting
 * the tree also brings pending edits to the file.
 */
#include <zebSettingsEditor.h>
#include <zebSettingsEditorTree.h>

#include <QColor>
#include <QDataStream>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/resource.h>

// Another process: the test binary itself, started with "--child", changes
// or reads the same settings file through its own QSettings.
static QString encode(const QVariant &value)
{
    // Values travel as command-line arguments and printed lines, so they are streamed with their
    // type and then turned into base64, which has no spaces, line breaks or zero bytes. A QSize
    // thus arrives as a QSize and not as text.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QString::fromLatin1(bytes.toBase64());
}

// Reverses encode(). An invalid QVariant survives the trip as well, and that is how a missing key
// is reported.
static QVariant decode(const QString &text)
{
    QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QVariant value;
    stream >> value;
    return value;
}

// Carries out the operations in the order given: "set" with a key and a value, "remove" with a
// key, "get" with a key. Exit code 2 means an unknown or incomplete operation, 1 a store that
// could not be read or written, 0 success. A QCoreApplication is enough, so the child opens no
// window.
static int childMain(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Skips the program name and "--child", which leaves the file first and the operations after
    // it.
    const QStringList args = application.arguments().mid(2);
    if (args.isEmpty())
        return 2;
    QSettings settings(args.at(0), QSettings::IniFormat);
    // Each branch steps over its own operands. With the list file, set, c, value the size is 4: at
    // i = 1 the test 1 + 2 < 4 holds, i moves to 3, and the loop ends at 4. A "set" without its
    // value fails the test and returns 2.
    for (int i = 1; i < args.size(); ++i) {
        const QString op = args.at(i);
        if (op == "set" && i + 2 < args.size()) {
            settings.setValue(args.at(i + 1), decode(args.at(i + 2)));
            i += 2;
        } else if (op == "remove" && i + 1 < args.size()) {
            settings.remove(args.at(++i));
        } else if (op == "get" && i + 1 < args.size()) {
            printf("%s\n", qPrintable(encode(settings.value(args.at(++i)))));
        } else {
            return 2;
        }
    }
    // The destructor would write the file as well, but too late for the exit code to tell whether
    // it worked.
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : 1;
}

// One step for the child process. The value is ignored when op is "remove".
struct Change
{
    QString op;
    QString key;
    QVariant value;
};
typedef QList<Change> Changes;
// Test data columns keep their values in a QVariant, which needs the list type declared.
Q_DECLARE_METATYPE(Changes)

static Change setKey(const QString &key, const QVariant &value) { return {"set", key, value}; }
static Change removeKey(const QString &key) { return {"remove", key, QVariant()}; }

// Waits until the child is done. A timeout, a crash and a non-zero exit code all give "failed".
// This cannot be mistaken for real output, which is either empty or ends in a line break.
static QByteArray runChild(const QString &file, const QStringList &ops)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child", file} + ops);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QByteArray("failed");
    return child.readAllStandardOutput();
}

// Sends the whole list to a single child, so the tree finds the changes together in the file.
// Their order counts: removing "g" and then setting it turns a group into a key. An empty list
// still runs a child, which opens and syncs the file without changing it.
static bool applyInChild(const QString &file, const Changes &changes)
{
    QStringList ops;
    for (const Change &change : changes) {
        ops << change.op << change.key;
        if (change.op == "set")
            ops << encode(change.value);
    }
    return runChild(file, ops) != "failed";
}

// Shows what has reached the disk. QSettings objects on one file within a process share their
// content, so a second one in the test itself could show an edit that was never written. A missing
// key gives an invalid QVariant.
static QVariant readInChild(const QString &file, const QString &key)
{
    const QByteArray out = runChild(file, {"get", key});
    return decode(QString::fromLatin1(out.trimmed()));
}

// Climbs from the item to the top level and puts each name in front: "k" under "deeper" under
// "sub" becomes "sub/deeper/k".
static QString pathOf(QTreeWidgetItem *item)
{
    QString path = item->text(0);
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        path = parent->text(0) + '/' + path;
    return path;
}

// The tree as the user reads it, top to bottom: a group ends in "/", a
// key carries its type and value text.
static void dumpItem(QTreeWidgetItem *item, QStringList *lines)
{
    // The three forms are "g/" for a plain group, "a=QString:1" for a key and "g/=QString:5" for a
    // name that is both. An empty type column marks an item without a value of its own. The
    // function recurses once per level, so it suits only trees of ordinary depth.
    QString line = pathOf(item);
    if (item->childCount() > 0)
        line += '/';
    if (!item->text(1).isEmpty())
        line += '=' + item->text(1) + ':' + item->text(2);
    lines->append(line);
    for (int i = 0; i < item->childCount(); ++i)
        dumpItem(item->child(i), lines);
}

static QStringList dump(QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dumpItem(tree->topLevelItem(i), &lines);
    return lines;
}

// Holds plain pointers, good only while the tree keeps the items. Comparing two such maps shows
// whether a refresh kept an item or made a new one. Looking up a path that is not there gives a
// null pointer.
static QHash<QString, QTreeWidgetItem *> itemsByPath(QTreeWidget *tree)
{
    QHash<QString, QTreeWidgetItem *> items;
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        items.insert(pathOf(*it), *it);
    return items;
}

// The most memory the process has held so far.
static qint64 peakKiB()
{
    // The figure never falls during a process's life, so the difference of two readings shows only
    // growth beyond the earlier peak. A failed call counts as 0.
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? qint64(usage.ru_maxrss) : 0;
}

// state() is protected in QAbstractItemView, so a subclass is needed to see whether an editor is
// open.
class Tree : public zebSettingsEditorTree
{
public:
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

// One temporary folder serves the whole run and is removed with this object. The tests give their
// files different names, mostly taken from the data row, so that no test reads what another left
// behind.
class tst_zebSettingsEditorTree : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns an empty path when the file cannot be opened. The content is on disk when the
    // function returns, because the QFile closes at the end of its scope. In this format [General]
    // holds the top-level keys, and a backslash inside a key stands for "/".
    QString iniFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name + ".ini");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

    // Opens an editor as a user does, with the mouse on the value column, so the tree has to be
    // shown first. Returns null when no editor appeared, which types() relies on for values that
    // cannot be edited.
    static QLineEdit *openEditor(Tree *tree, QTreeWidgetItem *item)
    {
        // The row has to be scrolled into view before its rectangle is taken, or the clicks could
        // land outside the viewport.
        tree->scrollToItem(item);
        const QRect row = tree->visualItemRect(item);
        const QPoint where(tree->header()->sectionViewportPosition(2) + 10, row.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        // An item view creates its editors as children of the viewport, so that is where to look.
        return tree->viewport()->findChild<QLineEdit *>();
    }

private slots:
    // The paths have to be set before the first native store is created, since setPath() does not
    // affect QSettings objects that already exist.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Native stores of this test live in its temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir.filePath("system"));
    }

    void header()
    {
        Tree tree;
        QCOMPARE(tree.columnCount(), 3);
        QCOMPARE(tree.headerItem()->text(0), QString("Setting"));
        QCOMPARE(tree.headerItem()->text(1), QString("Type"));
        QCOMPARE(tree.headerItem()->text(2), QString("Value"));
        QCOMPARE(tree.header()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(tree.header()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(tree.header()->sectionResizeMode(2), QHeaderView::Stretch);
        QCOMPARE(tree.sizeHint(), QSize(800, 600));
    }

    // Each row gives the file at the start, the changes another process makes, the dump before and
    // after, and the path of the item that is selected. That item has to exist on both sides of
    // the change. In the dumps groups come before keys within a level.
    void merge_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("selected");

        // The new key lands above the selected one and moves it from row 1 to row 2, so a
        // selection kept by row number would end up on "c".
        QTest::newRow("key added between keys")
            << QByteArray("[General]\nb=2\nd=4\n") << Changes{setKey("c", "3")}
            << QStringList{"b=QString:2", "d=QString:4"}
            << QStringList{"b=QString:2", "c=QString:3", "d=QString:4"} << "d";
        QTest::newRow("key added in a group")
            << QByteArray("[General]\nz=1\n[g]\na=1\nc=3\n") << Changes{setKey("g/b", "2")}
            << QStringList{"g/", "g/a=QString:1", "g/c=QString:3", "z=QString:1"}
            << QStringList{"g/", "g/a=QString:1", "g/b=QString:2", "g/c=QString:3", "z=QString:1"} << "g/c";
        // "m" sorts after "a" but is a group, so it goes to row 0 and pushes the selected key
        // down.
        QTest::newRow("group added goes before the keys")
            << QByteArray("[General]\na=1\n") << Changes{setKey("m/x", "9")}
            << QStringList{"a=QString:1"} << QStringList{"m/", "m/x=QString:9", "a=QString:1"} << "a";
        // The selected key moves up from row 2 to row 1 when "b" goes.
        QTest::newRow("key removed")
            << QByteArray("[General]\na=1\nb=2\nc=3\n") << Changes{removeKey("b")}
            << QStringList{"a=QString:1", "b=QString:2", "c=QString:3"} << QStringList{"a=QString:1", "c=QString:3"}
            << "c";
        // The selected item's parent moves from row 1 to row 0, and the item has to stay selected
        // beneath it.
        QTest::newRow("group removed")
            << QByteArray("[General]\nk=1\n[a]\nx=1\n[b]\ny=2\n") << Changes{removeKey("a")}
            << QStringList{"a/", "a/x=QString:1", "b/", "b/y=QString:2", "k=QString:1"}
            << QStringList{"b/", "b/y=QString:2", "k=QString:1"} << "b/y";
        // Type and value change together, while the item itself stays the same.
        QTest::newRow("value changed")
            << QByteArray("[General]\na=1\n") << Changes{setKey("a", QRect(1, 2, 3, 4))}
            << QStringList{"a=QString:1"} << QStringList{"a=QRect:(1,2,3,4)"} << "a";
        // The item "g" stays, loses its two children and gains a type and a value.
        QTest::newRow("group turned key")
            << QByteArray("[General]\nz=0\n[g]\na=1\nb=2\n") << Changes{removeKey("g"), setKey("g", "5")}
            << QStringList{"g/", "g/a=QString:1", "g/b=QString:2", "z=QString:0"}
            << QStringList{"g=QString:5", "z=QString:0"} << "z";
        // "g" has no children when expandAll() runs, yet merge() demands that it be expanded once
        // it has one, because its path existed before.
        QTest::newRow("key turned group")
            << QByteArray("[General]\ng=5\nz=0\n") << Changes{removeKey("g"), setKey("g/a", "1")}
            << QStringList{"g=QString:5", "z=QString:0"} << QStringList{"g/", "g/a=QString:1", "z=QString:0"} << "z";
        // The group keeps its child and takes on a value of its own, which the dump shows as
        // "g/=QString:5".
        QTest::newRow("name becomes both group and key")
            << QByteArray("[General]\nz=0\n[g]\na=1\n") << Changes{setKey("g", "5")}
            << QStringList{"g/", "g/a=QString:1", "z=QString:0"}
            << QStringList{"g/=QString:5", "g/a=QString:1", "z=QString:0"} << "g/a";
        // QSettings::remove() takes the key and everything below it, so "g/a" is set again
        // afterwards. What remains of the change is that "g" loses its own value.
        QTest::newRow("name both group and key loses its key")
            << QByteArray("[General]\ng=5\nz=0\n[g]\na=1\n") << Changes{removeKey("g"), setKey("g/a", "1")}
            << QStringList{"g/=QString:5", "g/a=QString:1", "z=QString:0"}
            << QStringList{"g/", "g/a=QString:1", "z=QString:0"} << "g/a";
        // The child still runs, but the refresh has to leave everything as it was.
        QTest::newRow("nothing changed")
            << QByteArray("[General]\na=1\n[g]\nb=@Size(3 4)\n") << Changes{}
            << QStringList{"g/", "g/b=QSize:(3,4)", "a=QString:1"} << QStringList{"g/", "g/b=QSize:(3,4)", "a=QString:1"}
            << "g/b";
    }
    void merge()
    {
        QFETCH(QByteArray, initial);
        QFETCH(Changes, changes);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, selected);

        const QString file = iniFile(QTest::currentDataTag(), initial);
        QVERIFY(!file.isEmpty());
        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QCOMPARE(dump(&tree), before);

        // Everything is expanded and one item selected before the change, so that a rebuilt item
        // would give itself away by losing either.
        tree.expandAll();
        const QHash<QString, QTreeWidgetItem *> old = itemsByPath(&tree);
        QVERIFY(old.contains(selected));
        tree.setCurrentItem(old.value(selected));
        QVERIFY(old.value(selected)->isSelected());

        QVERIFY(applyInChild(file, changes));
        tree.maybeRefresh();
        QCOMPARE(dump(&tree), after);

        // Items are reused, not rebuilt: what was there keeps its item,
        // its expansion and its selection.
        const QHash<QString, QTreeWidgetItem *> now = itemsByPath(&tree);
        // Goes through the present items only. A path that has vanished may have a dangling
        // pointer in the old map, and such a pointer is never followed here.
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!old.contains(it.key()))
                continue;
            QVERIFY2(it.value() == old.value(it.key()), qPrintable(it.key()));
            if (it.value()->childCount() > 0)
                QVERIFY2(it.value()->isExpanded(), qPrintable(it.key()));
        }
        QVERIFY(now.value(selected)->isSelected());
        QCOMPARE(tree.currentItem(), now.value(selected));
        // Exactly one item may be selected, so the selection must neither be lost nor spread to an
        // inserted row.
        QCOMPARE(tree.selectedItems().count(), 1);
    }

    // The tree lists what the store lists, level by level, in its order:
    // names that sort around "/" ("a-b", "a.b", "a0"), upper and lower case,
    // names both group and key, deep and many levels.
    void matchesStoreListing()
    {
        QByteArray ini("[General]\n");
        // "-" and "." sort before "/" and "0" sorts after it. In a flat sorted list "a-b" and
        // "a.b" therefore stand between the key "a" and the keys under "a/", so neighbouring
        // entries need not belong to the same group.
        const QStringList names{"a", "a-b", "a.b", "a0", "B", "b", "_", "z"};
        QStringList keys;
        // Each of the eight first names brings itself and eight second names with three leaves
        // each: 8 * (1 + 8 * 4) = 264 keys.
        for (const QString &first : names) {
            keys << first;
            for (const QString &second : names) {
                keys << first + "/" + second;
                for (int i = 0; i < 3; ++i)
                    keys << first + "/" + second + "/k" + QString::number(i) + "/leaf";
            }
        }
        for (const QString &key : keys) {
            QString iniKey = key;
            // The values differ from key to key, so most mix-ups between items would show. They
            // only have to agree within this run, because the tree and the reference read the same
            // file.
            ini += iniKey.replace('/', '\\').toUtf8() + "=" + QByteArray::number(qHash(key) % 1000) + "\n";
        }
        const QString file = iniFile("listing", ini);
        QSettings reference(file, QSettings::IniFormat);
        // Makes sure that the hand-written text is read back without losing or merging a key;
        // otherwise both sides could agree on a wrong listing.
        QCOMPARE(reference.allKeys().size(), keys.size());
        QStringList expected;
        // Builds the expected dump from the public listing calls of QSettings: first the groups
        // with their content, then the keys that are not groups as well. A name that is both gets
        // its value on the group's line. It is a std::function because it has to call itself.
        std::function<void(const QString &)> walk = [&](const QString &path) {
            const QStringList keys = reference.childKeys();
            for (const QString &group : reference.childGroups()) {
                QString line = path + group + "/";
                if (keys.contains(group))
                    line += "=QString:" + reference.value(group).toString();
                expected << line;
                // childGroups() and childKeys() list only the group that is open, so each
                // beginGroup() needs its endGroup() before the next name is handled.
                reference.beginGroup(group);
                walk(path + group + "/");
                reference.endGroup();
            }
            for (const QString &key : keys) {
                if (!reference.childGroups().contains(key))
                    expected << path + key + "=QString:" + reference.value(key).toString();
            }
        };
        walk(QString());

        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        QCOMPARE(dump(&tree), expected);
    }

    // A refresh of an unchanged store changes no item; a caller's change of
    // an item is undone by the next refresh.
    void refreshOfUnchangedStore()
    {
        const QString file = iniFile("unchanged", "[General]\ng=5\nz=@Point(1 2)\n[g]\na=1\n");
        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        const QStringList shown = dump(&tree);
        // Counts what a refresh writes into the items. Comparing dumps alone would miss items
        // rewritten with the text they already had reported as changed.
        int changes = 0;
        connect(tree.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
        tree.refresh();
        tree.maybeRefresh();
        QCOMPARE(changes, 0);
        QCOMPARE(dump(&tree), shown);

        // The changes touch only the text and the icon, not the value held under Qt::UserRole. The
        // refresh has to restore what is shown, and the file must still hold the point afterwards.
        QTreeWidgetItem *z = itemsByPath(&tree).value("z");
        z->setText(1, "tampered");
        z->setText(2, "tampered");
        z->setIcon(0, QIcon());
        tree.refresh();
        QCOMPARE(dump(&tree), shown);
        QVERIFY(!z->icon(0).isNull());
        QCOMPARE(readInChild(file, "z"), QVariant(QPoint(1, 2)));
    }

    // Values as another process stored them: the INI format keeps the
    // type of some values and gives text for the rest.
    void types()
    {
        // A child writes the file so that the tree sees the values as the format stores them. The
        // number 5 comes back as the text "5", hence "int=QString:5" below, while the rectangle,
        // size and point keep their types.
        const QString file = iniFile("types", QByteArray());
        QVERIFY(applyInChild(file, {setKey("int", 5), setKey("rect", QRect(1, -2, 3, 4)), setKey("size", QSize(640, 480)),
                                    setKey("point", QPoint(-1, 1)), setKey("bytes", QByteArray("a\0\xff", 3)),
                                    setKey("list", QStringList{"a", "b"}), setKey("color", QColor(1, 2, 3, 4)),
                                    setKey("date", QDate(2024, 2, 29)), setKey("map", QVariantMap{{"k", 1}}),
                                    setKey("text", QString("hello"))}));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::Append));
        // All keys so far are top-level, so the appended line joins them in the same section.
        raw.write("invalid=@Invalid()\n");
        raw.close();

        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        // The length 3 is passed along because the bytes contain a zero, at which a plain literal
        // would end. Latin-1 turns each byte into one character, so the text has three as well.
        QCOMPARE(dump(&tree), (QStringList{"bytes=QByteArray:" + QString::fromLatin1("a\0\xff", 3),
                                           "color=QColor:(1,2,3,4)", "date=QDate:2024-02-29", "int=QString:5",
                                           "invalid=Invalid:<Invalid>", "list=QStringList:a,b",
                                           "map=QVariantMap:<QVariantMap>", "point=QPoint:(-1,1)",
                                           "rect=QRect:(1,-2,3,4)", "size=QSize:(640,480)", "text=QString:hello"}));
        const auto items = itemsByPath(&tree);
        // The value column shows only a text; the value with its true type is kept under
        // Qt::UserRole.
        QCOMPARE(items.value("bytes")->data(2, Qt::UserRole), QVariant(QByteArray("a\0\xff", 3)));
        QCOMPARE(items.value("color")->data(2, Qt::UserRole), QVariant(QColor(1, 2, 3, 4)));
        // The flag does not decide alone: the map's item carries it, but the double click further
        // down opens no editor.
        QVERIFY(items.value("map")->flags() & Qt::ItemIsEditable);

        // Values the delegate cannot edit open no editor.
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QVERIFY(!openEditor(&tree, items.value("map")));
        QVERIFY(!openEditor(&tree, items.value("invalid")));
        QVERIFY(!tree.editing());
    }

    void editWritesKey_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::newRow("auto refresh") << true;
        QTest::newRow("no auto refresh") << false;
    }
    void editWritesKey()
    {
        QFETCH(bool, autoRefresh);
        // The file holds "ui/window/size" and "ui/window/title", so the edited item lies two
        // groups deep and has a neighbour that must not change.
        const QString file = iniFile(QTest::currentDataTag(), "[ui]\nwindow\\size=@Size(640 480)\nwindow\\title=x\n");
        QPointer<Tree> tree = new Tree;
        tree->setAutoRefresh(autoRefresh);
        tree->setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree->expandAll();
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree));
        QTreeWidgetItem *size = itemsByPath(tree).value("ui/window/size");
        QVERIFY(size);

        QLineEdit *editor = openEditor(tree, size);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("(640,480)"));
        // Selects the old text so that the typed one replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "(800,600)");
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor is closed through the event loop, so the check has to be repeated until that
        // has happened.
        QTRY_VERIFY(!tree->editing());

        QCOMPARE(size->text(2), QString("(800,600)"));
        // The typed text is turned back into the type the value had, so the store gets a QSize and
        // not the string "(800,600)".
        QCOMPARE(size->data(2, Qt::UserRole), QVariant(QSize(800, 600)));
        // With auto refresh the store is synced at once; without, when the
        // tree lets go of it.
        if (autoRefresh) {
            QCOMPARE(readInChild(file, "ui/window/size"), QVariant(QSize(800, 600)));
            // Writing and reading again must not replace the item.
            QCOMPARE(itemsByPath(tree).value("ui/window/size"), size);
        }
        // The store goes with the tree, and a QSettings writes its pending changes when it is
        // destroyed. The QPointer turns null.
        delete tree;
        QCOMPARE(readInChild(file, "ui/window/size"), QVariant(QSize(800, 600)));
        QCOMPARE(readInChild(file, "ui/window/title"), QVariant(QString("x")));
        // Writing under the item's own name instead of its whole path would have created this key.
        QCOMPARE(readInChild(file, "size"), QVariant());
    }

    // A store handed over inside beginGroup() shows that group's content,
    // and an edit lands in that group's key.
    void openGroup_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("edited"); // the item's path in the tree
        QTest::addColumn<QString>("storeKey");

        const QStringList all{"sub/", "sub/deeper/", "sub/deeper/k=QString:3", "sub/k=QString:2", "k=QString:1"};
        const QStringList sub{"deeper/", "deeper/k=QString:3", "k=QString:2"};
        // Shown paths start below the open group while store keys carry it. With "g" and "sub"
        // open, the item "deeper/k" belongs to "g/sub/deeper/k".
        QTest::newRow("one group") << QStringList{"g"} << all << "k" << "g/k";
        QTest::newRow("one group, deeper key") << QStringList{"g"} << all << "sub/deeper/k" << "g/sub/deeper/k";
        QTest::newRow("group in a group") << QStringList{"g", "sub"} << sub << "deeper/k" << "g/sub/deeper/k";
        // One call with a path of two names has to look just like two nested calls.
        QTest::newRow("two levels in one call") << QStringList{"g/sub"} << sub << "k" << "g/sub/k";
    }
    void openGroup()
    {
        QFETCH(QStringList, open);
        QFETCH(QStringList, shown);
        QFETCH(QString, edited);
        QFETCH(QString, storeKey);

        // The keys all end in "k" but have different values, so a listing or an edit that hits the
        // wrong level shows up.
        const QString file =
            iniFile(QTest::currentDataTag(), "[General]\nk=top\n[g]\nk=1\nsub\\k=2\nsub\\deeper\\k=3\n[other]\nk=4\n");
        // The groups are opened before the store is handed over; the tree has to work from the
        // position it finds.
        auto *store = new QSettings(file, QSettings::IniFormat);
        for (const QString &group : open)
            store->beginGroup(group);
        QPointer<Tree> tree = new Tree;
        tree->setAutoRefresh(true);
        tree->setSettingsObject(store);
        tree->expandAll();
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree));
        QCOMPARE(dump(tree), shown);

        QTreeWidgetItem *item = itemsByPath(tree).value(edited);
        QVERIFY(item);
        QLineEdit *editor = openEditor(tree, item);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "new");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!tree->editing());
        QCOMPARE(item->text(2), QString("new"));
        // Reading and writing must leave the store in the group the caller opened.
        QCOMPARE(store->group(), open.join('/'));
        // The edit changes one line, so only the number of lines is compared.
        QCOMPARE(dump(tree).size(), shown.size());

        delete tree;
        // Lists the whole file with the one edited value replaced. The top-level "k" is included,
        // so an edit of the item "k" that ignored the open group would turn "top" into "new" and
        // fail here.
        QMap<QString, QVariant> expected{{"k", "top"}, {"g/k", "1"}, {"g/sub/k", "2"}, {"g/sub/deeper/k", "3"},
                                         {"other/k", "4"}};
        expected[storeKey] = "new";
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(readInChild(file, it.key()), it.value());
        // Nothing landed under the item's path outside the open group.
        if (!expected.contains(edited))
            QCOMPARE(readInChild(file, edited), QVariant());
    }

    // One key nested far deeper than any real store: the tree shows it,
    // writes it back and lets it go without running out of stack, in memory
    // that grows with the store (10^5 levels hold a few tens of MB of items).
    void deepStore_data()
    {
        // Names the way the deep tree is taken down at the end, since removing nested items is as
        // much a risk to the stack as building them.
        QTest::addColumn<QString>("then");
        QTest::newRow("store let go") << "unset";
        QTest::newRow("tree deleted") << "delete";
        QTest::newRow("deep group turned key") << "key";
        QTest::newRow("deep group removed") << "remove";
    }
    void deepStore()
    {
        QFETCH(QString, then);
        const int depth = 100000;
        QString deepKey;
        // 100000 times "a/" plus "leaf" makes 200004 characters.
        deepKey.reserve(2 * depth + 4);
        for (int i = 0; i < depth; ++i)
            deepKey += QLatin1String("a/");
        deepKey += QLatin1String("leaf");
        const QString file = dir.filePath(QStringLiteral("deep-%1.ini").arg(then));
        {
            // The writer is gone before the tree opens the file, and its status is checked first,
            // so a failure further down is the tree's.
            QSettings writer(file, QSettings::IniFormat);
            writer.setValue("z", "last");
            writer.setValue(deepKey, "7");
            writer.sync();
            QCOMPARE(writer.status(), QSettings::NoError);
        }

        // Taken before the tree exists, so that the growth measured at the end is what the tree
        // and its store needed.
        const qint64 before = peakKiB();
        QPointer<Tree> tree = new Tree;
        tree->setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree));
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->text(2), QString("last"));
        QTreeWidgetItem *leaf = tree->topLevelItem(0);
        int levels = 0;
        // Goes down in a loop, because dump() would recurse 100000 levels here. It stops at
        // "leaf", which has another name and no children.
        while (leaf->childCount() == 1 && leaf->text(0) == QLatin1String("a")) {
            leaf = leaf->child(0);
            ++levels;
        }
        QCOMPARE(levels, depth);
        QCOMPARE(leaf->childCount(), 0);
        QCOMPARE(leaf->text(0), QString("leaf"));
        QCOMPARE(leaf->text(2), QString("7"));

        // Written back under its whole path.
        leaf->setData(2, Qt::DisplayRole, "8");
        // The text and the value are separate roles, so both are set, as an edit changes both.
        leaf->setData(2, Qt::UserRole, "8");
        tree->refresh();
        // Read in this process, because a key of 200004 characters is longer than Linux accepts as
        // a single program argument.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(deepKey), QVariant("8"));

        if (then == "unset") {
            tree->setSettingsObject(nullptr);
            QCOMPARE(tree->topLevelItemCount(), 0);
        } else if (then == "delete") {
            delete tree;
        } else {
            // Removing "a" takes the whole chain with it. In the "key" case the same name comes
            // back as a plain key, so the item has to shed its 100000 levels.
            Changes changes{removeKey("a")};
            if (then == "key")
                changes << setKey("a", "5");
            QVERIFY(applyInChild(file, changes));
            tree->refresh();
            QStringList expected{"z=QString:last"};
            if (then == "key")
                expected.prepend("a=QString:5");
            // The tree is flat again at this point, so dump() can be used.
            QCOMPARE(dump(tree), expected);
        }
        // After "delete" the QPointer is already null and this does nothing.
        delete tree;
        const qint64 grown = peakKiB() - before;
        // The limit is 1 GiB. Items that each kept their full path would need about 10^10
        // characters in all, since the paths grow from 1 to 200000 characters.
        QVERIFY2(grown < 1024 * 1024, qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(grown)));
    }

    void refreshSkippedWhileEditing()
    {
        const QString file = iniFile("editing", "[General]\na=1\nb=2\n");
        QWidget other;
        other.resize(100, 100);
        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree.setAutoRefresh(true);
        tree.show();
        tree.activateWindow();
        // The window has to be active for the editor to take and keep the focus.
        QVERIFY(QTest::qWaitForWindowActive(&tree));

        QLineEdit *editor = openEditor(&tree, tree.topLevelItem(1));
        QVERIFY(editor);
        QVERIFY(tree.editing());
        QVERIFY(applyInChild(file, {setKey("c", "3")}));

        // maybeRefresh() has to hold back while an editor is open, so the key "c" that is already
        // in the file is not shown yet.
        tree.maybeRefresh();
        QCOMPARE(tree.topLevelItemCount(), 2);
        // Switching windows would take the focus from the editor and close
        // it; the activation the window receives is delivered as such.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&tree, &activate);
        QVERIFY(tree.editing());
        QCOMPARE(tree.topLevelItemCount(), 2);

        // refresh() does not hold back: it reads the store even with the editor open. Row "b"
        // keeps its item, so the editor can still be used afterwards.
        tree.refresh();
        QCOMPARE(dump(&tree), (QStringList{"a=QString:1", "b=QString:2", "c=QString:3"}));
        // Escape drops the edit, and "b" keeps its value 2.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!tree.editing());

        // Without an editor, activation refreshes.
        QVERIFY(applyInChild(file, {removeKey("a")}));
        // Activation comes only with a change of windows, so the other window has to become active
        // before the tree gets its turn.
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        tree.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree));
        QCOMPARE(dump(&tree), (QStringList{"b=QString:2", "c=QString:3"}));
    }

    // setAutoRefresh() is not called here, so the test also fixes that a new tree starts with it
    // off.
    void activationWithoutAutoRefreshDoesNothing()
    {
        const QString file = iniFile("activation", "[General]\na=1\n");
        QWidget other;
        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree.show();
        QVERIFY(applyInChild(file, {setKey("b", "2")}));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        tree.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree));
        QCOMPARE(dump(&tree), QStringList{"a=QString:1"});
    }

    // The two-second timer picks up what another process wrote.
    void timerRefreshes()
    {
        const QString file = iniFile("timer", "[General]\na=1\n");
        Tree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        tree.setAutoRefresh(true);
        QVERIFY(applyInChild(file, {setKey("b", "2"), removeKey("a")}));
        // Waiting for the child does not run this process's timers, so the old content still has
        // to be there.
        QCOMPARE(dump(&tree), QStringList{"a=QString:1"});
        // This wait runs the event loop, which lets the timer fire. Ten seconds leave room for
        // several periods.
        QTRY_COMPARE_WITH_TIMEOUT(dump(&tree), QStringList{"b=QString:2"}, 10000);

        // Off again: the next change stays unseen until asked for.
        tree.setAutoRefresh(false);
        QVERIFY(applyInChild(file, {setKey("c", "3")}));
        // Longer than one two-second period, so a timer that was still running would have fired.
        QTest::qWait(2500);
        QCOMPARE(dump(&tree), QStringList{"b=QString:2"});
        tree.refresh();
        QCOMPARE(dump(&tree), (QStringList{"b=QString:2", "c=QString:3"}));
    }

    void setSettingsObject()
    {
        const QString first = iniFile("first", "[General]\na=1\n");
        const QString second = iniFile("second", "[General]\nb=2\n");
        Tree tree;
        // The QPointer turns null when the tree deletes the store, which is how the checks below
        // tell a kept store from a deleted one.
        QPointer<QSettings> store = new QSettings(first, QSettings::IniFormat);
        tree.setSettingsObject(store);
        QCOMPARE(store->parent(), &tree);
        QCOMPARE(dump(&tree), QStringList{"a=QString:1"});

        // The store already held is read again, not deleted.
        QVERIFY(applyInChild(first, {setKey("c", "3")}));
        // Handing over the same store again must not delete it before it is read. Setting and
        // reading "d" afterwards shows that it still works.
        tree.setSettingsObject(store);
        QVERIFY(store);
        QCOMPARE(dump(&tree), (QStringList{"a=QString:1", "c=QString:3"}));
        store->setValue("d", "4");
        QCOMPARE(store->value("d"), QVariant("4"));

        // Another store replaces and deletes it.
        QPointer<QSettings> next = new QSettings(second, QSettings::IniFormat);
        tree.setSettingsObject(next);
        QVERIFY(!store);
        QCOMPARE(dump(&tree), QStringList{"b=QString:2"});

        // No store: empty, the last store deleted, nothing refreshes.
        tree.setAutoRefresh(true);
        // Auto refresh is on while there is no store, so each call below has to manage without
        // one.
        tree.setSettingsObject(nullptr);
        QVERIFY(!next);
        QCOMPARE(tree.topLevelItemCount(), 0);
        tree.refresh();
        tree.maybeRefresh();
        tree.setFallbacksEnabled(false);
        QCOMPARE(tree.topLevelItemCount(), 0);
    }

    void storeDeletedWithTree()
    {
        QPointer<QSettings> store = new QSettings(iniFile("owned", "[General]\na=1\n"), QSettings::IniFormat);
        {
            Tree tree;
            tree.setSettingsObject(store);
        }
        QVERIFY(!store);
    }

    // The editor widget opens a native store by organisation and
    // application; fallbacks bring in the organisation-wide keys.
    void editorAndFallbacks()
    {
        // On Unix a native store is an INI text in a .conf file, so the child can write it by
        // path. The file named after the organisation holds the shared keys, and the one in the
        // organisation's folder belongs to the application.
        QVERIFY(applyInChild(dir.filePath("user/zebtest.conf"), {setKey("shared", "org")}));
        QVERIFY(applyInChild(dir.filePath("user/zebtest/editor.conf"), {setKey("own/key", 7)}));
        zebSettingsEditor editor;
        editor.setSettings("zebtest", "editor");
        auto *tree = editor.findChild<zebSettingsEditorTree *>();
        QVERIFY(tree);
        QCOMPARE(tree->parentWidget(), &editor);
        QVERIFY(!tree->testAttribute(Qt::WA_MacShowFocusRect));
        QVERIFY(QFile::exists(dir.filePath("user/zebtest/editor.conf")));
        QCOMPARE(dump(tree), (QStringList{"own/", "own/key=QString:7", "shared=QString:org"}));
        // The tree is compared without a refresh in between, so switching fallbacks has to update
        // the rows by itself, in both directions.
        tree->setFallbacksEnabled(false);
        QCOMPARE(dump(tree), (QStringList{"own/", "own/key=QString:7"}));
        tree->setFallbacksEnabled(true);
        QCOMPARE(dump(tree), (QStringList{"own/", "own/key=QString:7", "shared=QString:org"}));
    }
};

// The child case is handled before the QApplication is created and before Qt Test reads the
// arguments, which would not know "--child".
int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QApplication application(argc, argv);
    tst_zebSettingsEditorTree test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zebSettingsEditorTree.moc"
