/*
 * Compares floating-point numbers with a relative, an absolute or a bit-pattern tolerance, and
 * also sorts arrays, finds their extremes and prints numbers next to their patterns. The public
 * functions are mostly thin overloads over templates in the unnamed namespace, so float and
 * double, or the integer types, share one algorithm. Pattern comparisons copy the bits out,
 * usually map them onto an ordered integer line, take an unsigned distance and test it against the
 * tolerance. Special values must be sorted out before that distance is trusted, because infinities
 * and NaNs have patterns right next to finite numbers. No state is kept between calls.
 */
#include "zebNumeric.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The IEEE 754 layout of one floating-point type, with every pattern
// operation done in the unsigned type of its width: wrap-around is defined
// there, and distances between ordered patterns (up to 2^32 - 2 and 2^64 - 2)
// fit.
template <typename Real>
struct Layout;

// The three masks split the word without overlap: 1 sign bit, 8 exponent bits and 23 fraction
// bits. Unsigned must have exactly the width of the type, since patterns are copied by size.
template <>
struct Layout<float>
{
    using Signed = qint32;
    using Unsigned = quint32;
    static constexpr Unsigned signMask = 0x80000000u;
    static constexpr Unsigned exponentMask = 0x7F800000u;
    static constexpr Unsigned fractionMask = 0x007FFFFFu;
    // The largest tolerance twosComplement accepts for this type; anything above it makes that
    // comparison false, even for equal values.
    static constexpr Unsigned twosComplementBound = 4194304u;
};

// The same split for 64 bits: 1 sign bit, 11 exponent bits and 52 fraction bits.
template <>
struct Layout<double>
{
    using Signed = qint64;
    using Unsigned = quint64;
    static constexpr Unsigned signMask = 0x8000000000000000ull;
    static constexpr Unsigned exponentMask = 0x7FF0000000000000ull;
    static constexpr Unsigned fractionMask = 0x000FFFFFFFFFFFFFull;
    static constexpr Unsigned twosComplementBound = 8388608u;
};

template <typename Real>
typename Layout<Real>::Unsigned patternOf(Real value)
{
    typename Layout<Real>::Unsigned pattern;
    // Copying the bytes is defined behaviour, whereas reading the value through a pointer to an
    // integer type would break the aliasing rules.
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

template <typename Real>
Real valueOf(typename Layout<Real>::Unsigned pattern)
{
    Real value;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

template <typename Real>
typename Layout<Real>::Signed asSigned(typename Layout<Real>::Unsigned pattern)
{
    typename Layout<Real>::Signed value;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

// Maps a pattern so that signed integer order is numeric order, neighbours
// differ by 1 and both zeros map to 0. The result is kept in its unsigned
// form; read as signed it lies within +-(2^(w-1) - 1).
template <typename Real>
typename Layout<Real>::Unsigned ordered(Real value)
{
    using L = Layout<Real>;
    const typename L::Unsigned pattern = patternOf(value);
    // Negative floats grow in magnitude as their pattern grows, so they are mirrored below zero:
    // -0.0f (0x80000000) becomes 0, and the negative number closest to zero (0x80000001) becomes
    // 0xFFFFFFFF, which is -1 when read as signed.
    if (pattern & L::signMask)
        return typename L::Unsigned(L::signMask - pattern);
    return pattern;
}

// |a - b| of two integers given in their unsigned form, exact because the
// true distance fits in the unsigned width.
template <typename Real>
typename Layout<Real>::Unsigned distance(typename Layout<Real>::Unsigned a, typename Layout<Real>::Unsigned b)
{
    // The order is decided on the signed reading, but the subtraction is done unsigned so that it
    // cannot overflow. For 1 and 0xFFFFFFFF (-1), 1 >= -1 holds and 1 - 0xFFFFFFFF wraps to 2, the
    // true distance.
    return asSigned<Real>(a) >= asSigned<Real>(b) ? typename Layout<Real>::Unsigned(a - b)
                                                   : typename Layout<Real>::Unsigned(b - a);
}

template <typename Unsigned, typename Tolerance>
bool within(Unsigned distance, Tolerance n)
{
    // The sign is tested before the conversion: -1 turned into an unsigned number would be the
    // largest one and accept every distance.
    return n >= 0 && distance <= Unsigned(n);
}

template <typename Real>
bool isInfinite(Real value)
{
    using L = Layout<Real>;
    // With the sign cleared, both infinities have all exponent bits set and a zero fraction.
    return (patternOf(value) & ~L::signMask) == L::exponentMask;
}

template <typename Real>
bool isNan(Real value)
{
    using L = Layout<Real>;
    const typename L::Unsigned pattern = patternOf(value);
    // A full exponent alone would also match infinity; the nonzero fraction is what tells a NaN
    // from it.
    return (pattern & L::exponentMask) == L::exponentMask && (pattern & L::fractionMask) != 0;
}

template <typename Real>
bool signsDiffer(Real a, Real b)
{
    return ((patternOf(a) ^ patternOf(b)) & Layout<Real>::signMask) != 0;
}

// Sorts ascending in place. Each pass carries the largest remaining element to the end, so the
// next pass can stop one place earlier. Time grows with the square of the size, except that sorted
// input costs a single pass.
template <typename Element>
void bubbleSort(Element *array, qint64 size)
{
    if (!array || size < 2)
        return;
    for (qint64 pass = 0; pass < size - 1; ++pass) {
        bool swapped = false;
        for (qint64 j = 0; j < size - 1 - pass; ++j) {
            if (array[j] > array[j + 1]) {
                const Element swap = array[j];
                array[j] = array[j + 1];
                array[j + 1] = swap;
                swapped = true;
            }
        }
        // A pass without a swap proves the order: {3, 1, 2} becomes {1, 2, 3} in the first pass,
        // and the second finds nothing to do and returns.
        if (!swapped)
            return;
    }
}

template <typename Element>
void minMax(const Element *array, qint64 size, Element *min, Element *max)
{
    if (!min || !max)
        return;
    // An empty or null array still sets both results, to 0, so a caller cannot tell this from an
    // array of zeros without checking the size.
    if (size < 1 || !array) {
        *min = 0;
        *max = 0;
        return;
    }
    qint64 first = 0;
    if constexpr (std::is_floating_point<Element>::value) {
        // A NaN compares false with everything, so one taken as the start
        // would never be replaced; start at the first number instead.
        while (first < size && std::isnan(array[first]))
            ++first;
        // With nothing but NaNs there is no number to report, so both results become the first
        // NaN.
        if (first == size) {
            *min = array[0];
            *max = array[0];
            return;
        }
    }
    // NaNs met later fail both comparisons below and are skipped. The results are gathered in
    // locals and stored last, so outputs that point into the array do not disturb the scan.
    Element low = array[first];
    Element high = array[first];
    for (qint64 i = first + 1; i < size; ++i) {
        if (array[i] < low)
            low = array[i];
        if (array[i] > high)
            high = array[i];
    }
    *min = low;
    *max = high;
}

template <typename Real>
bool relative(Real A, Real B, Real maxRelativeError)
{
    if (A == B)
        return true;
    // Dividing by B makes the order of arguments matter: 100 against 110 gives about 0.091, but
    // 110 against 100 gives 0.1. With B zero and A not, the quotient is infinite and no finite
    // tolerance accepts it.
    return std::fabs((A - B) / B) <= maxRelativeError;
}

template <typename Real>
bool relative2(Real A, Real B, Real maxRelativeError)
{
    if (A == B)
        return true;
    // Dividing by the operand of larger magnitude makes the result symmetric: 100 and 110 give
    // about 0.091 either way round.
    const Real divisor = std::fabs(A) < std::fabs(B) ? B : A;
    return std::fabs((A - B) / divisor) <= maxRelativeError;
}

template <typename Real>
bool relativeOrAbsolute(Real A, Real B, Real maxRelativeError, Real maxAbsoluteError)
{
    // Equal values would otherwise reach 0 / 0 with no absolute tolerance.
    if (A == B)
        return true;
    // The absolute test rescues values near zero, where the relative error is large however close
    // they are: 1e-10 against 0 has a relative error of 1, yet passes with an absolute tolerance
    // of 1e-9. The comparison is strict, so a difference equal to the tolerance is left to the
    // relative test.
    if (maxAbsoluteError > std::fabs(A - B))
        return true;
    return relative2(A, B, maxRelativeError);
}

template <typename Real, typename Tolerance>
bool ulpsSimple(Real A, Real B, Tolerance n)
{
    if (A == B)
        return true;
    // Raw patterns are used here, not ordered ones, so tiny values of opposite sign lie about half
    // the integer range apart. The equality test above is what lets +0 match -0.
    return within(distance<Real>(patternOf(A), patternOf(B)), n);
}

template <typename Real, typename Tolerance>
bool twosComplement(Real A, Real B, Tolerance n)
{
    using Unsigned = typename Layout<Real>::Unsigned;
    // A negative tolerance read as unsigned exceeds the bound as well.
    if (Unsigned(n) > Layout<Real>::twosComplementBound)
        return false;
    // Ordered patterns run on through zero, so the smallest positive and the smallest negative
    // number are only 2 apart and can match, unlike in ulps.
    return within(distance<Real>(ordered(A), ordered(B)), n);
}

template <typename Real, typename Tolerance>
bool ulps(Real A, Real B, Tolerance n)
{
    // The largest finite float (0x7F7FFFFF) and infinity (0x7F800000) are neighbours, so without
    // this test a tolerance of 1 would call them equal.
    if (isInfinite(A) || isInfinite(B))
        return A == B;
    if (isNan(A) || isNan(B))
        return false;
    // Across the sign only +0 and -0 count as equal, whatever the tolerance.
    if (signsDiffer(A, B))
        return A == B;
    return within(distance<Real>(ordered(A), ordered(B)), n);
}

enum class Order { Lesser, LesserOrEqual, Greater, GreaterOrEqual };

template <typename Real>
bool plainOrder(Real A, Real B, Order order)
{
    switch (order) {
    case Order::Lesser: return A < B;
    case Order::LesserOrEqual: return A <= B;
    case Order::Greater: return A > B;
    case Order::GreaterOrEqual: return A >= B;
    }
    return false;
}

// Orders two values while treating those within n steps as equal. Infinities and values of
// opposite sign are ordered exactly, without the tolerance, and a NaN makes every order false.
template <typename Real, typename Tolerance>
bool ulpsOrder(Real A, Real B, Tolerance n, Order order)
{
    if (isInfinite(A) || isInfinite(B))
        return plainOrder(A, B, order);
    if (isNan(A) || isNan(B))
        return false;
    if (signsDiffer(A, B))
        return plainOrder(A, B, order);
    const auto a = asSigned<Real>(ordered(A));
    const auto b = asSigned<Real>(ordered(B));
    // For 1.0f (0x3F800000) and the next float (0x3F800001) with n = 1, close is true: Lesser is
    // then false, while LesserOrEqual and GreaterOrEqual both hold.
    const bool close = within(distance<Real>(ordered(A), ordered(B)), n);
    switch (order) {
    case Order::Lesser: return a <= b && !close;
    case Order::LesserOrEqual: return a <= b || close;
    case Order::Greater: return a >= b && !close;
    case Order::GreaterOrEqual: return a >= b || close;
    }
    return false;
}

template <typename Real, typename Offset>
typename Layout<Real>::Signed shifted(Real value, Offset offset)
{
    using Unsigned = typename Layout<Real>::Unsigned;
    // The offset is added to the raw pattern, modulo the width, so a negative one steps back. A
    // positive offset moves a finite value away from zero on either side; going below the pattern
    // of +0 wraps round to NaN patterns.
    return asSigned<Real>(Unsigned(patternOf(value) + Unsigned(offset)));
}

} // namespace

void zebBubbleSort(unsigned int *array, int size) { bubbleSort(array, size); }
void zebBubbleSort(int *array, int size) { bubbleSort(array, size); }
void zebBubbleSort(qint64 *array, qint64 size) { bubbleSort(array, size); }

void zebMinMaxValueOfArray(const int *array, const int &size, int *min, int *max) { minMax(array, size, min, max); }
void zebMinMaxValueOfArray(const qint64 *array, const qint64 &size, qint64 *min, qint64 *max) { minMax(array, size, min, max); }
void zebMinMaxValueOfArray(const double *array, const qint64 &size, double *min, double *max) { minMax(array, size, min, max); }

bool zebAlmostEqualRelative(float A, float B, float maxRelativeError) { return relative(A, B, maxRelativeError); }
bool zebAlmostEqualRelative(double A, double B, double maxRelativeError) { return relative(A, B, maxRelativeError); }
bool zebAlmostEqualRelative2(float A, float B, float maxRelativeError) { return relative2(A, B, maxRelativeError); }
bool zebAlmostEqualRelative2(double A, double B, double maxRelativeError) { return relative2(A, B, maxRelativeError); }

bool zebAlmostEqualRelativeOrAbsolute(float A, float B, float maxRelativeError, float maxAbsoluteError)
{
    return relativeOrAbsolute(A, B, maxRelativeError, maxAbsoluteError);
}

bool zebAlmostEqualRelativeOrAbsolute(double A, double B, double maxRelativeError, double maxAbsoluteError)
{
    return relativeOrAbsolute(A, B, maxRelativeError, maxAbsoluteError);
}

bool zebAlmostEqualMixedAbsoluteRelative(double A, double B, double epsilon)
{
    // Equal infinities would otherwise meet as infinity minus infinity, and
    // any other infinity would scale the tolerance up to its own distance.
    if (A == B)
        return true;
    if (std::isinf(A) || std::isinf(B))
        return false;
    // The scale is at least 1, so epsilon acts as an absolute tolerance for small values and a
    // relative one for large: 1000 and 1000.5 with epsilon 0.001 allow 1.0005 and match. fmax
    // passes over a NaN, but the difference stays NaN and the comparison fails.
    const double scale = std::fmax(1.0, std::fmax(std::fabs(A), std::fabs(B)));
    return std::fabs(A - B) <= epsilon * scale;
}

bool zebAlmostEqualUlpsSimple(float A, float B, int N) { return ulpsSimple(A, B, N); }
bool zebAlmostEqualUlpsSimple(double A, double B, qint64 N) { return ulpsSimple(A, B, N); }
bool zebAlmostEqual2sComplement(float A, float B, int N) { return twosComplement(A, B, N); }
bool zebAlmostEqual2sComplement(double A, double B, qint64 N) { return twosComplement(A, B, N); }
bool zebAlmostEqualUlps(float A, float B, int N) { return ulps(A, B, N); }
bool zebAlmostEqualUlps(double A, double B, qint64 N) { return ulps(A, B, N); }

bool zebLesserThanUlps(float A, float B, int N) { return ulpsOrder(A, B, N, Order::Lesser); }
bool zebLesserThanUlps(double A, double B, qint64 N) { return ulpsOrder(A, B, N, Order::Lesser); }
bool zebLesserThanOrAlmostEqualUlps(float A, float B, int N) { return ulpsOrder(A, B, N, Order::LesserOrEqual); }
bool zebLesserThanOrAlmostEqualUlps(double A, double B, qint64 N) { return ulpsOrder(A, B, N, Order::LesserOrEqual); }
bool zebGreaterThanUlps(float A, float B, int N) { return ulpsOrder(A, B, N, Order::Greater); }
bool zebGreaterThanUlps(double A, double B, qint64 N) { return ulpsOrder(A, B, N, Order::Greater); }
bool zebGreaterThanOrAlmostEqualUlps(float A, float B, int N) { return ulpsOrder(A, B, N, Order::GreaterOrEqual); }
bool zebGreaterThanOrAlmostEqualUlps(double A, double B, qint64 N) { return ulpsOrder(A, B, N, Order::GreaterOrEqual); }

bool zebIsInfinite(float A) { return isInfinite(A); }
bool zebIsInfinite(double A) { return isInfinite(A); }
bool zebIsNan(float A) { return isNan(A); }
bool zebIsNan(double A) { return isNan(A); }
// Returns the bare sign bit, not -1 or 1: 0 when it is clear, else the lowest value of the type.
// It is therefore nonzero for -0.0 too.
qint32 zebSign(float A) { return asSigned<float>(patternOf(A) & Layout<float>::signMask); }
qint64 zebSign(double A) { return asSigned<double>(patternOf(A) & Layout<double>::signMask); }

void zebPrintNumber(float value, int offset)
{
    const qint32 pattern = shifted(value, offset);
    const float number = valueOf<float>(quint32(pattern));
    // Prints the number reached by the offset, then its pattern twice as a signed decimal.
    std::printf("%+1.8g, %d, %d\n", double(number), pattern, pattern);
}

void zebPrintNumber(double value, qint64 offset)
{
    const qint64 pattern = shifted(value, offset);
    const double number = valueOf<double>(quint64(pattern));
    std::printf("%+1.8g, %lld, %lld\n", number, static_cast<long long>(pattern), static_cast<long long>(pattern));
}
