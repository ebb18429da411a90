/*
 * Posts and clears notifications from worker threads and checks that the queue lives on the
 * application thread and calls its recorders there. The slots depend on their order: the first has
 * to be the one that brings the queue into being, and the persistent notification it leaves behind
 * is counted by the second.
 */
#include "notificationRecorder.h"

#include <zebNotificationDisplay.h>
#include <zebNotificationQueue.h>

#include <QLabel>
#include <QThread>
#include <QtTest>

// Nothing in this process asks for the queue before a pool worker does.
class tst_zebNotificationWorker : public QObject
{
    Q_OBJECT

private slots:
    void firstNotifyFromAWorker()
    {
        QThread *worker = QThread::create([] {
            zebNotify("from a worker");
            zebNotify("timed from a worker", 1000000);
        });
        worker->start();
        // wait() blocks the application thread, so both notifications stay posted until the event
        // loop runs below, after the display and the recorder exist.
        QVERIFY(worker->wait(10000));
        delete worker;

        zebNotificationQueue *queue = zebNotificationQueue::instance();
        QCOMPARE(queue->thread(), qApp->thread());
        zebNotificationDisplay display;
        notificationRecorder recorder;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QLabel *message = display.findChild<QLabel *>("zebNotificationDisplayMessage");
        QTRY_COMPARE(message->text(), QStringLiteral("timed from a worker"));
        QCOMPARE(recorder.persistent, 1);
        QVERIFY(!recorder.offThread);

        // The timers started on the application thread: the rotation runs there.
        queue->setRotationInterval(20);
        // dismiss() acts at once: the label is compared right after it, without running the event
        // loop.
        queue->dismiss();
        QCOMPARE(message->text(), QStringLiteral("from a worker"));
        QTRY_VERIFY(recorder.displays >= 3);
        QVERIFY(!recorder.offThread);
    }

    void clearFromAWorkerIsHandedOver()
    {
        notificationRecorder recorder;
        zebNotify("held");
        QCoreApplication::processEvents();
        // One is the notification posted here, the other is left from the first slot.
        QCOMPARE(recorder.persistent, 2);
        QThread *worker = QThread::create([] { zebClearNotifications(); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_COMPARE(recorder.persistent, 0);
        QVERIFY(!recorder.offThread);
    }
};

QTEST_MAIN(tst_zebNotificationWorker)
#include "tst_zebNotificationWorker.moc"
