// The vector, matrix and quaternion templates against Eigen and Qt's types,
// and zebMathArray<double> against std::vector, QVarLengthArray<double, 8>
// and zebArray<double>, on the same data in one binary.
#include <zebArray.h>
#include <zebDeprecatedMatrix.h>
#include <zebMathArray.h>

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVarLengthArray>
#include <QVector3D>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

using namespace zebDeprecated;

namespace {

// Must stay a power of two: the operator benchmarks wrap their index with & (Vectors - 1), so 1023
// + 1 = 1024 becomes 0.
constexpr int Vectors = 1024;
constexpr int Million = 1000000;

using ZebVector = zebVector3D<double>;
using ZebTriple = zebVector3D<zebVector3D<double>>;
using EigenVectors = std::vector<Eigen::Vector3d, Eigen::aligned_allocator<Eigen::Vector3d>>;

// The same random values for every peer.
struct Data
{
    // Inputs a and b, and a destination for each library. The destinations are filled in the
    // constructor so that the timed loops write to elements that already exist.
    std::vector<ZebVector> za, zb, zout;
    EigenVectors ea, eb, eout;
    std::vector<QVector3D> qa, qb, qout;
    std::vector<zebQuaternion<double>> zq;
    std::vector<Eigen::Quaterniond, Eigen::aligned_allocator<Eigen::Quaterniond>> eq;
    std::vector<QQuaternion> qq;
    // The braces pass 3 as the order of the matrix.
    zebMatrixSquared<double> zm { 3 };
    Eigen::Matrix3d em;
    // Starts as the identity; the constructor overwrites only its upper left 3 x 3 part.
    QMatrix4x4 qm;
    double scalar = 1.25;

    Data()
    {
        // A fixed seed, so every run of the binary works on the same values.
        std::mt19937 random(1226);
        std::uniform_real_distribution<double> value(-1, 1);
        for (int i = 0; i < Vectors; ++i) {
            // Drawn into arrays first because a braced list is evaluated from left to right, while
            // the order of function arguments is unspecified. Every library then gets the same
            // numbers.
            const double a[3] = { value(random), value(random), value(random) };
            const double b[3] = { value(random), value(random), value(random) };
            const double q[4] = { value(random), value(random), value(random), value(random) };
            za.emplace_back(a[0], a[1], a[2]);
            zb.emplace_back(b[0], b[1], b[2]);
            zout.emplace_back();
            ea.emplace_back(a[0], a[1], a[2]);
            eb.emplace_back(b[0], b[1], b[2]);
            eout.emplace_back(0, 0, 0);
            // Qt's types hold floats, so the Qt rows do the same work in single precision and
            // their results differ in the last digits.
            qa.emplace_back(float(a[0]), float(a[1]), float(a[2]));
            qb.emplace_back(float(b[0]), float(b[1]), float(b[2]));
            qout.emplace_back();
            zq.emplace_back(q[0], q[1], q[2], q[3]);
            // q[3] is the scalar part. Eigen's and Qt's constructors take it first, the zeb
            // quaternion is given it last.
            eq.emplace_back(q[3], q[0], q[1], q[2]);
            qq.emplace_back(float(q[3]), float(q[0]), float(q[1]), float(q[2]));
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // One draw for all three matrices, so they hold the same element at (i, j).
                const double v = value(random);
                zm(i, j) = v;
                em(i, j) = v;
                qm(i, j) = float(v);
            }
        }
    }
};

// Built on the first call, which each benchmark makes before its loop. The object is shared:
// benchmarks overwrite the destinations but leave the inputs alone, so their order does not
// matter.
Data &data()
{
    static Data d;
    return d;
}

// ---- writes into existing storage ----

void Access_zeb(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        // The running sum makes every element read count towards the result, and DoNotOptimize
        // keeps that result alive. Without it the whole loop could be removed.
        double sum = 0;
        for (const ZebVector &v : d.za)
            sum += v.x() + v.y() + v.z();
        benchmark::DoNotOptimize(sum);
    }
}
void Access_Eigen(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        for (const Eigen::Vector3d &v : d.ea)
            sum += v.x() + v.y() + v.z();
        benchmark::DoNotOptimize(sum);
    }
}
void Access_Qt(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        // Summed as float, the type of the components, to avoid a conversion per element.
        float sum = 0;
        for (const QVector3D &v : d.qa)
            sum += v.x() + v.y() + v.z();
        benchmark::DoNotOptimize(sum);
    }
}

void Dot_zeb(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        // One iteration covers all 1024 pairs, so the reported time is for the whole batch and not
        // for one product.
        for (int i = 0; i < Vectors; ++i)
            sum += dot(d.za[i], d.zb[i]);
        benchmark::DoNotOptimize(sum);
    }
}
void Dot_Eigen(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < Vectors; ++i)
            sum += d.ea[i].dot(d.eb[i]);
        benchmark::DoNotOptimize(sum);
    }
}
void Dot_Qt(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < Vectors; ++i)
            sum += QVector3D::dotProduct(d.qa[i], d.qb[i]);
        benchmark::DoNotOptimize(sum);
    }
}

void Cross_zeb(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        // The third argument is the destination, so the result goes straight into existing
        // storage.
        for (int i = 0; i < Vectors; ++i)
            cross(d.za[i], d.zb[i], d.zout[i]);
        // Makes the compiler treat the stored results as read, so the writes above cannot be
        // dropped. The other benchmarks that write into destinations end the same way.
        benchmark::ClobberMemory();
    }
}
void Cross_Eigen(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        for (int i = 0; i < Vectors; ++i)
            d.eout[i] = d.ea[i].cross(d.eb[i]);
        benchmark::ClobberMemory();
    }
}
void Cross_Qt(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        for (int i = 0; i < Vectors; ++i)
            d.qout[i] = QVector3D::crossProduct(d.qa[i], d.qb[i]);
        benchmark::ClobberMemory();
    }
}

void Norm_zeb(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        // The vectors are random and not of unit length, so each norm is a real computation with
        // its own result.
        for (const ZebVector &v : d.za)
            sum += norm_func(v);
        benchmark::DoNotOptimize(sum);
    }
}
void Norm_Eigen(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        for (const Eigen::Vector3d &v : d.ea)
            sum += v.norm();
        benchmark::DoNotOptimize(sum);
    }
}
void Norm_Qt(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        float sum = 0;
        for (const QVector3D &v : d.qa)
            sum += v.length();
        benchmark::DoNotOptimize(sum);
    }
}

void QuaternionNorm_zeb(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        // As for the vectors, but over four components. The quaternions are not normalised, so the
        // norms are not simply 1.
        for (const auto &q : d.zq)
            sum += norm_func(q);
        benchmark::DoNotOptimize(sum);
    }
}
void QuaternionNorm_Eigen(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        double sum = 0;
        for (const auto &q : d.eq)
            sum += q.norm();
        benchmark::DoNotOptimize(sum);
    }
}
void QuaternionNorm_Qt(benchmark::State &state)
{
    const auto &d = data();
    for (auto _ : state) {
        float sum = 0;
        for (const auto &q : d.qq)
            sum += q.length();
        benchmark::DoNotOptimize(sum);
    }
}

void MatrixVector_zeb(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        // The same matrix is applied to all 1024 vectors, with the product written to the third
        // argument.
        for (int i = 0; i < Vectors; ++i)
            multiply(d.zm, d.za[i], d.zout[i]);
        benchmark::ClobberMemory();
    }
}
void MatrixVector_Eigen(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        // noalias() lets Eigen write the product directly to the destination without a temporary.
        // That is only correct because eout never overlaps em or ea.
        for (int i = 0; i < Vectors; ++i)
            d.eout[i].noalias() = d.em * d.ea[i];
        benchmark::ClobberMemory();
    }
}
void MatrixVector_Qt(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        for (int i = 0; i < Vectors; ++i)
            d.qout[i] = d.qm.mapVector(d.qa[i]);
        benchmark::ClobberMemory();
    }
}

void ChangeOfBasis_zeb(benchmark::State &state)
{
    const auto &d = data();
    // The first three a vectors form one basis and the first three b vectors the other. Both are
    // random, so neither is orthonormal. They are built outside the loop, and the result matrix is
    // reused by every iteration.
    const ZebTriple from(d.za[0], d.za[1], d.za[2]);
    const ZebTriple to(d.zb[0], d.zb[1], d.zb[2]);
    zebMatrixSquared<double> result(3);
    for (auto _ : state) {
        zebChangeOfBasis<double>(from, to, result);
        // Handing out the pointer makes the elements reachable from outside, which is what lets
        // ClobberMemory() force them to be written.
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
}
void ChangeOfBasis_Eigen(benchmark::State &state)
{
    const auto &d = data();
    Eigen::Matrix3d from, to, result;
    for (int k = 0; k < 3; ++k) {
        // Basis vectors are stored as rows, so entry (i, j) of to * from.transpose() is the dot
        // product of to's vector i and from's vector j.
        from.row(k) = d.ea[k].transpose();
        to.row(k) = d.eb[k].transpose();
    }
    for (auto _ : state) {
        // The inputs never change, so the compiler could compute the product once ahead of the
        // loop. Exposing their addresses, together with the clobber below, makes it assume new
        // values on each iteration.
        benchmark::DoNotOptimize(from.data());
        benchmark::DoNotOptimize(to.data());
        result.noalias() = to * from.transpose();
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
}
void ChangeOfBasis_Qt(benchmark::State &state)
{
    const auto &d = data();
    QMatrix4x4 from, to, result;
    for (int k = 0; k < 3; ++k) {
        // The fourth component is 0 and the last row stays that of the identity, so the upper left
        // 3 x 3 part of the product equals the 3 x 3 result. The multiplication itself is 4 x 4.
        from.setRow(k, QVector4D(d.qa[k], 0));
        to.setRow(k, QVector4D(d.qb[k], 0));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        benchmark::DoNotOptimize(to.data());
        result = to * from.transposed();
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
}

void Assign_zeb(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        // The destination already holds a vector, so this times assignment. Building a new copy is
        // the Copy case of the operator benchmarks.
        for (int i = 0; i < Vectors; ++i)
            d.zout[i] = d.za[i];
        benchmark::ClobberMemory();
    }
}
void Assign_Eigen(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        for (int i = 0; i < Vectors; ++i)
            d.eout[i] = d.ea[i];
        benchmark::ClobberMemory();
    }
}
void Assign_Qt(benchmark::State &state)
{
    auto &d = data();
    for (auto _ : state) {
        for (int i = 0; i < Vectors; ++i)
            d.qout[i] = d.qa[i];
        benchmark::ClobberMemory();
    }
}

// ---- allocating operators: one result per iteration ----

enum Operator { Plus, Minus, Times, Copy };

void Operator_zeb(benchmark::State &state)
{
    const auto &d = data();
    // The benchmark argument is the enumerator's value: 0 Plus, 1 Minus, 2 Times, 3 Copy. The
    // registrations run DenseRange(0, 3), so a new enumerator needs a wider range there and a case
    // in all four switches.
    const Operator op = Operator(state.range(0));
    int i = 0;
    for (auto _ : state) {
        const ZebVector &a = d.za[i];
        const ZebVector &b = d.zb[i];
        // Steps through the inputs so that successive iterations use different operands.
        i = (i + 1) & (Vectors - 1);
        switch (op) {
        // The result lives in the braces of its case, so its construction and its destruction both
        // fall inside the iteration.
        case Plus: { ZebVector r = a + b; benchmark::DoNotOptimize(r.data()); break; }
        case Minus: { ZebVector r = a - b; benchmark::DoNotOptimize(r.data()); break; }
        case Times: { ZebVector r = a * d.scalar; benchmark::DoNotOptimize(r.data()); break; }
        case Copy: { ZebVector r(a); benchmark::DoNotOptimize(r.data()); break; }
        }
        benchmark::ClobberMemory();
    }
}

// The floor of the layout: two blocks per result (row pointers and
// elements) allocated, filled with the arithmetic and freed.
void Operator_floor(benchmark::State &state)
{
    const auto &d = data();
    const Operator op = Operator(state.range(0));
    int i = 0;
    for (auto _ : state) {
        const ZebVector &a = d.za[i];
        const ZebVector &b = d.zb[i];
        i = (i + 1) & (Vectors - 1);
        double **rows = static_cast<double **>(std::malloc(3 * sizeof(double *)));
        double *elements = static_cast<double *>(std::malloc(3 * sizeof(double)));
        // With the pointers exposed the compiler cannot remove the malloc and free pairs, which
        // are the cost this floor is meant to show.
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(elements);
        for (int k = 0; k < 3; ++k) {
            // A vector is laid out as three rows of one element, so row k points at element k and
            // the operands are read as rowPointers[k][0].
            rows[k] = elements + k;
            const double x = a.rowPointers[k][0];
            switch (op) {
            case Plus: elements[k] = x + b.rowPointers[k][0]; break;
            case Minus: elements[k] = x - b.rowPointers[k][0]; break;
            case Times: elements[k] = d.scalar * x; break;
            case Copy: elements[k] = x; break;
            }
        }
        benchmark::DoNotOptimize(elements);
        benchmark::ClobberMemory();
        std::free(elements);
        std::free(rows);
    }
}

void Operator_Eigen(benchmark::State &state)
{
    const auto &d = data();
    const Operator op = Operator(state.range(0));
    int i = 0;
    for (auto _ : state) {
        const Eigen::Vector3d &a = d.ea[i];
        const Eigen::Vector3d &b = d.eb[i];
        i = (i + 1) & (Vectors - 1);
        // A fixed-size Eigen vector keeps its three doubles inside the object, so no case here
        // allocates from the heap.
        Eigen::Vector3d r;
        switch (op) {
        case Plus: r = a + b; break;
        case Minus: r = a - b; break;
        case Times: r = a * d.scalar; break;
        case Copy: r = a; break;
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
}

void Operator_Qt(benchmark::State &state)
{
    const auto &d = data();
    const Operator op = Operator(state.range(0));
    // Converted once, ahead of the loop, so that the Times case does not pay for the conversion.
    const float scalar = float(d.scalar);
    int i = 0;
    for (auto _ : state) {
        const QVector3D &a = d.qa[i];
        const QVector3D &b = d.qb[i];
        i = (i + 1) & (Vectors - 1);
        QVector3D r;
        switch (op) {
        case Plus: r = a + b; break;
        case Minus: r = a - b; break;
        case Times: r = a * scalar; break;
        case Copy: r = a; break;
        }
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

// ---- the math array ----

using ZebMathArray = zebMathArray<double>;
using StdVector = std::vector<double>;
using QtVarLengthArray = QVarLengthArray<double, 8>;
using ZebArray = zebArray<double>;

// Overloads that give the containers one spelling, so that each template below is written once and
// instantiated per type.
void append(ZebMathArray &c, double v) { c.append(v); }
void append(StdVector &c, double v) { c.push_back(v); }
void append(QtVarLengthArray &c, double v) { c.append(v); }
void append(ZebArray &c, double v) { c.append(v); }

// Read-only access to the elements. The benchmarks only keep the pointer alive and never follow
// it, so it does not matter what an empty container returns.
const double *constData(const ZebMathArray &c) { return c.constRawData(); }
const double *constData(const StdVector &c) { return c.data(); }
const double *constData(const QtVarLengthArray &c) { return c.constData(); }
const double *constData(const ZebArray &c) { return c.constData(); }

// Access for writing. QtVarLengthArray has no overload, so CopyMillionFirstWrite cannot be
// instantiated for it.
double *writable(ZebMathArray &c) { return c.rawData(); }
double *writable(StdVector &c) { return c.data(); }
double *writable(ZebArray &c) { return c.data(); }

// 0 to 8 elements appended and dropped.
template <typename C>
void Small(benchmark::State &state)
{
    // With n = 0 only construction and destruction remain. The registered sizes stop at 8, the
    // inline capacity of QtVarLengthArray, so that type stays off the heap in every case.
    const int n = int(state.range(0));
    for (auto _ : state) {
        C c;
        for (int i = 0; i < n; ++i)
            append(c, 1.5 * i);
        benchmark::DoNotOptimize(constData(c));
        benchmark::ClobberMemory();
    }
}

template <typename C>
void AppendMillion(benchmark::State &state)
{
    for (auto _ : state) {
        // Nothing is reserved, so the time includes each regrowth on the way to 10^6 elements, and
        // the release at the end of the iteration.
        C c;
        for (int i = 0; i < Million; ++i)
            append(c, double(i));
        benchmark::DoNotOptimize(constData(c));
        benchmark::ClobberMemory();
    }
}

template <typename C>
C million()
{
    // The source container for the sum and copy benchmarks, with element i holding the value i.
    C c;
    for (int i = 0; i < Million; ++i)
        append(c, double(i));
    return c;
}

template <typename C>
void IndexedSum(benchmark::State &state)
{
    // const, so that the loop calls the const at(), which has no reason to separate shared
    // storage.
    const C c = million<C>();
    // size() has a different type from one container to another; one 64-bit type gives them all
    // the same loop.
    const qint64 n = qint64(c.size());
    for (auto _ : state) {
        double sum = 0;
        // at() of std::vector checks the index and throws when it is out of range, so that row
        // includes a comparison per element.
        for (qint64 i = 0; i < n; ++i)
            sum += c.at(size_t(i));
        benchmark::DoNotOptimize(sum);
    }
}

template <typename C>
void CopyMillion(benchmark::State &state)
{
    const C c = million<C>();
    for (auto _ : state) {
        // Read together with CopyMillionFirstWrite. std::vector copies its 8 MB (10^6 doubles of 8
        // bytes) right here, while a container that shares storage until written would show that
        // cost only in the other benchmark.
        C copy(c);
        benchmark::DoNotOptimize(constData(copy));
        benchmark::ClobberMemory();
    }
}

template <typename C>
void CopyMillionFirstWrite(benchmark::State &state)
{
    const C c = million<C>();
    for (auto _ : state) {
        C copy(c);
        // The write goes to the copy, and c must keep its value for the next iteration. A
        // container that shares storage therefore has to duplicate the elements here, every time
        // round.
        writable(copy)[0] = 1;
        benchmark::DoNotOptimize(constData(copy));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(Access_zeb);
BENCHMARK(Access_Eigen);
BENCHMARK(Access_Qt);
BENCHMARK(Dot_zeb);
BENCHMARK(Dot_Eigen);
BENCHMARK(Dot_Qt);
BENCHMARK(Cross_zeb);
BENCHMARK(Cross_Eigen);
BENCHMARK(Cross_Qt);
BENCHMARK(Norm_zeb);
BENCHMARK(Norm_Eigen);
BENCHMARK(Norm_Qt);
BENCHMARK(QuaternionNorm_zeb);
BENCHMARK(QuaternionNorm_Eigen);
BENCHMARK(QuaternionNorm_Qt);
BENCHMARK(MatrixVector_zeb);
BENCHMARK(MatrixVector_Eigen);
BENCHMARK(MatrixVector_Qt);
BENCHMARK(ChangeOfBasis_zeb);
BENCHMARK(ChangeOfBasis_Eigen);
BENCHMARK(ChangeOfBasis_Qt);
BENCHMARK(Assign_zeb);
BENCHMARK(Assign_Eigen);
BENCHMARK(Assign_Qt);
// The suffix of each row names the operation: /0 is Plus, /1 Minus, /2 Times and /3 Copy.
// Operator_floor uses the same numbers, so its rows line up with these.
BENCHMARK(Operator_zeb)->DenseRange(0, 3);
BENCHMARK(Operator_floor)->DenseRange(0, 3);
BENCHMARK(Operator_Eigen)->DenseRange(0, 3);
BENCHMARK(Operator_Qt)->DenseRange(0, 3);
// Sizes 0 to 8 for each of the four containers, with the size as the row's suffix.
BENCHMARK_TEMPLATE(Small, ZebMathArray)->DenseRange(0, 8);
BENCHMARK_TEMPLATE(Small, QtVarLengthArray)->DenseRange(0, 8);
BENCHMARK_TEMPLATE(Small, StdVector)->DenseRange(0, 8);
BENCHMARK_TEMPLATE(Small, ZebArray)->DenseRange(0, 8);
BENCHMARK_TEMPLATE(AppendMillion, ZebMathArray);
BENCHMARK_TEMPLATE(AppendMillion, StdVector);
BENCHMARK_TEMPLATE(AppendMillion, QtVarLengthArray);
BENCHMARK_TEMPLATE(AppendMillion, ZebArray);
BENCHMARK_TEMPLATE(IndexedSum, ZebMathArray);
BENCHMARK_TEMPLATE(IndexedSum, StdVector);
BENCHMARK_TEMPLATE(IndexedSum, QtVarLengthArray);
BENCHMARK_TEMPLATE(IndexedSum, ZebArray);
// The copy cases cover three containers, the ones that also have a writable() overload, so each
// CopyMillion row has its CopyMillionFirstWrite partner.
BENCHMARK_TEMPLATE(CopyMillion, ZebMathArray);
BENCHMARK_TEMPLATE(CopyMillion, StdVector);
BENCHMARK_TEMPLATE(CopyMillion, ZebArray);
BENCHMARK_TEMPLATE(CopyMillionFirstWrite, ZebMathArray);
BENCHMARK_TEMPLATE(CopyMillionFirstWrite, StdVector);
BENCHMARK_TEMPLATE(CopyMillionFirstWrite, ZebArray);

BENCHMARK_MAIN();
