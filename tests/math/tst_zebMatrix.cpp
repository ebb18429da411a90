/*
 * Checks the arithmetic of zebMatrix through a small dense matrix that counts its living instances
 * and its clones. A binary operator clones a left operand that is not temporary, marks the result
 * temporary and lets the next operator work on it in place; a temporary is deleted once an
 * operator or an assignment has used it up. The counts make this visible, since a missed deletion
 * or a needless clone changes them while the values stay right. A temporary that nothing uses up
 * must be deleted by the test itself.
 */
#include <zebMatrix.h>

#include <QtTest>

#include <vector>

namespace {

// A dense matrix of doubles that counts its live instances and its clones.
class DenseMatrix : public zebMatrix
{
public:
    static int alive;
    static int clones;

    // The values are cut or padded with zeros to rows * columns, so a matrix may be given too many
    // of them or none.
    DenseMatrix(quint64 rows = 0, quint64 columns = 0, std::vector<double> values = {})
        : m_rows(rows), m_columns(columns), m_values(std::move(values))
    {
        m_values.resize(rows * columns);
        ++alive;
    }
    ~DenseMatrix() override { --alive; }
    using zebMatrix::operator=;

    quint64 columns() const override { return m_columns; }
    quint64 rows() const override { return m_rows; }
    // Stored row by row: in a matrix with 2 columns, row 1, column 0 is index 2. An index past the
    // end throws std::out_of_range.
    QVariant value(quint64 row, quint64 column) const override { return m_values.at(row * m_columns + column); }
    bool setValue(quint64 row, quint64 column, const QVariant &value) override
    {
        // Row and column are checked one by one, because a column that is too large could still
        // give a valid index in the next row.
        if (row >= m_rows || column >= m_columns || !value.canConvert<double>())
            return false;
        m_values[row * m_columns + column] = value.toDouble();
        return true;
    }
    // The cast is unchecked, so the other matrix must be a DenseMatrix too; the same holds for the
    // arithmetic below. Shape and values are taken over, the temporary flag is not.
    void assign(const zebMatrix &other) override
    {
        const auto &dense = static_cast<const DenseMatrix &>(other);
        m_rows = dense.m_rows;
        m_columns = dense.m_columns;
        m_values = dense.m_values;
    }
    // The caller owns the new matrix, which counts as alive as well as a clone.
    zebMatrix *clone() const override
    {
        ++clones;
        return new DenseMatrix(m_rows, m_columns, m_values);
    }
    // Both matrices must have the same shape; the loop runs over this one's values. Adding a
    // matrix to itself works, as each value is read and written at its own index.
    zebMatrix &add(const zebMatrix &other) override
    {
        const auto &dense = static_cast<const DenseMatrix &>(other);
        for (size_t i = 0; i < m_values.size(); ++i)
            m_values[i] += dense.m_values[i];
        return *this;
    }
    zebMatrix &subtract(const zebMatrix &other) override
    {
        const auto &dense = static_cast<const DenseMatrix &>(other);
        for (size_t i = 0; i < m_values.size(); ++i)
            m_values[i] -= dense.m_values[i];
        return *this;
    }
    // The other matrix needs as many rows as this one has columns. The product is built aside
    // because the old values are needed until the last sum, and m_columns changes only after the
    // loops that depend on it.
    zebMatrix &multiply(const zebMatrix &other) override
    {
        const auto &dense = static_cast<const DenseMatrix &>(other);
        std::vector<double> product(m_rows * dense.m_columns, 0.0);
        for (quint64 i = 0; i < m_rows; ++i)
            for (quint64 j = 0; j < dense.m_columns; ++j)
                for (quint64 k = 0; k < m_columns; ++k)
                    product[i * dense.m_columns + j] += m_values[i * m_columns + k] * dense.m_values[k * dense.m_columns + j];
        m_columns = dense.m_columns;
        m_values = std::move(product);
        return *this;
    }

    std::vector<double> values() const { return m_values; }

private:
    quint64 m_rows;
    quint64 m_columns;
    std::vector<double> m_values;
};
int DenseMatrix::alive = 0;
int DenseMatrix::clones = 0;

// Returns a copy, which stays valid when the matrix is deleted.
std::vector<double> valuesOf(const zebMatrix &matrix)
{
    return static_cast<const DenseMatrix &>(matrix).values();
}

QString debugText(const zebMatrix *matrix)
{
    QString text;
    // The QDebug ends with this statement and has then written everything to text.
    QDebug(&text) << matrix;
    return text;
}

} // namespace

class tst_zebMatrix : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void assignment();
    void chains();
    void sameTemporaryOnBothSides();
    void compoundOperators();
    void lazyClone();
    void setValue();
    void debugOutput_data();
    void debugOutput();
    void nullPointer();
};

// Runs before each test and each data row. A count other than zero means that an earlier one left
// a matrix behind.
void tst_zebMatrix::init()
{
    QCOMPARE(DenseMatrix::alive, 0);
    DenseMatrix::clones = 0;
}

void tst_zebMatrix::assignment()
{
    DenseMatrix a(1, 2, { 1, 2 });
    DenseMatrix b(1, 2, { 10, 20 });
    DenseMatrix m;
    QVERIFY(!a.temporary);

    m = a;
    // These are a, b and m; assigning a named matrix creates no further one.
    QCOMPARE(DenseMatrix::alive, 3);
    QCOMPARE(valuesOf(m), std::vector<double>({ 1, 2 }));

    // The sum lives only until the assignment has copied it.
    m = a + b;
    QCOMPARE(DenseMatrix::clones, 1);
    QCOMPARE(DenseMatrix::alive, 3);
    QCOMPARE(valuesOf(m), std::vector<double>({ 11, 22 }));
    // The target takes the values of the temporary but does not become one, or a later operator
    // would delete it.
    QVERIFY(!m.temporary);
    QCOMPARE(valuesOf(a), std::vector<double>({ 1, 2 }));

    m = a - b;
    QCOMPARE(valuesOf(m), std::vector<double>({ -9, -18 }));
    QCOMPARE(DenseMatrix::alive, 3);
}

void tst_zebMatrix::chains()
{
    DenseMatrix a(2, 2, { 1, 2, 3, 4 });
    DenseMatrix b(2, 2, { 1, 0, 0, 1 });
    DenseMatrix c(2, 2, { 0, 1, 1, 0 });
    DenseMatrix m;

    // (a + b) + c clones a once and keeps working on that clone.
    zebMatrix &first = a + b;
    // The left operand is already temporary, so c is added to it in place and the same object
    // comes back.
    zebMatrix &second = first + c;
    QCOMPARE(&second, &first);
    QVERIFY(second.temporary);
    QCOMPARE(DenseMatrix::clones, 1);
    QCOMPARE(DenseMatrix::alive, 5);
    // This deletes the temporary, so first and second must not be used afterwards.
    m = second;
    QCOMPARE(DenseMatrix::alive, 4);
    QCOMPARE(valuesOf(m), std::vector<double>({ 2, 3, 4, 5 }));

    // a + (b * c): the product is deleted once added to the clone of a.
    DenseMatrix::clones = 0;
    zebMatrix &product = b * c;
    QCOMPARE(DenseMatrix::alive, 5);
    // A QPointer turns null when its object is deleted, which shows the deletion without touching
    // the freed matrix.
    QPointer<zebMatrix> watch(&product);
    zebMatrix &sum = a + product;
    QVERIFY(watch.isNull());
    // One clone of b for the product and one of a for the sum.
    QCOMPARE(DenseMatrix::clones, 2);
    QCOMPARE(DenseMatrix::alive, 5);
    m = sum;
    QCOMPARE(DenseMatrix::alive, 4);
    QCOMPARE(valuesOf(m), std::vector<double>({ 1, 3, 4, 4 }));

    // m = a * b + c, as the class promises.
    DenseMatrix::clones = 0;
    // a * c gives 2, 1, 4, 3 in a clone of a, and b is then added to that same clone.
    m = a * c + b;
    QCOMPARE(DenseMatrix::clones, 1);
    QCOMPARE(DenseMatrix::alive, 4);
    QCOMPARE(valuesOf(m), std::vector<double>({ 3, 1, 4, 4 }));
}

// One temporary as both operands: the result handed on must survive.
void tst_zebMatrix::sameTemporaryOnBothSides()
{
    DenseMatrix a(1, 2, { 1, 2 });
    DenseMatrix b(1, 2, { 3, 4 });

    zebMatrix &t = a + b;
    // The right operand is a temporary and would be deleted after use, but here it is also the
    // result. Each value doubles, 4 and 6 becoming 8 and 12.
    zebMatrix &doubled = t + t;
    QCOMPARE(&doubled, &t);
    QCOMPARE(DenseMatrix::alive, 3);
    QCOMPARE(valuesOf(doubled), std::vector<double>({ 8, 12 }));
    const zebMatrix &alias = doubled;
    // Assigning a temporary to itself must skip the deletion of the source, as that is the target
    // too.
    zebMatrix &self = doubled = alias;
    QCOMPARE(&self, &t);
    QCOMPARE(DenseMatrix::alive, 3);
    QCOMPARE(valuesOf(self), std::vector<double>({ 8, 12 }));
    QVERIFY(t.temporary);
    // Nothing has used up the temporary, so it is deleted by hand.
    delete &t;
    QCOMPARE(DenseMatrix::alive, 2);
}

void tst_zebMatrix::compoundOperators()
{
    DenseMatrix a(1, 2, { 1, 2 });
    DenseMatrix b(1, 2, { 3, 4 });
    QCOMPARE(&(a += b), static_cast<zebMatrix *>(&a));
    QCOMPARE(valuesOf(a), std::vector<double>({ 4, 6 }));
    a -= b;
    QCOMPARE(valuesOf(a), std::vector<double>({ 1, 2 }));

    // The temporary flags play no part: nothing is deleted.
    zebMatrix &t = a + b;
    // t holds 4 and 6, which makes a 5 and 8; unlike a + t, this leaves t alive.
    a += t;
    DenseMatrix square(2, 2, { 1, 1, 0, 1 });
    DenseMatrix other(2, 2, { 2, 0, 0, 2 });
    square *= other;
    QCOMPARE(valuesOf(square), std::vector<double>({ 2, 2, 0, 2 }));
    // The five are a, b, t, square and other.
    QCOMPARE(DenseMatrix::alive, 5);
    QCOMPARE(valuesOf(a), std::vector<double>({ 5, 8 }));
    delete &t;
}

// A named matrix yields a new one that the caller must delete; a temporary yields itself, since
// nobody else needs its values.
void tst_zebMatrix::lazyClone()
{
    DenseMatrix a(1, 1, { 5 });
    zebMatrix *copy = a.lazyClone();
    QVERIFY(copy != &a);
    QVERIFY(!copy->temporary);
    QCOMPARE(valuesOf(*copy), std::vector<double>({ 5 }));
    delete copy;

    zebMatrix &t = a + a;
    QCOMPARE(t.lazyClone(), &t);
    QCOMPARE(DenseMatrix::alive, 2);
    delete &t;
}

void tst_zebMatrix::setValue()
{
    DenseMatrix a(2, 2);
    QVERIFY(a.setValue(1, 0, 2.5));
    // Row 2 is just past the end of a matrix with two rows and must be refused.
    QVERIFY(!a.setValue(2, 0, 1.0));
    QCOMPARE(a.value(1, 0), QVariant(2.5));
}

void tst_zebMatrix::debugOutput_data()
{
    QTest::addColumn<quint64>("rows");
    QTest::addColumn<quint64>("columns");
    QTest::addColumn<QString>("expected");

    QTest::newRow("2 x 3") << quint64(2) << quint64(3)
        << QStringLiteral("\n( QVariant(double, 1) QVariant(double, 2) QVariant(double, 3))\n"
                          "( QVariant(double, 4) QVariant(double, 5) QVariant(double, 6))\n ");
    QTest::newRow("no rows") << quint64(0) << quint64(3) << QStringLiteral("\n ");
    // Empty rows still print their parentheses, while a matrix without rows prints just the line
    // break and the closing space.
    QTest::newRow("no columns") << quint64(2) << quint64(0) << QStringLiteral("\n()\n()\n ");
}

void tst_zebMatrix::debugOutput()
{
    QFETCH(quint64, rows);
    QFETCH(quint64, columns);
    QFETCH(QString, expected);

    // The six values serve every row of data; the constructor cuts them to the shape.
    DenseMatrix matrix(rows, columns, { 1, 2, 3, 4, 5, 6 });
    QString byReference;
    QDebug(&byReference) << static_cast<const zebMatrix &>(matrix);
    QCOMPARE(byReference, expected);
    QCOMPARE(debugText(&matrix), expected);
}

void tst_zebMatrix::nullPointer()
{
    // The pointer version must recognise null and print a placeholder instead of reading the
    // matrix.
    QCOMPARE(debugText(nullptr), QStringLiteral("zebMatrix(null) "));
}

QTEST_GUILESS_MAIN(tst_zebMatrix)
#include "tst_zebMatrix.moc"
