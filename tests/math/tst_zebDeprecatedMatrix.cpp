/*
 * Tests a family of small matrix and vector classes whose elements are reached through an array of
 * row pointers, with a storage mode telling whether the elements are owned. Data-driven tests
 * cover sizing, assignment and arithmetic between different sizes, while random rounds compare the
 * results with Eigen. Two instrumented element types watch what values cannot show: one throws
 * during default construction to reveal leaks, the other counts default constructions to reveal
 * needless copies. Both keep static counters, so a test must set them before each measurement and
 * leave the throwing one disarmed.
 */
#include <zebDeprecatedMatrix.h>

#include <QtTest>

#include <Eigen/Dense>

#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>

using namespace zebDeprecated;

using Vector = zebVector3D<double>;
using Triple = zebVector3D<zebVector3D<double>>;
// QTest data columns need a registered metatype, and changeOfBasis_data() has a Triple column.
Q_DECLARE_METATYPE(Triple)

namespace {

// Fills a matrix of the given size with base, base + 1, ... in row-major
// order; 0 rows or columns give an empty matrix.
zebMatrix<double> filled(unsigned rows, unsigned columns, double base)
{
    zebMatrix<double> m(rows, columns);
    // Bounded by the matrix's own counts rather than the arguments, since one zero dimension
    // empties both. filled(2, 3, 100) holds 100 to 102, then 103 to 105.
    for (unsigned i = 0; i < m.rowCount; ++i)
        for (unsigned j = 0; j < m.columnCount; ++j)
            m(i, j) = base + i * m.columnCount + j;
    return m;
}

// Default construction throws once the countdown reaches zero.
struct Bomb
{
    // A value n lets n default constructions succeed and makes the next one throw; -1 disarms it.
    // The throwing call itself moves the counter from 0 to -1, so a bomb goes off once per arming.
    static int countdown;
    // Constructed minus destroyed objects. The throw comes before the increment, which matches the
    // language: an object whose constructor throws gets no destructor call.
    static int alive;
    double value = 0;
    Bomb()
    {
        if (countdown >= 0 && countdown-- == 0)
            throw std::bad_alloc();
        ++alive;
    }
    // Copies count as alive but never trigger the countdown.
    Bomb(const Bomb &o) : value(o.value) { ++alive; }
    Bomb &operator=(const Bomb &) = default;
    ~Bomb() { --alive; }
};
int Bomb::countdown = -1;
int Bomb::alive = 0;

// A number that counts the element blocks made of it: every default
// construction is one element of a fresh block.
struct Number
{
    // Only default construction is counted. The temporaries made by the operators use the value
    // constructor, so arithmetic leaves the counter alone.
    static int defaults;
    double value = 0;
    Number() { ++defaults; }
    Number(double v) : value(v) { }
    Number operator+(const Number &o) const { return Number(value + o.value); }
    Number operator-(const Number &o) const { return Number(value - o.value); }
    Number operator*(const Number &o) const { return Number(value * o.value); }
    bool operator==(const Number &o) const { return value == o.value; }
};
int Number::defaults = 0;

// The tolerance is relative for large values and absolute below 1: around 1000 it is 1e-9, near
// zero it stays 1e-12. Without that floor, results that cancel to almost zero would fail on
// rounding alone.
bool close(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

} // namespace

class tst_zebDeprecatedMatrix : public QObject
{
    Q_OBJECT

private slots:
    void defaultConstructionZeroFills();
    void allocate_data();
    void allocate();
    void arithmetic();
    void copyAndAssignment_data();
    void copyAndAssignment();
    void arithmeticOverlap_data();
    void arithmeticOverlap();
    void borrowedElementsAreNotFreed();
    void tripleFailingPartWayLeaksNothing();
    void againstEigen();
    void oneCopyPerResult();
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
    // Here the elements are vectors themselves, so each must come up sized 3 by 1 and zeroed, not
    // empty.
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
    // One zero dimension is enough to release the storage, and both counts then read 0.
    QTest::newRow("zero rows releases") << 0u << 5u << 0u << 0u << false << false;
    QTest::newRow("zero columns releases") << 5u << 0u << 0u << 0u << false << false;
    // 65537 * 65537 is 4295098369, which wraps to 131073 in 32 bits. A wrapped product would
    // allocate a far too small block, so the call has to throw, and it leaves the vector empty.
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

    // Starts at 3 by 1, the size that the first data row asks for again.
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
    // Mode 1 marks storage the matrix owns, mode 0 no storage at all.
    QCOMPARE(v.storageMode, expectedRows ? 1 : 0);
    QCOMPARE(v.rowPointers == nullptr, expectedRows == 0);
    if (keepsValues) {
        QCOMPARE(v.x(), 1.0);
        QCOMPARE(v.y(), 2.0);
        QCOMPARE(v.z(), 3.0);
    }
    // The rows lie back to back in a single block, so row i starts i * columnCount elements after
    // row 0.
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
    // The operators must build new results and leave their operands alone.
    QCOMPARE(a, Vector(1, 2, 3));
    QCOMPARE(b, Vector(4, 5, 6));
    QCOMPARE(dot(a, b), 32.0);
    QCOMPARE(cross(a, b), Vector(-3, 6, -3));

    zebMatrixSquared<double> m(3);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            m(i, j) = i * 3 + j;
    // The rows are 0 1 2, 3 4 5 and 6 7 8; the first gives 0 * 1 + 1 * 2 + 2 * 3 = 8.
    QCOMPARE(m * a, Vector(8, 26, 44));
}

void tst_zebDeprecatedMatrix::changeOfBasis_data()
{
    QTest::addColumn<Triple>("to");
    QTest::addColumn<QVector<double>>("expected");
    const Vector e1(1, 0, 0), e2(0, 1, 0), e3(0, 0, 1);
    QTest::newRow("standard basis") << Triple(e1, e2, e3) << QVector<double>{ 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    // Entry (i, j) is the dot product of new axis i with old axis j. The first new axis is e2, so
    // the first row is 0 1 0.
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
    // An empty vector has norm 0 and must not read any element.
    QCOMPARE(norm_func(zebVector<double>()), 0.0);
    zebVector<long double> l(2);
    l[0] = 3;
    l[1] = 4;
    QCOMPARE(double(norm_func(l)), 5.0);
}

void tst_zebDeprecatedMatrix::identifiers()
{
    // The part in angle brackets is the element type's mangled name under the Itanium C++ ABI, as
    // GCC and Clang report it, with d for double. Compilers with another naming scheme would give
    // other text.
    QCOMPARE(Vector().identifier(), QStringLiteral("zebVector3D<d>"));
    QCOMPARE(zebQuaternion<double>().identifier(), QStringLiteral("zebQuaternion<d>"));
    QCOMPARE(zebMatrixSquared<double>(3).identifier(), QStringLiteral("zebMatrixSquared<d>"));
    QCOMPARE(zebMatrix<double>().identifier(), QStringLiteral("zebMatrix<d>"));
    QCOMPARE(Triple().identifier(), QStringLiteral("zebVector3D<N13zebDeprecated11zebVector3DIdEE>"));
    // Through the base, the most derived class still names itself.
    const zebMatrix<double> &base = Vector();
    // Binding the temporary to a const reference keeps it alive until the end of the function, so
    // this call is valid.
    QCOMPARE(base.identifier(), QStringLiteral("zebVector3D<d>"));
}

void tst_zebDeprecatedMatrix::copyAndAssignment_data()
{
    QTest::addColumn<uint>("targetRows");
    QTest::addColumn<uint>("targetColumns");
    QTest::addColumn<uint>("sourceRows");
    QTest::addColumn<uint>("sourceColumns");
    QTest::addColumn<uint>("rows");
    QTest::addColumn<uint>("columns");

    QTest::newRow("empty target takes the source's size") << 0u << 0u << 3u << 1u << 3u << 1u;
    QTest::newRow("empty target, empty source") << 0u << 0u << 0u << 0u << 0u << 0u;
    QTest::newRow("same size") << 3u << 1u << 3u << 1u << 3u << 1u;
    // The target stays 2 by 2 and takes the upper left corner of the source: 1 2 and 4 5, because
    // source rows are three wide.
    QTest::newRow("larger source") << 2u << 2u << 4u << 3u << 2u << 2u;
    // Rows 0 and 1 become 1 to 4; rows 2 and 3 keep their own 104 to 107.
    QTest::newRow("fewer source rows") << 4u << 2u << 2u << 2u << 4u << 2u;
    QTest::newRow("fewer source columns") << 2u << 3u << 2u << 1u << 2u << 3u;
    QTest::newRow("smaller both ways") << 3u << 3u << 2u << 2u << 3u << 3u;
    QTest::newRow("empty source") << 3u << 2u << 0u << 0u << 3u << 2u;
}

// An allocated target keeps its size; the overlap comes from the source and
// the rest keeps the target's values. Copies always take the source's size.
void tst_zebDeprecatedMatrix::copyAndAssignment()
{
    QFETCH(uint, targetRows);
    QFETCH(uint, targetColumns);
    QFETCH(uint, sourceRows);
    QFETCH(uint, sourceColumns);
    QFETCH(uint, rows);
    QFETCH(uint, columns);

    const zebMatrix<double> source = filled(sourceRows, sourceColumns, 1);
    zebMatrix<double> target = filled(targetRows, targetColumns, 100);
    // Binds the returned reference to check that assignment yields the target itself and not a
    // copy.
    zebMatrix<double> &result = (target = source);
    QCOMPARE(&result, &target);
    QCOMPARE(target.rowCount, rows);
    QCOMPARE(target.columnCount, columns);
    QCOMPARE(target.storageMode, rows ? 1 : 0);
    for (unsigned i = 0; i < rows; ++i) {
        for (unsigned j = 0; j < columns; ++j) {
            const bool fromSource = i < sourceRows && j < sourceColumns;
            // Each side is numbered with its own column count, so an element copied by flat
            // position instead of by row and column would show up here.
            const double expected = fromSource ? 1 + i * sourceColumns + j : 100 + i * columns + j;
            QCOMPARE(target(i, j), expected);
        }
    }

    const zebMatrix<double> copy(source);
    QCOMPARE(copy, source);
    QCOMPARE(copy.rowCount, sourceRows && sourceColumns ? sourceRows : 0u);
    // A non-empty copy needs its own block; two empty matrices have no elements to keep apart.
    if (copy.rowCount)
        QVERIFY(copy.data() != source.data());
}

void tst_zebDeprecatedMatrix::arithmeticOverlap_data()
{
    QTest::addColumn<uint>("otherRows");
    QTest::addColumn<uint>("otherColumns");

    QTest::newRow("same size") << 3u << 2u;
    QTest::newRow("larger other") << 5u << 4u;
    QTest::newRow("fewer rows") << 1u << 2u;
    QTest::newRow("fewer columns") << 3u << 1u;
    QTest::newRow("empty other") << 0u << 0u;
}

void tst_zebDeprecatedMatrix::arithmeticOverlap()
{
    QFETCH(uint, otherRows);
    QFETCH(uint, otherColumns);

    // The receiver sets the size of the result, and elements the other matrix lacks count as 0.
    // With a 1 by 2 other of 1 2, the sum's rows are 11 13, 12 13 and 14 15.
    const zebMatrix<double> receiver = filled(3, 2, 10);
    const zebMatrix<double> other = filled(otherRows, otherColumns, 1);
    const zebMatrix<double> sum = receiver + other;
    const zebMatrix<double> difference = receiver - other;
    QCOMPARE(sum.rowCount, 3u);
    QCOMPARE(sum.columnCount, 2u);
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 2; ++j) {
            const double added = i < otherRows && j < otherColumns ? other(i, j) : 0;
            QCOMPARE(sum(i, j), receiver(i, j) + added);
            QCOMPARE(difference(i, j), receiver(i, j) - added);
        }
    }
    QCOMPARE(receiver, filled(3, 2, 10));

    const zebMatrix<double> empty;
    // An empty receiver gives an empty result, whatever the size of the other operand.
    QVERIFY((empty + other).isEmpty());
    QVERIFY((empty * 3.0).isEmpty());
}

// Storage whose elements belong to someone else: release frees only the
// row pointers (a double free or a leak shows under ASan).
void tst_zebDeprecatedMatrix::borrowedElementsAreNotFreed()
{
    double elements[6] = { 1, 2, 3, 4, 5, 6 };
    zebMatrix<double> m;
    // The row pointer array passes to the matrix, which frees it in deallocate(). The elements are
    // on the stack and must never be freed.
    m.rowPointers = static_cast<double **>(std::malloc(2 * sizeof(double *)));
    m.rowPointers[0] = elements;
    m.rowPointers[1] = elements + 3;
    m.rowCount = 2;
    m.columnCount = 3;
    m.storageMode = 2;
    QCOMPARE(m(1, 2), 6.0);
    const zebMatrix<double> copy(m);
    // Copying borrowed storage produces owned storage, so the copy does not depend on the lifetime
    // of the array.
    QCOMPARE(copy.storageMode, 1);
    QCOMPARE(copy(1, 0), 4.0);
    m.deallocate();
    QCOMPARE(m.storageMode, 0);
    QCOMPARE(m.rowCount, 0u);
    QVERIFY(!m.rowPointers);
    QCOMPARE(elements[5], 6.0);

    // After giving up borrowed storage the matrix can own a block again, and a second deallocate()
    // must do nothing.
    m.allocate(2, 2);
    m.deallocate();
    m.deallocate();
    QVERIFY(m.isEmpty());
}

void tst_zebDeprecatedMatrix::tripleFailingPartWayLeaksNothing()
{
    using BombTriple = zebVector3D<zebVector3D<Bomb>>;
    // Three vectors of three elements make nine default constructions, so 0 to 8 fails at each in
    // turn. With 4, the first vector is complete and the second holds one element when the throw
    // comes; all four must be destroyed.
    for (int failAt = 0; failAt < 9; ++failAt) {
        Bomb::alive = 0;
        Bomb::countdown = failAt;
        bool thrown = false;
        try {
            BombTriple triple;
        } catch (const std::bad_alloc &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(Bomb::alive, 0);

        // Growing an existing triple that fails keeps it empty, not half built.
        Bomb::countdown = -1;
        BombTriple triple;
        QCOMPARE(Bomb::alive, 9);
        Bomb::countdown = failAt;
        thrown = false;
        try {
            // The size differs from 3 by 1, so the old storage has to go. The new one needs at
            // least nine constructions too, so every failAt is reached.
            triple.allocate(4, 1);
        } catch (const std::bad_alloc &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(triple.isEmpty());
        // Zero means the nine old elements are gone as well as the new ones built before the
        // throw.
        QCOMPARE(Bomb::alive, 0);
    }
    // Disarmed so that the constructions below cannot throw. The inner block ends the lifetime of
    // both triples before the final count.
    Bomb::countdown = -1;
    {
        const BombTriple triple;
        const BombTriple copy(triple);
        QCOMPARE(Bomb::alive, 18);
    }
    QCOMPARE(Bomb::alive, 0);
}

void tst_zebDeprecatedMatrix::againstEigen()
{
    // The fixed seed repeats the same numbers on each run with a given standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(1226);
    std::uniform_real_distribution<double> value(-100, 100);
    for (int round = 0; round < 200; ++round) {
        Eigen::Vector3d ea, eb;
        Eigen::Matrix3d em;
        Vector a, b;
        zebMatrixSquared<double> m(3);
        for (unsigned i = 0; i < 3; ++i) {
            a[i] = ea(i) = value(random);
            b[i] = eb(i) = value(random);
            for (unsigned j = 0; j < 3; ++j)
                m(i, j) = em(i, j) = value(random);
        }
        const double s = value(random);
        // Naming the Eigen types forces evaluation here; auto would keep unevaluated expressions
        // that refer to their operands.
        const Eigen::Vector3d sum = ea + eb, difference = ea - eb, scaled = ea * s, crossed = ea.cross(eb);
        const Eigen::Vector3d product = em * ea;
        const Vector zsum = a + b, zdifference = a - b, zscaled = a * s, zcrossed = cross(a, b), zproduct = m * a;
        for (unsigned i = 0; i < 3; ++i) {
            QCOMPARE(zsum[i], sum(i));
            QCOMPARE(zdifference[i], difference(i));
            QCOMPARE(zscaled[i], scaled(i));
            // Cross and matrix products add and subtract rounded terms and may cancel towards
            // zero, where the purely relative comparison QCOMPARE makes for doubles is too strict.
            // The single-step results above can use it.
            QVERIFY(close(zcrossed[i], crossed(i)));
            QVERIFY(close(zproduct[i], product(i)));
        }
        QVERIFY(close(dot(a, b), ea.dot(eb)));
        QVERIFY(close(norm_func(a), ea.norm()));

        const zebMatrixSquared<double> msum = m + m, mscaled = m * s;
        const Eigen::Matrix3d esum = em + em, escaled = em * s;
        for (unsigned i = 0; i < 3; ++i) {
            for (unsigned j = 0; j < 3; ++j) {
                QCOMPARE(msum(i, j), esum(i, j));
                QCOMPARE(mscaled(i, j), escaled(i, j));
            }
        }

        // Rows of `to` as the new axes: M = To * From^T.
        const Triple from(Vector(m(0, 0), m(0, 1), m(0, 2)), Vector(m(1, 0), m(1, 1), m(1, 2)), Vector(m(2, 0), m(2, 1), m(2, 2)));
        // The rows of m serve as the old axes, so em stands for From in the Eigen product. Random
        // axes are not orthonormal, which tests the dot products themselves and not just
        // rotations.
        const Triple to(a, b, zcrossed);
        Eigen::Matrix3d eto;
        eto.row(0) = ea.transpose();
        eto.row(1) = eb.transpose();
        eto.row(2) = crossed.transpose();
        const Eigen::Matrix3d basis = eto * em.transpose();
        const zebMatrixSquared<double> zbasis = zebChangeOfBasis<double>(from, to);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                QVERIFY(close(zbasis(i, j), basis(i, j)));
    }
}

// Each operator result is one copy of the receiver, returned without a
// further copy.
void tst_zebDeprecatedMatrix::oneCopyPerResult()
{
    const zebVector3D<Number> a(1.0, 2.0, 3.0);
    const zebVector3D<Number> b(4.0, 5.0, 6.0);
    for (int op = 0; op < 4; ++op) {
        // Reset on every pass, after the operands exist, so only the blocks made by this operation
        // are counted.
        Number::defaults = 0;
        zebVector3D<Number> result = op == 0 ? a + b : op == 1 ? a - b : op == 2 ? a * Number(2.0) : zebVector3D<Number>(a);
        // Three is one fresh block of three elements; a second copy on return would make it 6.
        QCOMPARE(Number::defaults, 3);
        // Element 1 of each result, in the order of op: 2 + 5, 2 - 5, 2 * 2 and the plain copy of
        // 2.
        const double expected[4] = { 7, -3, 4, 2 };
        QCOMPARE(result[1].value, expected[op]);
    }
    Number::defaults = 0;
    const zebMatrixSquared<Number> m(3);
    QCOMPARE(Number::defaults, 9);
    Number::defaults = 0;
    const zebVector3D<Number> product = m * a;
    // Only the three result elements may be default constructed; a default-constructed accumulator
    // per row would raise the count.
    QCOMPARE(Number::defaults, 3);
    // m was never filled, and Number starts at 0, so the product is zero.
    QCOMPARE(product[0].value, 0.0);
}

QTEST_GUILESS_MAIN(tst_zebDeprecatedMatrix)
#include "tst_zebDeprecatedMatrix.moc"
