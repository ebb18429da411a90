/*
 * Exercises a list model of text lines, first directly through the QAbstractItemModel interface
 * and then as a destination of the process-wide logger. The data-driven tests build a fresh model
 * for each row of data and compare the whole content through rows(), so a refused call also has to
 * prove that it left the rows alone. The logger tests share one zebLogger instance, so a model
 * attached there is detached or destroyed before the test ends. Lines that are batched or come
 * from another thread arrive only when the event loop runs, which is why those tests look at the
 * row count before and after a turn of it.
 */
#include <zebLog.h>
#include <zebLogModel.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// Reads through index() and data() with the default display role, so the comparisons see what a
// view would get; an empty model gives an empty list.
static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

class tst_zebLogModel : public QObject
{
    Q_OBJECT

private slots:
    void appendAnnouncesOneRow()
    {
        zebLogModel model;
        model.append("a");
        model.append("b");
        model.append("c");
        // The spy is made after three appends and so counts the fourth alone. That row lands at
        // index 3, and both the first and the last inserted row (arguments 1 and 2, after the
        // parent) are 3.
        QSignalSpy spy(&model, &QAbstractItemModel::rowsInserted);
        model.append("d");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 3);
        QCOMPARE(spy.at(0).at(2).toInt(), 3);
    }

    void insertRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");
        // Row 2 equals the row count of the two-row model: it is the append position and still
        // accepted, while 3 is the first position that is refused.
        QTest::newRow("append two") << 2 << 2 << true << QStringList{"x", "y", "", ""};
        QTest::newRow("front") << 0 << 1 << true << QStringList{"", "x", "y"};
        QTest::newRow("past end") << 3 << 1 << false << QStringList{"x", "y"};
        // A count of zero is refused with false, not accepted as a call that does nothing.
        QTest::newRow("zero count") << 0 << 0 << false << QStringList{"x", "y"};
        QTest::newRow("negative row") << -1 << 1 << false << QStringList{"x", "y"};
    }
    void insertRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);
        zebLogModel model;
        model.append("x");
        model.append("y");
        QCOMPARE(model.insertRows(row, count), accepted);
        QCOMPARE(rows(model), after);
    }

    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("all") << 0 << 3 << true << QStringList{};
        QTest::newRow("middle") << 1 << 1 << true << QStringList{"x", "z"};
        // From row 1 of three only two rows are left, so a count of 3 is refused as a whole; the
        // two rows that do exist must not be removed either.
        QTest::newRow("one too many") << 1 << 3 << false << QStringList{"x", "y", "z"};
        QTest::newRow("zero") << 0 << 0 << false << QStringList{"x", "y", "z"};
        QTest::newRow("negative") << -1 << 1 << false << QStringList{"x", "y", "z"};
    }
    void removeRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);
        zebLogModel model;
        for (const char *s : {"x", "y", "z"})
            model.append(s);
        QCOMPARE(model.removeRows(row, count), accepted);
        QCOMPARE(rows(model), after);
    }

    void dataAndSetData()
    {
        zebLogModel model;
        model.append("one");
        zebLogModel longer;
        // Six empty rows in a second model supply indexes that are valid in themselves but foreign
        // to the one-row model: row 5 lies far past its end, row 1 just past it.
        longer.insertRows(0, 6);
        QCOMPARE(model.data(model.index(0), Qt::EditRole).toString(), QStringLiteral("one"));
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
        QVERIFY(!model.data(longer.index(5)).isValid());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Without a role setData() takes Qt::EditRole. A stored value must be announced by exactly
        // one dataChanged, or attached views would keep painting the old text.
        QVERIFY(model.setData(model.index(0), "two"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rows(model), QStringList{"two"});
        QVERIFY(!model.setData(model.index(0), "three", Qt::DecorationRole));
        QVERIFY(!model.setData(longer.index(1), "three"));
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsEditable);
        // The invalid index stands for the root, that is the space outside the rows: a drop is
        // possible there, but there is no item to edit.
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsEditable));
        QVERIFY(model.supportedDropActions() & Qt::MoveAction);
    }

    void sort_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // The comparison is case-sensitive by character code, so "C" (67) comes before "a" (97);
        // ignoring case would give a, b, C.
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList{"C", "a", "b"};
        QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList{"b", "a", "C"};
    }
    void sort()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        zebLogModel model;
        for (const char *s : {"b", "a", "C"})
            model.append(s);
        QPersistentModelIndex onA(model.index(1));
        // Views save their state on the first signal and restore it on the second, so one sort has
        // to send exactly one of each.
        QSignalSpy about(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy done(&model, &QAbstractItemModel::layoutChanged);
        model.sort(0, Qt::SortOrder(order));
        QCOMPARE(rows(model), expected);
        QCOMPARE(onA.data().toString(), QStringLiteral("a"));
        QCOMPARE(about.count(), 1);
        QCOMPARE(done.count(), 1);
    }

    void sortEmpty()
    {
        zebLogModel model;
        // A sort of no rows still completes with its layoutChanged.
        QSignalSpy done(&model, &QAbstractItemModel::layoutChanged);
        model.sort(0);
        QCOMPARE(done.count(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void destroyedWhileAttached()
    {
        {
            // The model goes out of scope without a detachModel() call, so its destruction alone
            // has to end the delivery.
            zebLogModel model;
            zebLogger::instance().attachModel(&model);
            zebLogInfo() << "into the model";
            // A model that is not batched takes a line logged on its own thread at once, with no
            // turn of the event loop.
            QCOMPARE(model.rowCount(), 1);
        }
        // The destination went with the model; this must not touch freed memory.
        zebLogInfo() << "after the model";
        zebLogModel again;
        zebLogger::instance().attachModel(&again);
        zebLogInfo() << "fresh";
        zebLogger::instance().detachModel(&again);
        QCOMPARE(again.rowCount(), 1);
    }

    // "w:" lines are logged by a worker thread that has ended before the
    // GUI thread's lines ("g:"); "off" switches batching off.
    void batched_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("insertions");
        QTest::newRow("one line") << QStringList{"g:a"} << QStringList{"a"} << 1;
        QStringList many, manyRows;
        for (int i = 0; i < 1000; ++i) {
            many << QStringLiteral("g:line %1").arg(i);
            manyRows << QStringLiteral("line %1").arg(i);
        }
        QTest::newRow("a thousand lines, one insertion") << many << manyRows << 1;
        // Both threads share one order: w3 was logged between g1 and g2 and has to appear between
        // them, though all five lines go in together.
        QTest::newRow("a worker's lines first") << QStringList{"w:w1", "w:w2", "g:g1", "w:w3", "g:g2"}
                                                << QStringList{"w1", "w2", "g1", "w3", "g2"} << 1;
        // Three lines in two insertions: g1 and g2 were held back and go in as one batch, g3
        // follows on its own and must not overtake them.
        QTest::newRow("switched off") << QStringList{"g:g1", "g:g2", "off", "g:g3"} << QStringList{"g1", "g2", "g3"} << 2;
    }
    void batched()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(int, insertions);
        zebLogModel model;
        QVERIFY(!model.isBatched());
        model.setBatched(true);
        QVERIFY(model.isBatched());
        zebLogger::instance().attachModel(&model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        bool off = false;
        for (const QString &step : steps) {
            if (step == QLatin1String("off")) {
                model.setBatched(false);
                off = true;
                continue;
            }
            const QString line = step.mid(2);
            if (step.startsWith(QLatin1String("w:"))) {
                // Waiting for the worker to end before the next step makes the order of the steps
                // the order of logging, so the expected rows are exact.
                QThread *worker = QThread::create([line] { zebLogger::instance().write(line); });
                worker->start();
                QVERIFY(worker->wait(30000));
                delete worker;
            } else {
                zebLogger::instance().write(line);
            }
            // Nothing arrives before the event loop runs, unless switched off.
            if (!off)
                QCOMPARE(model.rowCount(), 0);
        }
        // This one call has to deliver whatever is still queued, for a thousand lines as well as
        // for one.
        QCoreApplication::processEvents();
        zebLogger::instance().detachModel(&model);
        QCOMPARE(rows(model), expected);
        QCOMPARE(inserted.count(), insertions);
    }

    void otherThreadsAreQueued()
    {
        zebLogModel model;
        zebLogger::instance().attachModel(&model);
        QThread *writer = QThread::create([&model] {
            for (int i = 0; i < 100; ++i)
                zebLogInfo() << "from writer" << i;
            // Nothing may have reached the model from this thread directly.
            QCOMPARE(model.rowCount(), 0);
        });
        writer->start();
        // wait() blocks this thread without running its event loop, so the queued lines cannot be
        // delivered yet and the count below is still 0.
        writer->wait();
        delete writer;
        QCOMPARE(model.rowCount(), 0);
        // Unlike a plain comparison this keeps turning the event loop until the 100 lines are in
        // or the time is up.
        QTRY_COMPARE(model.rowCount(), 100);
        zebLogger::instance().detachModel(&model);
        QVERIFY(rows(model).first().endsWith("from writer 0 "));
        QVERIFY(rows(model).last().endsWith("from writer 99 "));
    }
};

QTEST_GUILESS_MAIN(tst_zebLogModel)
#include "tst_zebLogModel.moc"
