/*
 * Checks which actions make a search field emit its signals: typing and clear() report a change,
 * setText() stays silent, and Return ends the editing. Signal spies collect the emissions in
 * order, so the later checks count on from the earlier ones. A second test deletes a focused field
 * and expects no signal from it.
 */
#include <zebSearchField.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

class tst_zebSearchField : public QObject
{
    Q_OBJECT

private slots:
    void signalRules()
    {
        zebSearchField field;
        field.setPlaceholderText("Search");
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(field.height(), 24);
        QCOMPARE(field.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(field.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QLineEdit *edit = field.findChild<QLineEdit *>();
        QCOMPARE(edit->placeholderText(), QStringLiteral("Search"));

        QSignalSpy changed(&field, &zebSearchField::textChanged);
        QSignalSpy finished(&field, &zebSearchField::editingFinished);
        field.setText("set");
        QCOMPARE(field.text(), QStringLiteral("set"));
        QCOMPARE(changed.count(), 0);

        field.clear();
        field.clear();
        // The second clear() reports a change too, although the field was already empty.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toString(), QString());
        QCOMPARE(field.text(), QString());

        field.setFocus();
        QTest::keyClicks(edit, "gre");
        QStringList typed;
        // Entries 0 and 1 come from the two clear() calls, so the typed ones start at 2.
        for (int i = 2; i < changed.count(); ++i)
            typed << changed.at(i).at(0).toString();
        QCOMPARE(typed, (QStringList{"g", "gr", "gre"}));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("gr"));
        QCOMPARE(finished.count(), 0);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
    }

    // The line edit loses the focus while the widget is destroyed, which
    // ends its editing: that late notification must be dropped.
    void nothingAfterDestruction()
    {
        QWidget window;
        QVBoxLayout *layout = new QVBoxLayout(&window);
        zebSearchField *field = new zebSearchField;
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QLineEdit *edit = field->findChild<QLineEdit *>();
        // Without the focus, deleting the field would not end any editing and the test would prove
        // nothing.
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, "abc");
        // Counting starts after the typing, so the expected zeros concern the deletion alone.
        int finished = 0, changed = 0;
        connect(field, &zebSearchField::editingFinished, [&finished] { ++finished; });
        connect(field, &zebSearchField::textChanged, [&changed] { ++changed; });
        delete field;
        QCOMPARE(finished, 0);
        QCOMPARE(changed, 0);
    }
};

QTEST_MAIN(tst_zebSearchField)
#include "tst_zebSearchField.moc"
