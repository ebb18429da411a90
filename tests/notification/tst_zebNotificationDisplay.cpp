#include "fileAccessProbe.h"

#include <zebNotificationDisplay.h>
#include <zebNotificationQueue.h>

#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <limits>

class tst_zebNotificationDisplay : public QObject
{
    Q_OBJECT

    template <typename T> static T *child(QWidget &display, const char *name)
    {
        return display.findChild<T *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        zebNotificationQueue::instance()->setRotationInterval(1000000);
    }
    void cleanup()
    {
        QCoreApplication::processEvents();
        for (int i = 0; i < 100; ++i)
            zebNotificationQueue::instance()->dismiss();
        zebClearNotifications();
    }

    void freshDisplay()
    {
        zebNotificationDisplay display;
        QCOMPARE(display.sizeHint(), QSize(350, 46));
        QCOMPARE(display.minimumHeight(), 46);
        QCOMPARE(display.maximumHeight(), 46);
        QCOMPARE(display.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(display.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(!display.styleSheet().isEmpty());
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(child<QLabel>(display, "zebNotificationDisplayMessage")->alignment(), Qt::AlignCenter);
        for (const char *name : {"zebNotificationDisplayPersistentCount", "zebNotificationDisplayNonPersistentCount"}) {
            QCOMPARE(child<QLabel>(display, name)->text(), QStringLiteral("0"));
            QVERIFY(!child<QLabel>(display, name)->isVisible());
        }
        for (const char *name : {"zebNotifiable-next", "zebNotifiable-prev", "zebNotifiable-clse"})
            QVERIFY(!child<QToolButton>(display, name)->isVisible());
    }

    void countsAndArrows_data()
    {
        QTest::addColumn<int>("persistent");
        QTest::addColumn<int>("timed");
        QTest::addColumn<bool>("arrows");
        QTest::addColumn<bool>("waitingShown");
        QTest::addColumn<bool>("close");
        QTest::newRow("one persistent") << 1 << 0 << false << false << false;
        QTest::newRow("two persistent") << 2 << 0 << true << false << false;
        QTest::newRow("one timed") << 0 << 1 << false << false << true;
        QTest::newRow("three timed, two waiting") << 2 << 3 << true << true << true;
    }
    void countsAndArrows()
    {
        QFETCH(int, persistent);
        QFETCH(int, timed);
        QFETCH(bool, arrows);
        QFETCH(bool, waitingShown);
        QFETCH(bool, close);
        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        for (int i = 0; i < persistent; ++i)
            zebNotify(QStringLiteral("persistent %1").arg(i));
        for (int i = 0; i < timed; ++i)
            zebNotify(QStringLiteral("timed %1").arg(i), 1000000);
        QCoreApplication::processEvents();
        QLabel *count = child<QLabel>(display, "zebNotificationDisplayPersistentCount");
        QCOMPARE(count->text(), QString::number(persistent));
        QCOMPARE(count->isVisible(), arrows);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-next")->isVisible(), arrows);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-prev")->isVisible(), arrows);
        QLabel *waiting = child<QLabel>(display, "zebNotificationDisplayNonPersistentCount");
        QCOMPARE(waiting->text(), QString::number(qMax(0, timed - 1)));
        QCOMPARE(waiting->isVisible(), waitingShown);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-clse")->isVisible(), close);
        QCOMPARE(child<QLabel>(display, "zebNotificationDisplayMessage")->text(),
                 timed ? QStringLiteral("timed 0") : QStringLiteral("persistent 0"));
    }

    void buttons()
    {
        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        zebNotify("a");
        zebNotify("b");
        zebNotify("c");
        zebNotify("first timed", 1000000);
        zebNotify("second timed", 1000000);
        QCoreApplication::processEvents();
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        QToolButton *close = child<QToolButton>(display, "zebNotifiable-clse");
        QCOMPARE(message->text(), QStringLiteral("first timed"));

        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("second timed"));
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("a"));
        QVERIFY(!close->isVisible());

        QTest::mouseClick(child<QToolButton>(display, "zebNotifiable-next"), Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("b"));
        QTest::mouseClick(child<QToolButton>(display, "zebNotifiable-next"), Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("c"));
        QTest::mouseClick(child<QToolButton>(display, "zebNotifiable-prev"), Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("b"));
    }

    // A timed notification of negative duration is shown as one of no time:
    // the display goes on to the next one by itself.
    void negativeDurationMovesOn_data()
    {
        QTest::addColumn<int>("duration");
        QTest::newRow("-1 ms") << -1;
        QTest::newRow("INT_MIN ms") << std::numeric_limits<int>::min();
    }
    void negativeDurationMovesOn()
    {
        QFETCH(int, duration);
        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("zebNotificationQueue::push: negative duration %1 "
                                                                   "ms taken as 0 ms for \"stuck\"")
                                                        .arg(duration)));
        zebNotify("kept");
        zebNotify("stuck", duration);
        zebNotify("after", 1000000);
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("after"), 10000);
        QVERIFY(child<QToolButton>(display, "zebNotifiable-clse")->isVisible());
        QTest::mouseClick(child<QToolButton>(display, "zebNotifiable-clse"), Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("kept"));
    }

    // The text is shown, rich as it is written, but nothing it names is
    // fetched: a FIFO would hang the display, /dev/zero fill the memory.
    void textNeverLoadsFiles_data()
    {
        QTest::addColumn<QString>("markup"); // %1: the file named
        QTest::addColumn<QString>("plain");  // what is shown instead
        QTest::newRow("image") << "<b>bold</b> text<img src=\"%1\">"
                               << "bold text";
        QTest::newRow("image by URL") << "<img src=\"file://%1\"><i>x</i>"
                                      << "x";
        QTest::newRow("style sheet link") << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                             "<body><b>x</b></body></html>"
                                          << "x";
        QTest::newRow("style sheet block") << "<style>p { background-image: url(%1) }</style><p><b>x</b></p>"
                                           << "x";
        QTest::newRow("style sheet import") << "<style>@import url(%1);</style><b>x</b>"
                                            << "x";
        QTest::newRow("background style") << "<span style=\"background: url('%1')\"><b>x</b></span>"
                                          << "x";
        QTest::newRow("body background") << "<body background=\"%1\"><b>x</b></body>"
                                         << "x";
        QTest::newRow("cell background") << "<table><tr><td background=\"%1\"><b>x</b></td></tr></table>"
                                         << "x";
    }
    void textNeverLoadsFiles()
    {
        QFETCH(QString, markup);
        QFETCH(QString, plain);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FifoWatch fifo(dir.filePath(QStringLiteral("fifo")));
        QVERIFY(fifo.isValid());

        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        const qint64 peak = peakResidentKiB();
        for (const QString &file : {dir.filePath(QStringLiteral("fifo")), QStringLiteral("/dev/zero")}) {
            zebNotify(markup.arg(file), 1000000);
            QCoreApplication::processEvents();
            display.grab(); // lays the text out and paints it
            QCOMPARE(fifo.readers(), 0);
            QVERIFY2(peakResidentKiB() - peak < 256 * 1024, qPrintable(QString::number(peakResidentKiB() - peak)));
            QCOMPARE(message->text(), plain);
            QCOMPARE(message->textFormat(), Qt::PlainText);
            zebNotificationQueue::instance()->dismiss();
        }

        // Markup that names nothing keeps its formatting.
        const QString rich = QStringLiteral("<b>saved</b> <i>results.h5</i>");
        zebNotify(rich, 1000000);
        QCoreApplication::processEvents();
        QCOMPARE(message->text(), rich);
        QCOMPARE(message->textFormat(), Qt::AutoText);
        const QImage formatted = message->grab().toImage();
        zebNotificationQueue::instance()->dismiss();
        zebNotify(QStringLiteral("saved results.h5"), 1000000);
        QCoreApplication::processEvents();
        QCOMPARE(message->text(), QStringLiteral("saved results.h5"));
        QVERIFY(message->grab().toImage() != formatted);
    }

    void destroyedDisplayIsNeverCalled()
    {
        zebNotificationDisplay *gone = new zebNotificationDisplay;
        gone->show();
        zebNotify("before");
        QCoreApplication::processEvents();
        delete gone;
        zebNotificationDisplay kept;
        zebNotify("after", 1000000);
        zebNotify("more");
        QCoreApplication::processEvents();
        zebNotificationQueue::instance()->dismiss();
        zebNotificationQueue::instance()->next();
        zebNotificationQueue::instance()->previous();
        zebClearNotifications();
        QCOMPARE(kept.findChild<QLabel *>("zebNotificationDisplayMessage")->text(), QString());
    }
};

QTEST_MAIN(tst_zebNotificationDisplay)
#include "tst_zebNotificationDisplay.moc"
