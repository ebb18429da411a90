#include <zebAbstractProcess.h>
#include <zebAbstractProcessController.h>

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

// A process that reports where and how often it ran, and whose update() can
// hold until it is cancelled or let go.
class workerProcess : public zebAbstractProcess
{
    Q_OBJECT
public:
    enum Mode { Quick, UntilCanceled, IgnoresCancel, ResetsCancel, LosesFirstCancel };
    explicit workerProcess(Mode mode = Quick) : m_mode(mode) {}

    int update() override
    {
        thread = QThread::currentThread();
        ++runs;
        started.release();
        if (m_mode == ResetsCancel) {
            // Forgets any cancel from before the run, as processes that reset
            // their state at the start of a run do; the test's escape is the
            // other way out.
            cancelRequested = false;
            while (!cancelRequested.load() && !escape.load())
                proceed.tryAcquire(1, 10);
        } else if (m_mode == LosesFirstCancel) {
            // The reset of a run's state comes after the first cancel.
            while (!cancelRequested.load())
                proceed.tryAcquire(1, 10);
            cancelRequested = false;
            while (!cancelRequested.load() && !escape.load())
                proceed.tryAcquire(1, 10);
        } else if (m_mode == UntilCanceled) {
            // Cancellation is the only way out.
            while (!cancelRequested.load())
                proceed.tryAcquire(1, 10);
        } else if (m_mode == IgnoresCancel) {
            proceed.acquire();
        }
        finished = true;
        return m_mode != Quick && cancelRequested.load() ? 3 : 0;
    }
    void onCanceled() override
    {
        ++cancelCalls;
        cancelRequested = true;
        if (m_mode != IgnoresCancel)
            proceed.release();
    }

    Mode m_mode;
    std::atomic<QThread *> thread{nullptr};
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> escape{false};
    std::atomic<int> cancelCalls{0};
    QSemaphore started;
    QSemaphore proceed;
};

// Calls stop() on a thread of its own: whether it returned within a minute.
// A stop that does not return is let go through the process's escape.
static bool stopReturns(zebAbstractProcessController &controller, workerProcess &process)
{
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        controller.stop();
        stopped = true;
    });
    const bool returned = QTest::qWaitFor([&] { return stopped.load(); }, 60000);
    process.escape = true;
    process.proceed.release();
    stopper.join();
    return returned;
}

// A process whose update() calls its own controller from the worker thread:
// stop(), stop() then start(), or the controller's destructor.
class selfStoppingProcess : public zebAbstractProcess
{
    Q_OBJECT
public:
    int update() override
    {
        ++runs;
        canceledInRun = false;
        const QByteArray what = call;
        call = QByteArray();
        if (what == "delete") {
            // The thread object outlives the controller; its end is watched
            // from here, the only place that reaches it.
            connect(QThread::currentThread(), &QObject::destroyed, [this] { threadReleased = true; });
            delete controller;
        } else if (!what.isEmpty()) {
            controller->stop();
            if (what == "stop-start")
                controller->start();
        }
        return canceledInRun ? 3 : 0;
    }
    void onCanceled() override
    {
        ++cancelCalls;
        canceledInRun = true;
    }

    zebAbstractProcessController *controller = nullptr;
    QByteArray call;
    std::atomic<int> runs{0};
    std::atomic<int> cancelCalls{0};
    std::atomic<bool> canceledInRun{false};
    std::atomic<bool> threadReleased{false};
};

// The child program: one run whose update() makes the call named by argv[2]
// on its own controller, then, when the controller is still there, a stop()
// and a plain run from this thread. It prints what the process saw. A run
// that does not end is reported and the child leaves at once, since its
// controller could only wait for ever.
static int runFromWorker(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    selfStoppingProcess process;
    std::atomic<int> canceled{0}, failures{0}, successes{0};
    QSemaphore ended;
    QObject::connect(&process, &zebAbstractProcess::canceled, [&] { ++canceled; });
    QObject::connect(&process, &zebAbstractProcess::failure, [&] { ++failures; ended.release(); });
    QObject::connect(&process, &zebAbstractProcess::success, [&] { ++successes; ended.release(); });
    auto *controller = new zebAbstractProcessController;
    process.controller = controller;
    process.call = argv[2];
    controller->setProcess(&process);
    controller->start();
    auto awaitRun = [&] {
        if (ended.tryAcquire(1, 20000))
            return;
        std::printf("the run did not end\n");
        std::fflush(stdout);
        std::_Exit(1);
    };
    awaitRun();
    // What the run saw of its own call; a stop() from here may cancel the
    // end of the run again, and is not counted.
    std::printf("cancels %d canceled %d failures %d successes %d", process.cancelCalls.load(), canceled.load(),
                failures.load(), successes.load());
    if (std::strcmp(argv[2], "delete") == 0) {
        // The thread object goes once the run has ended, through this
        // thread's events.
        QDeadlineTimer deadline(20000);
        while (!process.threadReleased && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::printf(", thread %s\n", process.threadReleased ? "released" : "kept");
    } else {
        // The controller runs again as before.
        controller->stop();
        controller->start();
        awaitRun();
        controller->stop();
        delete controller;
        std::printf(", runs %d\n", process.runs.load());
    }
    std::fflush(stdout);
    return 0;
}

class tst_zebAbstractProcessController : public QObject
{
    Q_OBJECT

private slots:
    void runsOnItsThreadOncePerStart()
    {
        workerProcess process;
        // success() comes from the worker thread: count it there, and hand
        // each run's end over through a semaphore.
        std::atomic<int> successes{0};
        QSemaphore ended;
        connect(&process, &zebAbstractProcess::success, this, [&] {
            ++successes;
            ended.release();
        }, Qt::DirectConnection);
        zebAbstractProcessController controller;
        QVERIFY(!controller.process());
        controller.setProcess(&process);
        QCOMPARE(controller.process(), &process);
        controller.start();
        ended.acquire();
        QCOMPARE(successes.load(), 1);
        QVERIFY(process.thread != QThread::currentThread());
        QVERIFY(process.thread != nullptr);
        controller.stop(); // waits for the thread to finish; no run is in progress
        controller.start();
        ended.acquire();
        controller.stop();
        QCOMPARE(successes.load(), 2);
        QCOMPARE(process.runs.load(), 2);
        disconnect(&process, nullptr, this, nullptr);
    }

    void withoutProcess()
    {
        zebAbstractProcessController controller;
        controller.start();
        controller.stop();
        controller.start();
    }

    void stopCancelsAndWaits()
    {
        workerProcess process(workerProcess::UntilCanceled);
        QSignalSpy canceled(&process, &zebAbstractProcess::canceled);
        QSignalSpy failure(&process, &zebAbstractProcess::failure);
        zebAbstractProcessController controller;
        controller.setProcess(&process);
        controller.start();
        process.started.acquire();
        controller.stop();
        // The run has ended, and ended through the cancellation.
        QVERIFY(process.finished);
        QCOMPARE(canceled.count(), 1);
        QCOMPARE(failure.count(), 1);
        QCOMPARE(process.runs.load(), 1);

        // Idle afterwards, and it can run again.
        process.cancelRequested = false;
        process.finished = false;
        process.m_mode = workerProcess::Quick;
        controller.start();
        process.started.acquire();
        controller.stop();
        QVERIFY(process.finished);
        QCOMPARE(process.runs.load(), 2);
    }

    void stopRightAfterStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("process that clears its cancel flag as its run begins") << int(workerProcess::ResetsCancel);
        QTest::newRow("process that stops when cancelled") << int(workerProcess::UntilCanceled);
        QTest::newRow("quick process") << int(workerProcess::Quick);
    }
    // A stop before the run has begun is not lost: the run never begins, or
    // it begins and the stop cancels it.
    void stopRightAfterStart()
    {
        QFETCH(int, mode);
        for (int round = 0; round < 20; ++round) {
            workerProcess process{workerProcess::Mode(mode)};
            QSignalSpy canceled(&process, &zebAbstractProcess::canceled);
            zebAbstractProcessController controller;
            controller.setProcess(&process);
            controller.start();
            QVERIFY2(stopReturns(controller, process), "stop() waits for a run that never saw its cancel");
            QVERIFY(process.runs.load() <= 1);
            QCOMPARE(process.finished.load(), process.runs.load() == 1);
            if (process.runs.load() == 1 && mode != workerProcess::Quick)
                QCOMPARE(canceled.count(), 1);
        }
    }

    // A run that began and then cleared its cancel flag still ends: stop()
    // tells it again while it waits, and announces the cancel once.
    void stopRepeatsItsCancel()
    {
        workerProcess process(workerProcess::LosesFirstCancel);
        QSignalSpy canceled(&process, &zebAbstractProcess::canceled);
        zebAbstractProcessController controller;
        controller.setProcess(&process);
        controller.start();
        process.started.acquire();
        QVERIFY2(stopReturns(controller, process), "stop() waits for a run that cleared its cancel");
        QVERIFY(process.finished);
        QVERIFY(process.cancelCalls.load() >= 2);
        QCOMPARE(canceled.count(), 1);
    }

    void stopWaitsForAProcessIgnoringCancel()
    {
        workerProcess process(workerProcess::IgnoresCancel);
        QSignalSpy canceled(&process, &zebAbstractProcess::canceled);
        zebAbstractProcessController controller;
        controller.setProcess(&process);
        controller.start();
        process.started.acquire();
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            controller.stop();
            stopped = true;
        });
        // Only this thread lets update() go on: stop() cannot return before.
        QTRY_VERIFY(process.cancelRequested);
        QVERIFY(!stopped);
        QVERIFY(!process.finished);
        process.proceed.release();
        stopper.join();
        QVERIFY(stopped);
        QVERIFY(process.finished);
        QCOMPARE(canceled.count(), 1);
    }

    void callsFromTheWorkerThread_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("output");
        // The stop cancels the run it is called from; the start inside the
        // same run is ignored like any start of a running thread.
        QTest::newRow("stop()") << "stop" << QByteArray("cancels 1 canceled 1 failures 1 successes 0, runs 2\n");
        QTest::newRow("stop(), then start()") << "stop-start"
                                              << QByteArray("cancels 1 canceled 1 failures 1 successes 0, runs 2\n");
        QTest::newRow("the destructor") << "delete"
                                        << QByteArray("cancels 0 canceled 0 failures 0 successes 1, thread released\n");
    }
    // A process that stops or destroys its own controller from its update()
    // cannot be waited for by that call: the call returns and the run ends.
    // In a child process, so that a call that never returns fails the test
    // instead of holding the suite.
    void callsFromTheWorkerThread()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, output);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--from-worker", call});
        const bool finished = child.waitForFinished(60000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray printed = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        // A thread that waits on itself repeats its warning: the start says enough.
        const QByteArray seen = printed + errors.left(300);
        QVERIFY2(finished, "the child did not end");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, seen.constData());
        QCOMPARE(printed, output);
        QVERIFY2(!errors.contains("wait on itself"), seen.constData());
    }

    void destructionWaitsForTheRun()
    {
        workerProcess process(workerProcess::IgnoresCancel);
        auto *controller = new zebAbstractProcessController;
        controller->setProcess(&process);
        controller->start();
        process.started.acquire();
        std::thread releaser([&] { process.proceed.release(); });
        delete controller;
        QVERIFY(process.finished);
        releaser.join();
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--from-worker") == 0)
        return runFromWorker(argc, argv);
    QCoreApplication app(argc, argv);
    tst_zebAbstractProcessController test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zebAbstractProcessController.moc"
