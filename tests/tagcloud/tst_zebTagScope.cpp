/*
 * Tests the scope widget and its chips, mostly without a controller. Input leaves the scope as
 * signals: Return in the line edit reports an added tag, a chip's click a removed one, and the
 * tool button a clear. Display goes the other way, with addTag() and clear() changing the scope's
 * tags and render() rebuilding the chips from them. The markup test attaches a controller to close
 * that loop.
 */
#include "fileAccessProbe.h"
#include "tagCloudTraits.h"

#include <QCompleter>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QToolButton>

// A layout item that is no chip stays in the list as a null pointer, so the list's size is the
// number of layout items. A missing well gives an empty list.
template <class T>
static QList<typename T::Chip *> shownChips(typename T::Scope &scope)
{
    QList<typename T::Chip *> out;
    auto *well = scope.template findChild<QWidget *>(QString::fromLatin1(T::wellName));
    for (int i = 0; well && i < well->layout()->count(); ++i)
        out << qobject_cast<typename T::Chip *>(well->layout()->itemAt(i)->widget());
    return out;
}

// The labels are told apart by their place in the chip's child list, count at 0 and text at 1.
// Creating them in another order, or raising one of them, would swap what the two helpers return.
template <class T>
static QLabel *countLabel(typename T::Chip *chip)
{
    return chip->template findChildren<QLabel *>().at(0);
}

template <class T>
static QLabel *textLabel(typename T::Chip *chip)
{
    return chip->template findChildren<QLabel *>().at(1);
}

class tst_zebTagScope : public QObject
{
    Q_OBJECT

    template <class T>
    void chipGeometry()
    {
        typename T::Chip chip;
        // The size hint of a chip that has been given no text yet.
        QCOMPARE(chip.sizeHint(), QSize(130, 24));
        QCOMPARE(countLabel<T>(&chip)->pos(), QPoint(10, 1));
        QVERIFY(countLabel<T>(&chip)->styleSheet().contains(QString::fromLatin1(T::countImage)));
        QVERIFY(countLabel<T>(&chip)->styleSheet().endsWith("padding-right: 0px;color: white;font-size: 10px;"));
        QVERIFY(textLabel<T>(&chip)->styleSheet().contains(QString::fromLatin1(T::lightImage)));

        chip.setText(QStringLiteral("physics"));
        const QFontMetrics metrics(chip.font());
        // Both labels get the text's width plus 24 and the font's height plus 6, and the chip asks
        // for 30 more in width. A text 50 wide in a font 14 high gives labels of 74 by 20 and a
        // hint of 104 by 20.
        const QSize labels(metrics.horizontalAdvance(QStringLiteral("physics")) + 24, metrics.height() + 6);
        QCOMPARE(chip.text(), QStringLiteral("physics"));
        QCOMPARE(textLabel<T>(&chip)->size(), labels);
        QCOMPARE(countLabel<T>(&chip)->size(), labels);
        QCOMPARE(chip.sizeHint(), labels + QSize(30, 0));
        QCOMPARE(countLabel<T>(&chip)->pos(), QPoint(10, 1));
        chip.setCount(7);
        QCOMPARE(countLabel<T>(&chip)->text(), QStringLiteral("7"));
    }

    template <class T>
    void hoverRun()
    {
        QFETCH(bool, counted);
        QWidget window;
        window.resize(300, 100);
        auto *chip = new typename T::Chip(&window);
        chip->setText(QStringLiteral("physics"));
        if (counted)
            chip->setCount(3);
        chip->move(20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel *count = countLabel<T>(chip);

        // The events are sent straight to the chip, so the result does not hang on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(chip, &enter);
        if (counted) {
            // The label takes time to slide from x 10 to x 30, so its position is polled.
            QTRY_COMPARE(count->pos(), QPoint(30, 1));
        } else {
            // A polled comparison would pass at once here, because the label already stands at 10.
            // Waiting first gives an unwanted slide the time to show.
            QTest::qWait(300);
            QCOMPARE(count->pos(), QPoint(10, 1));
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chip, &leave);
        QTRY_COMPARE(count->pos(), QPoint(10, 1));
    }

    template <class T>
    void releaseRun()
    {
        QFETCH(int, button);
        typename T::Chip chip;
        chip.setText(QStringLiteral("x"));
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        QSignalSpy clicked(&chip, SIGNAL(clicked()));
        // Any button's release counts, wherever the pointer then is.
        QTest::mousePress(&chip, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&chip, Qt::MouseButton(button), Qt::NoModifier, QPoint(500, 500));
        QCOMPARE(clicked.count(), 1);
    }

    template <class T>
    void structure()
    {
        typename T::Scope scope;
        QCOMPARE(scope.sizeHint(), QSize(100, 24));
        auto *header = scope.template findChild<QFrame *>(QString::fromLatin1(T::headerName));
        auto *well = scope.template findChild<QFrame *>(QString::fromLatin1(T::wellName));
        // Both frames are dereferenced below, so a failed lookup has to stop the test here.
        QVERIFY(header && well);
        QCOMPARE(well->minimumHeight(), 50);
        QCOMPARE(well->layout()->spacing(), 0);
        QCOMPARE(well->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
        QVERIFY(qobject_cast<typename T::Layout *>(well->layout()));
        QCOMPARE(header->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(scope.template findChild<QLineEdit *>()->height(), 21);
    }

    template <class T>
    void signalsRun()
    {
        typename T::Scope scope;
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        QSignalSpy added(&scope, SIGNAL(tagAdded(QString)));
        QSignalSpy cleared(&scope, SIGNAL(cleared()));
        auto *edit = scope.template findChild<QLineEdit *>();

        // An empty line asks for nothing.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(added.count(), 0);
        QTest::keyClicks(edit, QStringLiteral("physics"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("physics"));
        // Return also empties the line, so a second Return would not report the same tag again.
        QCOMPARE(edit->text(), QString());

        // The button is looked up by type alone. A further tool button in the scope could be found
        // in its place.
        QTest::mouseClick(scope.template findChild<QToolButton *>(), Qt::LeftButton);
        QCOMPARE(cleared.count(), 1);
    }

    template <class T>
    void rendering()
    {
        typename T::Scope scope;
        scope.addTag(QStringLiteral("y"), 2);
        scope.addTag(QStringLiteral("y"), 3); // the later count holds for both
        // Added without a count, this tag gets a chip whose count label stays empty.
        scope.addTag(QStringLiteral("w"));
        scope.render();
        QList<typename T::Chip *> chips = shownChips<T>(scope);
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips.at(0)->text(), QStringLiteral("y"));
        QCOMPARE(chips.at(1)->text(), QStringLiteral("y"));
        QCOMPARE(countLabel<T>(chips.at(1))->text(), QStringLiteral("3"));
        QCOMPARE(countLabel<T>(chips.at(2))->text(), QString());

        QSignalSpy removed(&scope, SIGNAL(tagRemoved(QString)));
        // Emitting the chip's signal skips the mouse handling. The scope answers by reporting the
        // text and leaves its chips as they are; taking the tag out is up to whoever listens.
        emit chips.at(2)->clicked();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("w"));
        QCOMPARE(shownChips<T>(scope).size(), 3); // gone only on the next render

        // clear() alone leaves the chips on show.
        scope.clear();
        QCOMPARE(shownChips<T>(scope).size(), 3);
        scope.render();
        QCOMPARE(shownChips<T>(scope).size(), 0);

        // The tags reach the completer sorted: b, A, a comes back as A, a, b.
        scope.setTags({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")});
        auto *model = qobject_cast<QStringListModel *>(scope.template findChild<QLineEdit *>()->completer()->model());
        QCOMPARE(model->stringList(), (QStringList{"A", "a", "b"}));
    }

    // A filter is shown as typed: markup in it is neither rendered nor
    // made to fetch the file it names.
    template <class T>
    void typedMarkupRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The img tag typed below names this fifo, so a label that took the text for HTML would
        // open it for reading.
        FifoWatch fifo(dir.filePath(QStringLiteral("fifo")));
        QVERIFY(fifo.isValid());
        const QString typed = QStringLiteral("<b>x</b><img src=\"%1\">").arg(dir.filePath(QStringLiteral("fifo")));

        typename T::Controller controller;
        typename T::Scope scope;
        // The scope alone reports a typed tag without showing it. The attached controller turns
        // that signal into a filter and renders the chip this test looks at.
        controller.attach(&scope);
        scope.resize(600, 120);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        QLineEdit *edit = scope.template findChild<QLineEdit *>();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        const QList<typename T::Chip *> chips = shownChips<T>(scope);
        QCOMPARE(chips.size(), 1);
        QTRY_VERIFY(chips.at(0)->isVisible());
        scope.grab(); // lays the chip out and paints it
        QCOMPARE(fifo.readers(), 0);
        QCOMPARE(chips.at(0)->text(), typed);
        // QLabel's default text format guesses whether a text is rich, and this one would pass for
        // markup, so the format has to be set to plain.
        QCOMPARE(textLabel<T>(chips.at(0))->textFormat(), Qt::PlainText);
    }

    template <class T>
    void themesRun()
    {
        QFETCH(int, theme);
        typename T::Scope scope;
        // The theme is chosen while the scope has no chips, so this checks that chips made later
        // take it on.
        T::scopeTheme(&scope, theme);
        scope.addTag(QStringLiteral("x"), 1);
        scope.render();
        QLabel *text = textLabel<T>(shownChips<T>(scope).at(0));
        // On failure the message prints the style sheet found, which a plain QVERIFY would not.
        QVERIFY2(text->styleSheet().startsWith(QStringLiteral("border-image: url(") + T::chipImage(theme) + ") 3 10 3 10;"),
                 qPrintable(text->styleSheet()));
    }

private slots:
    void chipGeometry_data() { ZEB_GENERATIONS_DATA(); }
    void chipGeometry() { ZEB_RUN(chipGeometry); }

    void hover_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<bool>("counted");
        ZEB_BOTH_ROWS("with count", << true);
        ZEB_BOTH_ROWS("without count", << false);
    }
    void hover() { ZEB_RUN(hoverRun); }

    void release_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("button");
        ZEB_BOTH_ROWS("left", << int(Qt::LeftButton));
        ZEB_BOTH_ROWS("right", << int(Qt::RightButton));
    }
    void release() { ZEB_RUN(releaseRun); }

    void structure_data() { ZEB_GENERATIONS_DATA(); }
    void structure() { ZEB_RUN(structure); }

    void signalsOfTheHeader_data() { ZEB_GENERATIONS_DATA(); }
    void signalsOfTheHeader() { ZEB_RUN(signalsRun); }

    void rendering_data() { ZEB_GENERATIONS_DATA(); }
    void rendering() { ZEB_RUN(rendering); }

    void typedMarkup_data() { ZEB_GENERATIONS_DATA(); }
    void typedMarkup() { ZEB_RUN(typedMarkupRun); }

    // The same number means different themes in the two generations: 1 is setBlue in the older and
    // setDark in the newer. Just the default can share a row, and the others name their generation
    // themselves.
    void themes_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("theme");
        ZEB_BOTH_ROWS("default", << 0);
        QTest::newRow("older: setBlue") << Generation::Older << 1;
        QTest::newRow("older: setDark") << Generation::Older << 2;
        QTest::newRow("newer: setDark") << Generation::Newer << 1;
        QTest::newRow("newer: setDoom") << Generation::Newer << 2;
        QTest::newRow("newer: both") << Generation::Newer << 3;
    }
    void themes() { ZEB_RUN(themesRun); }
};

// The class is defined in this source, so its moc output has to be included here, after the
// definition.
QTEST_MAIN(tst_zebTagScope)
#include "tst_zebTagScope.moc"
