/*
 * Drives the process-wide notification queue through its public calls and compares what a
 * registered recorder was shown with an expected list. A test creates its notificationRecorder
 * first, posts with zebNotify() and then runs the event loop, since a posted notification reaches
 * the recorder only then. Display order is covered by a table of scenarios, whose step strings
 * scenarios() interprets. The tests share one queue, so cleanup() restores the short rotation and
 * drains the queue after each of them.
 */
#include "notificationRecorder.h"

#include <zebNotificationEvent.h>
#include <zebNotificationQueue.h>

#include <QtTest>

// Short rotation and timed durations: the scenarios run in a fraction of a second.
static const int rotation = 40;

class tst_zebNotificationQueue : public QObject
{
    Q_OBJECT

    zebNotificationQueue *queue = nullptr;

    // Leaves the queue empty: every timed notification dismissed, the
    // persistent ones cleared.
    void drain()
    {
        // Notifications still posted are taken in first, or they would arrive after the draining
        // and show up in the next test.
        QCoreApplication::processEvents();
        notificationRecorder probe;
        // A persistent notification may stay on show, so the loop ends when nothing timed is shown
        // or waiting, not when the display is empty. The bound of 1000 keeps a dismiss() that
        // makes no progress from hanging the run.
        for (int i = 0; i < 1000; ++i) {
            queue->dismiss();
            if (!probe.isDismissible && probe.waiting == 0)
                break;
        }
        queue->clear();
    }

private slots:
    void initTestCase()
    {
        queue = zebNotificationQueue::instance();
        QCOMPARE(zebNotificationQueue::instance(), queue);
        // The default has to be read before the short rotation is set: cleanup() later restores
        // the short value, not the default.
        QCOMPARE(queue->rotationInterval(), 10000);
        queue->setRotationInterval(rotation);
    }
    void cleanup()
    {
        queue->setRotationInterval(rotation);
        drain();
    }

    void eventTypes()
    {
        zebNotificationEvent event;
        QCOMPARE(int(event.QEvent::type()), 2003);
        event.setType(zebNotificationEvent::NonPersistent);
        event.setMessage("m");
        event.setDuration(7);
        // Copy construction carries kind, message and duration over but gives the copy the Qt
        // event type 1000, which is QEvent::User, instead of 2003.
        zebNotificationEvent copy(event);
        QCOMPARE(int(copy.QEvent::type()), 1000);
        QCOMPARE(copy.type(), zebNotificationEvent::NonPersistent);
        QCOMPARE(copy.message(), QStringLiteral("m"));
        QCOMPARE(copy.duration(), 7);
        zebNotificationEvent assigned;
        // Assignment leaves the Qt event type of the target alone, so a default-constructed event
        // stays at 2003 while it takes the message.
        assigned = copy;
        QCOMPARE(int(assigned.QEvent::type()), 2003);
        QCOMPARE(assigned.message(), QStringLiteral("m"));
        QCOMPARE(int(sizeof(zebNotificationEvent::Type)), 4);
    }

    // A notification needs both the Qt event type 2003 and a known kind. The copy fails the first
    // with its 1000, the event of kind 5 fails the second, and neither reaches the recorder.
    void postedCopyIsNotANotification()
    {
        notificationRecorder recorder;
        zebNotificationEvent original;
        original.setMessage("copied");
        zebNotify(new zebNotificationEvent(original));
        zebNotificationEvent *unknown = new zebNotificationEvent;
        unknown->setType(zebNotificationEvent::Type(5));
        unknown->setMessage("of no kind");
        zebNotify(unknown);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.seen(), QStringList());
        zebNotificationEvent *real = new zebNotificationEvent(original);
        // A copy made posted-worthy again by assigning into a fresh event.
        zebNotificationEvent *fresh = new zebNotificationEvent;
        *fresh = *real;
        delete real;
        zebNotify(fresh);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.seen(), QStringList{"copied"});
    }

    void notifyOnlyPosts()
    {
        notificationRecorder recorder;
        zebNotify("later");
        QCOMPARE(recorder.seen(), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(recorder.seen(), QStringList{"later"});
        QCOMPARE(recorder.persistent, 1);
        QVERIFY(!recorder.isDismissible);
    }

    // Steps: "p:a" posts a persistent a, "t:x:ms" a timed x, "run" lets the
    // event loop take posted notifications in, "shown:n" waits until n
    // messages were displayed, "settled" until nothing timed is left,
    // "slow" and "fast" set the rotation to (practically) never and to the
    // short one, "next", "prev", "dismiss", "clear" call the queue.
    void scenarios_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<int>("persistent");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("text");

        const QString x = QStringLiteral("t:x:1000000"), y = QStringLiteral("t:y:1000000");
        // a is shown on arrival, and the first turn of the rotation starts at the head of the
        // list, which shows it again before b.
        QTest::newRow("two persistent alternate, the first twice")
            << QStringList{"p:a", "p:b", "run", "shown:5"} << QStringList{"a", "a", "b", "a", "b"} << 2 << 0 << false << "b";
        // The slow rotation cannot fire before x arrives, so the second display is x. After its 60
        // ms the persistent list resumes at its head, a.
        QTest::newRow("timed pre-empts and rotation resumes")
            << QStringList{"slow", "p:a", "p:b", "run", "t:x:60", "run", "fast", "shown:3"} << QStringList{"a", "x", "a"}
            << 2 << 0 << false << "a";
        // The number after the slash is how many timed notifications still wait: x leaves 2, y
        // leaves 1, and z leaves none, so it has no suffix. The text ends empty because no
        // persistent notification is held to fall back on.
        QTest::newRow("three timed in posting order")
            << QStringList{"t:x:30", "t:y:30", "t:z:30", "run", "settled"} << QStringList{"x/2", "y/1", "z"}
            << 0 << 0 << false << "";
        QTest::newRow("negative duration moves on")
            << QStringList{"t:x:-1", "t:y:30", "run", "settled"} << QStringList{"x/1", "y"} << 0 << 0 << false << "";
        QTest::newRow("negative duration gives back the rotation")
            << QStringList{"slow", "p:a", "run", "t:x:-20", "run", "shown:3"} << QStringList{"a", "x", "a"}
            << 1 << 0 << false << "a";
        QTest::newRow("dismiss shows the next timed")
            << QStringList{x, y, "run", "dismiss"} << QStringList{"x/1", "y"} << 0 << 0 << true << "y";
        QTest::newRow("dismiss a timed one, persistent follows")
            << QStringList{"slow", "p:a", "run", x, "run", "dismiss"} << QStringList{"a", "x", "a"} << 1 << 0 << false << "a";
        QTest::newRow("previous with one held")
            << QStringList{"slow", "p:a", "run", "prev"} << QStringList{"a", "a"} << 1 << 0 << false << "a";
        QTest::newRow("previous with two held, tail on show")
            << QStringList{"slow", "p:a", "p:b", "run", "next", "prev"} << QStringList{"a", "a", "b"} << 2 << 0 << false << "b";
        // The first next() repeats a, so it takes four calls to reach d; previous() then gives c.
        QTest::newRow("previous with four held, d on show")
            << QStringList{"slow", "p:a", "p:b", "p:c", "p:d", "run", "next", "next", "next", "next", "prev"}
            << QStringList{"a", "a", "b", "c", "d", "c"} << 4 << 0 << false << "c";
        QTest::newRow("clear with only persistent ones")
            << QStringList{"slow", "p:a", "p:b", "run", "clear"} << QStringList{"a"} << 0 << 0 << false << "";
        QTest::newRow("clear leaves timed ones alone")
            << QStringList{"slow", "p:a", "run", x, y, "run", "clear"} << QStringList{"a", "x/1"} << 0 << 1 << true << "x";
        // Neither next() nor the arrival of c may replace x on show; c only raises the persistent
        // count from 2 to 3.
        QTest::newRow("next during a timed one only counts")
            << QStringList{"slow", "p:a", "p:b", "run", x, "run", "next", "p:c", "run"} << QStringList{"a", "x"}
            << 3 << 0 << true << "x";
        // With a, b and c held, dismissing x would otherwise resume at a; the step back taken
        // during x makes it resume at b.
        QTest::newRow("previous during a timed one still rotates")
            << QStringList{"slow", "p:a", "p:b", "p:c", "run", x, "run", "prev", "dismiss"} << QStringList{"a", "x", "b"}
            << 3 << 0 << false << "b";
    }
    void scenarios()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, seen);
        QFETCH(int, persistent);
        QFETCH(int, waiting);
        QFETCH(bool, dismissible);
        QFETCH(QString, text);

        notificationRecorder recorder;
        for (const QString &step : steps) {
            const QStringList part = step.split(QLatin1Char(':'));
            if (part.at(0) == "p")
                zebNotify(part.at(1));
            else if (part.at(0) == "t")
                zebNotify(part.at(1), part.at(2).toInt());
            else if (part.at(0) == "run")
                QCoreApplication::processEvents();
            else if (part.at(0) == "shown")
                QTRY_VERIFY_WITH_TIMEOUT(recorder.displays >= part.at(1).toInt(), 10000);
            else if (part.at(0) == "settled")
                QTRY_VERIFY_WITH_TIMEOUT(!recorder.isDismissible && recorder.waiting == 0, 10000);
            else if (part.at(0) == "slow")
                queue->setRotationInterval(1000000);
            else if (part.at(0) == "fast")
                queue->setRotationInterval(rotation);
            else if (part.at(0) == "next")
                queue->next();
            else if (part.at(0) == "prev")
                queue->previous();
            else if (part.at(0) == "dismiss")
                queue->dismiss();
            else if (part.at(0) == "clear")
                zebClearNotifications();
        }
        // The rotation may have shown more messages by now, so only as many as expected are
        // compared.
        QCOMPARE(recorder.seen().mid(0, seen.size()), seen);
        QCOMPARE(recorder.persistent, persistent);
        QCOMPARE(recorder.waiting, waiting);
        // Text and dismissibility belong to the last display, so they are checked only if no
        // further one happened. The two counts above do not change with the rotation.
        if (recorder.displays == seen.size()) {
            QCOMPARE(recorder.isDismissible, dismissible);
            QCOMPARE(recorder.text, text);
        }
        QVERIFY(!recorder.offThread);
    }

    void everyNotifiableInOrder()
    {
        notificationRecorder first, second;
        zebNotify("both", 1000000);
        QCoreApplication::processEvents();
        QCOMPARE(first.seen(), QStringList{"both"});
        QCOMPARE(second.seen(), QStringList{"both"});
        QVERIFY(first.isDismissible && second.isDismissible);
    }

    void unregisteredIsNotCalled()
    {
        notificationRecorder kept;
        notificationRecorder *gone = new notificationRecorder;
        zebNotify("one");
        QCoreApplication::processEvents();
        // Deletion must take the recorder off the queue's list, or the notifications below would
        // be reported to a destroyed object.
        delete gone;
        zebNotify("two");
        zebNotify("three", 10);
        QCoreApplication::processEvents();
        // The three displays are one on arrival, the timed three, and a persistent one after its
        // 10 ms; two merely joins the list.
        QTRY_COMPARE(kept.displays, 3);
    }
};

QTEST_MAIN(tst_zebNotificationQueue)
#include "tst_zebNotificationQueue.moc"
