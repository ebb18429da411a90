/*
 * Streams text through the log macros and checks what reaches an attached model or file: level
 * filtering, line layout, quoting, encoding and concurrent use. The logger is one process-wide
 * instance, so init() and cleanup() surround every test row to empty and attach the shared model,
 * then detach it and restore the level. Because a fatal line ends the process, that case runs this
 * same executable again as a child and inspects its log file and standard error.
 */
#include <zebLog.h>
#include <zebLogModel.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <QTextCodec>

static int evaluations = 0;
// Streamed as an operand so that the counter shows whether a macro evaluated its arguments at all.
static int touch()
{
    ++evaluations;
    return 7;
}

// Returns what follows the second " - ", skipping level and date. Only the first two separators
// are searched for, so a " - " within the message itself is kept.
static QString textOf(const QString &line)
{
    const int first = line.indexOf(QLatin1String(" - "));
    const int second = line.indexOf(QLatin1String(" - "), first + 3);
    return line.mid(second + 3);
}

class tst_zebLogEngine : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the test object, so rows left by one test would be counted by the next if
    // init() did not remove them.
    zebLogModel model;

private slots:
    void init()
    {
        model.removeRows(0, model.rowCount());
        zebLogger::instance().attachModel(&model);
    }
    // Qt Test runs this after a failed or skipped test too, so a changed level does not leak into
    // later ones.
    void cleanup()
    {
        zebLogger::instance().detachModel(&model);
        zebLogger::instance().setLevel(zebLog::Info);
    }

    void levelFilter_data()
    {
        QTest::addColumn<int>("loggerLevel");
        QTest::addColumn<int>("macroLevel");
        QTest::addColumn<bool>("written");
        const int levels[] = {zebLog::Trace, zebLog::Debug, zebLog::Info, zebLog::Warn, zebLog::Error, zebLog::Fatal};
        for (int logger : levels) {
            for (int macro : levels) {
                if (macro == zebLog::Fatal)
                    continue; // ends the process: see fatalEndsProcess
                // A line is expected when the logger's level is not above the macro's: with the
                // logger at Info, Debug is dropped while Info itself is written.
                QTest::addRow("logger %d, macro %d", logger, macro) << logger << macro << (logger <= macro);
            }
        }
    }
    void levelFilter()
    {
        QFETCH(int, loggerLevel);
        QFETCH(int, macroLevel);
        QFETCH(bool, written);
        zebLogger::instance().setLevel(zebLog::Level(loggerLevel));
        evaluations = 0;
        // Each macro is a separate piece of source and cannot be picked by value, hence one case
        // per level.
        switch (macroLevel) {
        case zebLog::Trace: zebLogTrace() << touch(); break;
        case zebLog::Debug: zebLogDebug() << touch(); break;
        case zebLog::Info: zebLogInfo() << touch(); break;
        case zebLog::Warn: zebLogWarn() << touch(); break;
        case zebLog::Error: zebLogError() << touch(); break;
        }
        QCOMPARE(model.rowCount(), written ? 1 : 0);
        // A suppressed statement evaluates nothing after the macro.
        QCOMPARE(evaluations, written ? 1 : 0);
        if (written)
            QVERIFY(model.index(0).data().toString().startsWith(zebLogLevel2String(zebLog::Level(macroLevel))));
    }

    void lineFormat()
    {
        zebLogInfo() << "text" << 3;
        const QString line = model.index(0).data().toString();
        // "INFO  - Mon Dec 21 14:10:47 2026 - text 3 "
        const QRegularExpression re(QStringLiteral("^INFO  - (.+) - text 3 $"));
        const QRegularExpressionMatch m = re.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        // The date has to parse back as Qt's text format, not merely be present.
        const QDateTime when = QDateTime::fromString(m.captured(1), Qt::TextDate);
        QVERIFY2(when.isValid(), qPrintable(m.captured(1)));
        // The text carries whole seconds only and the machine may be slow, so a few seconds of
        // difference are allowed.
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 5);
    }

    void streamedText_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("expected");
        // As with QDebug, each streamed item is followed by a space, which is why the expected
        // texts end in one.
        QTest::newRow("c string") << 0 << "plain ";
        QTest::newRow("QString quoted") << 1 << "\"quoted\" ";
        QTest::newRow("string then number") << 2 << "value 3 ";
        // The message is not treated as a pattern: "%1" comes out as typed and is not replaced by
        // the next item.
        QTest::newRow("percent digit kept") << 3 << "100%1 done ";
        QTest::newRow("escaped") << 4 << "\"a\\\"b\" ";
        // A bare macro still writes a line, with level and date but an empty text.
        QTest::newRow("nothing streamed") << 5 << "";
    }
    void streamedText()
    {
        QFETCH(int, which);
        QFETCH(QString, expected);
        switch (which) {
        case 0: zebLogInfo() << "plain"; break;
        case 1: zebLogInfo() << QStringLiteral("quoted"); break;
        case 2: zebLogInfo() << "value" << 3; break;
        case 3: zebLogInfo() << "100%1" << "done"; break;
        case 4: zebLogInfo() << QStringLiteral("a\"b"); break;
        case 5: zebLogInfo(); break;
        }
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(textOf(model.index(0).data().toString()), expected);
    }

    void levelTexts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("trace") << int(zebLog::Trace) << "TRACE";
        QTest::newRow("debug") << int(zebLog::Debug) << "DEBUG";
        QTest::newRow("info") << int(zebLog::Info) << "INFO ";
        QTest::newRow("warn") << int(zebLog::Warn) << "WARN ";
        QTest::newRow("error") << int(zebLog::Error) << "ERROR";
        QTest::newRow("fatal") << int(zebLog::Fatal) << "FATAL";
        // The value 2 stands for a level without a name, which must give a text rather than fail.
        QTest::newRow("other") << 2 << "UNKNOWN";
    }
    void levelTexts()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QCOMPARE(zebLogLevel2String(zebLog::Level(level)), text);
    }

    void fatalEndsProcess()
    {
        // The variable is set only in the child, so this guard keeps a child from starting
        // children of its own.
        if (qEnvironmentVariableIsSet("ZEB_LOG_FATAL_CHILD"))
            QSKIP("child");
        QTemporaryDir dir;
        const QString path = dir.filePath("fatal.log");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable does two jobs: it marks the process as the child and tells it which file to
        // log to.
        env.insert("ZEB_LOG_FATAL_CHILD", path);
        child.setProcessEnvironment(env);
        // The argument makes Qt Test run that one function and no other.
        child.start(QCoreApplication::applicationFilePath(), {"fatalChild"});
        QVERIFY(child.waitForFinished(30000));
        // An abort counts as a crash on some platforms and as a nonzero exit code on others;
        // either is accepted.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray log = file.readAll();
        QVERIFY(log.contains("FATAL - "));
        QVERIFY(log.contains("the end "));
        // The child streams this word right after the fatal line, so finding it would mean that
        // zebLogFatal() had returned.
        QVERIFY(!log.contains("never"));
        // A message handler that logs while the process ends does not hang.
        QVERIFY(child.readAllStandardError().contains("Fatal error occured, please check log"));
    }
    void fatalChild()
    {
        const QString path = qEnvironmentVariable("ZEB_LOG_FATAL_CHILD");
        if (path.isEmpty())
            QSKIP("only run as the child of fatalEndsProcess");
        zebLogger::instance().attachFile(path, 1 << 20);
        // Logging from within the handler re-enters the logger while it is ending the process; a
        // lock still held at that point would hang the child and run out the parent's 30 seconds.
        // The handler also replaces Qt's own output, so it must print the message itself for the
        // parent to find.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            zebLogError() << "handler saw" << msg;
            fprintf(stderr, "%s\n", qPrintable(msg));
        });
        zebLogFatal() << "the end";
        zebLogInfo() << "never";
    }

    // A file holds every line in the locale's encoding, whatever the text
    // and whichever codec the locale has.
    void fileBytesInLocaleEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("text");
        const struct { const char *name; QString text; } texts[] = {
            {"ascii", QStringLiteral("plain words 123")},
            {"empty", QString()},
            {"two-byte", QString::fromUtf8("caf\xc3\xa9 \xc3\x9f")},
            {"three-byte", QString::fromUtf8("\xe2\x82\xac 100 \xe6\x97\xa5\xe6\x9c\xac")},
            {"surrogate pair", QString::fromUtf8("rocket \xf0\x9f\x9a\x80 up")},
            {"unpaired surrogate", QStringLiteral("half ") + QChar(0xd83d) + QStringLiteral(" end")},
            {"control and nul", QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c")},
        };
        // ISO-8859-1 has only code points up to 255, so the three-byte and surrogate rows also
        // compare how unsupported characters are replaced.
        for (const char *codec : {"UTF-8", "ISO-8859-1"}) {
            for (const auto &t : texts)
                QTest::addRow("%s, %s", codec, t.name) << QByteArray(codec) << t.text;
        }
    }
    void fileBytesInLocaleEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QString, text);
        QTextCodec *const before = QTextCodec::codecForLocale();
        // The locale codec is global to the process; it is put back before the first check that
        // could return early.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
        QTemporaryDir dir;
        const QString path = dir.filePath("bytes.log");
        zebLogger::instance().attachFile(path, qint64(1) << 40);
        // The text is logged twice, once raw and once quoted with escapes, so both forms pass
        // through the encoder.
        zebLogInfo().noquote() << text;
        zebLogInfo() << text;
        zebLogger::instance().detachFile(path);
        QByteArray expected;
        // Takes the two rows just added and encodes them while the tested codec is still set;
        // after the restore below, toLocal8Bit() would give other bytes.
        for (int row = model.rowCount() - 2; row < model.rowCount(); ++row)
            expected += model.data(model.index(row)).toString().toLocal8Bit() + '\n';
        QTextCodec::setCodecForLocale(before);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void eightThreads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("threads.log");
        // Leaves the file as the one lasting destination, while the scratch models below come and
        // go.
        zebLogger::instance().detachModel(&model);
        zebLogger::instance().attachFile(path, qint64(1) << 40);
        // Constants with known values, so the lambda can use perThread without capturing it.
        const int threads = 8, perThread = 2000;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value, because the loop variable changes and is
            // gone by the time the thread runs.
            workers << QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    zebLogInfo() << "thread" << t << "line" << i << "end";
            });
        }
        for (QThread *w : workers)
            w->start();
        // Attach and detach while the others log.
        for (int i = 0; i < 200; ++i) {
            // Destroyed at the end of every round, so a logger still using it after detachModel()
            // would touch a dead object.
            zebLogModel scratch;
            zebLogger::instance().attachModel(&scratch);
            zebLogger::instance().detachModel(&scratch);
        }
        for (QThread *w : workers) {
            // A QThread must have finished before it is deleted; waiting for all of them also
            // ensures every line is logged before the file is detached.
            w->wait();
            delete w;
        }
        zebLogger::instance().detachFile(path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<QString> seen;
        const QRegularExpression re(QStringLiteral("^INFO  - .+ - thread (\\d) line (\\d+) end $"));
        while (!file.atEnd()) {
            // Drops the trailing newline, as the pattern ends at the space after "end".
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            const QRegularExpressionMatch m = re.match(line);
            // Two lines mixed together by different threads would not match the whole pattern.
            QVERIFY2(m.hasMatch(), qPrintable(line));
            // Keys such as "3:1999" name thread and line; the set must reach 8 * 2000 = 16000
            // different ones, so a lost line shows.
            seen.insert(m.captured(1) + ':' + m.captured(2));
        }
        QCOMPARE(seen.size(), threads * perThread);
    }
};

// Creates a QCoreApplication without needing a display; fatalEndsProcess() relies on it for the
// path of this executable.
QTEST_GUILESS_MAIN(tst_zebLogEngine)
#include "tst_zebLogEngine.moc"
