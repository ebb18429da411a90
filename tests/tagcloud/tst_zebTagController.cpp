/*
 * Runs a tag controller together with a cloud, a scope and a list view, and checks what each shows
 * once items and filters have changed. The bodies are templates over a traits type T that names
 * the widget types, so one body serves more than one generation of them; the private slots at the
 * end of the class run them through ZEB_RUN. Items go into the controller directly, while filters
 * arrive through its methods, a cloud link, a chip click or the scope's line edit. The helpers
 * read the result back from the widgets themselves, so a comparison covers the controller's
 * rendering as well as its filtering.
 */
#include "tagCloudTraits.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>

using Counted = QPair<QString, int>;

// Reads the names in row order, so comparing the result checks the order of the list as well as
// its members.
template <class T>
static QStringList listed(typename T::View &view)
{
    QStringList names;
    for (int i = 0; i < view.list()->count(); ++i)
        names << view.list()->item(i)->text();
    return names;
}

// The chips on show in the scope's well, in layout order, with the count
// each shows (-1 for none).
template <class T>
static QList<Counted> chips(typename T::Scope &scope)
{
    QList<Counted> out;
    auto *well = scope.template findChild<QWidget *>(QString::fromLatin1(T::wellName));
    // A scope with no well or no layout gives the same empty list as a well without chips. Tests
    // that need the well itself look it up on their own.
    if (!well || !well->layout())
        return out;
    for (int i = 0; i < well->layout()->count(); ++i) {
        // The cast gives null for a spacer or a foreign widget, and such layout items are left out
        // of the result.
        auto *chip = qobject_cast<typename T::Chip *>(well->layout()->itemAt(i)->widget());
        if (!chip)
            continue;
        const QList<QLabel *> labels = chip->template findChildren<QLabel *>();
        // The count label is taken to be the chip's first QLabel child. If a chip were to create
        // its text label earlier, this would read the text, and toInt() would turn a word into 0.
        const QString count = labels.first()->text();
        // An empty label and a label reading 0 stay apart: the first becomes -1, the second 0,
        // which is how a filter that matches no item shows up.
        out << Counted(chip->text(), count.isEmpty() ? -1 : count.toInt());
    }
    return out;
}

// Follows the line edit to its completer and on to the model. No link of that chain is checked, so
// it needs a scope whose line edit has a completer over a QStringListModel.
template <class T>
static QStringList completions(typename T::Scope &scope)
{
    return qobject_cast<QStringListModel *>(scope.template findChild<QLineEdit *>()->completer()->model())->stringList();
}

// Cloud tags as a set of "text count item,item", since the hash order varies.
template <class T>
static QSet<QString> cloudTags(typename T::Cloud &cloud)
{
    QSet<QString> out;
    // Just the order between tags is given up. The items inside one tag are joined in the order
    // the tag holds them, so "y 2 A,B" would not match a tag that lists B before A.
    for (const auto &tag : cloud.tags())
        out << QStringLiteral("%1 %2 %3").arg(tag.text()).arg(tag.count()).arg(tag.items().join(QLatin1Char(',')));
    return out;
}

// One controller with one widget of each kind attached. Members are destroyed in reverse order of
// declaration, so the widgets go first, while the controller they are attached to is still alive.
template <class T>
struct Screen
{
    typename T::Controller controller;
    typename T::Cloud cloud;
    typename T::Scope scope;
    typename T::View view;

    Screen()
    {
        cloud.setFontSize(12);
        cloud.setFontRange(6);
        controller.attach(&view);
        controller.attach(&cloud);
        controller.attach(&scope);
    }
    // The fixture behind most expected values: x is on A, y on A and B, z on C. That gives the
    // counts x 1, y 2 and z 1. No item carries both x and z, so that pair tells the every-filter
    // test (nothing listed) from the any-filter test (A and C).
    void addABC()
    {
        controller.addItem(QStringLiteral("A"), QStringLiteral("a"), {QStringLiteral("x"), QStringLiteral("y")});
        controller.addItem(QStringLiteral("B"), QStringLiteral("b"), {QStringLiteral("y")});
        controller.addItem(QStringLiteral("C"), QStringLiteral("c"), {QStringLiteral("z")});
    }
};

// Qt Test calls private slots without arguments, which a member template cannot serve as. Each
// template therefore has a plain slot that runs it and a _data slot that supplies the rows.
class tst_zebTagController : public QObject
{
    Q_OBJECT

    template <class T>
    void filtersRun()
    {
        // The fetched names must match the column names in filters_data(), and the types must
        // match too.
        QFETCH(QStringList, steps);
        QFETCH(QStringList, listedNames);
        QFETCH(QList<Counted>, scoped);
        QFETCH(QStringList, known);

        Screen<T> screen;
        screen.addABC();
        for (const QString &step : steps) {
            // Takes what follows the first space: "add y" gives y. For "clear" indexOf() returns
            // -1, so mid(0) gives the whole word, which that branch does not use.
            const QString arg = step.mid(step.indexOf(QLatin1Char(' ')) + 1);
            if (step.startsWith(QLatin1String("add ")))
                screen.controller.addFilter(arg);
            else if (step.startsWith(QLatin1String("set ")))
                screen.controller.setFilter(arg);
            else if (step.startsWith(QLatin1String("rem ")))
                screen.controller.remFilter(arg);
            else if (step == QLatin1String("union on"))
                screen.controller.onUnionMode(true);
            else if (step == QLatin1String("union off"))
                screen.controller.onUnionMode(false);
            else if (step == QLatin1String("clear"))
                screen.controller.clear();
        }
        QCOMPARE(listed<T>(screen.view), listedNames);
        QCOMPARE(chips<T>(screen.scope), scoped);
        QCOMPARE(completions<T>(screen.scope), known);
        // The cloud always shows every item's tags, counted over all items.
        QCOMPARE(cloudTags<T>(screen.cloud), (QSet<QString>{"x 1 A", "y 2 A,B", "z 1 C"}));
    }

    template <class T>
    void duplicatesAndNoItems()
    {
        Screen<T> screen;
        // With no items at all a filter still gets its chip, counted 0 instead of having no count,
        // and the cloud renders just its empty frame.
        screen.controller.addFilter(QStringLiteral("q"));
        QCOMPARE(listed<T>(screen.view), QStringList());
        QCOMPARE(chips<T>(screen.scope), QList<Counted>{Counted("q", 0)});
        QCOMPARE(screen.cloud.html(), QStringLiteral("<div align=\"justify\">\n</div>\n"));

        // A tag repeated within one item is not merged: x counts 2 and lists D twice.
        screen.controller.addItem(QStringLiteral("D"), QString(), {QStringLiteral("x"), QStringLiteral("x")});
        QCOMPARE(cloudTags<T>(screen.cloud), QSet<QString>{"x 2 D,D"});
    }

    template <class T>
    void onlyCloud()
    {
        // With neither scope nor view attached, adding an item must still render the cloud.
        typename T::Controller controller;
        typename T::Cloud cloud;
        cloud.setFontSize(12);
        cloud.setFontRange(6);
        controller.attach(&cloud);
        controller.addItem(QStringLiteral("A"), QString(), {QStringLiteral("x")});
        QCOMPARE(cloudTags<T>(cloud), QSet<QString>{"x 1 A"});
    }

    template <class T>
    void attachTwice()
    {
        Screen<T> screen;
        // The Screen constructor has attached both widgets already. A second connection would add
        // each filter twice, and since the controller keeps duplicate filters, the click on x
        // would then give two x chips instead of one.
        screen.controller.attach(&screen.cloud);
        screen.controller.attach(&screen.scope);
        screen.addABC();
        screen.cloud.onLinkClicked(QUrl(QStringLiteral("tag://x")));
        QCOMPARE(chips<T>(screen.scope), QList<Counted>{Counted("x", 1)});
        emit screen.scope.tagAdded(QStringLiteral("y"));
        QCOMPARE(chips<T>(screen.scope), (QList<Counted>{Counted("x", 1), Counted("y", 2)}));

        // A replaced cloud no longer drives the controller.
        typename T::Cloud other;
        screen.controller.attach(&other);
        // Two chips are on show. The replaced cloud's click must leave them at two, and the same
        // click on the new cloud must bring them to three.
        screen.cloud.onLinkClicked(QUrl(QStringLiteral("tag://z")));
        QCOMPARE(chips<T>(screen.scope).size(), 2);
        other.onLinkClicked(QUrl(QStringLiteral("tag://z")));
        QCOMPARE(chips<T>(screen.scope).size(), 3);
    }

    template <class T>
    void destroyedWidgetsAreForgotten()
    {
        typename T::Controller controller;
        auto *cloud = new typename T::Cloud;
        auto *scope = new typename T::Scope;
        auto *view = new typename T::View;
        controller.attach(view);
        controller.attach(cloud);
        controller.attach(scope);
        // Nothing is compared after the deletes. The test passes if addItem() and addFilter()
        // return without reaching for a deleted widget.
        delete cloud;
        delete scope;
        delete view;
        controller.addItem(QStringLiteral("A"), QString(), {QStringLiteral("x")});
        controller.addFilter(QStringLiteral("x"));
    }

    // A chip's click removes its filter; the controller's render inside the
    // click replaces every chip, the clicked one too.
    template <class T>
    void chipClickEndToEnd()
    {
        Screen<T> screen;
        screen.scope.resize(400, 120);
        screen.scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.scope));
        screen.addABC();
        // y goes in first, so its chip is at layout index 0, where it is picked up below. Just A
        // has both tags, and A still matches once y is gone, so the list reads A before and after
        // the click.
        screen.controller.addFilter(QStringLiteral("y"));
        screen.controller.addFilter(QStringLiteral("x"));
        QCOMPARE(listed<T>(screen.view), QStringList{"A"});

        auto *well = screen.scope.template findChild<QWidget *>(QString::fromLatin1(T::wellName));
        auto *chip = qobject_cast<typename T::Chip *>(well->layout()->itemAt(0)->widget());
        QCOMPARE(chip->text(), QStringLiteral("y"));
        QSignalSpy removed(&screen.scope, SIGNAL(tagRemoved(QString)));
        QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("y"));
        QCOMPARE(chips<T>(screen.scope), QList<Counted>{Counted("x", 1)});
        QCOMPARE(listed<T>(screen.view), QStringList{"A"});
        // A chip waiting for its deferred deletion is still a child of the well. Delivering those
        // events by hand makes the child count settle at the one chip for x.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(well->template findChildren<typename T::Chip *>().size(), 1);

        // Typing a filter and pressing Return adds it; an empty line adds nothing.
        auto *edit = screen.scope.template findChild<QLineEdit *>();
        QTest::keyClicks(edit, QStringLiteral("z"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(chips<T>(screen.scope), (QList<Counted>{Counted("x", 1), Counted("z", 1)}));
        QCOMPARE(listed<T>(screen.view), QStringList());
        // The first flip reports "on", which keeps the every-filter test;
        // the second reports "off" and selects the any-filter test.
        QSignalSpy modes(&screen.scope, SIGNAL(unionMode(bool)));
        screen.scope.toggle();
        QCOMPARE(listed<T>(screen.view), QStringList());
        screen.scope.toggle();
        QCOMPARE(listed<T>(screen.view), (QStringList{"A", "C"}));
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.at(0).at(0).toBool(), true);
        QCOMPARE(modes.at(1).at(0).toBool(), false);
    }

    // A click on a cloud tag adds the tag's own text as a filter; the cloud,
    // re-rendered inside the click, stays on show.
    template <class T>
    void cloudClickFilters()
    {
        Screen<T> screen;
        screen.cloud.resize(300, 100);
        // The capital P matters: QUrl lower-cases a host, so a tag read back from there would
        // arrive as physics and match no item.
        screen.controller.addItem(QStringLiteral("A"), QString(), {QStringLiteral("Physics")});
        screen.controller.addItem(QStringLiteral("B"), QString(), {QStringLiteral("maths")});
        screen.cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.cloud));
        QTextCursor found = screen.cloud.document()->find(QStringLiteral("Physics"));
        QVERIFY(!found.isNull());
        QTextCursor at(screen.cloud.document());
        at.setPosition(found.selectionStart() + 1);
        // The cursor stands behind the P, so its rectangle marks the right edge of that letter.
        // Two pixels to the left lies on the P itself, within the link.
        const QRect rect = screen.cloud.cursorRect(at);
        QTest::mouseClick(screen.cloud.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.x() - 2, rect.center().y()));
        QCOMPARE(listed<T>(screen.view), QStringList{"A"});
        QCOMPARE(chips<T>(screen.scope), QList<Counted>{Counted("Physics", 1)});
        QVERIFY(screen.cloud.toPlainText().contains(QStringLiteral("Physics")));
        QVERIFY(screen.cloud.toPlainText().contains(QStringLiteral("maths")));
    }

private slots:
    void cloudClickFilters_data() { ZEB_GENERATIONS_DATA(); }
    void cloudClickFilters() { ZEB_RUN(cloudClickFilters); }

    // Qt Test calls this ahead of the test functions, so the type is registered before
    // filters_data() makes a column of it.
    void initTestCase() { qRegisterMetaType<QList<Counted>>(); }

    // Values are streamed in column order. The rows give four values for five columns, as
    // ZEB_BOTH_ROWS puts the generation in front.
    void filters_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("listedNames");
        QTest::addColumn<QList<Counted>>("scoped");
        QTest::addColumn<QStringList>("known");
        const QStringList xyz{"x", "y", "z"};
        ZEB_BOTH_ROWS("no filters", << QStringList{} << QStringList{"A", "B", "C"} << QList<Counted>{} << xyz);
        ZEB_BOTH_ROWS("y, every", << QStringList{"add y"} << QStringList{"A", "B"} << QList<Counted>{{"y", 2}} << xyz);
        ZEB_BOTH_ROWS("y, any", << QStringList{"union off", "add y"} << QStringList{"A", "B"}
                                << QList<Counted>{{"y", 2}} << xyz);
        // The list is empty, yet each chip shows 1: a chip counts the items with its own tag,
        // whatever the other filters do.
        ZEB_BOTH_ROWS("x and z, every", << QStringList{"add x", "add z"} << QStringList{}
                                        << QList<Counted>{{"x", 1}, {"z", 1}} << xyz);
        ZEB_BOTH_ROWS("x and z, any", << QStringList{"add x", "add z", "union off"} << QStringList{"A", "C"}
                                      << QList<Counted>{{"x", 1}, {"z", 1}} << xyz);
        // The flag is the negation of the argument: "on" keeps every-filter.
        ZEB_BOTH_ROWS("union on right away", << QStringList{"add x", "add z", "union on"} << QStringList{}
                                             << QList<Counted>{{"x", 1}, {"z", 1}} << xyz);
        // A filter that no item carries empties the list and joins the completions, so w appears
        // next to x, y and z.
        ZEB_BOTH_ROWS("unknown filter", << QStringList{"add w"} << QStringList{} << QList<Counted>{{"w", 0}}
                                        << QStringList{"w", "x", "y", "z"});
        ZEB_BOTH_ROWS("duplicate", << QStringList{"add y", "add y"} << QStringList{"A", "B"}
                                   << QList<Counted>{{"y", 2}, {"y", 2}} << xyz);
        // Removing y takes away one of its two entries, so one chip stays and the list does not
        // change.
        ZEB_BOTH_ROWS("duplicate removed once", << QStringList{"add y", "add y", "rem y"} << QStringList{"A", "B"}
                                                << QList<Counted>{{"y", 2}} << xyz);
        ZEB_BOTH_ROWS("remove absent", << QStringList{"add y", "rem q"} << QStringList{"A", "B"}
                                       << QList<Counted>{{"y", 2}} << xyz);
        ZEB_BOTH_ROWS("set replaces", << QStringList{"add x", "add y", "set z"} << QStringList{"C"}
                                      << QList<Counted>{{"z", 1}} << xyz);
        // Clearing drops the filters but keeps the items, so all three are listed again.
        ZEB_BOTH_ROWS("clear", << QStringList{"add x", "add z", "clear"} << QStringList{"A", "B", "C"}
                               << QList<Counted>{} << xyz);
    }
    void filters() { ZEB_RUN(filtersRun); }

    void duplicatesAndNoItems_data() { ZEB_GENERATIONS_DATA(); }
    void duplicatesAndNoItems() { ZEB_RUN(duplicatesAndNoItems); }

    void onlyCloud_data() { ZEB_GENERATIONS_DATA(); }
    void onlyCloud() { ZEB_RUN(onlyCloud); }

    void attachTwice_data() { ZEB_GENERATIONS_DATA(); }
    void attachTwice() { ZEB_RUN(attachTwice); }

    void destroyedWidgetsAreForgotten_data() { ZEB_GENERATIONS_DATA(); }
    void destroyedWidgetsAreForgotten() { ZEB_RUN(destroyedWidgetsAreForgotten); }

    void chipClickEndToEnd_data() { ZEB_GENERATIONS_DATA(); }
    void chipClickEndToEnd() { ZEB_RUN(chipClickEndToEnd); }
};


QTEST_MAIN(tst_zebTagController)
#include "tst_zebTagController.moc"
