/*
 * Drives a notification display the way an application does: messages go in through zebNotify(),
 * the event loop runs, and the labels and buttons found in the display are then read, clicked or
 * painted to an image. The queue between them is one object for the whole process, so each test
 * starts from what the last one left and cleanup() has to empty it. Two larger tests name a FIFO
 * or /dev/zero in the markup and check that showing the text opens no reader on the FIFO, and they
 * need a Unix-like system for that.
 */
#include "fileAccessProbe.h"

#include <zebNotificationDisplay.h>
#include <zebNotificationQueue.h>

#include <QBuffer>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <limits>

namespace {

// The colours of the test's two images: one in its resources, one written
// into the text as a "data:" URL.
const QColor resourceColour(0x12, 0xab, 0x34);
// Has to differ from resourceColour, as the row with both kinds of image counts the pixels of each
// colour by itself.
const QColor dataColour(0xc0, 0x30, 0x70);

// What follows "data:" in the URL of the second image.
QString dataImage()
{
    // One flat colour in a lossless format, so the decoded image gives back exactly 12 * 12 = 144
    // pixels of dataColour for pixelsOf() to find.
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(dataColour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The process's working folder while it lives.
class WorkingFolder
{
public:
    // The old folder is read before the new one is set because m_before is declared ahead of
    // m_set: members are initialised in the order of their declaration, not of this list. Swapping
    // the declarations would save the new folder as the old one.
    explicit WorkingFolder(const QString &path) : m_before(QDir::currentPath()), m_set(QDir::setCurrent(path)) {}
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    bool isSet() const { return m_set; }

private:
    const QString m_before;
    const bool m_set;
};

// Counts exact matches only; a pixel blended with its surroundings, as at a smoothed edge, does
// not count.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// QtTest runs initTestCase() once, then the other slots in the order they stand here. A slot whose
// name ends in _data fills the table for the slot without that ending, which runs once per row,
// with cleanup() after each run.
class tst_zebNotificationDisplay : public QObject
{
    Q_OBJECT

    template <typename T> static T *child(QWidget &display, const char *name)
    {
        // The name is the child's object name, so the strings used in these tests have to follow
        // any renaming in the display.
        return display.findChild<T *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        // The queue should not move on by itself while a test steps through messages: buttons()
        // expects "a" to stay until it clicks for "b".
        zebNotificationQueue::instance()->setRotationInterval(1000000);
    }
    void cleanup()
    {
        // Delivers what is still pending before the queue is emptied, so that it cannot turn up in
        // the next test. The dismissals then take away timed notifications, one per call and thus
        // up to 100 of them, and the last call clears what remains. A leftover would upset the
        // counts that countsAndArrows() expects.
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
        // A child of a window that is not shown reports isVisible() as false in any case, so the
        // checks for hidden children below only mean something once the display is up.
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(child<QLabel>(display, "zebNotificationDisplayMessage")->alignment(), Qt::AlignCenter);
        for (const char *name : {"zebNotificationDisplayPersistentCount", "zebNotificationDisplayNonPersistentCount"}) {
            // The count is kept as text even while its label is hidden, so text and visibility are
            // checked apart.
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
        // Arrows and the persistent count come with a second persistent message, since a single
        // one leaves nothing to step to.
        QTest::newRow("one persistent") << 1 << 0 << false << false << false;
        QTest::newRow("two persistent") << 2 << 0 << true << false << false;
        // The one timed message is itself on show, so none is waiting, yet it can be closed.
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
        // The display is read only after the event loop has run, here and in the other tests that
        // push messages.
        QCoreApplication::processEvents();
        QLabel *count = child<QLabel>(display, "zebNotificationDisplayPersistentCount");
        QCOMPARE(count->text(), QString::number(persistent));
        QCOMPARE(count->isVisible(), arrows);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-next")->isVisible(), arrows);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-prev")->isVisible(), arrows);
        QLabel *waiting = child<QLabel>(display, "zebNotificationDisplayNonPersistentCount");
        // The timed message on show is not counted as waiting: 3 timed give 2, 1 gives 0, and qMax
        // keeps 0 timed from giving -1.
        QCOMPARE(waiting->text(), QString::number(qMax(0, timed - 1)));
        QCOMPARE(waiting->isVisible(), waitingShown);
        QCOMPARE(child<QToolButton>(display, "zebNotifiable-clse")->isVisible(), close);
        // Timed messages go before persistent ones although they were pushed later, and the first
        // one pushed is shown first.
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

        // Closing a timed message brings up the next timed one; the persistent ones come back only
        // when no timed one is left. No events are processed between a click and its check, so the
        // label has to change within the click itself.
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("second timed"));
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("a"));
        QVERIFY(!close->isVisible());

        // The arrows walk the persistent messages in the order they were pushed: a, b, c, then
        // back to b.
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
        // The one int whose negation does not fit in an int, so it is tried apart from an ordinary
        // negative value.
        QTest::newRow("INT_MIN ms") << std::numeric_limits<int>::min();
    }
    void negativeDurationMovesOn()
    {
        QFETCH(int, duration);
        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        // Has to be set up before the push that prints the message. QtTest fails the test if the
        // message never comes, so this also checks its wording, such as "negative duration -1 ms
        // taken as 0 ms".
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("zebNotificationQueue::push: negative duration %1 "
                                                                   "ms taken as 0 ms for \"stuck\"")
                                                        .arg(duration)));
        zebNotify("kept");
        zebNotify("stuck", duration);
        zebNotify("after", 1000000);
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        // The change comes by itself through the event loop, so the label is polled for up to 10
        // seconds. "after" lasts 1000000 ms and is still there when the poll sees it.
        QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("after"), 10000);
        QVERIFY(child<QToolButton>(display, "zebNotifiable-clse")->isVisible());
        // Getting "kept" back at once shows that "stuck" has left the queue and is not merely
        // waiting behind "after".
        QTest::mouseClick(child<QToolButton>(display, "zebNotifiable-clse"), Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("kept"));
    }

    // The text is shown, rich as it is written, but nothing it names is
    // fetched: a FIFO would hang the display, /dev/zero fill the memory.
    void textNeverLoadsFiles_data()
    {
        QTest::addColumn<QString>("markup"); // %1: the file named
        QTest::addColumn<QString>("plain");  // what is shown instead
        // The tags go and the words stay: "<b>bold</b> text" followed by the image is expected as
        // "bold text".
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
        // The FIFO has to exist before the display is given its name; a name that leads nowhere
        // could not show whether the label tries to read it.
        FifoWatch fifo(dir.filePath(QStringLiteral("fifo")));
        QVERIFY(fifo.isValid());

        zebNotificationDisplay display;
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        // Taken once the display is up, so that the memory for the window itself is not counted. A
        // peak does not fall again, so memory taken and released while painting still shows.
        const qint64 peak = peakResidentKiB();
        for (const QString &file : {dir.filePath(QStringLiteral("fifo")), QStringLiteral("/dev/zero")}) {
            zebNotify(markup.arg(file), 1000000);
            QCoreApplication::processEvents();
            display.grab(); // lays the text out and paints it
            QCOMPARE(fifo.readers(), 0);
            // Both figures are in KiB, so the limit is 256 * 1024 = 262144 KiB, or 256 MiB of
            // growth.
            QVERIFY2(peakResidentKiB() - peak < 256 * 1024, qPrintable(QString::number(peakResidentKiB() - peak)));
            QCOMPARE(message->text(), plain);
            QCOMPARE(message->textFormat(), Qt::PlainText);
            // Without this the message for the FIFO would stay on show and the one for /dev/zero
            // would only wait behind it.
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
        // The same words without tags. Their picture has to differ from the formatted one, which
        // shows that the markup was really drawn as bold and italic; the label's text format alone
        // would not prove that.
        zebNotify(QStringLiteral("saved results.h5"), 1000000);
        QCoreApplication::processEvents();
        QCOMPARE(message->text(), QStringLiteral("saved results.h5"));
        QVERIFY(message->grab().toImage() != formatted);
    }

    // An image from the application's resources or from the text itself is
    // drawn with the rest of the markup; an image the label would look for
    // in the file system (a path, a URL of another kind, or a name it reads
    // as a path relative to the working folder) still makes the text plain.
    void imagesOfTheText_data()
    {
        QTest::addColumn<QString>("markup"); // PNG64: the data image after "data:", %1: the FIFO's full path
        QTest::addColumn<QString>("fifo");   // below the working folder: where the label would read
        QTest::addColumn<QString>("plain");  // empty: shown as written
        QTest::addColumn<QList<QColor>>("drawn");
        // Stands in the application's resources, as the leading ":/" tells Qt, so reading it does
        // not touch the file system.
        const QString mark = QStringLiteral(":/notificationTest/mark.png");
        const QList<QColor> none;

        QTest::newRow("resource image") << "<b>saved</b> <img src=\"" + mark + "\">" << QString() << QString()
                                        << QList<QColor>{resourceColour};
        // PNG64 stays a plain word in the table; imagesOfTheText() puts the real image data in its
        // place, in the markup as well as in the FIFO's name.
        QTest::newRow("data image") << "<img src=\"data:PNG64\"> <i>done</i>" << QString() << QString()
                                    << QList<QColor>{dataColour};
        QTest::newRow("data image, scheme in capitals") << "<b>x</b><img src=\"Data:PNG64\">" << QString() << QString()
                                                        << QList<QColor>{dataColour};
        QTest::newRow("data image, blanks after") << "<b>x</b><img src=\"data:PNG64 \n\">" << QString() << QString()
                                                  << QList<QColor>{dataColour};
        QTest::newRow("both kinds in one text") << "<img src=\"" + mark + "\"><b>and</b><img src='DATA:PNG64'>"
                                                << QString() << QString() << QList<QColor>{resourceColour, dataColour};
        QTest::newRow("inside a table") << "<table><tr><td><img src=\"" + mark + "\"></td><td><b>x</b></td></tr></table>"
                                        << QString() << QString() << QList<QColor>{resourceColour};

        // For the rows with %1 the FIFO is made under this name in the working folder, and its
        // full path then goes into the markup.
        QTest::newRow("file path") << "<b>x</b><img src=\"%1\">" << "fifo" << "x" << none;
        QTest::newRow("file URL") << "<b>x</b><img src=\"file://%1\">" << "fifo" << "x" << none;
        QTest::newRow("FILE URL") << "<b>x</b><img src=\"FILE://%1\">" << "fifo" << "x" << none;
        QTest::newRow("relative path") << "<b>x</b><img src=\"mark.png\">" << "mark.png" << "x" << none;
        // The working folder is itself called "here", so going up and down again ends at mark.png
        // inside it.
        QTest::newRow("relative path up") << "<b>x</b><img src=\"../here/mark.png\">" << "mark.png" << "x" << none;
        // Read as a relative path, the URL names a folder "http:" with a folder "localhost" in it.
        // The doubled slash counts as one, hence the single slash in the FIFO's path.
        QTest::newRow("http") << "<b>x</b><img src=\"http://localhost/mark.png\">" << "http:/localhost/mark.png"
                              << "x" << none;
        QTest::newRow("https") << "<b>x</b><img src=\"https://localhost/mark.png\">" << "https:/localhost/mark.png"
                               << "x" << none;
        QTest::newRow("ftp") << "<b>x</b><img src=\"ftp://localhost/mark.png\">" << "ftp:/localhost/mark.png" << "x"
                             << none;
        // The label has no reader for "qrc:" URLs: it takes them, as any
        // other name it cannot place, for a path below the working folder.
        QTest::newRow("qrc URL") << "<b>x</b><img src=\"qrc" + mark + "\">" << "qrc" + mark << "x" << none;
        QTest::newRow("QRC URL") << "<b>x</b><img src=\"QRC" + mark + "\">" << "QRC" + mark << "x" << none;
        // The blank in front means that the name no longer begins with ":/", so it is a relative
        // path that starts in a folder called " :".
        QTest::newRow("blank before a resource") << "<b>x</b><img src=\" " + mark + "\">" << " " + mark << "x" << none;
        QTest::newRow("blank before a data URL") << "<b>x</b><img src=\" data:PNG64\">" << " data:PNG64" << "x"
                                                 << none;
        QTest::newRow("data URL of no image") << "<b>x</b><img src=\"data:text/plain,mark\">" << "data:text/plain,mark"
                                              << "x" << none;
        // There is no comma, which in a data URL comes before the data.
        QTest::newRow("data URL without data") << "<b>x</b><img src=\"data:mark.png\">" << "data:mark.png" << "x"
                                               << none;
        // One image that would be read from a file makes the whole text plain, so the resource
        // image before it is not drawn either.
        QTest::newRow("resource image, then a file") << "<img src=\"" + mark + "\"><b>x</b><img src=\"%1\">" << "fifo"
                                                     << "x" << none;
        QTest::newRow("data image, then a relative path") << "<img src=\"data:PNG64\"><b>x</b> <img src=\"mark.png\">"
                                                          << "mark.png" << "x" << none;
        // Other markup that loads what it names keeps its rule, whatever it names.
        QTest::newRow("resource as a cell background")
            << "<table><tr><td background=\"" + mark + "\"><b>x</b></td></tr></table>" << QString() << "x" << none;
        // The same data is accepted as the source of an image; here it is the style that makes the
        // text plain, and no file is involved, so the FIFO's name is left empty.
        QTest::newRow("data URL as a style background")
            << "<span style=\"background-image: url(data:PNG64)\"><b>x</b></span>" << QString() << "x" << none;
    }
    void imagesOfTheText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, fifo);
        QFETCH(QString, plain);
        QFETCH(QList<QColor>, drawn);
        const QString data = dataImage();
        markup.replace(QStringLiteral("PNG64"), data);
        fifo.replace(QStringLiteral("PNG64"), data);

        // The names the label would read relative to the working folder
        // lead to a FIFO there.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("here")));
        // Declared after dir and so destroyed before it: the process is back in its old folder by
        // the time the temporary one is removed. This also holds when a failed check returns
        // early.
        const WorkingFolder working(dir.filePath(QStringLiteral("here")));
        QVERIFY(working.isSet());
        // Rows in which the label has no file to look for still get a FIFO, under the name
        // "unused", so the check for readers runs the same way for every row.
        const QString fifoPath = QDir::current().absoluteFilePath(fifo.isEmpty() ? QStringLiteral("unused") : fifo);
        // Some names contain folders of their own, such as "http:/localhost/mark.png" or the slash
        // in "data:image/png", and these have to exist before the FIFO can be made.
        QVERIFY(QDir().mkpath(QFileInfo(fifoPath).absolutePath()));
        FifoWatch probe(fifoPath);
        QVERIFY(probe.isValid());
        // QString::arg() prints a warning when the text has no place marker. The image data cannot
        // bring one in, as base64 has no percent sign.
        if (markup.contains(QLatin1String("%1")))
            markup = markup.arg(fifoPath);

        zebNotificationDisplay display;
        display.resize(500, 46);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QLabel *message = child<QLabel>(display, "zebNotificationDisplayMessage");
        zebNotify(markup, 1000000);
        QCoreApplication::processEvents();
        const QImage shown = message->grab().toImage(); // lays the text out and paints it
        QCOMPARE(probe.readers(), 0);
        // An empty value marks the rows whose text has to reach the label unchanged, to be drawn
        // as rich text.
        if (plain.isEmpty()) {
            QCOMPARE(message->textFormat(), Qt::AutoText);
            QCOMPARE(message->text(), markup);
        } else {
            QCOMPARE(message->textFormat(), Qt::PlainText);
            QCOMPARE(message->text(), plain);
        }
        // Each image has to be there in full: at least 144 pixels of its exact colour. More is
        // accepted, as a screen with a device pixel ratio of 2 gives 576 for the same image.
        for (const QColor &colour : drawn)
            QVERIFY2(pixelsOf(shown, colour) >= 12 * 12, qPrintable(colour.name()));
        // Plain text must not show a trace of either image, not even of one that would be allowed
        // by itself.
        if (drawn.isEmpty())
            QVERIFY(pixelsOf(shown, resourceColour) == 0 && pixelsOf(shown, dataColour) == 0);
    }

    void destroyedDisplayIsNeverCalled()
    {
        zebNotificationDisplay *gone = new zebNotificationDisplay;
        gone->show();
        zebNotify("before");
        // Lets the first display take part in showing "before", so the queue has dealt with it
        // when it is deleted.
        QCoreApplication::processEvents();
        delete gone;
        // Never shown, as only the text of its label is checked. Every queue call below runs with
        // this display present and the first one gone; a call that still went to the first would
        // use freed memory.
        zebNotificationDisplay kept;
        zebNotify("after", 1000000);
        zebNotify("more");
        QCoreApplication::processEvents();
        zebNotificationQueue::instance()->dismiss();
        zebNotificationQueue::instance()->next();
        zebNotificationQueue::instance()->previous();
        zebClearNotifications();
        // Clearing empties the label, although "before" and "more" were persistent and would
        // otherwise be shown again after the dismissal.
        QCOMPARE(kept.findChild<QLabel *>("zebNotificationDisplayMessage")->text(), QString());
    }
};

// Supplies main() with the application object that widgets need. The test class is declared in a
// .cpp file, so the moc output has to be included after it; without that its meta-object code
// would be missing at link time.
QTEST_MAIN(tst_zebNotificationDisplay)
#include "tst_zebNotificationDisplay.moc"
