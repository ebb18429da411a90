/*
 * Tests the logger from end to end: its level, its console, file and model destinations, and the
 * redirection of std::cout. The tests share one process-wide logger, so init() resets the level
 * before each of them and a test detaches what it attached. Console output is observed by putting
 * a temporary file in place of file descriptor 2, and model output is read back with rows() and
 * textOf().
 */
#include <zebLog.h>
#include <zebLogModel.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <unistd.h>

// Captures what is written to the process's standard error while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        // Text buffered earlier must reach the real standard error, not the capture.
        std::fflush(stderr);
        // The duplicate keeps the real standard error open so that restore() can put it back.
        // Swapping the descriptor catches stdio, C++ streams and direct writes alike.
        m_saved = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 2);
    }
    // The restore matters when text() was not called; after text() it returns at once.
    ~StderrCapture()
    {
        restore();
        std::fclose(m_file);
    }
    // Ends the capture, so later output is not recorded. Descriptor 2 shared its file position
    // with m_file, which therefore stands at the end: without the rewind nothing would be read. A
    // second call returns the same bytes.
    QByteArray text()
    {
        restore();
        std::rewind(m_file);
        QByteArray out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            out.append(buf, int(n));
        return out;
    }

private:
    void restore()
    {
        // A negative value means standard error is already back; going on would duplicate a closed
        // descriptor.
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the temporary file, or buffered text would be
        // missing from the capture and show up on the real standard error.
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    FILE *m_file = nullptr;
};

static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

// The text after the second " - " separator.
static QString textOf(const QString &line)
{
    const int first = line.indexOf(QLatin1String(" - "));
    // The search goes on behind the first separator. In "INFO  - now - hi" the separators start at
    // 5 and 11, so the text starts at 14; a further " - " inside the text stays part of it.
    const int second = line.indexOf(QLatin1String(" - "), first + 3);
    return line.mid(second + 3);
}

class tst_zebLogger : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each row of data, so a level set by one
    // case does not leak into the next.
    void init()
    {
        zebLogger::instance().setLevel(zebLog::Info);
    }

    void freshLogger()
    {
        // Nothing attached: a line goes nowhere and nothing breaks.
        QCOMPARE(zebLogger::instance().level(), zebLog::Info);
        QCOMPARE(zebLogger::instance().levelString(), QStringLiteral("info"));
        zebLogInfo() << "nobody listens";
    }

    void setLevelText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("trace") << "trace" << int(zebLog::Trace);
        QTest::newRow("debug") << "debug" << int(zebLog::Debug);
        // Given as a number where the other rows use the enumerator, which pins the value that
        // "warn" leads to.
        QTest::newRow("warn") << "warn" << 17;
        QTest::newRow("error") << "error" << int(zebLog::Error);
        QTest::newRow("fatal") << "fatal" << int(zebLog::Fatal);
        // Names are matched with their case, so "Warn" is as unknown as "verbose" or an empty
        // text; the level reads Info afterwards, as init() left it.
        QTest::newRow("wrong case") << "Warn" << int(zebLog::Info);
        QTest::newRow("unknown") << "verbose" << int(zebLog::Info);
        QTest::newRow("empty") << "" << int(zebLog::Info);
    }
    void setLevelText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        zebLogger::instance().setLevel(text);
        QCOMPARE(int(zebLogger::instance().level()), expected);
    }

    void unnamedLevel()
    {
        // A value without a name is stored as it is; only levelString() has to settle for a name,
        // and for 5 that is "info".
        zebLogger::instance().setLevel(zebLog::Level(5));
        QCOMPARE(int(zebLogger::instance().level()), 5);
        QCOMPARE(zebLogger::instance().levelString(), QStringLiteral("info"));
    }

    // Console attachments add up, unlike those of a file or a model: after two of them "double" is
    // written twice, after one detach "single" is written once, and after the second "none" does
    // not appear.
    void consoleTwice()
    {
        zebLogger &logger = zebLogger::instance();
        QByteArray twice, once;
        {
            StderrCapture capture;
            logger.attachConsole();
            logger.attachConsole();
            zebLogInfo() << "double";
            logger.detachConsole();
            zebLogInfo() << "single";
            logger.detachConsole();
            zebLogInfo() << "none";
            const QList<QByteArray> lines = capture.text().split('\n');
            for (const QByteArray &l : lines) {
                if (l.endsWith("double "))
                    twice += 'x';
                if (l.endsWith("single "))
                    once += 'x';
                QVERIFY(!l.endsWith("none "));
            }
        }
        QCOMPARE(twice.size(), 2);
        QCOMPARE(once.size(), 1);
    }

    void consoleLine()
    {
        StderrCapture capture;
        zebLogger::instance().attachConsole();
        zebLogWarn() << "exact";
        zebLogger::instance().detachConsole();
        const QByteArray out = capture.text();
        // The level name is padded to five characters before the separator, hence two spaces after
        // WARN.
        QVERIFY(out.startsWith("WARN  - "));
        QVERIFY(out.endsWith(" - exact \n"));
        QCOMPARE(out.count('\n'), 1);
    }

    void ownLevelIsStrict()
    {
        // Own levels only filter records of redirected streams, and strictly.
        zebLogger &logger = zebLogger::instance();
        QByteArray out;
        {
            StderrCapture capture;
            logger.attachConsole(zebLog::Info);
            zebLogDebug() << "ordinary debug";
            zebLogInfo() << "ordinary info";
            // The second argument marks the record as redirected. Info is not above the console's
            // own Info and is dropped, Warn is above it and passes; the ordinary info line of the
            // same level was let through.
            zebLogEngine(zebLog::Info, true).stream() << "redirected info";
            zebLogEngine(zebLog::Warn, true).stream() << "redirected warn";
            logger.detachConsole();
            out = capture.text();
        }
        QVERIFY(!out.contains("ordinary debug"));  // below the logger's level
        QVERIFY(out.contains("ordinary info"));
        QVERIFY(!out.contains("redirected info"));
        QVERIFY(out.contains("redirected warn"));
        logger.attachConsole(zebLog::Trace); // leave the console's own level harmless
        logger.detachConsole();
    }

    void fileAttachedOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("once.log");
        zebLogger &logger = zebLogger::instance();
        // Two texts of 60 characters exceed 100 bytes together but stay far below 5000, so a
        // rotation shows that the first limit stayed in force.
        logger.attachFile(path, 100);
        logger.attachFile(path, 5000);
        // Streamed as a const char pointer, because QDebug would put a QByteArray in quotes.
        zebLogInfo() << QByteArray(60, 'a').constData();
        zebLogInfo() << QByteArray(60, 'b').constData();
        logger.detachFile(path);
        // The path is no longer attached here, and detaching it again must do no harm.
        logger.detachFile(path);
        // One destination with the first limit: the second line rotated the file.
        QVERIFY(QFile::exists(path + ".old"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 1);
    }

    void destinationOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("order.log");
        zebLogModel model;
        zebLogger &logger = zebLogger::instance();
        StderrCapture capture;
        logger.attachConsole();
        logger.attachFile(path, 1 << 20);
        logger.attachModel(&model);
        // Attaching the same model again adds no second destination: one line gives one row. A row
        // for "after" would show that the detach had failed.
        logger.attachModel(&model);
        zebLogInfo() << "ordered";
        logger.detachConsole();
        logger.detachFile(path);
        logger.detachModel(&model);
        zebLogInfo() << "after";
        QVERIFY(capture.text().contains("ordered"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("ordered"));
        QCOMPARE(rows(model).size(), 1);
    }

    void redirectCout()
    {
        zebLogger &logger = zebLogger::instance();
        // The level is above Info, yet the redirected Info lines below must arrive: the logger's
        // level does not hold them back.
        logger.setLevel(zebLog::Error);
        zebLogModel model;
        logger.attachModel(&model);
        logger.redirectCout(zebLog::Info);
        // Makes two records: the text, then the line end, which arrives as a row whose text is a
        // single space.
        std::cout << "hello" << std::endl;
        const char block[] = "abcdef";
        // Only the given length counts, not the terminator: the row must hold "abc" and not
        // "abcdef".
        std::cout.write(block, 3);
        logger.redirectCout(zebLog::Info);  // a second redirection replaces the first
        std::cout << "again";
        logger.detachModel(&model);

        const QStringList lines = rows(model);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).startsWith("INFO  - "));
        QCOMPARE(textOf(lines.at(0)), QStringLiteral("\"hello\" "));
        QCOMPARE(textOf(lines.at(1)), QStringLiteral(" "));
        QCOMPARE(textOf(lines.at(2)), QStringLiteral("\"abc\" "));
        QCOMPARE(textOf(lines.at(3)), QStringLiteral("\"again\" "));
        // A stream buffer that does not report its characters as taken makes the stream go bad,
        // and a bad stream drops further output.
        QVERIFY(std::cout.good());
    }
};

QTEST_GUILESS_MAIN(tst_zebLogger)
#include "tst_zebLogger.moc"
