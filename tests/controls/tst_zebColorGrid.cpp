/*
 * Drives the colour grid, the popup that holds it and the button that opens both, by sending mouse
 * and key events and comparing signals, indexes and painted pixels with numbers worked out by
 * hand. The free functions turn a palette name into a list, a cell index into a pixel and a
 * position into a mouse event. The slots build their own widgets, so only the shared palette lists
 * carry over between them. A signal spy counts from the moment it is made, so where it is created
 * decides what it sees. The last slots follow a chosen colour into the button's colour, text and
 * signal.
 */
#include <zebColorButton.h>
#include <zebColorGrid.h>
#include <zebPopup.h>

#include <QColorDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// Data rows carry a palette as a name, and this turns it into a list the caller does not own. A
// name that matches nothing, "empty" as well as a misspelt one, yields the list without colours.
static QList<QColor> *palette(const QString &name)
{
    // Static because its address is returned: the pointer must stay valid after this call, for as
    // long as a grid uses it.
    static QList<QColor> empty;
    if (name == "default")
        return zebColorGrid::defaultColors();
    if (name == "default2")
        return zebColorGrid::defaultColors2();
    if (name == "base")
        return zebColorGrid::baseColors();
    if (name == "named")
        return zebColorGrid::namedColors();
    return &empty;
}

// The centre of the cell at index i of a grid, as painted.
static QPoint centre(const zebColorGrid &grid, int i)
{
    // One pixel of spacing follows each cell, so cells of 12 repeat every 13 pixels.
    const int p = grid.cellSize() + 1;
    // With 32 columns and cells of 12, index 33 is column 1, row 1, so x and y are both 2 + 13 + 6
    // = 21. The column count is read from the grid, so set width and palette before asking for a
    // centre.
    return QPoint(2 + (i % grid.widthInCells()) * p + grid.cellSize() / 2, 2 + (i / grid.widthInCells()) * p + grid.cellSize() / 2);
}

// QTest takes the point (0, 0) for the widget's centre: the border needs events of our own.
static void moveButtons(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move has no button of its own, hence NoButton; the buttons held during it go in the next
    // argument, and that state is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

static void pressAt(QWidget *widget, const QPoint &pos, Qt::MouseButton button, bool press)
{
    // The button state of a mouse event is the one after the event: a press includes its button
    // and a release no longer does.
    QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), button,
                      press ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// QTest calls the private slots itself. A slot with a twin ending in _data runs once per row of
// that twin, and QFETCH finds a column by its name and exact type, so an enum is stored as int on
// both sides.
class tst_zebColorGrid : public QObject
{
    Q_OBJECT

private slots:
    void palettes()
    {
        QList<QColor> *colors = zebColorGrid::defaultColors();
        // The same pointer comes back from a second call: the list is shared, so a test that
        // changed it would change it for the tests after it.
        QCOMPARE(zebColorGrid::defaultColors(), colors);
        // 17 greys and then 9 x 9 x 9 = 729 mixed colours make 746.
        QCOMPARE(colors->size(), 746);
        QCOMPARE(colors->at(0), QColor(0, 0, 0));
        QCOMPARE(colors->at(1), QColor(16, 16, 16));
        QCOMPARE(colors->at(15), QColor(240, 240, 240));
        // The greys go up in steps of 16. The seventeenth would be 256 and is held at 255.
        QCOMPARE(colors->at(16), QColor(255, 255, 255));
        QCOMPARE(colors->at(17), QColor(0, 0, 0));
        QCOMPARE(colors->at(18), QColor(0, 0, 32));
        // In the mixed part blue runs fastest, then green, then red, in steps of 32. One step of
        // green is therefore 9 places on and one step of red 81.
        QCOMPARE(colors->at(17 + 9), QColor(0, 32, 0));
        QCOMPARE(colors->at(17 + 81), QColor(32, 0, 0));
        QCOMPARE(colors->last(), QColor(255, 255, 255));
        for (const QColor &c : *colors)
            QCOMPARE(c.alpha(), 255);
        // The second palette keeps the 17 greys at the front but is coarser: its first mixed step,
        // at index 18, is 64 instead of 32. Steps of 64 give 5 levels for each part, and 17 + 125
        // = 142.
        QCOMPARE(zebColorGrid::defaultColors2()->size(), 142);
        QCOMPARE(zebColorGrid::defaultColors2()->at(18), QColor(0, 0, 64));
        const QList<QColor> base = {Qt::black, Qt::white, Qt::darkGray, Qt::gray, Qt::lightGray, Qt::red, Qt::green,
                                    Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::darkRed, Qt::darkGreen,
                                    Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
        // Compares the contents, so both the colours and their order are fixed here.
        QCOMPARE(*zebColorGrid::baseColors(), base);
        QCOMPARE(zebColorGrid::namedColors()->size(), QColor::colorNames().size());
        QCOMPARE(zebColorGrid::namedColors()->first(), QColor(QColor::colorNames().first()));
    }

    // A width or cell of -1 means the setter is not called and the default stays. The expected
    // size is cells x (cellSize + 1) + 3 in each direction: 32 x 13 + 3 = 419 wide and 24 x 13 + 3
    // = 315 high for the default palette.
    void sizes_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("size");
        // setScheme fixes the size only when the width follows the palette.
        QTest::newRow("default") << "default" << false << -1 << -1 << 32 << 24 << QSize(419, 315);
        // Auto size takes the whole part of the square root as the width: 746 gives 27 columns,
        // and 746 / 27 rounded up gives 28 rows.
        QTest::newRow("auto size") << "default" << true << -1 << -1 << 27 << 28 << QSize(354, 367);
        // The cell size has a lower bound: 3 is raised to 8, so the pitch is 9 and the width 32 x
        // 9 + 3 = 291.
        QTest::newRow("cell 3 gives 8") << "default" << false << -1 << 3 << 32 << 24 << QSize(291, 219);
        // Zero columns would leave nothing to divide the palette by, so the width is held at 1 and
        // all 746 colours stand in one column, 746 x 13 + 3 = 9701 high.
        QTest::newRow("width 0 gives 1") << "default" << false << 0 << -1 << 1 << 746 << QSize(16, 9701);
        QTest::newRow("second default, auto") << "default2" << true << -1 << -1 << 11 << 13 << QSize(146, 172);
        QTest::newRow("base colours, 5 wide") << "base" << false << 5 << 20 << 5 << 4 << QSize(108, 87);
        // No colours means no rows, and what remains of the height is the 3 pixels of border and
        // margin. The width does not depend on the palette here and stays at 32 columns.
        QTest::newRow("empty palette") << "empty" << false << -1 << -1 << 32 << 0 << QSize(419, 3);
        // The square root of 0 would give no columns, so auto size also keeps at least 1.
        QTest::newRow("empty palette, auto") << "empty" << true << -1 << -1 << 1 << 0 << QSize(16, 3);
    }
    void sizes()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, autoSize);
        QFETCH(int, width);
        QFETCH(int, cell);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QSize, size);
        zebColorGrid grid;
        // Auto size is set before the palette, so that setScheme already works out the width from
        // it.
        grid.setAutoSize(autoSize);
        grid.setScheme(palette(scheme));
        if (width >= 0)
            grid.setWidthInCells(width);
        if (cell >= 0)
            grid.setCellSize(cell);
        QCOMPARE(grid.widthInCells(), columns);
        QCOMPARE(grid.heightInCells(), rows);
        QCOMPARE(grid.minimumSizeHint(), size);
        // The one row this leaves out is the empty palette without auto size: no setter there
        // fixes the size again, so only the hint follows the new palette. The plain default row
        // passes because the size is already right from construction.
        if (scheme == "default" || autoSize || width >= 0 || cell >= 0) {
            QCOMPARE(grid.size(), size);
            QCOMPARE(grid.minimumSize(), size);
            QCOMPARE(grid.maximumSize(), size);
        }
    }

    void nullSchemeChangesNothing()
    {
        zebColorGrid grid;
        grid.setScheme(zebColorGrid::baseColors());
        grid.setScheme(nullptr);
        QCOMPARE(grid.scheme(), zebColorGrid::baseColors());
        // 17 colours fit in one row of the default 32 columns, so the height shows that the
        // earlier palette is still in use.
        QCOMPARE(grid.heightInCells(), 1);
    }

    // Cells are hit where they are painted: 2 pixels in, cellSize + 1 apart.
    void pressOnPixels_data()
    {
        // Cell 0 covers pixels 2 to 13, pixel 14 is the spacing and cell 1 starts at 15. An index
        // of -1 stands for a point that holds no colour.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("index");
        QTest::newRow("first pixel of cell 0") << QPoint(2, 2) << 0;
        QTest::newRow("last pixel of cell 0") << QPoint(13, 13) << 0;
        QTest::newRow("first pixel of cell 1") << QPoint(15, 2) << 1;
        QTest::newRow("last pixel of cell 33") << QPoint(26, 26) << 33;
        QTest::newRow("last pixel of cell 31") << QPoint(2 + 31 * 13 + 11, 13) << 31;
        QTest::newRow("top-left border") << QPoint(0, 0) << -1;
        QTest::newRow("left margin") << QPoint(1, 20) << -1;
        QTest::newRow("top margin") << QPoint(40, 1) << -1;
        QTest::newRow("right border") << QPoint(418, 20) << -1;
        // 746 = 23 x 32 + 10, so the last row, number 23, has colours in columns 0 to 9. Column 10
        // lies inside the widget but has no colour.
        QTest::newRow("short last row, empty part") << QPoint(2 + 10 * 13 + 5, 2 + 23 * 13 + 5) << -1;
        QTest::newRow("short last row, last colour") << QPoint(2 + 9 * 13 + 11, 2 + 23 * 13 + 11) << 745;
    }
    void pressOnPixels()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, index);
        zebColorGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy picked(&grid, &zebColorGrid::picked);
        QSignalSpy accepted(&grid, &zebColorGrid::accepted);
        // A real pointer arrives before it presses, so the move is sent first, with no button
        // held; otherwise it would count as a drag.
        moveButtons(&grid, pos, Qt::NoButton);
        pressAt(&grid, pos, Qt::LeftButton, true);
        QCOMPARE(grid.index(), index);
        if (index < 0) {
            QCOMPARE(picked.count(), 0);
            QCOMPARE(accepted.count(), 0);
            QVERIFY(!grid.lastHighlighted().isValid());
        } else {
            QCOMPARE(picked.count(), 1);
            QCOMPARE(picked.at(0).at(0).value<QColor>(), zebColorGrid::defaultColors()->at(index));
            QCOMPARE(grid.lastPicked(), zebColorGrid::defaultColors()->at(index));
            QCOMPARE(accepted.count(), 1);
        }
        pressAt(&grid, pos, Qt::LeftButton, false);
        // The default mode picks on the press, so the release must not add a second pick.
        QCOMPARE(picked.count(), index < 0 ? 0 : 1);
    }

    void highlightWithinACell()
    {
        zebColorGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy highlighted(&grid, &zebColorGrid::highlighted);
        for (const QPoint &pos : {QPoint(3, 3), QPoint(8, 8), QPoint(13, 13)})
            QTest::mouseMove(&grid, pos);
        // All three points lie in cell 0. The signal tells of a change of cell, not of each
        // movement.
        QCOMPARE(highlighted.count(), 1);
        QCOMPARE(grid.lastHighlighted(), zebColorGrid::defaultColors()->at(0));
        // Column 20 of the last row is past the colours: the highlight is dropped, yet no signal
        // is sent for it, so a listener has to ask lastHighlighted.
        QTest::mouseMove(&grid, QPoint(2 + 20 * 13 + 5, 2 + 23 * 13 + 5));
        QCOMPARE(highlighted.count(), 1);
        QVERIFY(!grid.lastHighlighted().isValid());
        QCOMPARE(grid.index(), -1);
    }

    void dragPicks()
    {
        zebColorGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy picked(&grid, &zebColorGrid::picked);
        QSignalSpy accepted(&grid, &zebColorGrid::accepted);
        // The press falls on the border and picks nothing, so the picks counted below come from
        // the moves alone.
        pressAt(&grid, QPoint(0, 0), Qt::LeftButton, true);
        for (int i = 0; i < 5; ++i) {
            moveButtons(&grid, centre(grid, 40 + i), Qt::LeftButton);
            // The second move stays in the same cell, 2 right and 1 down of its centre, so ten
            // moves over five cells give five picks.
            moveButtons(&grid, centre(grid, 40 + i) + QPoint(2, 1), Qt::LeftButton);
        }
        QCOMPARE(picked.count(), 5);
        QCOMPARE(picked.last().at(0).value<QColor>(), zebColorGrid::defaultColors()->at(44));
        // Dragging picks without accepting, so a user can pass over colours before settling on
        // one.
        QCOMPARE(accepted.count(), 0);

        grid.setPickByDrag(false);
        moveButtons(&grid, centre(grid, 50), Qt::LeftButton);
        QCOMPARE(picked.count(), 5);
        // Moves with no button held must not pick, whether dragging is switched off or on.
        moveButtons(&grid, centre(grid, 51), Qt::NoButton);
        grid.setPickByDrag(true);
        moveButtons(&grid, centre(grid, 52), Qt::NoButton);
        QCOMPARE(picked.count(), 5);
    }

    void clickModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("button");
        // Both counts are totals since the spy was made, not new signals: 1 and 1 means one pick
        // on the press and none added by the release.
        QTest::addColumn<int>("pickedOnPress");
        QTest::addColumn<int>("pickedOnRelease");
        QTest::newRow("press, left") << int(zebColorGrid::Press) << int(Qt::LeftButton) << 1 << 1;
        QTest::newRow("release, left") << int(zebColorGrid::Release) << int(Qt::LeftButton) << 0 << 1;
        QTest::newRow("press, right") << int(zebColorGrid::Press) << int(Qt::RightButton) << 0 << 0;
        QTest::newRow("release, right") << int(zebColorGrid::Release) << int(Qt::RightButton) << 0 << 0;
    }
    void clickModes()
    {
        QFETCH(int, mode);
        QFETCH(int, button);
        QFETCH(int, pickedOnPress);
        QFETCH(int, pickedOnRelease);
        zebColorGrid grid;
        grid.setClickMode(zebColorGrid::ClickMode(mode));
        // Dragging is switched off so that only the press or the release can be the source of a
        // pick.
        grid.setPickByDrag(false);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy picked(&grid, &zebColorGrid::picked);
        QSignalSpy accepted(&grid, &zebColorGrid::accepted);
        const QPoint pos = centre(grid, 100);
        QTest::mouseMove(&grid, pos);
        QTest::mousePress(&grid, Qt::MouseButton(button), {}, pos);
        QCOMPARE(picked.count(), pickedOnPress);
        // Checked for the right button too: a button that picks nothing must still leave the grid
        // with the keyboard focus.
        QVERIFY(grid.hasFocus());
        QTest::mouseRelease(&grid, Qt::MouseButton(button), {}, pos);
        QCOMPARE(picked.count(), pickedOnRelease);
        // A click, unlike a drag, accepts as well, once for each pick.
        QCOMPARE(accepted.count(), pickedOnRelease);
    }

    // Default palette: 32 per row, 24 rows, the last row holds columns 0..9.
    void keyboard_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("first arrow highlights cell 0") << -1 << int(Qt::Key_Up) << 0;
        QTest::newRow("right") << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("right at a row's end") << 31 << int(Qt::Key_Right) << 32;
        QTest::newRow("right on the last colour") << 745 << int(Qt::Key_Right) << 0;
        QTest::newRow("left on the first cell") << 0 << int(Qt::Key_Left) << 745;
        QTest::newRow("left") << 32 << int(Qt::Key_Left) << 31;
        QTest::newRow("down") << 3 << int(Qt::Key_Down) << 35;
        // Down leaves the bottom of a column for the top of the next: 745 is column 9, row 23, so
        // the next cell is column 10, row 0.
        QTest::newRow("down on the last row") << 745 << int(Qt::Key_Down) << 10;
        // 714 = 22 x 32 + 10 is the lowest colour of column 10, since row 23 ends at column 9. The
        // gap below it is skipped and the move goes on to the top of column 11.
        QTest::newRow("down above the short row's gap") << 714 << int(Qt::Key_Down) << 11;
        QTest::newRow("down at the last column's bottom") << 735 << int(Qt::Key_Down) << 0;
        QTest::newRow("up") << 35 << int(Qt::Key_Up) << 3;
        // Up from cell 0 goes to the last colour, 745, and not to 735 at the foot of the last
        // column, although down from 735 leads to 0.
        QTest::newRow("up on the first cell") << 0 << int(Qt::Key_Up) << 745;
        QTest::newRow("up to a full column's bottom") << 10 << int(Qt::Key_Up) << 745;
        QTest::newRow("up to a short column's bottom") << 11 << int(Qt::Key_Up) << 714;
    }
    void keyboard()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, index);
        zebColorGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (start >= 0)
            QTest::mouseMove(&grid, centre(grid, start));
        // Made after the mouse has placed the starting cell, so that the one signal counted comes
        // from the key.
        QSignalSpy highlighted(&grid, &zebColorGrid::highlighted);
        QTest::keyClick(&grid, Qt::Key(key));
        QCOMPARE(grid.index(), index);
        QCOMPARE(highlighted.count(), 1);
        QCOMPARE(grid.lastHighlighted(), zebColorGrid::defaultColors()->at(index));
        QCOMPARE(highlighted.at(0).at(0).value<QColor>(), zebColorGrid::defaultColors()->at(index));
    }

    void keysThatPickOrReject()
    {
        zebColorGrid grid;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy picked(&grid, &zebColorGrid::picked);
        QSignalSpy accepted(&grid, &zebColorGrid::accepted);
        QSignalSpy rejected(&grid, &zebColorGrid::rejected);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(picked.count(), 0);
        // The first arrow only highlights cell 0 and the second moves on to cell 1, the colour
        // picked further down.
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(picked.count(), 0);
        // keyClick does not tell whether the key was taken, so the event is sent by hand. Enter on
        // the keypad is not Return here and is left unaccepted, free for a parent to handle.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
        QApplication::sendEvent(&grid, &enter);
        QVERIFY(!enter.isAccepted());
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).value<QColor>(), zebColorGrid::defaultColors()->at(1));
        QCOMPARE(accepted.count(), 1);
        QTest::keyClick(&grid, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&grid, &other);
        QVERIFY(!other.isAccepted());
    }

    void emptyPaletteKeys()
    {
        // The grid keeps the pointer it is given, so the list is declared first and is destroyed
        // after the grid.
        QList<QColor> empty;
        zebColorGrid grid;
        grid.setScheme(&empty);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy highlighted(&grid, &zebColorGrid::highlighted);
        QSignalSpy picked(&grid, &zebColorGrid::picked);
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return})
            QTest::keyClick(&grid, key);
        QCOMPARE(highlighted.count(), 0);
        QCOMPARE(picked.count(), 0);
        QCOMPARE(grid.index(), -1);
        QVERIFY(!grid.lastHighlighted().isValid());
    }

    void cellCentresHoldTheirColours_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("cell");
        QTest::newRow("second default") << "default2" << 12;
        QTest::newRow("base colours, cells of 8") << "base" << 8;
        QTest::newRow("named colours") << "named" << 10;
    }
    void cellCentresHoldTheirColours()
    {
        QFETCH(QString, scheme);
        QFETCH(int, cell);
        zebColorGrid grid;
        grid.setScheme(palette(scheme));
        grid.setCellSize(cell);
        grid.setWidthInCells(12);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QImage image = grid.grab().toImage();
        const QList<QColor> &colors = *palette(scheme);
        for (int i = 0; i < colors.size(); ++i)
            if (colors.at(i).alpha() == 255) // "transparent" is a named colour too
                QCOMPARE(image.pixelColor(centre(grid, i)).rgb(), colors.at(i).rgb());
        // The rest of a short last row stays the base colour.
        if (colors.size() % 12) {
            // The last cell of the last row. With 17 colours and 12 columns there are 2 rows, so
            // this is 23, well past the last colour at 16.
            const int empty = grid.heightInCells() * 12 - 1;
            QCOMPARE(image.pixelColor(centre(grid, empty)).rgb(), grid.palette().color(QPalette::Base).rgb());
        }
        QCOMPARE(image.pixelColor(0, 0).rgb(), grid.palette().color(QPalette::Shadow).rgb());
    }

    void popupStaysOnScreen_data()
    {
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << QPoint(100, 120) << QSize(100, 80) << "asked";
        QTest::newRow("top-left corner") << QPoint(-50, -40) << QSize(100, 80) << "left,top";
        QTest::newRow("top-right corner") << QPoint(5000, -40) << QSize(100, 80) << "right,top";
        QTest::newRow("bottom-left corner") << QPoint(-50, 5000) << QSize(100, 80) << "left,bottom";
        QTest::newRow("bottom-right corner") << QPoint(5000, 5000) << QSize(100, 80) << "right,bottom";
        // When the popup does not fit, its right and bottom edges are kept on the screen and its
        // top-left corner runs off. This holds as long as the screen is smaller than 3000 x 2000.
        QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(3000, 2000) << "right,bottom";
    }
    void popupStaysOnScreen()
    {
        QFETCH(QPoint, asked);
        QFETCH(QSize, size);
        QFETCH(QString, expected);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        zebPopup popup;
        QLabel *label = new QLabel("held");
        label->setFixedSize(size);
        // The popup takes over the label, which is why it has no parent and is not deleted here.
        popup.setWidget(label, true);
        popup.show(asked);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QPoint want = asked;
        if (expected.contains("left"))
            want.setX(area.left());
        if (expected.contains("right"))
            want.setX(area.right() - popup.width());
        if (expected.contains("top"))
            want.setY(area.top());
        if (expected.contains("bottom"))
            want.setY(area.bottom() - popup.height());
        // The offscreen platform may shift a window by its 2-pixel frame margin.
        const QPoint off = popup.pos() - want;
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(QStringLiteral("at %1,%2, wanted %3,%4").arg(popup.x()).arg(popup.y()).arg(want.x()).arg(want.y())));
        popup.close();
    }

    void popupOwnership()
    {
        QWidget home;
        zebPopup *popup = new zebPopup;
        QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
        QPointer<QLabel> owned = new QLabel("owned");
        popup->setWidget(owned, true);
        QCOMPARE(popup->widget(), owned.data());
        QVERIFY(popup->isOwned());
        QPointer<QLabel> lent = new QLabel("lent", &home);
        popup->setWidget(lent, false);
        // Replacing an owned widget deletes it at once, with no events processed in between.
        QVERIFY(owned.isNull());
        QCOMPARE(lent->parentWidget(), popup);
        QVERIFY(!popup->isOwned());
        popup->setWidget(nullptr, true);
        QVERIFY(!lent.isNull());
        // A lent widget goes back to the parent it had before, so the popup has to remember that
        // parent.
        QCOMPARE(lent->parentWidget(), &home);
        QCOMPARE(popup->widget(), nullptr);
        QPointer<zebPopup> guard = popup;
        popup->show(QPoint(10, 10));
        popup->close();
        // Closing only posts the deletion. No event loop runs here, so the posted event is
        // delivered by hand before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        // A popup with a parent is not deleted on closing. Declared after home, it is destroyed
        // first and so is not deleted again by its parent.
        zebPopup parented(&home);
        QVERIFY(!parented.testAttribute(Qt::WA_DeleteOnClose));
    }

    void colorButton()
    {
        zebColorButton button;
        button.resize(120, 30);
        QCOMPARE(button.color(), QColor(Qt::white));
        QCOMPARE(button.text(), QStringLiteral("#ffffff"));
        QCOMPARE(button.pickModeLeft(), zebColorButton::PickGrid);
        QCOMPARE(button.pickModeRight(), zebColorButton::PickNone);
        QCOMPARE(button.cellSize(), 12);
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        button.setScheme(zebColorGrid::defaultColors2());
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy changed(&button, &zebColorButton::colorChanged);

        QTest::mousePress(&button, Qt::RightButton);
        QTest::mouseRelease(&button, Qt::RightButton);
        QVERIFY(button.findChildren<zebPopup *>().isEmpty());

        // The popup opens on the press, with no release needed, as a child of the button.
        QTest::mousePress(&button, Qt::LeftButton);
        QList<zebPopup *> popups = button.findChildren<zebPopup *>();
        QCOMPARE(popups.size(), 1);
        QPointer<zebPopup> popup = popups.first();
        QVERIFY(popup->isVisible());
        // Its top-left corner lies at the button's bottom-left one, with a few pixels allowed for
        // the platform's window frame.
        QVERIFY((popup->pos() - button.mapToGlobal(QPoint(0, button.height() - 1))).manhattanLength() <= 4);
        zebColorGrid *grid = qobject_cast<zebColorGrid *>(popup->widget());
        QVERIFY(grid);
        QCOMPARE(grid->scheme(), zebColorGrid::defaultColors2());
        // 11 is the whole part of the square root of 142: the button lets the grid size itself to
        // its palette.
        QCOMPARE(grid->widthInCells(), 11);
        QCOMPARE(grid->clickMode(), zebColorGrid::Release);
        QVERIFY(!grid->pickByDrag());
        QVERIFY(QTest::qWaitForWindowExposed(popup));

        const QColor chosen = zebColorGrid::defaultColors2()->at(30);
        QTest::mouseMove(grid, centre(*grid, 30));
        QTest::mousePress(grid, Qt::LeftButton, {}, centre(*grid, 30));
        // The grid picks on release, so the press alone leaves the button's colour as it was.
        QCOMPARE(changed.count(), 0);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, centre(*grid, 30));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QColor>(), chosen);
        QCOMPARE(button.color(), chosen);
        QCOMPARE(button.text(), chosen.name());
        // Has to come before the posted deletion runs, since the guard is null afterwards.
        QVERIFY(!popup->isVisible());
        // A closed popup is freed, not gathered under the button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());
        QVERIFY(button.findChildren<zebPopup *>().isEmpty());

        // The swatch is the icon: the colour fills it inside a shadow outline.
        const QPixmap swatch = button.icon().pixmap(QSize(120, 120));
        // An icon may hand back a smaller pixmap than asked for, so the middle is taken from the
        // image's own size.
        const QImage image = swatch.toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), chosen.rgb());
    }

    void colorButtonDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("colour chosen") << true;
        QTest::newRow("dialog cancelled") << false;
    }
    void colorButtonDialog()
    {
        QFETCH(bool, accept);
        zebColorButton button;
        button.setColor(QColor(10, 20, 30));
        button.setPickModeRight(zebColorButton::PickDialog);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy changed(&button, &zebColorButton::colorChanged);
        QColor offered;
        QTimer answer;
        // The mouse press below does not return while the modal dialog is open. The timer fires in
        // the dialog's own event loop and answers from there, doing nothing until a colour dialog
        // is the active modal widget.
        connect(&answer, &QTimer::timeout, [&] {
            if (QColorDialog *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                // Read before the colour is changed, so it holds what the button passed in. If no
                // dialog appeared it would stay invalid and the comparison below would fail.
                offered = dialog->currentColor();
                // Set in the cancelled case as well, so the button must ignore a colour that was
                // selected but not accepted.
                dialog->setCurrentColor(QColor(200, 100, 50));
                QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
            }
        });
        answer.start(10);
        QTest::mousePress(&button, Qt::RightButton);
        QCOMPARE(offered, QColor(10, 20, 30));
        QCOMPARE(changed.count(), accept ? 1 : 0);
        QCOMPARE(button.color(), accept ? QColor(200, 100, 50) : QColor(10, 20, 30));
        QCOMPARE(button.text(), button.color().name());
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(tst_zebColorGrid)
#include "tst_zebColorGrid.moc"
