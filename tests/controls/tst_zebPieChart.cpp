#include <zebPieChart.h>

#include <QtTest>

#include <cmath>
#include <climits>

static const QColor background(255, 0, 255);

// A chart whose pie is a square of side H on a magenta background.
static void prepare(zebPieChart &chart, int H)
{
    chart.resize(H + 200, H);
    QPalette palette = chart.palette();
    palette.setColor(QPalette::Window, background);
    chart.setPalette(palette);
    chart.setAutoFillBackground(true);
}

// The pixel at angle degrees (counter-clockwise from three o'clock) and
// distance r from the pie's centre.
static QColor at(const QImage &image, int H, double degrees, double r)
{
    const double c = (H - 1) / 2.0 + 0.5;
    const double a = degrees * M_PI / 180.0;
    return image.pixelColor(int(std::floor(c + r * std::cos(a))), int(std::floor(c - r * std::sin(a))));
}

static int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// True when pixel is nearer to colors[i] than to any other of colors.
static bool nearest(const QColor &pixel, const QList<QColor> &colors, int i)
{
    for (int j = 0; j < colors.size(); ++j)
        if (j != i && distance(pixel, colors.at(j)) <= distance(pixel, colors.at(i)))
            return false;
    return true;
}

class tst_zebPieChart : public QObject
{
    Q_OBJECT

private slots:
    void construction_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::newRow("width only") << 100 << 0 << int(QSizePolicy::Fixed) << int(QSizePolicy::Expanding);
        QTest::newRow("height only") << 0 << 60 << int(QSizePolicy::Expanding) << int(QSizePolicy::Fixed);
        QTest::newRow("both") << 100 << 60 << int(QSizePolicy::Expanding) << int(QSizePolicy::Preferred);
        QTest::newRow("neither") << 0 << 0 << int(QSizePolicy::Expanding) << int(QSizePolicy::Preferred);
    }
    void construction()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        zebPieChart chart(nullptr, width, height);
        QCOMPARE(chart.minimumSize(), QSize(width, height));
        QCOMPARE(int(chart.sizePolicy().horizontalPolicy()), horizontal);
        QCOMPARE(int(chart.sizePolicy().verticalPolicy()), vertical);
        QVERIFY(chart.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(chart.sizeHint(), QSize(320, 80));
    }

    void emptyChartPaintsNothing()
    {
        zebPieChart chart;
        prepare(chart, 100);
        const QImage image = chart.grab().toImage();
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                QCOMPARE(image.pixelColor(x, y), background);
    }

    // Equal pieces: at every angle the rim shows a slice, never the background
    // (seven truncated spans would leave 6 sixteenths of a degree open).
    void equalPiecesCloseTheCircle_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::newRow("3") << 3;
        QTest::newRow("7") << 7;
        QTest::newRow("11") << 11;
    }
    void equalPiecesCloseTheCircle()
    {
        QFETCH(int, pieces);
        const int H = 401;
        zebPieChart chart;
        prepare(chart, H);
        const QColor green(0, 150, 0);
        for (int i = 0; i < pieces; ++i)
            chart.addPiece(QStringLiteral("piece %1").arg(i), 5, green);
        const QImage image = chart.grab().toImage();
        const double r = (H - 1) / 2.0 - 2.5;
        for (double degrees = 0; degrees < 360; degrees += 0.05) {
            const QColor pixel = at(image, H, degrees, r);
            // Slices run from white to green, the background is magenta: only
            // the background lowers green. Where two antialiased slice edges
            // meet a little background shows through (green 75 and more
            // here); a gap of a third of a degree leaves green at about 30.
            QVERIFY2(pixel.green() > 55,
                     qPrintable(QStringLiteral("background at %1 degrees: %2").arg(degrees).arg(pixel.name())));
        }
    }

    void slicesInOrder_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<double>>("middles");
        QTest::newRow("three equal") << QList<int>{1, 1, 1} << QList<double>{60, 180, 300};
        QTest::newRow("one half, two quarters") << QList<int>{2, 1, 1} << QList<double>{90, 225, 315};
        QTest::newRow("near the int limit") << QList<int>{INT_MAX, INT_MAX} << QList<double>{90, 270};
        QTest::newRow("five") << QList<int>{10, 20, 30, 20, 20} << QList<double>{18, 72, 162, 252, 324};
    }
    void slicesInOrder()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<double>, middles);
        const QList<QColor> colors = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 220), QColor(230, 200, 0),
                                      QColor(0, 190, 190)};
        const int H = 201;
        zebPieChart chart;
        prepare(chart, H);
        // Names whose hash order differs from the order they are added in.
        const QStringList names = {"zeta", "alpha", "mu", "beta", "omega"};
        for (int i = 0; i < values.size(); ++i)
            chart.addPiece(names.at(i), values.at(i), colors.at(i));
        const QImage image = chart.grab().toImage();
        const int h = chart.fontMetrics().height();
        for (int i = 0; i < values.size(); ++i) {
            const QColor rim = at(image, H, middles.at(i), (H - 1) / 2.0 - 4);
            QVERIFY2(nearest(rim, colors.mid(0, values.size()) << background << Qt::white, i), qPrintable(QStringLiteral("slice %1 is %2").arg(i).arg(rim.name())));
            // The swatch starts with the piece's colour at its top-left corner.
            const QColor swatch = image.pixelColor(H + 10, int(std::floor(i * h * 1.5)) + 10);
            QVERIFY2(distance(swatch, colors.at(i)) < 30, qPrintable(QStringLiteral("swatch %1 is %2").arg(i).arg(swatch.name())));
        }
        // Nothing is listed after the last piece.
        QCOMPARE(image.pixelColor(H + 10 + h / 2, int(std::floor(values.size() * h * 1.5)) + 10 + h / 2), background);
    }

    void refusedAndReplacedPieces()
    {
        const int H = 201;
        zebPieChart chart;
        prepare(chart, H);
        const QColor red(200, 0, 0), blue(0, 0, 220), green(0, 160, 0);
        chart.addPiece("first", 1, red);
        chart.addPiece("second", 1, green);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused the value 0"));
        chart.addPiece("zero", 0, blue);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused the value -4"));
        chart.addPiece("negative", -4, blue);
        chart.addPiece("first", 3, blue);
        QImage image = chart.grab().toImage();
        const int h = chart.fontMetrics().height();
        const QList<QColor> three = {red, green, blue};
        QVERIFY(nearest(at(image, H, 90, 96), three, 2));
        QVERIFY(nearest(at(image, H, 315, 96), three, 1));
        QVERIFY(distance(image.pixelColor(H + 10, 10), blue) < 30);
        QVERIFY(distance(image.pixelColor(H + 10, int(h * 1.5) + 10), green) < 30);
        QCOMPARE(image.pixelColor(H + 10 + h / 2, int(std::floor(2 * h * 1.5)) + 10 + h / 2), background);

        chart.clear();
        image = chart.grab().toImage();
        QCOMPARE(at(image, H, 90, 96), background);
        QCOMPARE(image.pixelColor(H + 10 + h / 2, 10 + h / 2), background);
    }
};

QTEST_MAIN(tst_zebPieChart)
#include "tst_zebPieChart.moc"
