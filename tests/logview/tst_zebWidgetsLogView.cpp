/*
 * Drives the log view widget as a user and a busy program would, with real windows, mouse clicks
 * and logging threads. A line goes from the logger into the view's runtime model and from there
 * through a filter proxy to the list; showing a file swaps the source model under that proxy. The
 * helpers proxyOf(), shown() and levelsShown() read the proxy, so the tests see the rows that are
 * left after filtering. Logged lines arrive only when the event loop turns, so a test logs, lets
 * the loop run and then compares, whereas the rows of a file are there as soon as setFile()
 * returns.
 */
#include <zebLog.h>
#include <zebLogModel.h>
#include <zebWidgetsLogView.h>
#include <zebWidgetsLogViewBar.h>
#include <zebWidgetsLogViewList.h>
#include <zebWidgetsLogViewTree.h>

#include <QCheckBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

// The helpers below rely on the list's model being the filter proxy. What lies under it,
// sourceModel(), changes with the log on display.
static QSortFilterProxyModel *proxyOf(zebWidgetsLogView &view)
{
    return qobject_cast<QSortFilterProxyModel *>(view.findChild<zebWidgetsLogViewList *>()->model());
}

static QStringList shown(zebWidgetsLogView &view)
{
    QSortFilterProxyModel *proxy = proxyOf(view);
    QStringList out;
    for (int i = 0; i < proxy->rowCount(); ++i)
        out << proxy->index(i, 0).data().toString();
    return out;
}

// The level names the rows shown begin with, a continuation line as "+".
static QString levelsShown(zebWidgetsLogView &view)
{
    QStringList out;
    // Five characters hold the longest names: "INFO  - x" gives "INFO " and, trimmed, "INFO",
    // while "TRACE" fills them. A line that starts with a space is the continuation of a message.
    for (const QString &line : shown(view))
        out << (line.startsWith(QLatin1Char(' ')) ? QStringLiteral("+") : line.left(5).trimmed());
    return out.join(QLatin1Char(','));
}

// Writes seven lines, one for each level in rising order and then a continuation. They get through
// only because initTestCase() has lowered the logger to Trace.
static void logEveryLevel()
{
    zebLogTrace() << "a trace";
    zebLogDebug() << "a debug";
    zebLogInfo() << "an info";
    zebLogWarn() << "a warning";
    zebLogError() << "an error";
    // A fatal record would end the process: its line goes to the logger as is.
    zebLogger::instance().write(QStringLiteral("FATAL - now - a fatal"));
    zebLogger::instance().write(QStringLiteral("  the second line of a message"));
}

// Records the text of every row item the list paints.
class paintedTextStyle : public QProxyStyle
{
public:
    // Sees the option as the delegate has prepared it, so the text recorded is what gets painted,
    // which may be shorter than what the model holds. Painting then goes on as usual. The method
    // is const, hence the mutable list.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
                texts << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QStringList texts;
};

// Catches the lines the logger writes while it lives.
class logCapture
{
public:
    // The model is left unbatched, so lines logged on the GUI thread can be read from lines() at
    // once, without a turn of the event loop.
    logCapture() { zebLogger::instance().attachModel(&model); }
    ~logCapture() { zebLogger::instance().detachModel(&model); }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.index(i).data().toString();
        return out;
    }
    zebLogModel model;
};

// Gives an empty string when the file cannot be opened or is not written in full. An existing file
// of that name is replaced, which lets a test change a log between two reads.
static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

class tst_zebWidgetsLogView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The lowest level lets lines of each level through, so what is missing from a view was
        // hidden by its filter and not dropped by the logger.
        zebLogger::instance().setLevel(zebLog::Trace);
    }

    void layout()
    {
        zebWidgetsLogView view;
        // The texts are compared as a list, so the order of the buttons counts too; treeClicks()
        // relies on it when it picks Debug by its position.
        QList<QPushButton *> buttons = view.findChild<zebWidgetsLogViewBar *>()->findChildren<QPushButton *>();
        QStringList texts;
        for (QPushButton *button : buttons) {
            texts << button->text();
            QVERIFY(button->isCheckable() && button->isChecked());
        }
        QCOMPARE(texts, (QStringList{"Trace", "Debug", "Info", "Warn", "Error", "Fatal"}));
        zebWidgetsLogViewTree *tree = view.findChild<zebWidgetsLogViewTree *>();
        QCOMPARE(tree->maximumWidth(), 200);
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Runtime log"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("File log"));
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), zebLogPath(qApp));
        QCheckBox *box = view.findChild<QCheckBox *>();
        QCOMPARE(box->text(), QStringLiteral("Auto scroll"));
        QVERIFY(box->isChecked());
        // An empty expression lets each row pass, which is the state with no level hidden.
        QVERIFY(proxyOf(view)->filterRegExp().isEmpty());
    }

    // Steps: "-Info" unchecks the Info button, "+Warn" checks Warn again; an
    // "=" step calls the view's slot directly, leaving the button alone.
    void filter_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("levels");
        const QString all = QStringLiteral("TRACE,DEBUG,INFO,WARN,ERROR,FATAL,+");
        QTest::newRow("all shown") << QStringList{} << QString() << all;
        // The pattern hides a row that starts with a listed name. A continuation line starts with
        // spaces and matches no name, so it stays even when six levels are hidden.
        QTest::newRow("info hidden") << QStringList{"-Info"} << "^(?!INFO).*" << "TRACE,DEBUG,WARN,ERROR,FATAL,+";
        // The names stand in the order in which they were hidden, not in the order of the levels.
        QTest::newRow("debug then trace") << QStringList{"-Debug", "-Trace"} << "^(?!DEBUG|TRACE).*"
                                          << "INFO,WARN,ERROR,FATAL,+";
        QTest::newRow("warn error, warn back") << QStringList{"-Warn", "-Error", "+Warn"} << "^(?!ERROR).*"
                                               << "TRACE,DEBUG,INFO,WARN,FATAL,+";
        // With the last name gone the pattern has to become empty. Leaving "^(?!).*" behind would
        // hide each row, because an empty lookahead matches everywhere and its negation nowhere.
        QTest::newRow("all back") << QStringList{"-Fatal", "-Trace", "+Trace", "+Fatal"} << QString() << all;
        QTest::newRow("every level") << QStringList{"-Trace", "-Debug", "-Info", "-Warn", "-Error", "-Fatal"}
                                     << "^(?!TRACE|DEBUG|INFO|WARN|ERROR|FATAL).*" << "+";
        // A hidden level is noted once, not counted: after two calls to hide it, a single call
        // brings it back.
        QTest::newRow("slot twice, once back") << QStringList{"=-Info", "=-Info", "=+Info"} << QString() << all;
    }
    void filter()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, pattern);
        QFETCH(QString, levels);
        zebWidgetsLogView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        logEveryLevel();
        // The list takes in the lines logged on its thread at the next turn of
        // the event loop.
        QCoreApplication::processEvents();

        QHash<QString, QPushButton *> buttons;
        for (QPushButton *button : view.findChildren<QPushButton *>())
            buttons.insert(button->text(), button);
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1Char('='))) {
                // "=-Info" becomes the slot name "displayInfo" with the argument false. The call
                // goes by name and reports false if there is no such slot.
                const QByteArray slot = "display" + step.mid(2).toLatin1();
                QVERIFY(QMetaObject::invokeMethod(&view, slot, Q_ARG(bool, step.at(1) == QLatin1Char('+'))));
                // The slot acts on the filter only and must not change the button.
                QVERIFY(buttons.value(step.mid(2))->isChecked());
            } else {
                QPushButton *button = buttons.value(step.mid(1));
                // A click toggles, so a step makes sense only from the opposite state: "-" needs a
                // checked button and "+" an unchecked one.
                QCOMPARE(button->isChecked(), step.at(0) == QLatin1Char('-'));
                QTest::mouseClick(button, Qt::LeftButton);
                QCOMPARE(button->isChecked(), step.at(0) == QLatin1Char('+'));
            }
        }
        const QRegExp expression = proxyOf(view)->filterRegExp();
        QCOMPARE(expression.pattern(), pattern);
        // An empty expression filters nothing whatever its syntax, so syntax and case are checked
        // only where there is a pattern.
        if (!pattern.isEmpty()) {
            QCOMPARE(expression.patternSyntax(), QRegExp::RegExp2);
            QCOMPARE(expression.caseSensitivity(), Qt::CaseSensitive);
        }
        QCOMPARE(levelsShown(view), levels);
    }

    void file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        // Rows are what lies between the line feeds, so a file that ends in one has an empty last
        // row.
        QTest::newRow("trailing line feed") << QByteArray("INFO  - a\nWARN  - b\n")
                                            << QStringList{"INFO  - a", "WARN  - b", ""};
        QTest::newRow("no trailing line feed") << QByteArray("INFO  - a\nWARN  - b") << QStringList{"INFO  - a", "WARN  - b"};
        // Only the line feed divides rows; a carriage return before it stays in the text.
        QTest::newRow("carriage returns stay") << QByteArray("INFO  - a\r\nINFO  - b") << QStringList{"INFO  - a\r", "INFO  - b"};
        // No bytes still make one row, an empty one, just as splitting an empty text does.
        QTest::newRow("empty file") << QByteArray() << QStringList{""};
        // The length has to be given because the text contains zero bytes: 10 for the first line,
        // 8 zeros, 10 for the second line and 9 for the last make 37. The zeros vanish from the
        // row they precede.
        QTest::newRow("zeroed block of a crashed run") << QByteArray("INFO  - a\n\0\0\0\0\0\0\0\0INFO  - b\nERROR - c", 37)
                                                       << QStringList{"INFO  - a", "INFO  - b", "ERROR - c"};
        QTest::newRow("utf-8") << QByteArray("INFO  - gr\xc3\xbc\xc3\x9f") << QStringList{QString::fromUtf8("INFO  - grüß")};
    }
    void file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "run.log", bytes);
        QVERIFY(!path.isEmpty());
        zebWidgetsLogView view;
        view.findChild<zebWidgetsLogViewList *>()->setFile(path);
        QCOMPARE(shown(view), rows);
    }

    void unreadableFile()
    {
        QTemporaryDir dir;
        zebWidgetsLogView view;
        const QString path = dir.filePath("missing.log");
        // The test also fails if this message does not come. The view then holds a single empty
        // row, like that of an empty file.
        QTest::ignoreMessage(QtDebugMsg, QStringLiteral("Unable to read file \"%1\"").arg(path).toUtf8());
        view.findChild<zebWidgetsLogViewList *>()->setFile(path);
        QCOMPARE(shown(view), QStringList{""});
    }

    // Neither blocks nor reads without end: the view says why the file is
    // not shown, and so does the log.
    void refusedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << "not a regular file";
        QTest::newRow("endless device") << "/dev/zero" << "not a regular file";
        QTest::newRow("folder") << "folder" << "a folder";
    }
    void refusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // For the device the kind is the path itself; the other two kinds are created in the
        // temporary folder.
        QString path = kind;
        if (kind == QLatin1String("fifo")) {
            path = dir.filePath("run.log");
            // Nobody writes to this FIFO, so a plain blocking open for reading would hang; that
            // the test gets past setFile() is part of the check.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = dir.filePath("logs");
            QVERIFY(QDir().mkpath(path));
        }
        zebWidgetsLogView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Attached just before the call, so that the warning from setFile() is caught without what
        // was logged earlier.
        logCapture log;
        view.findChild<zebWidgetsLogViewList *>()->setFile(path);
        QCOMPARE(shown(view), QStringList{QStringLiteral("Not read (%1): \"%2\"").arg(reason, path)});
        // Only lines that quote the path count, and there must be exactly one warning for one
        // refusal.
        const QStringList warnings = log.lines().filter(QStringLiteral("\"%1\"").arg(path));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith("WARN  - ") && warnings.first().contains(reason), qPrintable(warnings.first()));
    }

    // A file up to what is read is shown whole, however many lines it has;
    // past that, its last whole lines show under a note. `head` numbered
    // lines, then `hole` bytes of zeros (a sparse file) ending in a line
    // feed, then `tail` numbered lines.
    void largeFile_data()
    {
        QTest::addColumn<int>("head");
        QTest::addColumn<qint64>("hole");
        QTest::addColumn<int>("tail");
        QTest::addColumn<bool>("cut");
        // A line has 40 characters, its number and a line feed. The numbers 0 to 999999 take
        // 5,888,890 digits, so the file has 46,888,890 bytes.
        QTest::newRow("47 MB of lines") << 1000000 << qint64(0) << 0 << false;
        // The limit is 128 MiB: with 120 MiB of zeros the whole file still fits and is shown
        // uncut, with 130 MiB only the three lines of the tail are.
        QTest::newRow("lines 120 MiB before the end") << 3 << (qint64(120) << 20) << 3 << false;
        QTest::newRow("lines 130 MiB before the end") << 3 << (qint64(130) << 20) << 3 << true;
        QTest::newRow("3 GiB, a few lines at the end") << 0 << (qint64(3) << 30) << 3 << true;
    }
    void largeFile()
    {
        QFETCH(int, head);
        QFETCH(qint64, hole);
        QFETCH(int, tail);
        QFETCH(bool, cut);
        // The tail is numbered on from the head, so a single running number shows whether a line
        // is missing, doubled or out of place.
        auto numbered = [](int first, int count) {
            QByteArray text;
            for (int i = first; i < first + count; ++i)
                text += "INFO  - Sat Dec 26 18:00:00 2026 - line " + QByteArray::number(i) + '\n';
            return text;
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("run.log");
        {
            // The enclosing scope closes the file, and so flushes it, before the view opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray before = numbered(0, head);
            QCOMPARE(file.write(before), qint64(before.size()));
            if (hole > 0) {
                // Growing a file this way makes the new range read as zeros without writing
                // gigabytes; file systems with sparse files store next to nothing for it. The line
                // feed then ends the line of zeros, so the tail starts a line of its own.
                QVERIFY(file.resize(before.size() + hole));
                QVERIFY(file.seek(before.size() + hole));
                QCOMPARE(file.write("\n"), qint64(1));
            }
            const QByteArray after = numbered(head, tail);
            QCOMPARE(file.write(after), qint64(after.size()));
        }
        // Guards the test data: 32 MiB are 33,554,432 bytes, and the smallest case has about 47
        // million.
        QVERIFY(QFileInfo(path).size() > qint64(32) << 20);
        zebWidgetsLogView view;
        view.findChild<zebWidgetsLogViewList *>()->setFile(path);
        QStringList rows = shown(view);
        QVERIFY(rows.size() >= 2);
        if (cut) {
            QVERIFY2(rows.first().startsWith("Only the last 128.0 MiB of ") && rows.first().contains(path),
                     qPrintable(rows.first()));
            rows.removeFirst();
        }
        // The line feed at the end of the file leaves an empty last row, taken off before
        // counting.
        QCOMPARE(rows.last(), QString());
        rows.removeLast();
        // What the zeros leave of their line, when it is shown.
        if (!cut && hole > 0)
            QCOMPARE(rows.takeAt(head), QString());
        // Whole lines, none missing up to the last one.
        QCOMPARE(rows.size(), cut ? tail : head + tail);
        const QRegularExpression form(QStringLiteral("^INFO  - Sat Dec 26 18:00:00 2026 - line (\\d+)$"));
        // The number the first row must bear. For a cut file with 3 and 3 lines, three rows are
        // left and 3 + 3 - 3 = 3, the first line of the tail; for a whole one it is 3 + 3 - 6 = 0.
        const int first = head + tail - rows.size();
        for (int i = 0; i < rows.size(); ++i) {
            const QRegularExpressionMatch match = form.match(rows.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(rows.at(i).left(100)));
            QCOMPARE(match.captured(1).toInt(), first + i);
        }
    }

    // The file's last line is shown even when what is read starts inside
    // it: its end, after the ellipsis that marks a cut. `head` bytes, then
    // `hole` bytes of zeros (a sparse file), then `tail` bytes; `rows` are
    // the rows under the note.
    void cutLastLine_data()
    {
        const qint64 window = qint64(128) << 20;
        const QString mark(QChar(0x2026));
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("hole");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("rows");
        // There is no line feed among the zeros, so they and the text are one line of 3 GiB. The
        // zeros are not shown, and the mark tells that its start is missing.
        QTest::newRow("zeros, then one line") << QByteArray() << (qint64(3) << 30) << QByteArray("INFO  - the last line\n")
                                              << QStringList{mark + "INFO  - the last line", ""};
        // No line feed at the end, hence no empty row after it. The start of the giant line lies
        // before the part read and must not appear.
        QTest::newRow("giant last line, no line feed")
            << QByteArray("INFO  - first\nINFO  - giant ") << (qint64(3) << 30) << QByteArray(" and its end")
            << QStringList{mark + " and its end"};
        // The part read starts `kept` bytes before the end of a stretch of
        // text in the middle of the line.
        const int kept = 512 * 1024;
        // Running numbers instead of one repeated character, so that a start that is off by a byte
        // changes the text and fails the comparison. The text is about twice as long as the part
        // kept.
        QByteArray text;
        for (int i = 0; text.size() < 1024 * 1024; ++i)
            text += QByteArray::number(i) + ' ';
        const QByteArray end = " - and its end\n";
        // The hole is sized so that the kept bytes, the zeros and the ending add up to window + 1
        // bytes; the expected row therefore starts 134,217,729 bytes before the end of the file.
        QTest::newRow("line longer than what is read")
            << QByteArray("INFO  - first\nINFO  - long: ") + text << (window + 1 - kept - end.size()) << end
            << QStringList{mark + QString::fromLatin1(text.right(kept)) + " - and its end", ""};
        // There it starts in the second byte of a two-byte character.
        const QByteArray umlauts = QString(512 * 1024, QChar(0xfc)).toUtf8();
        // Each character takes two bytes, and kept + 1 = 524,289 is odd, so the part read begins
        // with half a character. That half is dropped, and 262,144 whole characters follow the
        // mark.
        QTest::newRow("cut inside a character")
            << QByteArray("INFO  - first\nINFO  - long: ") + umlauts << (window + 1 - (kept + 1) - end.size()) << end
            << QStringList{mark + QString(kept / 2, QChar(0xfc)) + " - and its end", ""};
    }
    void cutLastLine()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, hole);
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath("run.log");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(head), qint64(head.size()));
            // No line feed is put after the zeros here, so they and the tail stay parts of the
            // same line.
            QVERIFY(file.resize(head.size() + hole));
            QVERIFY(file.seek(head.size() + hole));
            QCOMPARE(file.write(tail), qint64(tail.size()));
        }
        zebWidgetsLogView view;
        view.resize(600, 300);
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        paintedTextStyle style;
        list->setStyle(&style);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        list->setFile(path);
        QStringList all = shown(view);
        QVERIFY2(all.size() >= 1 && all.first().startsWith("Only the last 128.0 MiB of "), qPrintable(all.value(0)));
        all.removeFirst();
        QCOMPARE(all.size(), rows.size());
        // The rows can be half a million characters long, so a failure reports only the first 100
        // instead of printing them whole.
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(all.at(i) == rows.at(i), qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(all.at(i).left(100))));

        // The row paints the ellipsis first, then what it holds of the line.
        const QString start = rows.first().left(20);
        QStringList painted;
        // Repaints at once and keeps the recorded texts that contain the start of the row. It
        // reports whether there were any, so that it can be tried again.
        auto paint = [&] {
            style.texts.clear();
            list->viewport()->repaint();
            painted = style.texts.filter(start);
            return !painted.isEmpty();
        };
        // The list may need some turns of the event loop to lay out its rows; between the attempts
        // this macro lets the loop run.
        QTRY_VERIFY_WITH_TIMEOUT(paint(), 30000);
        // The filter in paint() also accepts a match in the middle of a text, so the position is
        // checked separately.
        QVERIFY2(painted.first().startsWith(start), qPrintable(painted.first().left(100)));
        // The style is destroyed before the view, being declared later, and setStyle() does not
        // take ownership, so the list has to let go of it here.
        list->setStyle(nullptr);
    }

    void fileReReadAndOneModelPerPath()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "run.log", "INFO  - first\n");
        const QString other = writeFile(dir, "other.log", "WARN  - other");
        zebWidgetsLogView view;
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        // Set before a file is shown, to prove that the filter applies to models put in later.
        view.displayInfo(false);
        list->setFile(path);
        // A QPointer turns null when its object is destroyed, which lets the test tell a model
        // that was kept from one that was replaced.
        QPointer<QAbstractItemModel> first = proxyOf(view)->sourceModel();
        // The only line is hidden as Info; the empty row comes from the line feed at the end.
        QCOMPARE(shown(view), QStringList{""});
        QVERIFY(writeFile(dir, "run.log", "INFO  - first\nWARN  - second") == path);
        list->setFile(other);
        QPointer<QAbstractItemModel> second = proxyOf(view)->sourceModel();
        list->setFile(path);
        // Showing the path again reads the file anew and disposes of the model that held its old
        // content; the model of the other path stays alive.
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QCOMPARE(shown(view), QStringList{"WARN  - second"});
    }

    void treeClicks()
    {
        QTemporaryDir dir;
        // This is the application's own log path, which the tree lists, so the test has to put its
        // file there and remove it afterwards.
        const QString path = zebLogPath(qApp);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("INFO  - from the file\nDEBUG - hidden\n");
        }
        zebWidgetsLogView view;
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zebWidgetsLogViewTree *tree = view.findChild<zebWidgetsLogViewTree *>();
        // An item under a collapsed parent has no rectangle on screen, so the click on the file
        // entry would miss it.
        tree->expandAll();
        zebLogInfo() << "running";
        QCoreApplication::processEvents();
        QTest::mouseClick(view.findChildren<QPushButton *>().at(1), Qt::LeftButton); // Debug off
        // Kept to check that going back to the runtime log brings the same model with its rows,
        // not a new one.
        QAbstractItemModel *runtime = proxyOf(view)->sourceModel();
        QSignalSpy files(tree, &zebWidgetsLogViewTree::fileClicked);

        auto click = [tree](QTreeWidgetItem *item) {
            // Item rectangles are in the coordinates of the viewport, so the click has to go there
            // and not to the tree itself.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        };
        // The heading of the files stands for no log: the click must neither swap the model nor
        // send the signal.
        click(tree->topLevelItem(1));
        QCOMPARE(proxyOf(view)->sourceModel(), runtime);
        QCOMPARE(files.count(), 0);

        // The entry sends its path once and shows the file. The Debug line is left out because the
        // filter set above stays in force.
        click(tree->topLevelItem(1)->child(0));
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.at(0).at(0).toString(), path);
        QCOMPARE(shown(view), (QStringList{"INFO  - from the file", ""}));

        // Back on the runtime log, the filter is unchanged and the line logged before the file was
        // shown is still there.
        click(tree->topLevelItem(0));
        QCOMPARE(proxyOf(view)->sourceModel(), runtime);
        QCOMPARE(proxyOf(view)->filterRegExp().pattern(), QStringLiteral("^(?!DEBUG).*"));
        QVERIFY(shown(view).last().endsWith("running "));
        QFile::remove(path);
    }

    void autoScrollCutByRowClick()
    {
        zebWidgetsLogView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        QCheckBox *box = view.findChild<QCheckBox *>();
        QScrollBar *bar = list->verticalScrollBar();
        // 200 lines are more than 300 pixels can show, so the scroll bar gets a range and its
        // position means something.
        for (int i = 0; i < 200; ++i)
            zebLogInfo() << "line" << i;
        QCoreApplication::processEvents();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Being at the bottom so far shows that auto scroll works; a click on any visible row has
        // to switch it off and uncheck the box.
        const QModelIndex row = list->indexAt(QPoint(5, 5));
        QVERIFY(row.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        QVERIFY(!box->isChecked());
        // From the top, new lines must leave the position at 0: someone reading older lines is not
        // pulled away.
        bar->setValue(0);
        for (int i = 0; i < 50; ++i)
            zebLogInfo() << "more" << i;
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);

        // The box reacts to its indicator and label only, not to its whole row.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        // Checking the box is not tested for scrolling by itself; the next line to arrive has to
        // take the list to the bottom.
        zebLogInfo() << "after the box";
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
    }

    void autoScrollWhileFileShown()
    {
        QTemporaryDir dir;
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += "INFO  - file line " + QByteArray::number(i) + '\n';
        const QString path = writeFile(dir, "run.log", lines);
        zebWidgetsLogView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        list->setFile(path);
        // Moved to the top first, so that the scroll caused by the next line can be told from a
        // list that was at the bottom anyway.
        list->verticalScrollBar()->setValue(0);
        // The line goes into the runtime model, which is not on display, yet its arrival has to
        // scroll the list that shows the file.
        zebLogInfo() << "a runtime line";
        QCoreApplication::processEvents();
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Lines logged on the GUI thread in one turn of its event loop reach the
    // list as one insertion and one scroll to the bottom, in order, once the
    // loop has turned; a backlog larger than one batch is split over turns.
    void guiThreadLinesPerTurn_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("oneTurn");
        QTest::newRow("one line") << 1 << true;
        QTest::newRow("300 lines") << 300 << true;
        QTest::newRow("3000 lines") << 3000 << true;
        QTest::newRow("20000 lines") << 20000 << false;
    }
    void guiThreadLinesPerTurn()
    {
        QFETCH(int, lines);
        QFETCH(bool, oneTurn);
        zebWidgetsLogView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // These lines fill the list beforehand. With no range the scroll bar could not change its
        // value, and there would be no scroll to count.
        for (int i = 0; i < 100; ++i)
            zebLogInfo() << "before" << i;
        QCoreApplication::processEvents();
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        const int before = proxyOf(view)->rowCount();
        // The spies are made once the list has settled, so they count the lines under test and
        // nothing from the preparation.
        QSignalSpy inserted(proxyOf(view), &QAbstractItemModel::rowsInserted);
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);

        for (int i = 0; i < lines; ++i)
            zebLogInfo() << "line" << i;
        // A single call has to bring in up to 3000 lines with one insertion and one scroll; one
        // insertion per line would make the view lay out and paint far too often.
        if (oneTurn) {
            QCoreApplication::processEvents();
            QCOMPARE(inserted.count(), 1);
            QCOMPARE(scrolled.count(), 1);
        } else {
            QTRY_COMPARE(proxyOf(view)->rowCount(), before + lines);
            // Each turn takes in part of the backlog, and scrolls once.
            QVERIFY2(inserted.count() > 1 && inserted.count() <= lines / 1000, qPrintable(QString::number(inserted.count())));
            QVERIFY(scrolled.count() <= inserted.count());
        }
        const QStringList rows = shown(view);
        QCOMPARE(rows.size(), before + lines);
        // Row before + i has to hold line i, so a line lost, doubled or moved shows at the first
        // wrong row.
        for (int i = 0; i < lines; ++i)
            QVERIFY2(rows.at(before + i).endsWith(QStringLiteral(" - line %1 ").arg(i)), qPrintable(rows.at(before + i)));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A line logged on the GUI thread never overtakes one that a worker
    // logged before it.
    void workerAndGuiThreadInOrder()
    {
        zebWidgetsLogView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QThread *worker = QThread::create([] { zebLogInfo() << "from the worker"; });
        worker->start();
        // The worker has ended before this thread logs, so the order is known. Its line has had no
        // turn of the event loop to arrive in, and the next one must queue up behind it instead of
        // going in directly.
        QVERIFY(worker->wait(30000));
        delete worker;
        zebLogInfo() << "from the GUI thread";
        QTRY_COMPARE(proxyOf(view)->rowCount(), 2);
        QVERIFY(shown(view).at(0).endsWith("from the worker "));
        QVERIFY(shown(view).at(1).endsWith("from the GUI thread "));
    }

    // A line of megabytes is painted cut to what the row can show, while
    // the model keeps it whole.
    void longLine_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("logged") << false;
        QTest::newRow("in a file") << true;
    }
    void longLine()
    {
        QFETCH(bool, fromFile);
        // Built with its own level and heading, because write() passes the text on as it is; both
        // cases can then expect the same line.
        const QString line = QStringLiteral("INFO  - now - ") + QString(10 * 1000 * 1000, QLatin1Char('x'));
        QTemporaryDir dir;
        zebWidgetsLogView view;
        view.resize(600, 300);
        zebWidgetsLogViewList *list = view.findChild<zebWidgetsLogViewList *>();
        paintedTextStyle style;
        list->setStyle(&style);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (fromFile) {
            // No line feed at the end, so the file gives exactly two rows, as the two logged lines
            // do.
            const QString path = writeFile(dir, "run.log", "INFO  - short\n" + line.toUtf8());
            QVERIFY(!path.isEmpty());
            list->setFile(path);
        } else {
            zebLogInfo() << "short";
            zebLogger::instance().write(line);
        }
        QTRY_COMPARE(proxyOf(view)->rowCount(), 2);
        QCOMPARE(proxyOf(view)->index(1, 0).data().toString(), line);

        // Once the list has laid out its rows, a paint shows the long one.
        QStringList longOnes;
        // Repaints at once and keeps the texts that start like the long line; the anchored pattern
        // leaves out the row with "short".
        auto paint = [&] {
            style.texts.clear();
            list->viewport()->repaint();
            longOnes = style.texts.filter(QRegularExpression(QStringLiteral("^INFO  - now - xxx")));
            return !longOnes.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(paint(), 30000);
        for (const QString &text : longOnes) {
            // Fewer than 10000 of the ten million characters may reach the style, and the ellipsis
            // has to mark the cut. Handing over the whole text would make each paint measure and
            // lay out megabytes.
            QVERIFY2(text.size() < 10000, qPrintable(QString::number(text.size())));
            QVERIFY(text.endsWith(QChar(0x2026)));
        }
        list->setStyle(nullptr);
    }

    void threadsEachArriveOnceInOrder()
    {
        zebWidgetsLogView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Being constants, these can be used in the thread function without a capture; the
        // writer's number changes in the loop and is captured by value.
        const int threads = 4, lines = 2000;
        QList<QThread *> writers;
        for (int t = 0; t < threads; ++t) {
            writers << QThread::create([t] {
                for (int i = 0; i < lines; ++i)
                    zebLogInfo() << "writer" << t << "line" << i;
            });
            writers.last()->start();
        }
        for (QThread *writer : writers) {
            // This blocks the GUI thread, so the writers must be able to finish without it; their
            // lines pile up until the loop runs below.
            QVERIFY(writer->wait(30000));
            delete writer;
        }
        QTRY_COMPARE(proxyOf(view)->rowCount(), threads * lines);
        // Holds the number expected next from each writer. Lines of different writers may mix
        // freely, but within one writer a gap, a repeat or a swap fails the comparison.
        QVector<int> next(threads, 0);
        const QRegularExpression form(QStringLiteral("writer (\\d) line (\\d+) $"));
        for (const QString &line : shown(view)) {
            const QRegularExpressionMatch match = form.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const int t = match.captured(1).toInt();
            QCOMPARE(match.captured(2).toInt(), next[t]);
            ++next[t];
        }
        QCOMPARE(next, QVector<int>(threads, lines));
    }

    void destroyedWhileThreadsLog()
    {
        // The threads hold references to these two, so they have to be waited for before the test
        // leaves this scope.
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        QList<QThread *> writers;
        for (int t = 0; t < 4; ++t) {
            // Paced a little, so that a loaded machine's GUI thread is not
            // buried under millions of lines while a view is shown.
            writers << QThread::create([&stop, &written] {
                for (int n = 1; !stop.load(); ++n) {
                    zebLogInfo() << "still logging";
                    ++written;
                    if (n % 100 == 0)
                        QThread::msleep(1);
                }
            });
            writers.last()->start();
        }
        for (int round = 0; round < 3; ++round) {
            zebWidgetsLogView *view = new zebWidgetsLogView;
            view->show();
            const int before = written.load();
            // A thousand lines more make sure the writers are at work when the view is deleted;
            // the event loop runs meanwhile, so the view is taking in lines too.
            QTRY_VERIFY(written.load() > before + 1000);
            QCoreApplication::processEvents();
            // Nothing is detached or stopped first: the destructor alone has to cut the view off
            // from a logger that other threads are using.
            delete view;
        }
        // Lines written now, and those queued for the destroyed views, go nowhere.
        const int before = written.load();
        QTRY_VERIFY(written.load() > before + 1000);
        // The flag has to be set before the waits, since the writers loop until they see it.
        stop = true;
        for (QThread *writer : writers) {
            QVERIFY(writer->wait(30000));
            delete writer;
        }
        // A last turn of the loop handles what may still be queued, so that trouble with a
        // destroyed view shows up in this test.
        QCoreApplication::processEvents();
    }
};

// Widgets need a QApplication, which this macro creates when QtWidgets is in use; a main function
// with only the core application would not do.
QTEST_MAIN(tst_zebWidgetsLogView)
#include "tst_zebWidgetsLogView.moc"
