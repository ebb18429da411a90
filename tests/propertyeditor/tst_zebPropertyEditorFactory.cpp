/*
 * Checks which editor zebPropertyEditorFactory makes for which type of property, and how
 * zebObjectEditor lines the editors up with labels. create() returns null for a property it has no
 * creator for; createObjectProperties() covers an object's class and, depending on depth, its base
 * classes, with a null entry where no editor was made. Tests use either the shared instance() with
 * its built-in creators or a factory of their own, which starts empty. Qt Test runs the slots in
 * the order of declaration, and the last one empties the shared instance, so slots that need the
 * built-in creators go before it.
 */
#include "sampleObjects.h"

#include <zebObjectEditor.h>
#include <zebPropertyEditor.h>
#include <zebPropertyEditorFactory.h>
#include <zebPropertyEditorString.h>

#include <QLabel>
#include <QLayout>
#include <QtTest>

#include <climits>

// Offered for types that already have a creator. If it replaced the built-in one, create() would
// return null and the test would notice.
static zebPropertyEditor *createNothing(const QString &, QObject *, QWidget *)
{
    return nullptr;
}

// Gives bool, which has no built-in creator, an editor in a test's own factory.
static zebPropertyEditor *createString(const QString &name, QObject *object, QWidget *parent)
{
    return new zebPropertyEditorString(name, object, parent);
}

// The caller owns the result. Any kind other than "Sample" and "Pair" gives a plain QObject, which
// the "QObject" rows rely on.
static QObject *makeObject(const QString &kind)
{
    if (kind == "Sample")
        return new Sample;
    if (kind == "Pair")
        return new Pair;
    return new QObject;
}

// The entries as property names, "-" where no editor was made.
static QStringList names(const QList<QWidget *> &editors)
{
    // Null entries keep their place as "-", so a comparison covers positions as well as names.
    QStringList out;
    for (QWidget *editor : editors)
        out << (editor ? editor->objectName() : QString("-"));
    return out;
}

class tst_zebPropertyEditorFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt registers a Q_ENUM type when it is first used; from then on its
        // properties have a type of their own.
        qRegisterMetaType<Sample::Shape>();
    }

    void instanceIsOne()
    {
        zebPropertyEditorFactory *factory = zebPropertyEditorFactory::instance();
        QVERIFY(factory);
        QCOMPARE(zebPropertyEditorFactory::instance(), factory);
        QVERIFY(!factory->parent());
    }

    // An empty editorClass means that create() has to return null.
    void create_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("editorClass");
        QTest::newRow("int") << "count" << "zebPropertyEditorInteger";
        QTest::newRow("double") << "ratio" << "zebPropertyEditorDouble";
        QTest::newRow("QString") << "title" << "zebPropertyEditorString";
        QTest::newRow("objectName") << "objectName" << "zebPropertyEditorString";
        QTest::newRow("enum") << "level" << "zebPropertyEditorEnum";
        QTest::newRow("bool") << "flag" << "";
        QTest::newRow("float") << "scale" << "";
        // Depends on initTestCase(): with Sample::Shape registered, "shape" is no longer handled
        // as a plain enum the way "level" is.
        QTest::newRow("enum of its own type") << "shape" << "";
        QTest::newRow("unknown name") << "missing" << "";
        QTest::newRow("empty name") << "" << "";
    }
    void create()
    {
        QFETCH(QString, property);
        QFETCH(QString, editorClass);
        Sample sample;
        // Declared after the sample, so it is destroyed first and takes the editor with it while
        // the object still exists.
        QWidget parent;
        zebPropertyEditor *editor = zebPropertyEditorFactory::instance()->create(property, &sample, &parent);
        if (editorClass.isEmpty()) {
            QVERIFY(!editor);
            return;
        }
        QVERIFY(editor);
        // className() names the exact class, so an editor of a base class would not pass.
        QCOMPARE(QString(editor->metaObject()->className()), editorClass);
        QCOMPARE(editor->parentWidget(), &parent);
        QCOMPARE(editor->objectName(), property);
        QCOMPARE(editor->propertyObject(), &sample);
        QCOMPARE(sample.writes, 0);
    }

    void createForNull()
    {
        // The whole text has to match, and the test fails if it does not appear. It begins with
        // the signature of the function, so a change of signature has to be repeated here.
        QTest::ignoreMessage(QtDebugMsg, "zebPropertyEditor *zebPropertyEditorFactory::create(const QString &, QObject *, "
                                         "QWidget *) Cannot create any zebPropertyEditor for null object.");
        QVERIFY(!zebPropertyEditorFactory::instance()->create("count", nullptr, nullptr));
        QTest::ignoreMessage(QtDebugMsg, "QList<QWidget *> zebPropertyEditorFactory::createObjectProperties(QObject *, "
                                         "int) Cannot create any zebPropertyEditor for null object.");
        QVERIFY(zebPropertyEditorFactory::instance()->createObjectProperties(nullptr, 0).isEmpty());
    }

    // message is the type name that ends the refusal. It is empty for -2, the id that stands for
    // enums here.
    void registerCreator_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("double") << 6 << "double";
        QTest::newRow("int") << 2 << "int";
        QTest::newRow("QString") << 10 << "QString";
        QTest::newRow("enum") << -2 << "";
    }
    void registerCreator()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        zebPropertyEditorFactory *factory = zebPropertyEditorFactory::instance();
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable("bool zebPropertyEditorFactory::registerCreator(int, "
                                        "zebPropertyEditorFactory::zebPropertyEditorCreator) \"Unable to create "
                                        "zebPropertyEditor of type "
                                        + message + "\""));
        // An id that has a creator refuses another one; the first stays until clear().
        QVERIFY(!factory->registerCreator(type, createNothing));
        // The built-in creator stays.
        Sample sample;
        // Picks a property of the type under test, so that create() has to go through the creator
        // that was just contested.
        const char *property = type == 6 ? "ratio" : type == 2 ? "count" : type == 10 ? "title" : "level";
        QScopedPointer<zebPropertyEditor> editor(factory->create(property, &sample, nullptr));
        QVERIFY(editor);
    }

    void registerOnOwnFactory()
    {
        zebPropertyEditorFactory factory;
        Sample sample;
        // A new factory has no built-in creators, so even a string property gets no editor.
        QVERIFY(!factory.create("title", &sample, nullptr));
        QVERIFY(factory.registerCreator(QMetaType::Bool, createString));
        QScopedPointer<zebPropertyEditor> editor(factory.create("flag", &sample, nullptr));
        QVERIFY(editor);
        // The string editor shows the bool as text, false as "false".
        QCOMPARE(editor->editorData(), QVariant(QString("false")));
        QVERIFY(!factory.create("title", &sample, nullptr));

        factory.clear();
        QVERIFY(!factory.create("flag", &sample, nullptr));
        // Accepted again, which shows that clear() removed the old creator: a second registration
        // for a taken id would be refused.
        QVERIFY(factory.registerCreator(QMetaType::Bool, createString));
    }

    // Any negative depth takes in the whole chain up to QObject's objectName. 0 stops at the
    // object's own class, and 1 adds the base class with count and ratio. Larger depths add
    // nothing more, because objectName stays out unless the object is a plain QObject.
    void createObjectProperties_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("entries");

        // The dashes stand for flag, scale and shape, which have no creator.
        const QStringList own{"title", "-", "-", "fixed", "label", "level", "fixedLevel", "-"};
        const QStringList base{"count", "ratio"};
        QTest::newRow("chain, -1") << "Sample" << -1 << QStringList{"objectName"} + base + own;
        QTest::newRow("chain, INT_MIN") << "Sample" << INT_MIN << QStringList{"objectName"} + base + own;
        QTest::newRow("chain, 0") << "Sample" << 0 << own;
        QTest::newRow("chain, 1") << "Sample" << 1 << base + own;
        QTest::newRow("chain, 2") << "Sample" << 2 << base + own;
        QTest::newRow("chain, 5") << "Sample" << 5 << base + own;
        // The largest depth must act like 5; a depth that overflowed into the negative would bring
        // objectName in.
        QTest::newRow("chain, INT_MAX") << "Sample" << INT_MAX << base + own;
        QTest::newRow("direct, -1") << "Pair" << -1 << QStringList{"objectName", "first", "second"};
        QTest::newRow("direct, 0") << "Pair" << 0 << QStringList{"first", "second"};
        QTest::newRow("direct, 5") << "Pair" << 5 << QStringList{"first", "second"};
        QTest::newRow("direct, INT_MAX") << "Pair" << INT_MAX << QStringList{"first", "second"};
        QTest::newRow("QObject, -1") << "QObject" << -1 << QStringList{"objectName"};
        QTest::newRow("QObject, 0") << "QObject" << 0 << QStringList{"objectName"};
        QTest::newRow("QObject, 1") << "QObject" << 1 << QStringList{"objectName"};
        QTest::newRow("QObject, 5") << "QObject" << 5 << QStringList{"objectName"};
        QTest::newRow("QObject, INT_MAX") << "QObject" << INT_MAX << QStringList{"objectName"};
    }
    void createObjectProperties()
    {
        QFETCH(QString, kind);
        QFETCH(int, depth);
        QFETCH(QStringList, entries);
        QScopedPointer<QObject> object(makeObject(kind));
        const QList<QWidget *> editors = zebPropertyEditorFactory::instance()->createObjectProperties(object.data(), depth);
        QCOMPARE(names(editors), entries);
        for (QWidget *editor : editors) {
            if (editor)
                QVERIFY(!editor->parent());
        }
        // The editors were made without a parent, so the test has to delete them. Null entries do
        // no harm, as deleting null does nothing.
        qDeleteAll(editors);
    }

    // Labels and editors, top to bottom, base classes' properties first.
    void objectEditor_data()
    {
        // A name with a colon is a label, a name in brackets an editor. A property without an
        // editor still gets its label, so "flag:" is followed directly by "scale:".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("QObject") << "QObject" << QStringList{"objectName:", "[objectName]"};
        QTest::newRow("chain") << "Sample"
                               << QStringList{"objectName:", "[objectName]", "count:", "[count]", "ratio:", "[ratio]",
                                              "title:", "[title]", "flag:", "scale:", "fixed:", "[fixed]", "label:",
                                              "[label]", "level:", "[level]", "fixedLevel:", "[fixedLevel]", "shape:"};
    }
    void objectEditor()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        QScopedPointer<QObject> object(makeObject(kind));
        // Set before the editor is built, because the last check expects the objectName editor to
        // show it.
        object->setObjectName("thing");
        zebObjectEditor editor(object.data());
        QLayout *layout = editor.layout();
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins());
        QCOMPARE(layout->spacing(), 0);
        QStringList seen;
        // The layout is flat: each item is a widget and a direct child of the editor, not a nested
        // layout or a spacer.
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *widget = layout->itemAt(i)->widget();
            QVERIFY(widget);
            QCOMPARE(widget->parentWidget(), &editor);
            if (auto *label = qobject_cast<QLabel *>(widget))
                seen << label->text();
            else
                seen << "[" + widget->objectName() + "]";
        }
        QCOMPARE(seen, rows);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The inner widget has the same object name, so the type zebPropertyEditor is what makes
        // findChild() return the editor.
        QCOMPARE(editor.findChild<zebPropertyEditor *>("objectName")->editorData(), QVariant(QString("thing")));
    }

    void objectEditorForNull()
    {
        // The pattern is tied to the start of the message alone, so the rest of the text may vary.
        // The layout exists even for a null object, just without rows.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^zebObjectEditor::zebObjectEditor"));
        zebObjectEditor editor(nullptr);
        QCOMPARE(editor.layout()->count(), 0);
    }

    // Runs last: the instance is cleared too.
    void clearedWhenTheApplicationQuits()
    {
        zebPropertyEditorFactory factory;
        QVERIFY(factory.registerCreator(QMetaType::QString, createString));
        // Emits the signal without ending the application. Both the local factory and the shared
        // instance must respond by dropping their creators.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        Sample sample;
        QVERIFY(!factory.create("title", &sample, nullptr));
        QVERIFY(!zebPropertyEditorFactory::instance()->create("title", &sample, nullptr));
        // The emptied factory is still usable and takes a creator for the same type again.
        QVERIFY(factory.registerCreator(QMetaType::QString, createString));
    }
};

QTEST_MAIN(tst_zebPropertyEditorFactory)
#include "tst_zebPropertyEditorFactory.moc"
