/*
 * Checks that a screen built from three corners hands those corners back unchanged and derives its
 * edges, size and fourth corner from them. Qt Test calls a slot ending in _data first, then runs
 * the slot it is named after once per row, fetching columns by name. table() covers the built-in
 * screens and coincidentCorners() those without extent, while the other two slots read a copy or
 * an assigned object after its source is destroyed.
 */
#include <zebVrScreen.h>

#include <QtTest>

#include <memory>

using vec = zebDeprecated::zebVector3D<double>;
// Lets a vec travel in a QVariant, which addColumn and QFETCH need to carry it from a row to the
// test.
Q_DECLARE_METATYPE(vec)

namespace {

// Equal up to the rounding of the stored decimal corners.
bool nearlyEqual(const vec &a, const vec &b)
{
    for (unsigned int i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-12)
            return false;
    }
    return true;
}

// Text for a failed QVERIFY2. With 17 significant digits, any two different doubles print
// differently, so even a miss near 1e-12 is visible.
QByteArray text(const vec &v)
{
    return QByteArray::number(v[0], 'g', 17) + ", " + QByteArray::number(v[1], 'g', 17) + ", "
        + QByteArray::number(v[2], 'g', 17);
}

} // namespace

class tst_zebVrScreen : public QObject
{
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<vec>("right");
        QTest::addColumn<vec>("up");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<vec>("upperRight");
        // The last column is the lower right corner plus up: (-1.6, 2.4, -0.05) + (0, 0, 2.4) =
        // (-1.6, 2.4, 2.35).
        QTest::newRow("left wall") << 0 << vec(0, 3.2, 0) << vec(0, 0, 2.4) << 3.2 << 2.4 << vec(-1.6, 2.4, 2.35);
        QTest::newRow("front wall") << 1 << vec(3.2, 0, 0) << vec(0, 0, 2.4) << 3.2 << 2.4 << vec(1.6, 2.4, 2.35);
        // The right edge keeps its sign, here towards negative y, while the width is its length
        // and stays positive.
        QTest::newRow("right wall") << 2 << vec(0, -3.2, 0) << vec(0, 0, 2.4) << 3.2 << 2.4 << vec(1.6, -0.8, 2.35);
        QTest::newRow("floor") << 3 << vec(3.2, 0, 0) << vec(0, 2.4, 0) << 3.2 << 2.4 << vec(1.6, 2.4, -0.05);
        QTest::newRow("separate wall") << 4 << vec(4.1, 0, 0) << vec(0, 0, 1.4) << 4.1 << 1.4 << vec(2.05, 1.5, 2.16);
    }

    void table()
    {
        QFETCH(int, screen);
        QFETCH(vec, right);
        QFETCH(vec, up);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(vec, upperRight);

        // The table is flat, with three corners per screen in the order lower left, lower right,
        // upper left. Screen 4 therefore starts at index 12, the entries assignment() uses
        // directly.
        const vec &lowerLeft = zebVrScreen::screens[3 * screen];
        const vec &lowerRight = zebVrScreen::screens[3 * screen + 1];
        const vec &upperLeft = zebVrScreen::screens[3 * screen + 2];
        const zebVrScreen s(lowerLeft, lowerRight, upperLeft);

        QVERIFY2(nearlyEqual(s.right(), right), text(s.right()));
        QVERIFY2(nearlyEqual(s.up(), up), text(s.up()));
        QVERIFY(std::fabs(s.width() - width) < 1e-12);
        QVERIFY(std::fabs(s.height() - height) < 1e-12);
        QVERIFY2(nearlyEqual(s.upperRight(), upperRight), text(s.upperRight()));
        // The corners are copies of the ones given, to the bit.
        QVERIFY(s.lowerLeft() == lowerLeft);
        QVERIFY(s.lowerRight() == lowerRight);
        QVERIFY(s.upperLeft() == upperLeft);
        // The edges are the exact differences, not normalised.
        QVERIFY(s.right() == lowerRight - lowerLeft);
        QVERIFY(s.up() == upperLeft - lowerLeft);
        // Ties the width to the library's own norm of the edge, independently of the width written
        // in the row.
        QCOMPARE(s.width(), zebDeprecated::norm_func(s.right()));
    }

    void copyOutlivesSource()
    {
        // Small whole numbers are exact in binary, so the derived values below can be compared
        // with == instead of a tolerance.
        auto source = std::make_unique<zebVrScreen>(vec(1, 2, 3), vec(4, 2, 3), vec(1, 2, 5));
        const zebVrScreen copy(*source);
        // Destroys the source before the first read, so the copy must hold its own data.
        source.reset();
        QVERIFY(copy.lowerLeft() == vec(1, 2, 3));
        QVERIFY(copy.lowerRight() == vec(4, 2, 3));
        QVERIFY(copy.upperLeft() == vec(1, 2, 5));
        QVERIFY(copy.right() == vec(3, 0, 0));
        QVERIFY(copy.up() == vec(0, 0, 2));
        QVERIFY(copy.upperRight() == vec(4, 2, 5));
        QCOMPARE(copy.width(), 3.0);
        QCOMPARE(copy.height(), 2.0);
    }

    // Each screen keeps its own private object: the target takes the corners
    // and derives the rest, and destroying either leaves the other intact
    // (a shared private object would be freed twice).
    void assignment()
    {
        auto target = std::make_unique<zebVrScreen>(vec(0, 0, 0), vec(1, 0, 0), vec(0, 0, 1));
        {
            const zebVrScreen source(zebVrScreen::screens[12], zebVrScreen::screens[13], zebVrScreen::screens[14]);
            *target = source;
            QVERIFY(target->lowerLeft() == source.lowerLeft());
            QVERIFY(target->right() == source.right());
            QVERIFY(target->upperRight() == source.upperRight());
            QCOMPARE(target->width(), source.width());
            QCOMPARE(target->height(), source.height());
            // Equal values alone could come from shared storage; different addresses show that the
            // corner was really copied.
            QVERIFY(&target->lowerLeft() != &source.lowerLeft());
        }
        // The source went out of scope with the block above, so these reads depend on the target
        // alone.
        QVERIFY(target->lowerRight() == zebVrScreen::screens[13]);
        QVERIFY(std::fabs(target->height() - 1.4) < 1e-12);

        // Here source and target are one object, so an assignment that released its old data
        // before reading the new would lose the corners.
        zebVrScreen &self = *target;
        *target = self;
        QVERIFY(target->upperLeft() == zebVrScreen::screens[14]);
    }

    void coincidentCorners_data()
    {
        QTest::addColumn<vec>("lowerLeft");
        QTest::addColumn<vec>("lowerRight");
        QTest::addColumn<vec>("upperLeft");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Coincident corners give a zero edge and a zero length, not an error. Here upper right is
        // (1, 1, 1) + (0, 0, 2) = (1, 1, 3), the same as upper left.
        QTest::newRow("lower corners") << vec(1, 1, 1) << vec(1, 1, 1) << vec(1, 1, 3) << 0.0 << 2.0;
        QTest::newRow("left corners") << vec(1, 1, 1) << vec(2, 1, 1) << vec(1, 1, 1) << 1.0 << 0.0;
        QTest::newRow("all three") << vec(5, 5, 5) << vec(5, 5, 5) << vec(5, 5, 5) << 0.0 << 0.0;
    }

    void coincidentCorners()
    {
        QFETCH(vec, lowerLeft);
        QFETCH(vec, lowerRight);
        QFETCH(vec, upperLeft);
        QFETCH(double, width);
        QFETCH(double, height);
        zebVrScreen s(lowerLeft, lowerRight, upperLeft);
        QCOMPARE(s.width(), width);
        QCOMPARE(s.height(), height);
        QVERIFY(s.upperRight() == lowerRight + (upperLeft - lowerLeft));
        // This pair of calls must leave the geometry as the constructor set it, which the two
        // checks after it confirm.
        s.initialize();
        s.uninitialize();
        QCOMPARE(s.width(), width);
        QVERIFY(s.lowerLeft() == lowerLeft);
    }
};

QTEST_GUILESS_MAIN(tst_zebVrScreen)
#include "tst_zebVrScreen.moc"
