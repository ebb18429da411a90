/*
 * Drives property editors the way a user does, with key presses and focus changes in a shown
 * window, and compares the text in the inner widget, the editor's editorData() and the property of
 * a Sample object. Window builds the editors through the shared factory and gives the tests access
 * to the inner widgets. Sample's writes counter tells whether an editor called a setter, so tests
 * that prepare the sample through setters reset it before they count. Slots that depend on
 * keyboard focus wait for ready() first. withoutObject() goes around Window and the factory to
 * build editors that have nothing to edit.
 */
#include "sampleObjects.h"

#include <zebPropertyEditor.h>
#include <zebPropertyEditorDouble.h>
#include <zebPropertyEditorEnum.h>
#include <zebPropertyEditorFactory.h>
#include <zebPropertyEditorInteger.h>
#include <zebPropertyEditorString.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>

// Editors for one object in a shown, active window, with a line edit after
// them that takes the focus when the user tabs on.
class Window
{
public:
    // The object is borrowed, while the editors belong to the widget. Each property must be one
    // the shared factory makes an editor for: create() returns null otherwise, and inner()
    // dereferences the entry.
    explicit Window(QObject *object, const QStringList &properties)
    {
        auto *layout = new QVBoxLayout(&widget);
        for (const QString &property : properties) {
            zebPropertyEditor *editor = zebPropertyEditorFactory::instance()->create(property, object, &widget);
            editors.append(editor);
            layout->addWidget(editor);
        }
        last = new QLineEdit(&widget);
        layout->addWidget(last);
        widget.show();
        widget.activateWindow();
    }

    // A widget has the keyboard focus only while its window is active, so tests that press keys or
    // check hasFocus() call this first.
    bool ready() { return QTest::qWaitForWindowActive(&widget); }

    // The inner widget carries the same object name as its editor. findChild() searches
    // descendants, so the editor does not find itself. The result is null for an editor without an
    // inner widget.
    QWidget *inner(int i) const { return editors.at(i)->findChild<QWidget *>(editors.at(i)->objectName()); }

    // Focus on the inner widget's text, all of it selected, as a click and
    // Ctrl+A leave it.
    QWidget *focusText(int i)
    {
        QWidget *target = inner(i);
        // A spin box edits its text in a line edit of its own, so that child gets the focus and
        // the keys. It is also what the caller gets back to type into; with the text selected, the
        // first character typed replaces the old value.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(target))
            target = spin->findChild<QLineEdit *>();
        target->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        return target;
    }

    QWidget widget;
    // In the order of the properties passed in, so index i is the i-th property.
    QList<zebPropertyEditor *> editors;
    // Created after the editors, which puts it behind them in the tab order.
    QLineEdit *last = nullptr;
};

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Every run makes
// its own Sample, so rows do not affect one another.
class tst_zebPropertyEditor : public QObject
{
    Q_OBJECT

private slots:
    // value is what the property holds, text what the widget displays and editorData what the
    // editor reports. They part where the widget cannot represent the value.
    void shown_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("editorData");

        // Above the double editor's limit of 999999999, so an integer editor with that limit would
        // clamp it.
        QTest::newRow("int above 999999999") << "count" << QVariant(1234567890) << "1234567890" << QVariant(1234567890);
        QTest::newRow("int near minimum") << "count" << QVariant(INT_MIN + 1) << "-2147483647" << QVariant(INT_MIN + 1);
        QTest::newRow("int maximum") << "count" << QVariant(INT_MAX) << "2147483647" << QVariant(INT_MAX);
        QTest::newRow("double, 14 decimals") << "ratio" << QVariant(3.14159) << "3.14159000000000" << QVariant(3.14159);
        // The 1 is the 13th decimal, so 14 decimals show it with one zero behind it; fewer than 13
        // would show plain zero.
        QTest::newRow("double, small") << "ratio" << QVariant(1e-13) << "0.00000000000010" << QVariant(1e-13);
        // 1e12 lies above the maximum, so the spin box shows the maximum and editorData() reports
        // that, though nothing is written to the property.
        QTest::newRow("double beyond range") << "ratio" << QVariant(1e12) << "999999999.00000000000000"
                                             << QVariant(999999999.0);
        QTest::newRow("string") << "title" << QVariant(QString::fromUtf8("h\xc3\xa9llo")) << QString::fromUtf8("h\xc3\xa9llo")
                                << QVariant(QString::fromUtf8("h\xc3\xa9llo"));
        QTest::newRow("enum, third key") << "level" << QVariant(int(Sample::High)) << "High" << QVariant(2);
        QTest::newRow("enum, first key") << "level" << QVariant(int(Sample::Low)) << "Low" << QVariant(0);
        // 3 is not the value of any key, so the combo box shows its first item, index 0.
        QTest::newRow("enum, no key") << "level" << QVariant(3) << "Low" << QVariant(0);
    }
    void shown()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(QVariant, editorData);
        Sample sample;
        QVERIFY(sample.setProperty(qPrintable(property), value));
        // setProperty() went through the setter and was counted. From here on a count above zero
        // means that building or showing the editor wrote to the object.
        sample.writes = 0;
        Window window(&sample, {property});
        QVERIFY(window.ready());
        QWidget *inner = window.inner(0);
        QVERIFY(inner);
        QVERIFY(inner->isEnabled());
        QString shownText;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(inner))
            shownText = spin->text();
        else if (auto *line = qobject_cast<QLineEdit *>(inner))
            shownText = line->text();
        else if (auto *combo = qobject_cast<QComboBox *>(inner))
            shownText = combo->currentText();
        QCOMPARE(shownText, text);
        QCOMPARE(window.editors.at(0)->editorData(), editorData);
        QCOMPARE(sample.writes, 0);
    }

    void configuration()
    {
        Sample sample;
        Window window(&sample, {"count", "ratio", "level"});
        auto *integer = qobject_cast<QSpinBox *>(window.inner(0));
        QVERIFY(integer);
        // With the whole int range, no value of an int property is clamped on display.
        QCOMPARE(integer->minimum(), INT_MIN);
        QCOMPARE(integer->maximum(), INT_MAX);
        QCOMPARE(integer->singleStep(), 1);
        auto *real = qobject_cast<QDoubleSpinBox *>(window.inner(1));
        QVERIFY(real);
        QCOMPARE(real->decimals(), 14);
        QCOMPARE(real->minimum(), -999999999.0);
        QCOMPARE(real->maximum(), 999999999.0);
        QCOMPARE(real->singleStep(), 1.0);
        auto *combo = qobject_cast<QComboBox *>(window.inner(2));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString("Low"));
        QCOMPARE(combo->itemText(2), QString("High"));
        // The items carry no data of their own, so the key's value cannot be taken from the combo
        // box; the editor has to get from index to value by other means.
        QVERIFY(!combo->itemData(0).isValid());
        QCOMPARE(window.editors.at(0)->layout()->contentsMargins(), QMargins());
    }

    // Tabbing through every editor changes nothing: values the spin box
    // cannot show as they are are not written back clamped either.
    void focusPassingWritesNothing()
    {
        Sample sample;
        sample.setCount(1234567890);
        sample.setRatio(1e12);
        sample.setTitle("t");
        sample.writes = 0;
        Window window(&sample, {"count", "ratio", "title", "level"});
        QVERIFY(window.ready());
        // Four Tabs lead from the first editor to the last line edit. The bound of 8 ends the loop
        // if the focus gets stuck, and the check after it then fails.
        window.inner(0)->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 8 && !window.last->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(window.last->hasFocus());
        QCOMPARE(sample.writes, 0);
        QCOMPARE(sample.count(), 1234567890);
        QCOMPARE(sample.ratio(), 1e12);
        // Return in a spin box left as shown writes nothing either.
        QTest::keyClick(window.focusText(1), Qt::Key_Return);
        QTest::keyClick(window.focusText(0), Qt::Key_Return);
        QCOMPARE(sample.writes, 0);
    }

    // An invalid written value means that the key must leave the property alone. That is the case
    // for a string when the focus leaves: it is written on Return, while the spin boxes write on
    // both. The key travels as an int and is cast back for keyClick().
    void writeBack_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("int, Return") << "count" << "-77" << int(Qt::Key_Return) << QVariant(-77);
        QTest::newRow("int, focus leaves") << "count" << "2000000000" << int(Qt::Key_Tab) << QVariant(2000000000);
        QTest::newRow("double, Return") << "ratio" << "2.5" << int(Qt::Key_Return) << QVariant(2.5);
        // 2.5 and -0.125 have exact binary forms and fit into 14 decimals, so they can be compared
        // without a tolerance.
        QTest::newRow("double, focus leaves") << "ratio" << "-0.125" << int(Qt::Key_Tab) << QVariant(-0.125);
        QTest::newRow("string, Return") << "title" << "new" << int(Qt::Key_Return) << QVariant(QString("new"));
        QTest::newRow("string, focus leaves") << "title" << "new" << int(Qt::Key_Tab) << QVariant();
    }
    void writeBack()
    {
        QFETCH(QString, property);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QVariant, written);
        Sample sample;
        sample.setTitle("old");
        sample.writes = 0;
        // Read after the title was set, so in the last row it holds "old", which must survive the
        // typing.
        const QVariant before = sample.property(qPrintable(property));
        Window window(&sample, {property});
        QVERIFY(window.ready());
        QWidget *text = window.focusText(0);
        QTest::keyClicks(text, typed);
        // Typing alone writes nothing; the write belongs to the key that ends the edit.
        QCOMPARE(sample.writes, 0);
        QTest::keyClick(text, Qt::Key(key));
        if (written.isValid()) {
            // A count of 1 also rules out a second write of the same value, which comparing the
            // property would not reveal.
            QCOMPARE(sample.writes, 1);
            QCOMPARE(sample.property(qPrintable(property)), written);
        } else {
            QCOMPARE(sample.writes, 0);
            QCOMPARE(sample.property(qPrintable(property)), before);
        }
    }

    // The property receives the key's value, editorData() the item index.
    void enumeration()
    {
        Sample sample;
        Window window(&sample, {"level"});
        QVERIFY(window.ready());
        auto *combo = qobject_cast<QComboBox *>(window.inner(0));
        QVERIFY(combo);
        combo->setFocus();
        // Each Down moves one item on and writes at once, without Return: Low to Mid, then Mid to
        // High, which makes the two writes counted below.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(sample.level(), Sample::Mid);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(sample.level(), Sample::High);
        QCOMPARE(window.editors.at(0)->editorData(), QVariant(2));
        QCOMPARE(sample.writes, 2);
    }

    // A string is looked up as a key name, with case significant, and a miss leaves no item
    // selected, index -1. An int is taken as the item index. A double is not: 1.0 ends at index 0,
    // as an invalid variant does.
    void enumerationEditorData_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<int>("index");
        QTest::newRow("key name") << QVariant(QString("High")) << 2;
        QTest::newRow("key name, other case") << QVariant(QString("high")) << -1;
        QTest::newRow("unknown name") << QVariant(QString("Top")) << -1;
        QTest::newRow("index") << QVariant(1) << 1;
        QTest::newRow("value as double") << QVariant(1.0) << 0;
        QTest::newRow("invalid") << QVariant() << 0;
    }
    void enumerationEditorData()
    {
        QFETCH(QVariant, data);
        QFETCH(int, index);
        Sample sample;
        Window window(&sample, {"level"});
        window.editors.at(0)->setEditorData(data);
        QCOMPARE(qobject_cast<QComboBox *>(window.inner(0))->currentIndex(), index);
        QCOMPARE(window.editors.at(0)->editorData(), QVariant(index));
        // The index was changed from code, which must not count as a choice by the user, so the
        // property keeps Low even in the row that shows High.
        QCOMPARE(sample.writes, 0);
        QCOMPARE(sample.level(), Sample::Low);
    }

    // The data is converted to the widget's type, so what comes back can differ in type from what
    // went in: a qlonglong 7 returns as int 7, the number 12 as the string "12".
    void setEditorDataWritesNothing_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("int") << "count" << QVariant(5) << QVariant(5);
        QTest::newRow("int from a long") << "count" << QVariant(qlonglong(7)) << QVariant(7);
        QTest::newRow("double") << "ratio" << QVariant(0.5) << QVariant(0.5);
        QTest::newRow("string") << "title" << QVariant(12) << QVariant(QString("12"));
    }
    void setEditorDataWritesNothing()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, data);
        QFETCH(QVariant, shown);
        Sample sample;
        Window window(&sample, {property});
        QVERIFY(window.ready());
        window.editors.at(0)->setEditorData(data);
        QCOMPARE(window.editors.at(0)->editorData(), shown);
        QCOMPARE(sample.writes, 0);
        // What setEditorData showed counts as shown: leaving writes nothing.
        window.inner(0)->setFocus();
        window.last->setFocus();
        QCOMPARE(sample.writes, 0);
    }

    // setValue() and value() work on the property, setEditorData() and editorData() on the widget,
    // and setting one side does not update the other. After setValue(77) the property is 77 and
    // the spin box still shows 3.
    void setValueLeavesWidget()
    {
        Sample sample;
        sample.setCount(3);
        Window window(&sample, {"count"});
        zebPropertyEditor *editor = window.editors.at(0);
        editor->setValue(77);
        QCOMPARE(sample.count(), 77);
        QCOMPARE(editor->value(), QVariant(77));
        QCOMPARE(editor->editorData(), QVariant(3));
        QCOMPARE(qobject_cast<QSpinBox *>(window.inner(0))->value(), 3);
    }

    void readOnly_data()
    {
        QTest::addColumn<QString>("property");
        QTest::newRow("int") << "fixed";
        QTest::newRow("string") << "label";
        QTest::newRow("enum") << "fixedLevel";
    }
    void readOnly()
    {
        QFETCH(QString, property);
        Sample sample;
        Window window(&sample, {property});
        QVERIFY(window.ready());
        QWidget *inner = window.inner(0);
        QVERIFY(inner);
        // Spin boxes and line edits have a read-only mode and stay enabled. A combo box has none,
        // so its editor disables it.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(inner))
            QVERIFY(spin->isReadOnly());
        else if (auto *line = qobject_cast<QLineEdit *>(inner))
            QVERIFY(line->isReadOnly());
        else
            QVERIFY(!inner->isEnabled());
        const QVariant before = window.editors.at(0)->editorData();
        // A disabled widget cannot take the focus, so typing is tried on the enabled ones. The
        // whole text is selected first: if the keys were accepted, "99" would replace it and show
        // up in editorData().
        if (inner->isEnabled()) {
            QWidget *text = window.focusText(0);
            QTest::keyClicks(text, "99");
            QTest::keyClick(text, Qt::Key_Return);
        }
        QCOMPARE(window.editors.at(0)->editorData(), before);
    }

    void withoutObject_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("double") << "double";
        QTest::newRow("integer") << "integer";
        QTest::newRow("string") << "string";
        QTest::newRow("enum") << "enum";
    }
    // Each kind runs twice, with a null object and with a Sample. Both must give an empty shell:
    // no inner widget, no layout, setters without effect and getters that return invalid variants.
    // The creators are called directly because the factory returns null in both cases.
    void withoutObject()
    {
        QFETCH(QString, kind);
        for (QObject *object : {static_cast<QObject *>(nullptr), static_cast<QObject *>(new Sample)}) {
            // Takes the Sample before a failing check can return early. The editor is declared
            // later, so it is destroyed before the object.
            QScopedPointer<QObject> owner(object);
            // ignoreMessage() also fails the test when the message does not come, so it is set up
            // for the null pass alone.
            if (!object)
                QTest::ignoreMessage(QtDebugMsg, "zebPropertyEditor::zebPropertyEditor(const QString &, QObject *, "
                                                 "QWidget *) zebPropertyEditor must be created using a valid QObject.");
            // The object, if any, lacks the property.
            const QString name = "missing";
            QScopedPointer<zebPropertyEditor> editor;
            if (kind == "double")
                editor.reset(createZebPropertyEditorDouble(name, object, nullptr));
            else if (kind == "integer")
                editor.reset(createZebPropertyEditorInteger(name, object, nullptr));
            else if (kind == "string")
                editor.reset(createZebPropertyEditorString(name, object, nullptr));
            else
                editor.reset(createZebPropertyEditorEnum(name, object, nullptr));
            QVERIFY(editor);
            QVERIFY(editor->findChildren<QWidget *>().isEmpty());
            QVERIFY(!editor->layout());
            QCOMPARE(editor->propertyObject(), object);
            editor->setEditorData(5);
            QVERIFY(!editor->editorData().isValid());
            editor->setValue(5);
            QVERIFY(!editor->value().isValid());
            if (object) {
                QCOMPARE(static_cast<Sample *>(object)->writes, 0);
                // QObject::setProperty() adds a dynamic property when the name is not declared, so
                // an empty list shows that setValue(5) did not get that far.
                QVERIFY(object->dynamicPropertyNames().isEmpty());
            }
        }
    }

    void objectDeletedFirst()
    {
        auto *sample = new Sample;
        Window window(sample, {"count", "level"});
        QVERIFY(window.ready());
        QWidget *text = window.focusText(0);
        // Typed before the delete, so that Return has a changed text to commit once the object is
        // gone.
        QTest::keyClicks(text, "5");
        delete sample;
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(!window.editors.at(0)->propertyObject());
        QVERIFY(!window.editors.at(0)->value().isValid());
        // Choosing another item is what makes an enum editor write, here with no object left.
        // Nothing remains to compare; the test passes by getting through this call.
        qobject_cast<QComboBox *>(window.inner(1))->setCurrentIndex(2);
    }
};

QTEST_MAIN(tst_zebPropertyEditor)
#include "tst_zebPropertyEditor.moc"
