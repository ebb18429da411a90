/*
 * Checks the comparison, classification, sorting, min/max and printing functions of zebNumeric.h,
 * mostly from tables of rows. A table function pushes operands and the wanted result, and the test
 * function of the matching name fetches one row at a time and compares. Operands travel as double
 * and are narrowed just before a float overload is called; a flag in the row or a second call
 * picks the width. compare() turns a function name from a row into a call, and captureStdout()
 * swaps the process's standard output while a printing call runs. Neighbouring values and bit
 * classes are judged against the standard library.
 */
#include <zebNumeric.h>

#include <QtTest>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const float largestFloat = std::numeric_limits<float>::max();
const double dmax = std::numeric_limits<double>::max();

// Copies the bits unchanged, so 0x7F800000 becomes infinity and is not converted to the number
// 2139095040. memcpy avoids the undefined behaviour of reading an integer through a float pointer.
float floatOf(quint32 pattern)
{
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

// Eight-byte counterpart of floatOf(). classification() uses both to reach values, such as NaNs
// with a chosen fraction, that arithmetic does not reliably produce.
double doubleOf(quint64 pattern)
{
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

// Every comparison by name, for float (operands narrowed, tolerance as int)
// and for double; the operands of float rows are exact floats.
bool compare(const QString &name, bool single, double a, double b, qint64 n)
{
    using FloatForm = bool (*)(float, float, int);
    using DoubleForm = bool (*)(double, double, qint64);
    // An overload cannot be looked up by name at run time. The pair's two pointer types make the
    // compiler pick the float overload for the first place and the double overload for the second,
    // although both are written the same.
    static const QMap<QString, QPair<FloatForm, DoubleForm>> forms = {
        { "simple", { zebAlmostEqualUlpsSimple, zebAlmostEqualUlpsSimple } },
        { "2s", { zebAlmostEqual2sComplement, zebAlmostEqual2sComplement } },
        { "ulps", { zebAlmostEqualUlps, zebAlmostEqualUlps } },
        { "<", { zebLesserThanUlps, zebLesserThanUlps } },
        { "<=", { zebLesserThanOrAlmostEqualUlps, zebLesserThanOrAlmostEqualUlps } },
        { ">", { zebGreaterThanUlps, zebGreaterThanUlps } },
        { ">=", { zebGreaterThanOrAlmostEqualUlps, zebGreaterThanOrAlmostEqualUlps } },
    };
    // An unknown name yields a pair of null pointers, which the assertion stops in debug builds
    // before the call goes through them. Names in the tables must therefore match the keys
    // exactly.
    const auto form = forms.value(name);
    Q_ASSERT(form.first);
    // A float row has to keep n within int, or the narrowing would change the tolerance. The
    // widest float rows use exactly the largest int.
    return single ? form.first(float(a), float(b), int(n)) : form.second(a, b, n);
}

// Runs a call with standard output redirected into a file and returns what
// it printed.
QByteArray captureStdout(const std::function<void()> &call)
{
    // The directory and its file are deleted when dir goes out of scope. result is declared later,
    // so it is closed first, and readAll() has already copied the bytes by then.
    QTemporaryDir dir;
    const QString path = dir.filePath("stdout.txt");
    // stdio buffers above the descriptor. Text printed earlier must leave that buffer before the
    // switch, or it would land in the captured file.
    std::fflush(stdout);
    // This duplicate keeps the real output open, because dup2() closes whatever STDOUT_FILENO
    // referred to before.
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    call();
    // The call's text may still sit in the buffer. It has to be flushed before the descriptor is
    // restored, or it would go to the real output and be absent from the file.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    QFile result(path);
    result.open(QIODevice::ReadOnly);
    return result.readAll();
}

} // namespace

// Qt Test finds a table by name: for a slot x it first runs x_data, then x once for each row.
// Renaming one of a pair without the other leaves QFETCH without data. Slots without a table, such
// as sign(), run once.
class tst_zebNumeric : public QObject
{
    Q_OBJECT

private slots:
    void bubbleSort_data();
    void bubbleSort();
    void minMax_data();
    void minMax();
    void minMaxIntegers();
    void relative_data();
    void relative();
    void ulps_data();
    void ulps();
    void neighbours_data();
    void neighbours();
    void classification_data();
    void classification();
    void sign();
    void printNumber_data();
    void printNumber();
};

// form picks the element type in bubbleSort(): 0 is unsigned, 1 is int, 2 is qint64. The cells are
// qint64 because that type holds both negative ints and unsigned values up to 4294967295.
void tst_zebNumeric::bubbleSort_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QVector<qint64>>("input");
    QTest::addColumn<QVector<qint64>>("expected");

    for (int form = 0; form < 3; ++form) {
        const char *name[] = { "unsigned", "int", "int64" };
        QTest::addRow("%s empty", name[form]) << form << QVector<qint64>() << QVector<qint64>();
        QTest::addRow("%s one", name[form]) << form << QVector<qint64>{ 7 } << QVector<qint64>{ 7 };
        QTest::addRow("%s three", name[form]) << form << QVector<qint64>{ 3, 1, 2 } << QVector<qint64>{ 1, 2, 3 };
        QTest::addRow("%s sorted", name[form]) << form << QVector<qint64>{ 1, 2, 2, 5 } << QVector<qint64>{ 1, 2, 2, 5 };
        QTest::addRow("%s reversed", name[form]) << form << QVector<qint64>{ 9, 7, 5, 3, 1, 0 } << QVector<qint64>{ 0, 1, 3, 5, 7, 9 };
    }
    // The order depends on the element type. As unsigned, 0xFFFFFFFF is 4294967295 and goes after
    // 1; compared as a signed int it would be -1 and go before it.
    QTest::newRow("unsigned largest after 1") << 0 << QVector<qint64>{ 0xFFFFFFFFll, 1 } << QVector<qint64>{ 1, 0xFFFFFFFFll };
    QTest::newRow("int -1 before 1") << 1 << QVector<qint64>{ 1, -1 } << QVector<qint64>{ -1, 1 };
    // The distance between these extremes does not fit in qint64, so an order derived from a
    // subtraction would fail here.
    QTest::newRow("int64 extremes") << 2
        << QVector<qint64>{ std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::min() }
        << QVector<qint64>{ std::numeric_limits<qint64>::min(), 0, std::numeric_limits<qint64>::max() };
}

void tst_zebNumeric::bubbleSort()
{
    QFETCH(int, form);
    QFETCH(QVector<qint64>, input);
    QFETCH(QVector<qint64>, expected);

    QVector<qint64> result;
    if (form == 0) {
        QVector<unsigned int> values;
        for (qint64 v : input)
            values.append(unsigned(v));
        zebBubbleSort(values.data(), values.size());
        for (unsigned v : values)
            result.append(v);
    } else if (form == 1) {
        QVector<int> values;
        for (qint64 v : input)
            values.append(int(v));
        zebBubbleSort(values.data(), values.size());
        for (int v : values)
            result.append(v);
    } else {
        // The assignment shares the data with input; the non-const data() call detaches it, so the
        // sort works on its own copy.
        result = input;
        zebBubbleSort(result.data(), qint64(result.size()));
    }
    QCOMPARE(result, expected);
}

void tst_zebNumeric::minMax_data()
{
    // size is a column of its own so that zero and negative counts can be passed along with a
    // valid pointer to a real element. The 5 in those rows would show up in the result if it were
    // read.
    QTest::addColumn<QVector<double>>("input");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("empty") << QVector<double>{ 5 } << qint64(0) << 0.0 << 0.0;
    QTest::newRow("negative size") << QVector<double>{ 5 } << qint64(-3) << 0.0 << 0.0;
    QTest::newRow("one") << QVector<double>{ 5 } << qint64(1) << 5.0 << 5.0;
    QTest::newRow("mixed") << QVector<double>{ 2, -4, 8, 1 } << qint64(4) << -4.0 << 8.0;
    // NaNs are skipped wherever they stand: { 2, NaN, 1 } gives 1 and 2. Starting from the first
    // element without a check would fail the next row, as no comparison with NaN is true.
    QTest::newRow("nan inside") << QVector<double>{ 2, qnan, 1 } << qint64(3) << 1.0 << 2.0;
    QTest::newRow("nan first") << QVector<double>{ qnan, 1, 2 } << qint64(3) << 1.0 << 2.0;
    // With nothing but NaNs the result is NaN for both ends. The row can pass because QCOMPARE
    // matches any NaN with any other, unlike the == operator.
    QTest::newRow("nans only") << QVector<double>{ qnan, qnan } << qint64(2) << qnan << qnan;
    QTest::newRow("infinities") << QVector<double>{ 0, inf, -inf } << qint64(3) << -inf << inf;
}

void tst_zebNumeric::minMax()
{
    QFETCH(QVector<double>, input);
    QFETCH(qint64, size);
    QFETCH(double, min);
    QFETCH(double, max);

    // 99 is not an expected result in any row, so an output that was not written is noticed.
    double low = 99, high = 99;
    zebMinMaxValueOfArray(input.constData(), size, &low, &high);
    QCOMPARE(low, min);
    QCOMPARE(high, max);

    // With either output pointer null, the other output must keep its old value, even for a row
    // that has a valid minimum and maximum.
    double untouched = 99;
    zebMinMaxValueOfArray(input.constData(), size, nullptr, &untouched);
    QCOMPARE(untouched, 99.0);
    zebMinMaxValueOfArray(input.constData(), size, &untouched, nullptr);
    QCOMPARE(untouched, 99.0);
}

void tst_zebNumeric::minMaxIntegers()
{
    const int ints[] = { 4, -7, 9, 0 };
    int low = 1, high = 1;
    zebMinMaxValueOfArray(ints, 4, &low, &high);
    QCOMPARE(low, -7);
    QCOMPARE(high, 9);
    // A count of zero writes 0 to both outputs, so the -7 and 9 from the previous call must be
    // gone.
    zebMinMaxValueOfArray(ints, 0, &low, &high);
    QCOMPARE(low, 0);
    QCOMPARE(high, 0);

    const qint64 longs[] = { 5, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() };
    qint64 low64 = 1, high64 = 1;
    zebMinMaxValueOfArray(longs, qint64(3), &low64, &high64);
    QCOMPARE(low64, std::numeric_limits<qint64>::min());
    QCOMPARE(high64, std::numeric_limits<qint64>::max());
    // low64 still holds the smallest qint64. The single element in range is 5, so a write despite
    // the null maximum would show.
    zebMinMaxValueOfArray(longs, qint64(1), &low64, nullptr);
    QCOMPARE(low64, std::numeric_limits<qint64>::min());
}

void tst_zebNumeric::relative_data()
{
    // The rows say "either" for the combined relative or absolute test. Those rows alone make use
    // of the absolute column.
    QTest::addColumn<QString>("function");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("relative");
    QTest::addColumn<double>("absolute");
    QTest::addColumn<bool>("expected");

    QTest::newRow("relative to zero") << "relative" << 1.0 << 0.0 << 0.5 << 0.0 << false;
    QTest::newRow("relative zeros") << "relative" << 0.0 << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("relative close") << "relative" << 1.05 << 1.0 << 0.1 << 0.0 << true;
    QTest::newRow("relative far") << "relative" << 1.5 << 1.0 << 0.1 << 0.0 << false;
    // The difference 1 is divided by b = 1, giving 1, which exceeds 0.6. Dividing by the larger
    // operand would give 0.5 and pass, which is what the relative2 rows expect in both operand
    // orders.
    QTest::newRow("relative divides by b") << "relative" << 2.0 << 1.0 << 0.6 << 0.0 << false;
    QTest::newRow("relative nan") << "relative" << qnan << 1.0 << 1e9 << 0.0 << false;
    QTest::newRow("relative nan both") << "relative" << qnan << qnan << 1e9 << 0.0 << false;
    // Equality has to be settled before the division, since infinity minus infinity is NaN and
    // would fail any tolerance.
    QTest::newRow("relative infinities") << "relative" << inf << inf << 0.0 << 0.0 << true;
    QTest::newRow("relative2 larger divisor") << "relative2" << 2.0 << 1.0 << 0.6 << 0.0 << true;
    QTest::newRow("relative2 larger divisor other side") << "relative2" << 1.0 << 2.0 << 0.6 << 0.0 << true;
    QTest::newRow("relative2 far") << "relative2" << 1.0 << 2.0 << 0.4 << 0.0 << false;
    QTest::newRow("relative2 infinities") << "relative2" << inf << inf << 0.0 << 0.0 << true;
    QTest::newRow("relative2 nan") << "relative2" << 1.0 << qnan << 1e9 << 0.0 << false;
    // Equal values are equal, also with no absolute tolerance at all.
    QTest::newRow("either zeros no tolerance") << "either" << 0.0 << 0.0 << 1.0 << 0.0 << true;
    QTest::newRow("either within absolute") << "either" << 1.0 << 1.4 << 0.0 << 0.5 << true;
    // The difference is exactly 0.5 and must lie below the absolute tolerance, not on it. The next
    // row has the same operands but passes on the relative test, as 0.5 / 1.5 is about 0.333 and
    // within 0.34.
    QTest::newRow("either absolute is strict") << "either" << 1.0 << 1.5 << 0.0 << 0.5 << false;
    QTest::newRow("either absolute equal then relative") << "either" << 1.0 << 1.5 << 0.34 << 0.5 << true;
    QTest::newRow("either nan") << "either" << qnan << 0.0 << 1.0 << 1.0 << false;
    // The tolerance is multiplied by the larger magnitude, but by at least 1: here 0.5 is allowed
    // up to 0.5 * 1. Further out, 10 and 12 differ by 2 against 0.1 * 12 = 1.2 and fail, while 100
    // and 101 differ by 1 against 1.01 and pass.
    QTest::newRow("mixed scale never below 1") << "mixed" << 0.0 << 0.5 << 0.5 << 0.0 << true;
    QTest::newRow("mixed relative far out") << "mixed" << 10.0 << 12.0 << 0.1 << 0.0 << false;
    QTest::newRow("mixed relative close") << "mixed" << 100.0 << 101.0 << 0.01 << 0.0 << true;
    QTest::newRow("mixed equal infinities") << "mixed" << inf << inf << 0.0 << 0.0 << true;
    // Infinity minus anything is infinite, and so is the scale: without a
    // guard every infinity would be close to everything.
    QTest::newRow("mixed opposite infinities") << "mixed" << inf << -inf << 1.0 << 0.0 << false;
    QTest::newRow("mixed infinity and finite") << "mixed" << inf << 1.0 << 1.0 << 0.0 << false;
    QTest::newRow("mixed finite and infinity") << "mixed" << -1.0 << -inf << 0.5 << 0.0 << false;
    QTest::newRow("mixed nan") << "mixed" << qnan << qnan << 1.0 << 0.0 << false;
}

void tst_zebNumeric::relative()
{
    QFETCH(QString, function);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, relative);
    QFETCH(double, absolute);
    QFETCH(bool, expected);

    // The mixed form is called with doubles alone, so these rows return before the comparison of
    // both widths.
    if (function == "mixed") {
        QCOMPARE(zebAlmostEqualMixedAbsoluteRelative(a, b, relative), expected);
        return;
    }
    bool single = false, twice = false;
    if (function == "relative") {
        twice = zebAlmostEqualRelative(a, b, relative);
        // The same row must hold after narrowing, so rows that sit exactly on a limit need
        // operands that float represents exactly, such as 1.5 and 0.5.
        single = zebAlmostEqualRelative(float(a), float(b), float(relative));
    } else if (function == "relative2") {
        twice = zebAlmostEqualRelative2(a, b, relative);
        single = zebAlmostEqualRelative2(float(a), float(b), float(relative));
    } else {
        twice = zebAlmostEqualRelativeOrAbsolute(a, b, relative, absolute);
        single = zebAlmostEqualRelativeOrAbsolute(float(a), float(b), float(relative), float(absolute));
    }
    QCOMPARE(twice, expected);
    QCOMPARE(single, expected);
}

void tst_zebNumeric::ulps_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("single");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<bool>("expected");

    // nextf is one float step above 1, about 1.0000001. As a double it keeps that exact value, so
    // narrowing it in compare() restores the same float.
    const double nextf = std::nextafter(1.0f, 2.0f);
    const double tinyf = std::numeric_limits<float>::denorm_min();
    const double tiny = std::numeric_limits<double>::denorm_min();

    for (bool single : { true, false }) {
        const char *type = single ? "float" : "double";
        const double largest = single ? double(largestFloat) : dmax;
        const double smallest = single ? tinyf : tiny;
        // Distances that overflow the pattern width are far, not near.
        QTest::addRow("%s 2s 2/-2", type) << "2s" << single << 2.0 << -2.0 << qint64(0) << false;
        // 2.0f has pattern 0x40000000, which is 2^30 steps above zero, and -2.0f lies as many
        // below. Their distance of 2^31 does not fit in a signed 32-bit integer; for double it is
        // 2^63, with the same effect on 64 bits.
        QTest::addRow("%s 2s 2/-2 widest", type) << "2s" << single << 2.0 << -2.0 << qint64(single ? 4194304 : 8388608) << false;
        QTest::addRow("%s 2s largest/-largest", type) << "2s" << single << largest << -largest << qint64(4194304) << false;
        QTest::addRow("%s simple x/-x", type) << "simple" << single << 3.5 << -3.5 << qint64(single ? std::numeric_limits<int>::max() : std::numeric_limits<qint64>::max()) << false;
        QTest::addRow("%s simple 1/-1", type) << "simple" << single << -1.0 << 1.0 << qint64(single ? std::numeric_limits<int>::max() : std::numeric_limits<qint64>::max()) << false;
        QTest::addRow("%s simple largest/-largest", type) << "simple" << single << largest << -largest << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s ulps largest/-largest", type) << "ulps" << single << largest << -largest << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s < 2/-2 wide band", type) << "<" << single << -2.0 << 2.0 << qint64(std::numeric_limits<int>::max()) << true;

        QTest::addRow("%s 2s zeros", type) << "2s" << single << 0.0 << -0.0 << qint64(0) << true;
        // The 2s form takes tolerances up to 4194304 for float and 8388608 for double. One more,
        // or a negative one, gives false even for equal operands, as the next two rows show.
        QTest::addRow("%s 2s at bound", type) << "2s" << single << 1.0 << 1.0 << qint64(single ? 4194304 : 8388608) << true;
        QTest::addRow("%s 2s past bound", type) << "2s" << single << 1.0 << 1.0 << qint64(single ? 4194305 : 8388609) << false;
        QTest::addRow("%s 2s negative tolerance", type) << "2s" << single << 1.0 << 1.0 << qint64(-1) << false;
        // The simple form accepts equal operands before it looks at the tolerance, so -5 still
        // gives true. The ulps form rejects a negative tolerance for the same operands.
        QTest::addRow("%s simple equal", type) << "simple" << single << 1.0 << 1.0 << qint64(-5) << true;
        QTest::addRow("%s ulps zeros", type) << "ulps" << single << 0.0 << -0.0 << qint64(0) << true;
        // These two are two steps apart, yet the result is false under the widest tolerance: in
        // the ulps form, values of opposite sign match when they are equal, as the zeros are.
        QTest::addRow("%s ulps opposite subnormals", type) << "ulps" << single << smallest << -smallest << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s ulps infinity itself", type) << "ulps" << single << inf << inf << qint64(0) << true;
        // The patterns of the largest value and infinity are adjacent, so a bare pattern distance
        // would be 1 and count as close.
        QTest::addRow("%s ulps infinity largest", type) << "ulps" << single << inf << largest << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s ulps nan itself", type) << "ulps" << single << qnan << qnan << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s ulps nan one", type) << "ulps" << single << qnan << 1.0 << qint64(std::numeric_limits<int>::max()) << false;
        QTest::addRow("%s ulps negative tolerance", type) << "ulps" << single << 1.0 << 1.0 << qint64(-1) << false;
        for (const char *order : { "<", "<=", ">", ">=" }) {
            QTest::addRow("%s %s nan", type, order) << order << single << qnan << 1.0 << qint64(1) << false;
            QTest::addRow("%s %s nan second", type, order) << order << single << 1.0 << qnan << qint64(1) << false;
        }
        QTest::addRow("%s < infinity plain", type) << "<" << single << largest << inf << qint64(std::numeric_limits<int>::max()) << true;
        QTest::addRow("%s >= infinities plain", type) << ">=" << single << inf << inf << qint64(0) << true;
        // Across the sign the tolerance plays no part in the ordered tests: two steps lie well
        // within 100, but the plain order still decides. The zeros are equal, so < is false and <=
        // is true for them.
        QTest::addRow("%s > opposite signs plain", type) << ">" << single << smallest << -smallest << qint64(100) << true;
        QTest::addRow("%s <= zeros", type) << "<=" << single << 0.0 << -0.0 << qint64(0) << true;
        QTest::addRow("%s < zeros", type) << "<" << single << -0.0 << 0.0 << qint64(0) << false;
    }
    QTest::newRow("float ulps one apart N=0") << "ulps" << true << 1.0 << nextf << qint64(0) << false;
    QTest::newRow("float ulps one apart N=1") << "ulps" << true << 1.0 << nextf << qint64(1) << true;
    // The tolerance works as a band around equality. One step apart, < holds with N=0 and no
    // longer with N=1, where the operands count as almost equal; <= and >= gain the same band
    // instead of losing it.
    QTest::newRow("float < next N=0") << "<" << true << 1.0 << nextf << qint64(0) << true;
    QTest::newRow("float < next N=1") << "<" << true << 1.0 << nextf << qint64(1) << false;
    QTest::newRow("float <= next back N=1") << "<=" << true << nextf << 1.0 << qint64(1) << true;
    QTest::newRow("float <= next back N=0") << "<=" << true << nextf << 1.0 << qint64(0) << false;
    QTest::newRow("float > next N=0") << ">" << true << nextf << 1.0 << qint64(0) << true;
    QTest::newRow("float >= below N=0") << ">=" << true << 1.0 << nextf << qint64(0) << false;
    QTest::newRow("float >= below N=1") << ">=" << true << 1.0 << nextf << qint64(1) << true;
    QTest::newRow("float simple one apart") << "simple" << true << 1.0 << nextf << qint64(1) << true;
    // The pattern difference is negative when the smaller operand comes first. Without taking its
    // magnitude it would be below any tolerance of zero or more.
    QTest::newRow("float simple smaller first far") << "simple" << true << 1.0 << 4.0 << qint64(0) << false;
    QTest::newRow("double 2s bound 8388608") << "2s" << false << 1.0 << std::nextafter(1.0, 2.0) << qint64(8388608) << true;
}

void tst_zebNumeric::ulps()
{
    QFETCH(QString, function);
    QFETCH(bool, single);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(qint64, n);
    QFETCH(bool, expected);
    QCOMPARE(compare(function, single, a, b, n), expected);
}

void tst_zebNumeric::neighbours_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<double>("value");

    for (bool single : { true, false }) {
        const char *type = single ? "float" : "double";
        // The float limits are widened to double, where normal - tiny is still exact and gives the
        // largest float subnormal.
        const double tiny = single ? double(std::numeric_limits<float>::denorm_min()) : std::numeric_limits<double>::denorm_min();
        const double normal = single ? double(std::numeric_limits<float>::min()) : std::numeric_limits<double>::min();
        const double largest = single ? double(largestFloat) : dmax;
        for (double sign : { 1.0, -1.0 }) {
            const char *s = sign > 0 ? "+" : "-";
            // Multiplying by -1 yields a real negative zero, so both zeros are starting points.
            QTest::addRow("%s %s0", type, s) << single << sign * 0.0;
            QTest::addRow("%s %ssubnormal", type, s) << single << sign * tiny;
            QTest::addRow("%s %slargest subnormal", type, s) << single << sign * (normal - tiny);
            QTest::addRow("%s %ssmallest normal", type, s) << single << sign * normal;
            QTest::addRow("%s %s1", type, s) << single << sign * 1.0;
            QTest::addRow("%s %slargest", type, s) << single << sign * largest;
        }
    }
}

// One step either way from a value is one ULP under every ordered test;
// the step is taken with the standard library, not with patterns.
void tst_zebNumeric::neighbours()
{
    QFETCH(bool, single);
    QFETCH(double, value);

    for (double direction : { inf, -inf }) {
        // The float step must be taken in float. A double step from 1 would be lost when compare()
        // narrows it, leaving two equal operands.
        const double next = single ? double(std::nextafter(float(value), float(direction)))
                                   : std::nextafter(value, direction);
        QVERIFY(next != value);
        // This happens just when starting at a zero: from +0 down to the smallest negative
        // subnormal, or from -0 up to the smallest positive one. A step from a subnormal to zero
        // keeps the sign bit.
        const bool crossesZero = std::signbit(next) != std::signbit(value);
        const bool reachesInfinity = std::isinf(next);
        const bool up = next > value;
        if (reachesInfinity) {
            // The largest value and infinity are never close, whatever N is.
            QVERIFY(!compare("ulps", single, value, next, std::numeric_limits<int>::max()));
            QCOMPARE(compare("<", single, value, next, std::numeric_limits<int>::max()), up);
            continue;
        }
        if (crossesZero) {
            // The zeros' neighbours lie across the sign: only equal values
            // of opposite sign are equal, and the plain order holds.
            QVERIFY(!compare("ulps", single, value, next, 1));
            // The 2s form puts both zeros at the same place on its scale, so this neighbour is one
            // step away and passes, while the ulps form refuses opposite signs.
            QVERIFY(compare("2s", single, value, next, 1));
            QCOMPARE(compare("<", single, value, next, 1), up);
            continue;
        }
        QVERIFY(!compare("ulps", single, value, next, 0));
        QVERIFY(compare("ulps", single, value, next, 1));
        QVERIFY(!compare("2s", single, value, next, 0));
        QVERIFY(compare("2s", single, value, next, 1));
        QCOMPARE(compare("<", single, value, next, 0), up);
        // With N=1 the neighbour is neither less nor greater in either direction, while <= and >=
        // are both true. With N=0 the four tests follow the plain order, which up records.
        QVERIFY(!compare("<", single, value, next, 1));
        QCOMPARE(compare(">", single, value, next, 0), !up);
        QVERIFY(!compare(">", single, value, next, 1));
        QVERIFY(compare("<=", single, value, next, 1));
        QVERIFY(compare(">=", single, value, next, 1));
        QCOMPARE(compare("<=", single, value, next, 0), up);
        QCOMPARE(compare(">=", single, value, next, 0), !up);
        QVERIFY(compare("simple", single, value, next, 1));
    }
}

void tst_zebNumeric::classification_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<quint64>("sign");
    QTest::addColumn<quint64>("fraction");

    // The fixed seed makes the engine produce the same fractions in every run, so row names stay
    // stable and a failing row can be run again by name.
    std::mt19937_64 random(20261226);
    for (bool single : { true, false }) {
        const char *type = single ? "float" : "double";
        const quint64 largest = single ? 0x007FFFFFull : 0x000FFFFFFFFFFFFFull;
        for (int negative = 0; negative < 2; ++negative) {
            const quint64 sign = negative ? (single ? 0x80000000ull : 0x8000000000000000ull) : 0;
            // The edges are no bits, the lowest bit, all bits, all bits but the top one, and the
            // top one alone. For float the last two are 0x3FFFFF and 0x400000. Three random
            // fractions follow.
            QList<quint64> fractions = { 0, 1, largest, largest >> 1, (largest >> 1) + 1 };
            for (int i = 0; i < 3; ++i)
                fractions.append(random() & largest);
            for (quint64 fraction : fractions)
                QTest::addRow("%s %c fraction 0x%llx", type, negative ? '-' : '+', fraction) << single << sign << fraction;
        }
    }
}

// Every exponent of the row's sign and fraction, classified against the
// standard library.
void tst_zebNumeric::classification()
{
    QFETCH(bool, single);
    QFETCH(quint64, sign);
    QFETCH(quint64, fraction);

    const int exponents = single ? 256 : 2048;
    // The highest exponent, 255 or 2047, holds infinity for fraction 0 and NaN for the others;
    // exponent 0 holds zeros and subnormals. For example, sign 0x80000000, exponent 255 and
    // fraction 0 combine to 0xFF800000, negative infinity.
    for (int exponent = 0; exponent < exponents; ++exponent) {
        if (single) {
            const float value = floatOf(quint32(sign | (quint64(exponent) << 23) | fraction));
            QCOMPARE(zebIsNan(value), std::isnan(value));
            QCOMPARE(zebIsInfinite(value), std::isinf(value));
            // zebSign() returns the sign bit in place rather than 1, so it is reduced to a bool
            // before the comparison with signbit().
            QCOMPARE(zebSign(value) != 0, std::signbit(value));
        } else {
            const double value = doubleOf(sign | (quint64(exponent) << 52) | fraction);
            QCOMPARE(zebIsNan(value), std::isnan(value));
            QCOMPARE(zebIsInfinite(value), std::isinf(value));
            QCOMPARE(zebSign(value) != 0, std::signbit(value));
        }
    }
}

void tst_zebNumeric::sign()
{
    // The result is the isolated top bit, which as a signed integer is the type's smallest value.
    // Negative zero and a negated NaN have it as well, which a test for value < 0 would miss.
    QCOMPARE(zebSign(-0.0f), qint32(0x80000000u));
    QCOMPARE(zebSign(0.0f), qint32(0));
    QCOMPARE(zebSign(0.0), qint64(0));
    QCOMPARE(zebSign(-2.5), qint64(0x8000000000000000ull));
    QCOMPARE(zebSign(-std::numeric_limits<float>::quiet_NaN()), qint32(0x80000000u));
    QVERIFY(zebIsInfinite(-std::numeric_limits<float>::infinity()));
    QVERIFY(!zebIsInfinite(largestFloat));
    QVERIFY(!zebIsNan(-inf));
}

void tst_zebNumeric::printNumber_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("expected");

    // The offset is added to the bit pattern: 1.0f is 1065353216, so one up prints 1065353217. The
    // output is the signed value, then the resulting pattern twice as a signed integer.
    QTest::newRow("float one up") << true << 1.0 << qint64(1) << QByteArray("+1.0000001, 1065353217, 1065353217\n");
    // Negative zero is 0x80000000; one less is 0x7FFFFFFF, a NaN pattern. The signed addition
    // therefore has to wrap from the smallest int to the largest.
    QTest::newRow("float minus zero down") << true << -0.0 << qint64(-1) << QByteArray("+nan, 2147483647, 2147483647\n");
    QTest::newRow("float pattern wraps") << true << 1.0 << qint64(0x7FFFFFFF) << QByteArray("-0.99999994, -1082130433, -1082130433\n");
    // The value is printed with eight significant digits, so one double step above 1 still reads
    // +1 and just the integers show the change.
    QTest::newRow("double one up") << false << 1.0 << qint64(1) << QByteArray("+1, 4607182418800017409, 4607182418800017409\n");
    QTest::newRow("double zero") << false << 0.0 << qint64(0) << QByteArray("+0, 0, 0\n");
    QTest::newRow("double wraps to negative") << false << dmax << qint64(0x7FFFFFFFFFFFFFFFll)
                                              << QByteArray("-1.7976931e+308, -4503599627370498, -4503599627370498\n");
}

void tst_zebNumeric::printNumber()
{
    QFETCH(bool, single);
    QFETCH(double, value);
    QFETCH(qint64, offset);
    QFETCH(QByteArray, expected);

    // The lambda captures by reference, which is fine because captureStdout() runs it before
    // returning.
    const QByteArray printed = captureStdout([&] {
        if (single)
            zebPrintNumber(float(value), int(offset));
        else
            zebPrintNumber(value, offset);
    });
    QCOMPARE(printed, expected);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_zebNumeric)
#include "tst_zebNumeric.moc"
