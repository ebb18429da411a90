/*
 * Writes lines through zebLogDestinationFile and compares the bytes that end up on disk, covering
 * folder creation, rotation into a ".old" copy, a changed size limit and paths that cannot be
 * written. Tests that touch files work in a temporary folder of their own, so they do not depend
 * on each other's order. The rotation rows give only line lengths and indexes, from which the test
 * builds both the input and the expected contents. The last test checks where the default log path
 * points.
 */
#include <zebLogDestinationFile.h>
#include <zebLogPath.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>

#include <unistd.h>

// An unreadable file gives a marker instead of empty bytes, so a failed comparison tells a missing
// file from an empty one.
static QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class tst_zebLogDestination : public QObject
{
    Q_OBJECT

private slots:
    void createsDirectory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a/b/c/new.log");
        zebLogDestinationFile file(path, 1000);
        // The destination is still open when the file is read, so the line has to be on disk as
        // soon as write() returns.
        file.write("first");
        QCOMPARE(contents(path), QByteArray("first\n"));
    }

    // Each row writes lines of the given lengths (the i-th line made of the
    // i-th letter) with a maximum of 100 bytes, and names by index the lines
    // that the file and its ".old" copy hold afterwards.
    void rotation_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<int>>("current");
        QTest::addColumn<QList<int>>("old");
        QTest::newRow("one line fits") << QList<int>{60} << QList<int>{0} << QList<int>{};
        // The first line takes 61 bytes with its newline; 61 + 60 = 121 exceeds 100, so it moves
        // to the old copy.
        QTest::newRow("second rotates") << QList<int>{60, 60} << QList<int>{1} << QList<int>{0};
        // 61 bytes on disk + 39 characters = 100: exactly the maximum, no rotation.
        QTest::newRow("exact fit") << QList<int>{60, 39} << QList<int>{0, 1} << QList<int>{};
        // A line above the maximum is still written whole, in a file of its own: 11 + 150 forces
        // the rotation first.
        QTest::newRow("long line alone") << QList<int>{10, 150} << QList<int>{1} << QList<int>{0};
        QTest::newRow("long line then next") << QList<int>{10, 150, 5} << QList<int>{2} << QList<int>{1};
        // Two generations only: every rotation replaces the old copy.
        QTest::newRow("old replaced") << QList<int>{60, 61, 62} << QList<int>{2} << QList<int>{1};
    }
    // The size test leaves out the new line's own newline: in the "exact fit" row the file ends at
    // 61 + 40 = 101 bytes without rotating.
    void rotation()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, current);
        QFETCH(QList<int>, old);
        QTemporaryDir dir;
        const QString path = dir.filePath("rot.log");
        {
            zebLogDestinationFile file(path, 100);
            for (int i = 0; i < lengths.size(); ++i)
                file.write(QString(lengths.at(i), QChar('a' + i)));
        }
        // Rebuilds a file from line indexes: index 1 with length 60 becomes sixty 'b' and a
        // newline.
        auto expected = [&](const QList<int> &indexes) {
            QByteArray out;
            for (int i : indexes)
                out += QByteArray(lengths.at(i), char('a' + i)) + '\n';
            return out;
        };
        QCOMPARE(contents(path), expected(current));
        if (old.isEmpty())
            QVERIFY(!QFile::exists(path + ".old"));
        else
            QCOMPARE(contents(path + ".old"), expected(old));
    }

    void maxSizeChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("change.log");
        zebLogDestinationFile file(path, 1000);
        file.write(QString(50, 'x'));
        // The 51 bytes present are within the new limit; the next write would make 51 + 20 = 71,
        // above 60, and so rotates.
        file.setMaxFileSize(60);
        file.write(QString(20, 'y'));
        QCOMPARE(contents(path), QByteArray(20, 'y') + '\n');
    }

    void unopenableFileKeepsGoing()
    {
        QTemporaryDir dir;
        // A directory in the file's place: opening fails, writing is harmless.
        QVERIFY(QDir(dir.path()).mkdir("taken"));
        zebLogDestinationFile file(dir.filePath("taken"), 100);
        // Longer than the maximum of 100, so that size alone would call for a rotation.
        file.write(QString(200, 'x'));
        // Rotation never moves something that is not a log file.
        QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
        QVERIFY(!QFile::exists(dir.filePath("taken.old")));
    }

    // Lines that cannot be written are not lost unseen: the standard error
    // says so once, however many lines follow.
    void unwritableFileIsReportedOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder in the file's place") << QStringLiteral("taken");
        QTest::newRow("full disk") << QStringLiteral("/dev/full");
    }
    void unwritableFileIsReportedOnce()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("taken"));
        // A leading slash marks a device used as it is; other names are resolved inside the
        // temporary folder.
        const QString file = path.startsWith('/') ? path : dir.filePath(path);
        if (!QFileInfo::exists(file))
            QSKIP("no such device here");
        QTemporaryFile captured;
        QVERIFY(captured.open());
        // Text already buffered goes to the real standard error before descriptor 2 is redirected,
        // or it would land in the capture.
        std::fflush(stderr);
        const int saved = ::dup(2);
        QVERIFY(::dup2(captured.handle(), 2) == 2);
        {
            // A limit of 1 GiB keeps rotation out of this test.
            zebLogDestinationFile destination(file, qint64(1) << 30);
            for (int i = 0; i < 5; ++i)
                destination.write(QStringLiteral("line %1").arg(i));
        }
        // Flushed into the capture first, then restored before the checks below, because a failing
        // check returns at once and would leave standard error redirected.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // The duplicated descriptor shares its offset with this file, so the offset stands after
        // the captured text and must be rewound.
        captured.seek(0);
        const QByteArray text = captured.readAll();
        QCOMPARE(text.count("zebLog: cannot write the log file " + QFile::encodeName(file)), 1);
        QVERIFY(text.contains("its lines are lost"));
    }

    void defaultPath()
    {
        // Test mode points the standard locations away from the user's real data folders.
        QStandardPaths::setTestModeEnabled(true);
        // Must come before zebLogPath(), as the file name is expected to follow the application
        // name.
        QCoreApplication::setApplicationName("viewer");
        const QString path = zebLogPath(nullptr);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("viewer.log"));
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DataLocation);
        QVERIFY(!locations.isEmpty());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(locations.first()).absoluteFilePath());
    }
};

QTEST_GUILESS_MAIN(tst_zebLogDestination)
#include "tst_zebLogDestination.moc"
