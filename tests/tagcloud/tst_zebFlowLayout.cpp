/*
 * Checks where a flow layout puts its items, how high it gets for a width, its minimum size, its
 * access by index and where it takes its spacing from, for both generations. The bodies are
 * template members; private slots of plain signature, which QtTest can call, pick the
 * instantiation through ZEB_RUN. The placement cases add items of known size, call setGeometry()
 * and only then read the positions back with places(). GapStyle replaces the platform's gaps by
 * fixed numbers, so the expected coordinates can be exact.
 */
#include "tagCloudTraits.h"

#include <QProxyStyle>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// A style with known gaps: pixel metrics (or -1 to ask layoutSpacing) and
// control-pair spacings.
class GapStyle : public QProxyStyle
{
public:
    // The tests give the metrics and the pair spacings different numbers (7 and 11 against 99, -1
    // against 13 and 17), so a result shows which of the two the layout asked for. Naming fusion
    // as the base keeps the rest independent of the platform's style.
    GapStyle(int metricH, int metricV, int pairH, int pairV)
        : QProxyStyle(QStringLiteral("fusion")), m_metricH(metricH), m_metricV(metricV), m_pairH(pairH), m_pairV(pairV)
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_LayoutHorizontalSpacing)
            return m_metricH;
        if (metric == PM_LayoutVerticalSpacing)
            return m_metricV;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
                      const QStyleOption *, const QWidget *) const override
    {
        // The control types are ignored: one gap holds for every pair, and only the direction
        // chooses.
        return orientation == Qt::Horizontal ? m_pairH : m_pairV;
    }

private:
    int m_metricH, m_metricV, m_pairH, m_pairV;
};

using Sizes = QList<QSize>;
using Places = QList<QPoint>;

// Reads what the last setGeometry() stored in the items, so one must have run before.
template <class L>
static Places places(L &layout)
{
    Places out;
    for (int i = 0; i < layout.count(); ++i)
        out << layout.itemAt(i)->geometry().topLeft();
    return out;
}

class tst_zebFlowLayout : public QObject
{
    Q_OBJECT

    template <class T>
    void wrapRun()
    {
        QFETCH(int, margin);
        QFETCH(int, width);
        QFETCH(Sizes, sizes);
        QFETCH(Places, expected);
        QFETCH(int, height);
        // The arguments are margin, horizontal gap and vertical gap. The coordinates in
        // wrap_data() count on 2 and 3: after a first item 20 wide the second starts at 20 + 2 =
        // 22.
        typename T::Layout layout(margin, 2, 3);
        for (const QSize &size : sizes)
            layout.addItem(new QSpacerItem(size.width(), size.height()));
        QVERIFY(layout.hasHeightForWidth());
        QCOMPARE(layout.expandingDirections(), Qt::Orientations());
        // Asked before the first setGeometry(), so the height must follow from the width alone and
        // not from an earlier placement.
        QCOMPARE(layout.heightForWidth(width), height);
        layout.setGeometry(QRect(0, 0, width, 500));
        QCOMPARE(places(layout), expected);
        // Items keep the size they ask for: spare room in the rectangle is not handed out, and an
        // item wider than the area is not cut.
        for (int i = 0; i < layout.count(); ++i)
            QCOMPARE(layout.itemAt(i)->geometry().size(), sizes.at(i));
        // A rectangle elsewhere moves everything with it.
        layout.setGeometry(QRect(10, 20, width, 500));
        QCOMPARE(places(layout).value(0), expected.value(0) + QPoint(10, 20));
    }

    template <class T>
    void emptyAndMinimum()
    {
        typename T::Layout layout(4, 0, 0);
        QCOMPARE(layout.heightForWidth(100), 8);
        // 7 and not 8: a default QSize() is -1 by -1, and the two margins of 4 added to it give 7.
        // The height for a width above is the bare margins, 4 + 4.
        QCOMPARE(layout.minimumSize(), QSize(7, 7));
        QCOMPARE(layout.sizeHint(), QSize(7, 7));
        layout.addItem(new QSpacerItem(30, 5, QSizePolicy::Minimum, QSizePolicy::Minimum));
        layout.addItem(new QSpacerItem(10, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));
        // Width and height are maxima taken separately, here from different items: 30 + 8 = 38 and
        // 40 + 8 = 48. The Minimum policy makes a spacer's hint its minimum as well.
        QCOMPARE(layout.minimumSize(), QSize(38, 48));
        QCOMPARE(layout.sizeHint(), QSize(38, 48));
        // The answer for a width follows the items added since.
        QCOMPARE(layout.heightForWidth(100), 8 + 40);
        // takeAt() hands the item to the caller, who deletes it. The spacer left is 5 high; a
        // height remembered from the call before would still say 48.
        delete layout.takeAt(1);
        QCOMPARE(layout.heightForWidth(100), 8 + 5);
        // New margins must also replace a remembered height: 4 + 5 + 4 = 13 becomes 5.
        layout.setContentsMargins(0, 0, 0, 0);
        QCOMPARE(layout.heightForWidth(100), 5);
    }

    template <class T>
    void outOfRange()
    {
        typename T::Layout layout(0, 0, 0);
        layout.addItem(new QSpacerItem(10, 10));
        // With one item held, 1 is the first index past the end. Qt walks a layout until itemAt()
        // returns null, so null is the required answer, and count() shows that a refused takeAt()
        // removed nothing.
        for (int index : {-1, 1, 7}) {
            QVERIFY(!layout.itemAt(index));
            QVERIFY(!layout.takeAt(index));
            QCOMPARE(layout.count(), 1);
        }
        QLayoutItem *taken = layout.takeAt(0);
        QVERIFY(taken);
        QCOMPARE(layout.count(), 0);
        delete taken;
    }

    template <class T>
    void spacingFromTheStyle()
    {
        QWidget window;
        GapStyle style(7, 11, 99, 99);
        window.setStyle(&style);
        // A spacing of -1 means unset and sends the layout to the style. The window owns the
        // layout, so it is not deleted here.
        auto *layout = new typename T::Layout(&window, 0, -1, -1);
        QCOMPARE(window.layout(), layout);
        QCOMPARE(layout->horizontalSpacing(), 7);
        QCOMPARE(layout->verticalSpacing(), 11);
        for (int i = 0; i < 3; ++i)
            layout->addItem(new QSpacerItem(40, 10));
        layout->setGeometry(QRect(0, 0, 100, 100));
        // The second item starts at 40 + 7 = 47. The third would start at 94 and pass the right
        // edge at 99, so it wraps to y = 10 + 11 = 21.
        QCOMPARE(places(*layout), (Places{{0, 0}, {47, 0}, {0, 21}}));

        // Stored spacings of 0 or more win over the style.
        typename T::Layout fixed(&window, 0, 0, 0);
        // 0 is a real spacing and must not be taken for unset; asking the style would give 7.
        QCOMPARE(fixed.horizontalSpacing(), 0);
    }

    template <class T>
    void nestedAndSpacer()
    {
        // Nested in another layout: that layout's spacing.
        QWidget window;
        GapStyle style(-1, -1, 13, 17);
        window.setStyle(&style);
        auto *outer = new QVBoxLayout(&window);
        outer->setSpacing(9);
        // Has no parent until addLayout() puts it under outer, and the 9 comes from there. 13 or
        // 17 would mean that the style had been asked instead.
        auto *nested = new typename T::Layout(0, -1, -1);
        outer->addLayout(nested);
        QCOMPARE(nested->horizontalSpacing(), 9);
        QCOMPARE(nested->verticalSpacing(), 9);

        // On a widget whose style has no metric: the control-pair spacing,
        // from the item's widget, and for a spacer from the parent widget.
        QWidget host;
        host.setStyle(&style);
        auto *flow = new typename T::Layout(&host, 0, -1, -1);
        // With no metric there is no single gap to report. The pair spacing shows only in the
        // placement below.
        QCOMPARE(flow->horizontalSpacing(), -1);
        auto *button = new QPushButton(QStringLiteral("b"));
        button->setFixedSize(30, 10);
        flow->addItem(new QSpacerItem(30, 10));
        flow->addWidget(button);
        flow->addItem(new QSpacerItem(30, 10));
        flow->setGeometry(QRect(0, 0, 90, 100));
        // The button starts at 30 + 13 = 43 and takes the line to 73. The last spacer would pass
        // the right edge at 89 even with no gap (73 + 30 = 103), so it drops to y = 10 + 17 = 27.
        QCOMPARE(places(*flow), (Places{{0, 0}, {43, 0}, {0, 27}}));

        // No widget anywhere: the application's style.
        typename T::Layout alone(0, -1, -1);
        alone.addItem(new QSpacerItem(30, 10));
        alone.addItem(new QSpacerItem(30, 10));
        alone.setGeometry(QRect(0, 0, 200, 100));
        // Computed from the running style rather than written as a number, so the check holds
        // whichever style the application starts with.
        const int gap = QApplication::style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                              Qt::Horizontal);
        QCOMPARE(alone.itemAt(1)->geometry().x(), 30 + gap);
    }

private slots:
    void wrap_data()
    {
        // Rows stream their values by position, so the columns keep this order, with generation
        // first because ZEB_BOTH_ROWS puts it there.
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("width");
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<Places>("expected");
        QTest::addColumn<int>("height");
        // Gaps: 2 between items, 3 between lines.
        ZEB_BOTH_ROWS("one line", << 0 << 100 << Sizes{{20, 10}, {30, 12}} << Places{{0, 0}, {22, 0}} << 12);
        // R = 99: an item ending exactly on R already wraps.
        ZEB_BOTH_ROWS("right edge on R wraps", << 0 << 100 << Sizes{{48, 10}, {50, 10}} << Places{{0, 0}, {0, 13}} << 23);
        // 50 + 49 = 99 does not exceed R, while the item 50 wide in the row before gives 100 and
        // wraps.
        ZEB_BOTH_ROWS("right edge before R stays", << 0 << 100 << Sizes{{48, 10}, {49, 10}} << Places{{0, 0}, {50, 0}} << 10);
        // The first item is too wide but stays at the top, since its line is still empty and a
        // wrap would gain nothing. The next one wraps to 10 + 3 = 13.
        ZEB_BOTH_ROWS("wider than the area", << 0 << 50 << Sizes{{80, 10}, {10, 10}} << Places{{0, 0}, {0, 13}} << 23);
        // A line counts as started by its height, not by its number of items: at height 0 the
        // third item goes to x = 64 although the area ends at 49.
        ZEB_BOTH_ROWS("zero-height line never wraps", << 0 << 50 << Sizes{{30, 0}, {30, 0}, {30, 0}}
                                                      << Places{{0, 0}, {32, 0}, {64, 0}} << 0);
        // The third item would reach 44 + 20 = 64, past 59. The second line starts below the
        // tallest item, at 15 + 3 = 18, and its own height of 5 makes 23.
        ZEB_BOTH_ROWS("line height is the tallest", << 0 << 60 << Sizes{{20, 5}, {20, 15}, {20, 5}, {20, 5}}
                                                    << Places{{0, 0}, {22, 0}, {0, 18}, {22, 18}} << 23);
        // The margin moves the right limit to 59 - 5 = 54. The third item would reach 49 + 20 = 69
        // and wraps to 5 + 10 + 3 = 18; the height is 18 + 10 + 5 = 33.
        ZEB_BOTH_ROWS("margins", << 5 << 60 << Sizes{{20, 10}, {20, 10}, {20, 10}}
                                 << Places{{5, 5}, {27, 5}, {5, 18}} << 33);
    }
    void wrap() { ZEB_RUN(wrapRun); }

    void emptyAndMinimum_data() { ZEB_GENERATIONS_DATA(); }
    // Slot and template share a name. ZEB_RUN adds <Older> or <Newer>, which selects the template,
    // so this is not a recursion.
    void emptyAndMinimum() { ZEB_RUN(emptyAndMinimum); }

    void outOfRange_data() { ZEB_GENERATIONS_DATA(); }
    void outOfRange() { ZEB_RUN(outOfRange); }

    void spacingFromTheStyle_data() { ZEB_GENERATIONS_DATA(); }
    void spacingFromTheStyle() { ZEB_RUN(spacingFromTheStyle); }

    void nestedAndSpacer_data() { ZEB_GENERATIONS_DATA(); }
    void nestedAndSpacer() { ZEB_RUN(nestedAndSpacer); }
};

// Makes the QApplication that widgets and styles need. The Q_OBJECT class stands in a .cpp, so its
// moc output is included after it.
QTEST_MAIN(tst_zebFlowLayout)
#include "tst_zebFlowLayout.moc"
