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
