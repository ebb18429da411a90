/*
 * Tests the slides between the two pages of an item view: which page comes in, from which side,
 * and how often animationFinished is emitted. The test bodies are templates over a traits type T
 * that names the view class; the private slots pass them to ZEB_RUN, and the _data slots supply
 * the rows. A body builds a Shown<T>, waits for its window to be exposed, attaches a signal spy
 * and only then starts a slide. The start position of a page is read right after the call, before
 * the event loop can move it.
 */
#include "tagCloudTraits.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

class tst_zebItemView : public QObject
{
    Q_OBJECT

    template <class T>
    struct Shown
    {
        typename T::View view;
        // Fills and shows a view of 300 by 240. The low default speed suits tests that wait for a
        // slide to end; requestsDuringASlide passes 300 so that its further calls fall within the
        // slide.
        Shown(int speed = 40)
        {
            view.resize(300, 240);
            view.setSpeed(speed);
            // The second argument is the HTML that a click on the row puts on the description
            // page; row 0 then reads "alpha bold" as plain text.
            view.list()->addItem(QStringLiteral("A"), QStringLiteral("<p>alpha <b>bold</b></p>"));
            view.list()->addItem(QStringLiteral("B"), QStringLiteral("<p>beta</p>"));
            view.show();
        }
        QString descriptionText()
        {
            // The template keyword is needed because the type of desc() depends on T. The page
            // must hold a QTextBrowser, as the result of findChild is used unchecked.
            return view.desc()->template findChild<QTextBrowser *>()->toPlainText();
        }
        void clickRow(int row)
        {
            // Item views take mouse events on their viewport, and visualItemRect() uses the
            // viewport's coordinates too.
            QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view.list()->visualItemRect(view.list()->item(row)).center());
        }
    };

    // Runs one row: puts the view at start, makes the call and follows the slide to target. A
    // target of -1 means that no slide may begin.
    template <class T>
    void directionsRun()
    {
        QFETCH(int, start);
        QFETCH(bool, wrap);
        QFETCH(bool, vertical);
        QFETCH(QString, call);
        QFETCH(int, target);
        QFETCH(QPoint, enteringFrom); // -1, 0 or 1 per axis, in page sizes

        Shown<T> shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        shown.view.setCurrentIndex(start);
        shown.view.setWrap(wrap);
        shown.view.setVerticalMode(vertical);
        // Attached after the setup calls, so that only signals of the slide under test are
        // counted.
        QSignalSpy finished(&shown.view, SIGNAL(animationFinished()));
        QWidget *outgoing = shown.view.currentWidget();
        const QPoint rest = outgoing->pos();

        if (call == QLatin1String("next"))
            shown.view.slideInNext();
        else if (call == QLatin1String("prev"))
            shown.view.slideInPrev();
        else
            shown.view.slideInIdx(5, T::View::LeftToRight);

        // Handling pending events first gives a queued signal the chance to arrive, so the count
        // of 0 means something.
        if (target < 0) {
            QCOMPARE(shown.view.currentIndex(), start);
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 0);
            return;
        }
        QWidget *incoming = shown.view.widget(target);
        const QSize size = shown.view.frameRect().size();
        // With a frame of 300 by 240, an enteringFrom of (0, -1) gives (0, -240): the page starts
        // one full height above the view.
        QCOMPARE(incoming->pos(), QPoint(enteringFrom.x() * size.width(), enteringFrom.y() * size.height()));
        QVERIFY(incoming->isVisible());
        QVERIFY(finished.wait());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(shown.view.currentIndex(), target);
        QCOMPARE(incoming->pos(), QPoint(0, 0));
        // The page that left is hidden and back at its place.
        QVERIFY(!outgoing->isVisible());
        QCOMPARE(outgoing->pos(), rest);
        // The wait above returns at the first signal; this pause lets a second one for the same
        // slide show up.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    template <class T>
    void clickAndBack()
    {
        Shown<T> shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QSignalSpy finished(&shown.view, SIGNAL(animationFinished()));
        shown.clickRow(0);
        // The text is already there when the click returns, before the slide has ended.
        QCOMPARE(shown.descriptionText(), QStringLiteral("alpha bold"));
        QCOMPARE(shown.view.widget(1)->pos(), QPoint(shown.view.width(), 0)); // in from the right
        QVERIFY(finished.wait());
        QCOMPARE(shown.view.currentIndex(), 1);

        auto *back = shown.view.desc()->template findChild<QPushButton *>();
        QCOMPARE(back->text(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(shown.view.widget(0)->pos(), QPoint(-shown.view.width(), 0)); // in from the left
        QVERIFY(finished.wait());
        QCOMPARE(shown.view.currentIndex(), 0);
        QCOMPARE(finished.count(), 2);
    }

    template <class T>
    void requestsDuringASlide()
    {
        Shown<T> shown(300);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QSignalSpy finished(&shown.view, SIGNAL(animationFinished()));
        shown.view.onItemClicked(QStringLiteral("<p>first</p>"));
        // While sliding: the text still changes, nothing else happens.
        shown.view.onItemClicked(QStringLiteral("<p>second</p>"));
        shown.view.slideInPrev();
        shown.view.slideInIdx(0, T::View::LeftToRight);
        QCOMPARE(shown.descriptionText(), QStringLiteral("second"));
        QVERIFY(finished.wait());
        QCOMPARE(shown.view.currentIndex(), 1);
        // Longer than the speed of 300, so a request that had been queued rather than dropped
        // would show as a second signal.
        QTest::qWait(400);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(shown.view.currentIndex(), 1);

        // A slide to the current page does nothing and reports nothing.
        shown.view.slideInIdx(1, T::View::Automatic);
        shown.view.slideInWgt(nullptr, T::View::Automatic);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);

        shown.view.desc()->clear();
        QCOMPARE(shown.descriptionText(), QString());
    }

private slots:
    // A row streams six values for seven columns, as ZEB_BOTH_ROWS itself supplies the generation.
    // The values must keep the order of the columns.
    void directions_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("target");
        QTest::addColumn<QPoint>("enteringFrom");
        // Forward enters from the right, or from above when vertical; backward enters from the
        // opposite side. Wrapping changes the target but not the side.
        ZEB_BOTH_ROWS("next from 0", << 0 << false << false << "next" << 1 << QPoint(1, 0));
        ZEB_BOTH_ROWS("next from 0, vertical", << 0 << false << true << "next" << 1 << QPoint(0, -1));
        ZEB_BOTH_ROWS("prev from 1", << 1 << false << false << "prev" << 0 << QPoint(-1, 0));
        ZEB_BOTH_ROWS("prev from 1, vertical", << 1 << false << true << "prev" << 0 << QPoint(0, 1));
        ZEB_BOTH_ROWS("next past the end", << 1 << false << false << "next" << -1 << QPoint());
        ZEB_BOTH_ROWS("prev before the start", << 0 << false << false << "prev" << -1 << QPoint());
        ZEB_BOTH_ROWS("next wraps", << 1 << true << false << "next" << 0 << QPoint(1, 0));
        ZEB_BOTH_ROWS("next wraps, vertical", << 1 << true << true << "next" << 0 << QPoint(0, -1));
        ZEB_BOTH_ROWS("prev wraps", << 0 << true << false << "prev" << 1 << QPoint(-1, 0));
        ZEB_BOTH_ROWS("prev wraps, vertical", << 0 << true << true << "prev" << 1 << QPoint(0, 1));
        // Past the end the forward direction wins over the one asked for.
        ZEB_BOTH_ROWS("index 5", << 0 << false << false << "index" << 1 << QPoint(1, 0));
        ZEB_BOTH_ROWS("index 5, vertical", << 0 << false << true << "index" << 1 << QPoint(0, -1));
    }
    void directions() { ZEB_RUN(directionsRun); }

    void clickAndBack_data() { ZEB_GENERATIONS_DATA(); }
    void clickAndBack() { ZEB_RUN(clickAndBack); }

    void requestsDuringASlide_data() { ZEB_GENERATIONS_DATA(); }
    void requestsDuringASlide() { ZEB_RUN(requestsDuringASlide); }
};

QTEST_MAIN(tst_zebItemView)
#include "tst_zebItemView.moc"
