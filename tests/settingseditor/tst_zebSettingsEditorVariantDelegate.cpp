/*
 * Drives a settings editor's item delegate through a real tree widget, with mouse and key events,
 * and checks what ends up in the cell. A value goes in as a QVariant, the delegate turns it into
 * text for the cell and the line edit, and the committed text has to come back as a value of the
 * same type. Each case builds its own DelegateFixture, waits for the window, opens the editor with
 * a double click, types, and commits or gives up. Only once the editor is gone are the cell's text
 * and value read. Other cases cover painting, memory use and the static text conversion.
 */
#include <zebSettingsEditorVariantDelegate.h>

#include <QColor>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <sys/resource.h>

// The view's state (an editor open or not) is what the user sees.
class Tree : public QTreeWidget
{
public:
    // QAbstractItemView::state() is protected, so a subclass is needed to let the tests read it.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

// Text for failure messages: QDebug's form of a QVariant names the type as well as the content, so
// a value of the wrong type can be told from a wrong value.
static QString describe(const QVariant &value)
{
    QString text;
    // The QDebug temporary is destroyed at the end of this statement, which flushes its output, so
    // the text is complete before it is returned.
    QDebug(&text) << value;
    return text;
}

// A three-column tree with the delegate, one row whose value cell holds the
// value under test; the editor is opened and fed as a user would.
class DelegateFixture
{
public:
    // Builds the row the way the delegate expects to find it: key, type name, then the value cell
    // with its text in the display role and the QVariant itself in Qt::UserRole. The tree is
    // parent of both delegate and item and frees them.
    explicit DelegateFixture(const QVariant &value)
    {
        tree.setColumnCount(3);
        tree.setItemDelegate(new zebSettingsEditorVariantDelegate(&tree));
        item = new QTreeWidgetItem(&tree);
        item->setText(0, "key");
        // An invalid QVariant has no type name to convert, so the word is supplied here.
        item->setText(1, value.isValid() ? QString::fromLatin1(value.typeName()) : QString("Invalid"));
        item->setText(2, zebSettingsEditorVariantDelegate::displayText(value));
        item->setData(2, Qt::UserRole, value);
        // Tree widget items are not editable by default. The flag holds for the whole row, so when
        // a double click on column 0 or 1 opens nothing, it is the delegate that declined and not
        // the item.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // Fixed sizes give the value cell the same rectangle in every fixture, without which the
        // pixel comparison in hugeValuePaintedCut could not work.
        tree.resize(640, 200);
        tree.header()->resizeSection(0, 120);
        tree.header()->resizeSection(1, 120);
        tree.show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&tree); }

    // Viewport coordinates of one cell. The item's visual rectangle spans all columns, so only its
    // top and height are used; the left edge and width come from the header section.
    QRect cellRect(int column) const
    {
        const QRect row = tree.visualItemRect(item);
        return QRect(tree.header()->sectionViewportPosition(column), row.top(), tree.header()->sectionSize(column),
                     row.height());
    }

    // Double-clicks the cell; the open editor, or null.
    QLineEdit *openEditor(int column = 2)
    {
        const QPoint where = cellRect(column).center();
        // A double click, as the platform delivers it: press, release, then
        // the second press as a double click.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, where);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, where);
        // An open editor is a child of the viewport, not of the tree's item, so this search finds
        // it, and gives null when the double click opened none.
        return tree.viewport()->findChild<QLineEdit *>();
    }

    // Waits until the editor is closed and gone.
    bool closed(QLineEdit *editor)
    {
        // QPointer turns null when the widget is destroyed. A closed editor is deleted later from
        // the event loop, which qWaitFor keeps running for up to five seconds.
        QPointer<QLineEdit> guard(editor);
        if (!QTest::qWaitFor([&] { return guard.isNull(); }, 5000))
            return false;
        // The editor being gone is not enough: the view must also have left its editing state, or
        // it would not be ready for another edit.
        return !tree.editing();
    }

    QVariant value() const { return item->data(2, Qt::UserRole); }
    QString text() const { return item->text(2); }

    Tree tree;
    // Owned by the tree; valid as long as the fixture lives.
    QTreeWidgetItem *item = nullptr;
};

// Types the text key by key; characters beyond ASCII arrive as a keyboard
// layout or input method delivers them, as key events carrying the text.
static void typeText(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(editor, char(c.unicode()));
        } else {
            // No key code exists for an arbitrary character, so the key is unknown and the line
            // edit goes by the event's text. The events are sent straight to the editor, without
            // passing through the window system.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }
}

// Select all, so that the first character typed takes the place of the old text. An empty text has
// no such character, hence the Backspace.
static void replaceText(QLineEdit *editor, const QString &text)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        typeText(editor, text);
}

// Comparing with == alone is too lenient, since QVariant converts between numeric types: an int 7
// equals a qlonglong 7. The type check catches an editor that stores the right number under
// another type.
static bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.userType() == b.userType() && a == b;
}

// The most memory the process has held so far.
static qint64 peakKiB()
{
    // ru_maxrss is a high-water mark that does not fall when memory is freed, so the difference of
    // two readings shows the growth of the peak, including buffers already released. A failed call
    // gives 0.
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? qint64(usage.ru_maxrss) : 0;
}

// Qt Test runs the private slots in order of declaration; a slot named like another with _data
// added supplies the rows its partner is run with.
class tst_zebSettingsEditorVariantDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the value at the start, the keys typed, and the value and text expected
    // afterwards. Where the edit is to be refused, the last two repeat the starting value, so a
    // text left behind without its value would be noticed as well.
    void edit_data()
    {
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");

        QTest::newRow("bool TRUE") << QVariant(false) << "TRUE" << QVariant(true) << "true";
        QTest::newRow("bool False") << QVariant(true) << "False" << QVariant(false) << "false";
        QTest::newRow("bool yes refused") << QVariant(true) << "yes" << QVariant(true) << "true";
        QTest::newRow("int") << QVariant(7) << "-42" << QVariant(-42) << "-42";
        QTest::newRow("int emptied keeps old") << QVariant(7) << "" << QVariant(7) << "7";
        QTest::newRow("int lone minus keeps old") << QVariant(7) << "-" << QVariant(7) << "7";
        // Digits alone do not make an int: 99999999999 is above 2147483647, and the old 7 has to
        // stay rather than a wrapped or cut number.
        QTest::newRow("int beyond range keeps old") << QVariant(7) << "99999999999" << QVariant(7) << "7";
        QTest::newRow("int letters refused") << QVariant(7) << "x" << QVariant(7) << "7";
        // 4000000000 is too large for an int but fits a uint, whose maximum is 4294967295, so a
        // conversion by way of int would fail here.
        QTest::newRow("uint") << QVariant(3u) << "4000000000" << QVariant(4000000000u) << "4000000000";
        QTest::newRow("uint emptied keeps old") << QVariant(3u) << "" << QVariant(3u) << "3";
        QTest::newRow("longlong") << QVariant(qlonglong(1)) << "-9000000000" << QVariant(qlonglong(-9000000000LL))
                                  << "-9000000000";
        // This number has 20 digits, as has the largest 64-bit value in the next row, so counting
        // digits cannot tell them apart; the conversion itself has to notice the overflow.
        QTest::newRow("ulonglong 20 digits keeps old")
            << QVariant(qulonglong(5)) << "99999999999999999999" << QVariant(qulonglong(5)) << "5";
        QTest::newRow("ulonglong max") << QVariant(qulonglong(5)) << "18446744073709551615"
                                       << QVariant(qulonglong(18446744073709551615ULL)) << "18446744073709551615";
        QTest::newRow("double") << QVariant(1.5) << "2.25" << QVariant(2.25) << "2.25";
        QTest::newRow("double no number keeps old") << QVariant(1.5) << "abc" << QVariant(1.5) << "1.5";
        QTest::newRow("double emptied keeps old") << QVariant(1.5) << "" << QVariant(1.5) << "1.5";
        QTest::newRow("char") << QVariant(QChar('a')) << "x" << QVariant(QChar('x')) << "x";
        // A QChar holds one character: x is taken, y is refused, and Return stores the x.
        QTest::newRow("char second character refused") << QVariant(QChar('a')) << "xy" << QVariant(QChar('x')) << "x";
        QTest::newRow("char emptied stores nothing") << QVariant(QChar('a')) << "" << QVariant(QChar('a')) << "a";
        QTest::newRow("string") << QVariant(QString("old")) << "hello, world" << QVariant(QString("hello, world"))
                                << "hello, world";
        // Empty parts count as items: "a,b," splits into a, b and an empty string, and dropping
        // the last one would change the list.
        QTest::newRow("string list trailing comma")
            << QVariant(QStringList{"x"}) << "a,b," << QVariant(QStringList{"a", "b", ""}) << "a,b,";
        QTest::newRow("string list inner empty")
            << QVariant(QStringList{"x"}) << "a,,b" << QVariant(QStringList{"a", "", "b"}) << "a,,b";
        QTest::newRow("byte array latin-1")
            << QVariant(QByteArray("ab")) << QString::fromLatin1("d\xe9j\xe0") << QVariant(QByteArray("d\xe9j\xe0"))
            << QString::fromLatin1("d\xe9j\xe0");
        // The euro sign, U+20AC, has no Latin-1 byte. It must not get into the text, where it
        // could only be stored as some other byte.
        QTest::newRow("byte array beyond latin-1 refused")
            << QVariant(QByteArray("ab")) << QString::fromUtf8("\xe2\x82\xac") << QVariant(QByteArray("ab")) << "ab";
        QTest::newRow("date") << QVariant(QDate(2020, 1, 1)) << "2024-02-29" << QVariant(QDate(2024, 2, 29))
                              << "2024-02-29";
        // The text has the shape of a date but names no day; 2024-02-29 in the row above is valid
        // because 2024 is a leap year.
        QTest::newRow("date 30th of February keeps old")
            << QVariant(QDate(2020, 1, 1)) << "2023-02-30" << QVariant(QDate(2020, 1, 1)) << "2020-01-01";
        QTest::newRow("time") << QVariant(QTime(1, 2, 3)) << "10:20:30" << QVariant(QTime(10, 20, 30)) << "10:20:30";
        QTest::newRow("time 25 o'clock keeps old")
            << QVariant(QTime(1, 2, 3)) << "25:00:00" << QVariant(QTime(1, 2, 3)) << "01:02:03";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))) << "2023-05-06T07:08:09"
                                   << QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9))) << "2023-05-06T07:08:09";
        // The four numbers are x, y, width and height, not the two corners; only some of them
        // being negative must not upset the parsing.
        QTest::newRow("rect negative x") << QVariant(QRect(0, 0, 1, 1)) << "(-5,10,20,30)"
                                         << QVariant(QRect(-5, 10, 20, 30)) << "(-5,10,20,30)";
        QTest::newRow("rect empty capture keeps old")
            << QVariant(QRect(1, 2, 3, 4)) << "(,10,20,30)" << QVariant(QRect(1, 2, 3, 4)) << "(1,2,3,4)";
        QTest::newRow("rect lone minus keeps old")
            << QVariant(QRect(1, 2, 3, 4)) << "(-,10,20,30)" << QVariant(QRect(1, 2, 3, 4)) << "(1,2,3,4)";
        // Well formed, yet the third number does not fit an int. The whole edit is dropped, so the
        // other three numbers are not stored either.
        QTest::newRow("rect beyond int keeps old")
            << QVariant(QRect(1, 2, 3, 4)) << "(1,2,99999999999,4)" << QVariant(QRect(1, 2, 3, 4)) << "(1,2,3,4)";
        QTest::newRow("size") << QVariant(QSize(1, 1)) << "(640,480)" << QVariant(QSize(640, 480)) << "(640,480)";
        QTest::newRow("size empty capture keeps old")
            << QVariant(QSize(1, 1)) << "(640,)" << QVariant(QSize(1, 1)) << "(1,1)";
        QTest::newRow("point") << QVariant(QPoint(0, 0)) << "(-1,2)" << QVariant(QPoint(-1, 2)) << "(-1,2)";
        QTest::newRow("point beyond int keeps old")
            << QVariant(QPoint(3, 4)) << "(3000000000,1)" << QVariant(QPoint(3, 4)) << "(3,4)";
        // Colours differ from the geometry types: a component that is too large is capped at 255
        // instead of the edit being dropped, so 300 becomes 255. The next row wants the same for a
        // number beyond int, while a missing component still keeps the old colour.
        QTest::newRow("color cap") << QVariant(QColor(1, 2, 3, 4)) << "(300,20,30,40)"
                                   << QVariant(QColor(255, 20, 30, 40)) << "(255,20,30,40)";
        QTest::newRow("color cap beyond int") << QVariant(QColor(1, 2, 3, 4)) << "(1,99999999999,3,4)"
                                              << QVariant(QColor(1, 255, 3, 4)) << "(1,255,3,4)";
        QTest::newRow("color empty capture keeps old")
            << QVariant(QColor(1, 2, 3, 4)) << "(,2,3,4)" << QVariant(QColor(1, 2, 3, 4)) << "(1,2,3,4)";
    }
    // Runs one edit from double click to closed editor. Both ways out, a commit by Return and an
    // Escape after a refused Return, end in the same checks, so a row need not say which one it
    // takes.
    void edit()
    {
        QFETCH(QVariant, initial);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);

        DelegateFixture fixture(initial);
        QVERIFY(fixture.exposed());
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        // The editor has to start from the same text the cell shows.
        QCOMPARE(editor->text(), zebSettingsEditorVariantDelegate::displayText(initial));
        replaceText(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return on text its validator does not accept keeps the editor open;
        // leaving it then closes it the way a user gives up.
        QCoreApplication::processEvents();
        if (fixture.tree.viewport()->findChild<QLineEdit *>())
            QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(fixture.closed(editor));

        QVERIFY2(sameValue(fixture.value(), stored),
                 qPrintable(QString("stored %1").arg(describe(fixture.value()))));
        QCOMPARE(fixture.text(), shown);
    }

    // What the editor shows can be stored again and gives the same value;
    // byte arrays come back byte for byte, also where they hold NUL or
    // bytes that are not UTF-8.
    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("rect") << QVariant(QRect(-7, 8, 900, 1000));
        QTest::newRow("size") << QVariant(QSize(-1, 65536));
        // The ends of the int range, or one short of it: the sign and all ten digits have to
        // survive.
        QTest::newRow("point") << QVariant(QPoint(-2147483647, 2147483647));
        QTest::newRow("color") << QVariant(QColor(0, 128, 255, 7));
        // The length is passed explicitly because the constructor would otherwise stop at the
        // first NUL and leave a single byte.
        QTest::newRow("bytes with NUL") << QVariant(QByteArray("a\0b\0c", 5));
        QTest::newRow("bytes not UTF-8") << QVariant(QByteArray("a\x00\xff\xc3\xa9z", 6));
        QTest::newRow("bytes of a UTF-8 text") << QVariant(QByteArray("h\xc3\xa9llo w\xc3\xb6rld"));
        QTest::newRow("bytes of all values") << QVariant([] {
            QByteArray all;
            for (int i = 0; i < 256; ++i)
                all.append(char(i));
            // The last character of each text is deleted and typed again by roundTrip, so the row
            // ends in a plain letter instead of byte 255.
            return all.append('z');
        }());
    }
    // For the bracketed types the Backspace removes the closing bracket, so this also checks that
    // the editor puts up with an incomplete text while the user is typing.
    void roundTrip()
    {
        QFETCH(QVariant, value);
        DelegateFixture fixture(value);
        QVERIFY(fixture.exposed());
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        const QString text = editor->text();
        // Retype the last character: the text is modified, yet the same.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Backspace);
        typeText(editor, text.right(1));
        // An untouched editor stores nothing, as unchangedEditorStoresNothing checks, so the text
        // has to count as modified for the commit to mean anything.
        QVERIFY(editor->isModified());
        QCOMPARE(editor->text(), text);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture.closed(editor));
        QVERIFY2(sameValue(fixture.value(), value), qPrintable(describe(fixture.value())));
        QCOMPARE(fixture.text(), text);
    }

    // Inserts two letters in front of bytes that include a NUL and are not valid UTF-8. The five
    // old bytes must follow unchanged, giving seven in all.
    void editedBytesKeepTheRest()
    {
        const QByteArray bytes("\x01\x00\xfe\xff\xc3", 5);
        DelegateFixture fixture(bytes);
        QVERIFY(fixture.exposed());
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        // Home also drops any selection, so the letters are inserted rather than typed over the
        // old text.
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClicks(editor, "ok");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture.closed(editor));
        QCOMPARE(fixture.value().toByteArray(), QByteArray("ok") + bytes);
    }

    // A value far longer than a row shows reaches the editor whole, and an
    // edit stores it whole with the change.
    void longValueEditedWhole_data()
    {
        // Each text has 100000 characters, and the list comes to 200001 with its comma.
        // QLineEdit's default maximum length is 32767, which would cut all of them.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("edited"); // after an x typed at its end
        const QString text = QString("0123456789").repeated(10000);
        QTest::newRow("string") << QVariant(text) << QVariant(text + "x");
        QTest::newRow("byte array") << QVariant(text.toLatin1()) << QVariant(text.toLatin1() + "x");
        // The x lands at the end of the joined text and so belongs to the last item only.
        QTest::newRow("string list") << QVariant(QStringList{text, text}) << QVariant(QStringList{text, text + "x"});
    }
    void longValueEditedWhole()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, edited);
        DelegateFixture fixture(value);
        QVERIFY(fixture.exposed());
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        // Sizes are compared first, so that a cut text is reported as two numbers instead of two
        // enormous strings.
        QCOMPARE(editor->text().size(), zebSettingsEditorVariantDelegate::displayText(value).size());
        QCOMPARE(editor->text(), zebSettingsEditorVariantDelegate::displayText(value));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, 'x');
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture.closed(editor));
        QVERIFY(sameValue(fixture.value(), edited));
        QCOMPARE(fixture.text(), zebSettingsEditorVariantDelegate::displayText(edited));
    }

    // A value of millions of characters is painted as its start and an
    // ellipsis, like any text too long for its cell, without the whole text
    // being laid out: painting it costs no memory in the value's length.
    void hugeValuePaintedCut_data()
    {
        // Each row pairs a repeated part with a short text that must give the same picture. The
        // 2200 characters of the first are already too wide for the cell and get an ellipsis too;
        // in the second only the first line may show, with the ellipsis in place of the rest.
        QTest::addColumn<QString>("part");     // repeated to millions of characters
        QTest::addColumn<QString>("lookAlike"); // a short text that paints the same
        const QString line = QString("value text ").repeated(200);
        QTest::newRow("one line") << line << line;
        QTest::newRow("many lines") << QString("a line\n") << QString("a line") + QChar(0x2026);
    }
    void hugeValuePaintedCut()
    {
        QFETCH(QString, part);
        QFETCH(QString, lookAlike);
        // About 16.7 million characters: the 7-character part, for example, is repeated 2396745
        // times, which makes 16777215.
        const QString huge = part.repeated(int((1 << 24) / part.size()));
        // QString uses two bytes per character, so this is the size of one full copy, 32767 KiB
        // for either row. The peak has to grow by less than that.
        const qint64 hugeKiB = qint64(huge.size()) * 2 / 1024;

        // Read after the huge string is built, so its own memory is not counted as painting.
        const qint64 before = peakKiB();
        DelegateFixture fixture(huge);
        QVERIFY(fixture.exposed());
        const QImage shown = fixture.tree.viewport()->grab(fixture.cellRect(2)).toImage();
        const QModelIndex cell = fixture.tree.model()->index(0, 2);
        // The size hint is asked for before the second reading because measuring a text can cost
        // as much as painting it.
        const QSize hint = fixture.tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), cell);
        const qint64 grown = peakKiB() - before;
        QVERIFY2(grown < hugeKiB, qPrintable(QString("painting grew the peak by %1 KiB").arg(grown)));
        // The cell keeps the whole value and its text.
        QCOMPARE(fixture.text(), huge);
        QCOMPARE(fixture.value().toString(), huge);

        DelegateFixture small(lookAlike);
        QVERIFY(small.exposed());
        QCOMPARE(shown, small.tree.viewport()->grab(small.cellRect(2)).toImage());
        const QModelIndex smallCell = small.tree.model()->index(0, 2);
        // Only the height has to agree: the many-line value may not ask for a taller row than its
        // one-line counterpart.
        QCOMPARE(hint.height(), small.tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), smallCell).height());
    }

    void noEditor_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << 2 << "<QVariantMap>";
        QTest::newRow("url") << QVariant(QUrl("http://example.org")) << 2 << "<QUrl>";
        QTest::newRow("invalid") << QVariant() << 2 << "<Invalid>";
        // Joined, this list reads "a,b,c" and would come back as three items instead of two. It is
        // shown as usual but gets no editor, since even a small edit would change its structure.
        QTest::newRow("list with a comma in an item") << QVariant(QStringList{"a,b", "c"}) << 2 << "a,b,c";
        // An int can be edited, but only in the value column. The text expected is still that of
        // column 2, whichever column was clicked.
        QTest::newRow("name column") << QVariant(5) << 0 << "5";
        QTest::newRow("type column") << QVariant(5) << 1 << "5";
    }
    void noEditor()
    {
        QFETCH(QVariant, value);
        QFETCH(int, column);
        QFETCH(QString, shown);
        DelegateFixture fixture(value);
        QVERIFY(fixture.exposed());
        QVERIFY(!fixture.openEditor(column));
        QVERIFY(!fixture.tree.editing());
        QCOMPARE(fixture.text(), shown);
    }

    void unchangedEditorStoresNothing_data()
    {
        QTest::addColumn<QVariant>("value");
        // True means that Return is pressed. The focus row has false although it asks the view for
        // a commit too, by way of the delegate's signals.
        QTest::addColumn<bool>("commit");
        QTest::newRow("int, Return") << QVariant(3) << true;
        QTest::newRow("double, Return") << QVariant(0.1) << true;
        QTest::newRow("bytes, Return") << QVariant(QByteArray("\xff", 1)) << true;
        QTest::newRow("int, Escape") << QVariant(3) << false;
        QTest::newRow("list, focus lost") << QVariant(QStringList{"a"}) << false;
    }
    void unchangedEditorStoresNothing()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, commit);
        DelegateFixture fixture(value);
        QVERIFY(fixture.exposed());
        int changes = 0;
        // Connected after the fixture has filled the row, so only changes made by the editor are
        // counted.
        QObject::connect(&fixture.tree, &QTreeWidget::itemChanged, [&] { ++changes; });
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        if (commit) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (QTest::currentDataTag() == QLatin1String("int, Escape")) {
            QTest::keyClicks(editor, "9");
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            // Emits by name the signals a delegate sends when its editor loses focus. The commit
            // has to come first, since the view forgets the editor once it is closed.
            QMetaObject::invokeMethod(fixture.tree.itemDelegate(), "commitData", Q_ARG(QWidget *, editor));
            QMetaObject::invokeMethod(fixture.tree.itemDelegate(), "closeEditor", Q_ARG(QWidget *, editor));
        }
        QVERIFY(fixture.closed(editor));
        // Storing an equal value again would not pass: the cell may not report any change at all.
        QCOMPARE(changes, 0);
        QVERIFY(sameValue(fixture.value(), value));
    }

    // The text is written before the value, each as a change of the cell.
    void writesTextThenValue()
    {
        DelegateFixture fixture(QVariant(1));
        QVERIFY(fixture.exposed());
        QList<QPair<QString, QVariant>> seen;
        QObject::connect(&fixture.tree, &QTreeWidget::itemChanged, [&](QTreeWidgetItem *item, int) {
            seen.append({item->text(2), item->data(2, Qt::UserRole)});
        });
        QLineEdit *editor = fixture.openEditor();
        QVERIFY(editor);
        replaceText(editor, "2");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture.closed(editor));
        QCOMPARE(seen.count(), 2);
        QCOMPARE(seen.at(0).first, QString("2"));
        QCOMPARE(seen.at(0).second, QVariant(1));
        QCOMPARE(seen.at(1).second, QVariant(2));
    }

    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("supported");
        QTest::newRow("invalid") << QVariant() << "<Invalid>" << false;
        QTest::newRow("bool") << QVariant(true) << "true" << true;
        QTest::newRow("double") << QVariant(0.1) << "0.1" << true;
        QTest::newRow("char") << QVariant(QChar(0xe9)) << QString(QChar(0xe9)) << true;
        QTest::newRow("string list") << QVariant(QStringList{"a", "", "b"}) << "a,,b" << true;
        QTest::newRow("empty string list") << QVariant(QStringList{}) << "" << true;
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))) << "2001-02-03T04:05:06"
                                   << true;
        QTest::newRow("rect") << QVariant(QRect(1, 2, 3, 4)) << "(1,2,3,4)" << true;
        QTest::newRow("color") << QVariant(QColor(Qt::red)) << "(255,0,0,255)" << true;
        // Two bytes are shown as two Latin-1 characters, even though together they would form one
        // character in UTF-8.
        QTest::newRow("byte array") << QVariant(QByteArray("\xc3\xa9", 2)) << QString::fromLatin1("\xc3\xa9") << true;
        QTest::newRow("map") << QVariant(QVariantMap()) << "<QVariantMap>" << false;
        QTest::newRow("variant list") << QVariant(QVariantList{1}) << "<QVariantList>" << false;
        QTest::newRow("font") << QVariant(QFont()) << "<QFont>" << false;
    }
    void displayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, supported);
        QCOMPARE(zebSettingsEditorVariantDelegate::displayText(value), text);
        // Support is decided by type alone. A string list counts as supported even when an item
        // with a comma keeps it from being edited.
        QCOMPARE(zebSettingsEditorVariantDelegate::isSupportedType(value.type()), supported);
    }

    // An unsupported value is drawn greyed out, a supported one in the
    // normal text colour.
    void unsupportedValuePaintedDisabled_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("map") << QVariant(QVariantMap{{"k", 1}}) << true;
        // A string with the same characters as the map's placeholder: both rows draw the same
        // text, so only the colour can differ.
        QTest::newRow("string") << QVariant(QString("<QVariantMap>")) << false;
    }
    void unsupportedValuePaintedDisabled()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, disabled);
        DelegateFixture fixture(value);
        if (!disabled)
            fixture.item->setText(2, "<QVariantMap>");
        QVERIFY(fixture.exposed());
        const QImage image = fixture.tree.viewport()->grab(fixture.cellRect(2)).toImage();
        // The darkest pixel stands for the text colour, since the edges of smoothed letters are
        // blended with the lighter background. This relies on a palette with dark text on light.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        const QPalette palette = fixture.tree.palette();
        const int enabledGray = qGray(palette.color(QPalette::Active, QPalette::Text).rgb());
        const int disabledGray = qGray(palette.color(QPalette::Disabled, QPalette::Text).rgb());
        // The two limits below only exclude each other if the colours are far enough apart. With
        // grays of 0 and 120, for example, normal text has to reach 30 or darker, and greyed text
        // has to stay at 110 or lighter.
        QVERIFY(disabledGray - enabledGray > 60);
        if (disabled)
            QVERIFY2(darkest >= disabledGray - 10, qPrintable(QString::number(darkest)));
        else
            QVERIFY2(darkest <= enabledGray + 30, qPrintable(QString::number(darkest)));
    }
};

// Supplies main() with the application object that widgets need. The class and its Q_OBJECT are in
// a source file and not in a header, so the generated moc code is included after it.
QTEST_MAIN(tst_zebSettingsEditorVariantDelegate)
#include "tst_zebSettingsEditorVariantDelegate.moc"
