/*
 * Checks a set of small widgets and a file reader: a progress ring, a bar that narrows its parent
 * by dragging, a splitter with its own handles, and a spacer. Painting is tested by grabbing a
 * widget into an image and reading single pixels. Mouse behaviour is tested by sending events
 * straight to the widget, so the result can be read right after the call. Animation is observed
 * through an event filter that counts timer events. Most tests take their cases from the _data
 * slot of the same name.
 */
#include <zebAnchoredBar.h>
#include <zebProgressIndicator.h>
#include <zebReadFile.h>
#include <zebSpacer.h>
#include <zebSplitter.h>
#include <zebSplitterHandle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Counts the timer events an object receives.
class timerCounter : public QObject
{
public:
    // Runs on across starts and stops, so a test remembers the value and compares with it later.
    int ticks = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        // False passes the event on, so the watched object still gets its tick and goes on
        // animating.
        return false;
    }
};

// Mouse events sent straight to the widget, buttons as given.
static void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // Qt names no causing button for a move; the buttons held down go in the separate mask.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // Delivery is synchronous and skips the event queue, so the caller can check the effect on its
    // next line.
    QApplication::sendEvent(widget, &event);
}

// Draws the indicator over plain white, so that the lightness of a pixel tells how opaque the
// black ring is there: 0 for full, 255 for nothing. The widget need not be shown, as grab()
// renders it on its own.
static QImage paintedOnWhite(zebProgressIndicator &indicator, int side)
{
    indicator.setFixedSize(side, side);
    QPalette palette = indicator.palette();
    palette.setColor(QPalette::Window, Qt::white);
    indicator.setPalette(palette);
    indicator.setAutoFillBackground(true);
    return indicator.grab().toImage();
}

class tst_zebSmallControls : public QObject
{
    Q_OBJECT

private slots:
    void readFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("a {}\n") << "a {}\n";
        // The two bytes C3 A9 have to come out as one character.
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
        // The length 12 (6 + 1 + 5) is given because the constructor would otherwise stop at the
        // zero byte itself.
        QTest::newRow("up to the first zero byte") << QByteArray("before\0after", 12) << "before";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void readFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QFile file(dir.filePath("style.qss"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to the disk before they are read back under the same name.
        file.close();
        QCOMPARE(zebReadFile(file.fileName()), text);
    }

    void readMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.qss");
        // Has to match the whole message, with the quotes around the path, and to be set before
        // the read that causes it.
        QTest::ignoreMessage(QtDebugMsg, QStringLiteral("Unable to read file \"%1\"").arg(path).toUtf8());
        QCOMPARE(zebReadFile(path), QString());
        // The leading colon makes this a Qt resource path, so the reader has to handle compiled-in
        // files as well.
        QVERIFY(!zebReadFile(":zebGui/zebAnchoredBar.qss").isEmpty());
    }

    void progressIndicatorDefaults()
    {
        zebProgressIndicator indicator;
        QCOMPARE(indicator.sizeHint(), QSize(20, 20));
        QCOMPARE(indicator.heightForWidth(33), 33);
        QCOMPARE(indicator.animationDelay(), 40);
        QVERIFY(!indicator.isAnimated());
        QVERIFY(!indicator.isDisplayedWhenStopped());
        QCOMPARE(indicator.color(), QColor(Qt::black));
        QCOMPARE(indicator.focusPolicy(), Qt::NoFocus);
        QCOMPARE(indicator.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(indicator.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    // Pixels of the stopped ring at angle 0: the opaque capsule points up from
    // the centre ((side - 1) div 2), the fourth (three quarters opaque) left.
    void progressIndicatorGeometry_data()
    {
        // The points for side 20 follow from the centre (9, 9): the upward capsule covers rows 0
        // to 6, so (8, 2) and (9, 4) are inside it, (9, 7) is in the hole around the centre, and
        // (7, 3) and (11, 3) lie beside it.
        QTest::addColumn<int>("side");
        QTest::addColumn<QList<QPoint>>("opaque");
        QTest::addColumn<QList<QPoint>>("quarterLight");
        QTest::addColumn<QList<QPoint>>("empty");
        // 20: capsules 2 x 6, radius 1, from 3 to 9 pixels off the centre (9, 9).
        QTest::newRow("20") << 20 << QList<QPoint>{{8, 2}, {9, 2}, {8, 4}, {9, 4}} << QList<QPoint>{{1, 9}, {3, 9}, {4, 8}}
                            << QList<QPoint>{{9, 7}, {9, 8}, {7, 3}, {11, 3}};
        // 40: thinner factor, capsules 2 x 12 from 7 to 19 pixels off (19, 19).
        QTest::newRow("40") << 40 << QList<QPoint>{{18, 1}, {19, 6}, {18, 10}} << QList<QPoint>{{1, 19}, {6, 18}, {10, 19}}
                            << QList<QPoint>{{19, 13}, {19, 16}, {17, 5}, {21, 5}};
    }
    void progressIndicatorGeometry()
    {
        QFETCH(int, side);
        QFETCH(QList<QPoint>, opaque);
        QFETCH(QList<QPoint>, quarterLight);
        QFETCH(QList<QPoint>, empty);
        zebProgressIndicator indicator;
        QImage image = paintedOnWhite(indicator, side);
        QCOMPARE(image.pixelColor(side / 2, 2), QColor(Qt::white));

        indicator.setDisplayedWhenStopped(true);
        image = paintedOnWhite(indicator, side);
        // The limits 20 and 235 leave some room for smoothed edges instead of asking for pure
        // black or white.
        for (const QPoint &p : opaque)
            QVERIFY2(image.pixelColor(p).lightness() < 20, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        for (const QPoint &p : quarterLight) {
            const int l = image.pixelColor(p).lightness();
            // Black at three quarters opacity on white leaves 255 / 4, about 64, which is the
            // middle of this range.
            QVERIFY2(l > 45 && l < 85, qPrintable(QStringLiteral("(%1, %2): %3").arg(p.x()).arg(p.y()).arg(l)));
        }
        for (const QPoint &p : empty)
            QVERIFY2(image.pixelColor(p).lightness() > 235, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

        indicator.setColor(Qt::red);
        image = paintedOnWhite(indicator, side);
        QCOMPARE(image.pixelColor(opaque.first()).rgb(), QColor(Qt::red).rgb());
    }

    void progressIndicatorTimer()
    {
        zebProgressIndicator indicator;
        timerCounter counter;
        // Works because the timer events go to the indicator itself; those of a separate timer
        // object would not pass this filter.
        indicator.installEventFilter(&counter);
        indicator.setAnimationDelay(100);
        QVERIFY(!indicator.isAnimated());
        // Longer than the delay of 100 ms, so a timer started by merely setting the delay would
        // have ticked by now.
        QTest::qWait(150);
        QCOMPARE(counter.ticks, 0);

        indicator.setAnimationDelay(5);
        indicator.startAnimation();
        indicator.startAnimation();
        QVERIFY(indicator.isAnimated());
        QTRY_VERIFY(counter.ticks >= 3);
        indicator.stopAnimation();
        QVERIFY(!indicator.isAnimated());
        // A second start would have left a timer running behind the first.
        const int stopped = counter.ticks;
        // Twelve times the delay of 5 ms, enough for a timer left behind to show itself.
        QTest::qWait(60);
        QCOMPARE(counter.ticks, stopped);

        // The ring keeps the angle it stopped at: after one tick of 30
        // degrees the opaque capsule no longer points straight up.
        indicator.setDisplayedWhenStopped(true);
        indicator.setAnimationDelay(5);
        indicator.startAnimation();
        QTRY_VERIFY(counter.ticks >= stopped + 1);
        indicator.stopAnimation();
        // The wait above may let more than one tick through, so the real number is taken.
        const int ticks = counter.ticks - stopped;
        const QImage image = paintedOnWhite(indicator, 20);
        // Twelve ticks of 30 degrees make a full turn and bring the opaque capsule back to the
        // top; the pixel is checked for other counts only.
        if (ticks % 12 != 0)
            QVERIFY(image.pixelColor(9, 2).lightness() > 20);
    }

    void anchoredBarGrip_data()
    {
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<bool>("drags");
        // The panel is 300 wide, so the rows press at x = 277, 278, 299 and 100. The grip thus
        // begins at 278, which is width - 22.
        QTest::newRow("width - 23: outside the grip") << 23 << false;
        QTest::newRow("width - 22: inside the grip") << 22 << true;
        QTest::newRow("last pixel") << 1 << true;
        QTest::newRow("far left") << 200 << false;
    }
    void anchoredBarGrip()
    {
        QFETCH(int, fromRight);
        QFETCH(bool, drags);
        QWidget panel;
        panel.resize(300, 100);
        zebAnchoredBar *bar = new zebAnchoredBar(&panel);
        bar->setGeometry(0, 77, 300, 23);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(bar->height(), 23);
        QCOMPARE(bar->sizeHint(), QSize(100, 23));
        QVERIFY(!bar->styleSheet().isEmpty());
        const QPoint press(bar->width() - fromRight, 10);
        send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(bar, QEvent::MouseMove, press + QPoint(-40, 0), Qt::LeftButton);
        // A drag sets the parent's maximum width to its width plus the mouse's way: 300 - 40 =
        // 260. Without a drag the maximum keeps Qt's default.
        QCOMPARE(panel.maximumWidth(), drags ? 300 - 40 : QWIDGETSIZE_MAX);
        send(bar, QEvent::MouseButtonRelease, press + QPoint(-40, 0), Qt::NoButton);
        send(bar, QEvent::MouseMove, press + QPoint(-60, 0), Qt::NoButton);
        // The release has ended the drag, so the move to -60 must not lower the limit to 240.
        QCOMPARE(panel.maximumWidth(), drags ? 300 - 40 : QWIDGETSIZE_MAX);
    }

    void anchoredBarCursorAndSwitch()
    {
        QWidget panel;
        panel.resize(300, 100);
        zebAnchoredBar *bar = new zebAnchoredBar(&panel);
        bar->setGeometry(0, 77, 300, 23);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Through the application, as a real move comes with a hover move.
        send(bar, QEvent::MouseMove, QPoint(290, 10), Qt::NoButton);
        QCOMPARE(bar->cursor().shape(), Qt::SplitHCursor);
        send(bar, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
        QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);
        // 278 and 277 are the two sides of the grip's edge, the same as for pressing.
        send(bar, QEvent::MouseMove, QPoint(278, 10), Qt::NoButton);
        QCOMPARE(bar->cursor().shape(), Qt::SplitHCursor);
        send(bar, QEvent::MouseMove, QPoint(277, 10), Qt::NoButton);
        QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);
        // A press in the grip counts even while dragging is off.
        bar->setDragEnabled(false);
        send(bar, QEvent::MouseButtonPress, QPoint(290, 10), Qt::LeftButton);
        send(bar, QEvent::MouseMove, QPoint(250, 10), Qt::LeftButton);
        QCOMPARE(panel.maximumWidth(), QWIDGETSIZE_MAX);
        bar->setDragEnabled(true);
        // The way is measured from the press at 290 and not from the last move at 250: 260 - 290 =
        // -30, so the limit becomes 270.
        send(bar, QEvent::MouseMove, QPoint(260, 10), Qt::LeftButton);
        QCOMPARE(panel.maximumWidth(), 300 - 30);
    }

    void parentlessBarIgnoresTheGrip()
    {
        zebAnchoredBar bar;
        bar.resize(200, 23);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // There is no parent to narrow here; the whole press, move and release has to pass without
        // changing the bar's own maximum width.
        send(&bar, QEvent::MouseButtonPress, QPoint(190, 10), Qt::LeftButton);
        send(&bar, QEvent::MouseMove, QPoint(150, 10), Qt::LeftButton);
        send(&bar, QEvent::MouseButtonRelease, QPoint(150, 10), Qt::NoButton);
        QCOMPARE(bar.maximumWidth(), QWIDGETSIZE_MAX);
    }

    void splitterHandles_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("slim");
        QTest::newRow("side by side") << int(Qt::Horizontal) << false;
        QTest::newRow("side by side, slim") << int(Qt::Horizontal) << true;
        QTest::newRow("stacked") << int(Qt::Vertical) << false;
        QTest::newRow("stacked, slim") << int(Qt::Vertical) << true;
    }
    void splitterHandles()
    {
        QFETCH(int, orientation);
        QFETCH(bool, slim);
        zebSplitter splitter(nullptr, slim);
        splitter.setOrientation(Qt::Orientation(orientation));
        splitter.addWidget(new QLabel("one"));
        splitter.addWidget(new QLabel("two"));
        splitter.resize(300, 200);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        // The handle between the two widgets has index 1; index 0 belongs to the hidden one before
        // the first widget. A null cast would mean that the splitter made a standard handle.
        zebSplitterHandle *handle = qobject_cast<zebSplitterHandle *>(splitter.handle(1));
        QVERIFY(handle);
        // A plain Qt handle gives the style's own size, so the expected values hold on whatever
        // style is active.
        const QSize standard = QSplitterHandle(Qt::Orientation(orientation), &splitter).sizeHint();
        QSize expected;
        // Side by side, the handle is one pixel wide whether slim or not. Stacked, it is one pixel
        // high if slim and otherwise three pixels higher than the standard one.
        if (orientation == Qt::Horizontal)
            expected = QSize(1, standard.height());
        else
            expected = slim ? QSize(standard.width(), 1) : QSize(standard.width(), standard.height() + 3);
        QCOMPARE(handle->sizeHint(), expected);

        // Paint a handle of a known size.
        handle->resize(orientation == Qt::Horizontal ? QSize(6, 40) : QSize(40, 9));
        const QImage image = handle->grab().toImage();
        const QColor line(145, 145, 145);
        if (orientation == Qt::Horizontal) {
            for (int y = 0; y < 40; y += 7)
                QCOMPARE(image.pixelColor(0, y), line);
        } else {
            for (int x = 0; x < 40; x += 7)
                QCOMPARE(image.pixelColor(x, 0), line);
            if (!slim) {
                QCOMPARE(image.pixelColor(20, 8), QColor(142, 142, 142));
                // Rows 1 and 7 are the first and last between the two lines; the shade has to run
                // from light at the top to darker at the bottom.
                const QColor top = image.pixelColor(20, 1), bottom = image.pixelColor(20, 7);
                QVERIFY2(top.red() >= 245 && top.red() <= 252, qPrintable(top.name()));
                QVERIFY2(bottom.red() >= 222 && bottom.red() < top.red(), qPrintable(bottom.name()));
                QCOMPARE(top.red(), top.blue());
            }
        }
    }

    void spacer_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        // A direction is fixed if it alone has a size; the other one then expands. With both sizes
        // given, or neither, both directions expand.
        QTest::newRow("10 x 0") << QSize(10, 0) << int(QSizePolicy::Fixed) << int(QSizePolicy::Expanding);
        QTest::newRow("0 x 7") << QSize(0, 7) << int(QSizePolicy::Expanding) << int(QSizePolicy::Fixed);
        QTest::newRow("4 x 5") << QSize(4, 5) << int(QSizePolicy::Expanding) << int(QSizePolicy::Expanding);
        QTest::newRow("0 x 0") << QSize(0, 0) << int(QSizePolicy::Expanding) << int(QSizePolicy::Expanding);
    }
    void spacer()
    {
        QFETCH(QSize, asked);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        QWidget window;
        QHBoxLayout *layout = new QHBoxLayout(&window);
        zebSpacer *spacer = new zebSpacer(&window, asked.width(), asked.height());
        layout->addWidget(spacer);
        QCOMPARE(spacer->minimumSize(), asked);
        QCOMPARE(int(spacer->sizePolicy().horizontalPolicy()), horizontal);
        QCOMPARE(int(spacer->sizePolicy().verticalPolicy()), vertical);
        QVERIFY(spacer->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Holds even for a size of 0, so the hint never collapses to nothing.
        QVERIFY(spacer->sizeHint().width() >= 1 && spacer->sizeHint().height() >= 1);
        // True for the 10 x 0 row alone. In a window of 200 x 200 the spacer has to stay 10 wide
        // and take up most of the height.
        if (horizontal == QSizePolicy::Fixed) {
            window.resize(200, 200);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(spacer->width(), asked.width());
            QVERIFY(spacer->height() > 100);
        }
    }
};

QTEST_MAIN(tst_zebSmallControls)
#include "tst_zebSmallControls.moc"
