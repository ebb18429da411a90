#include <zebDeprecatedMatrix.h>

#include <QtTest>

#include <new>

using namespace zebDeprecated;

using Vector = zebVector3D<double>;
using Triple = zebVector3D<zebVector3D<double>>;
Q_DECLARE_METATYPE(Triple)

class tst_zebDeprecatedMatrix : public QObject
{
    Q_OBJECT

private slots:
    void defaultConstructionZeroFills();
    void allocate_data();
    void allocate();
    void arithmetic();
    void changeOfBasis_data();
    void changeOfBasis();
    void norm();
    void identifiers();
};

void tst_zebDeprecatedMatrix::defaultConstructionZeroFills()
{
    const Vector v;
    QCOMPARE(v.rowCount, 3u);
    QCOMPARE(v.columnCount, 1u);
    QCOMPARE(v.storageMode, 1);
    QCOMPARE(v.x(), 0.0);
    QCOMPARE(v.y(), 0.0);
    QCOMPARE(v.z(), 0.0);
    const zebQuaternion<double> q;
    for (unsigned i = 0; i < 4; ++i)
        QCOMPARE(q[i], 0.0);
    const zebMatrixSquared<double> m(3);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            QCOMPARE(m(i, j), 0.0);
    const Triple triple;
    for (unsigned i = 0; i < 3; ++i)
        QCOMPARE(triple[i], Vector(0, 0, 0));
}

void tst_zebDeprecatedMatrix::allocate_data()
{
    QTest::addColumn<uint>("rows");
    QTest::addColumn<uint>("columns");
    QTest::addColumn<uint>("expectedRows");
    QTest::addColumn<uint>("expectedColumns");
    QTest::addColumn<bool>("keepsValues");
    QTest::addColumn<bool>("throws");

    QTest::newRow("same size keeps values") << 3u << 1u << 3u << 1u << true << false;
    QTest::newRow("new size fresh storage") << 4u << 1u << 4u << 1u << false << false;
    QTest::newRow("zero rows releases") << 0u << 5u << 0u << 0u << false << false;
    QTest::newRow("zero columns releases") << 5u << 0u << 0u << 0u << false << false;
    QTest::newRow("product beyond 32 bits") << 65537u << 65537u << 0u << 0u << false << true;
}

void tst_zebDeprecatedMatrix::allocate()
{
    QFETCH(uint, rows);
    QFETCH(uint, columns);
    QFETCH(uint, expectedRows);
    QFETCH(uint, expectedColumns);
    QFETCH(bool, keepsValues);
    QFETCH(bool, throws);

    Vector v(1, 2, 3);
    bool thrown = false;
    try {
        v.allocate(rows, columns);
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    QCOMPARE(v.rowCount, expectedRows);
    QCOMPARE(v.columnCount, expectedColumns);
    QCOMPARE(v.storageMode, expectedRows ? 1 : 0);
    QCOMPARE(v.rowPointers == nullptr, expectedRows == 0);
    if (keepsValues) {
        QCOMPARE(v.x(), 1.0);
        QCOMPARE(v.y(), 2.0);
        QCOMPARE(v.z(), 3.0);
    }
    for (unsigned i = 0; i < v.rowCount; ++i)
        QCOMPARE(v.rowPointers[i], v.rowPointers[0] + i * v.columnCount);
}

void tst_zebDeprecatedMatrix::arithmetic()
{
    const Vector a(1, 2, 3);
    const Vector b(4, 5, 6);
    QCOMPARE(a + b, Vector(5, 7, 9));
    QCOMPARE(a - b, Vector(-3, -3, -3));
    QCOMPARE(a * 2.0, Vector(2, 4, 6));
    QCOMPARE(a, Vector(1, 2, 3));
    QCOMPARE(b, Vector(4, 5, 6));
    QCOMPARE(dot(a, b), 32.0);
    QCOMPARE(cross(a, b), Vector(-3, 6, -3));

    zebMatrixSquared<double> m(3);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            m(i, j) = i * 3 + j;
    QCOMPARE(m * a, Vector(8, 26, 44));
}

void tst_zebDeprecatedMatrix::changeOfBasis_data()
{
    QTest::addColumn<Triple>("to");
    QTest::addColumn<QVector<double>>("expected");
    const Vector e1(1, 0, 0), e2(0, 1, 0), e3(0, 0, 1);
    QTest::newRow("standard basis") << Triple(e1, e2, e3) << QVector<double>{ 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    QTest::newRow("swapped axes") << Triple(e2, e1, e3) << QVector<double>{ 0, 1, 0, 1, 0, 0, 0, 0, 1 };
}

void tst_zebDeprecatedMatrix::changeOfBasis()
{
    QFETCH(Triple, to);
    QFETCH(QVector<double>, expected);
    const Triple from(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
    const zebMatrixSquared<double> m = zebChangeOfBasis<double>(from, to);
    QCOMPARE(m.rowCount, 3u);
    QCOMPARE(m.columnCount, 3u);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            QCOMPARE(m(i, j), expected.at(int(i * 3 + j)));
}

void tst_zebDeprecatedMatrix::norm()
{
    zebVector<double> v(2);
    v[0] = 3;
    v[1] = 4;
    QCOMPARE(norm_func(v), 5.0);
    QCOMPARE(norm_func(zebVector<double>()), 0.0);
    zebVector<long double> l(2);
    l[0] = 3;
    l[1] = 4;
    QCOMPARE(double(norm_func(l)), 5.0);
}

void tst_zebDeprecatedMatrix::identifiers()
{
    QCOMPARE(Vector().identifier(), QStringLiteral("zebVector3D<d>"));
    QCOMPARE(zebQuaternion<double>().identifier(), QStringLiteral("zebQuaternion<d>"));
    QCOMPARE(zebMatrixSquared<double>(3).identifier(), QStringLiteral("zebMatrixSquared<d>"));
    QCOMPARE(zebMatrix<double>().identifier(), QStringLiteral("zebMatrix<d>"));
    QCOMPARE(Triple().identifier(), QStringLiteral("zebVector3D<N13zebDeprecated11zebVector3DIdEE>"));
    // Through the base, the most derived class still names itself.
    const zebMatrix<double> &base = Vector();
    QCOMPARE(base.identifier(), QStringLiteral("zebVector3D<d>"));
}

QTEST_GUILESS_MAIN(tst_zebDeprecatedMatrix)
#include "tst_zebDeprecatedMatrix.moc"
