#pragma once

// Stateless numeric helpers for application code: sorting and scanning small
// integer arrays, and comparing floating-point values by relative tolerance,
// by units in the last place (ULPs) of their IEEE 754 patterns, by sign,
// infinity and NaN. Nothing here allocates or logs; only zebPrintNumber
// writes (to standard output).

#include "zebMathExport.h"

#include <QtCore/QtGlobal>

ZEBMATH_EXPORT void zebBubbleSort(unsigned int *array, int size);
ZEBMATH_EXPORT void zebBubbleSort(int *array, int size);
ZEBMATH_EXPORT void zebBubbleSort(qint64 *array, qint64 size);

// Null outputs are left alone; an empty array gives 0 and 0. The double form
// skips NaN elements wherever they stand; only an array of NaNs gives NaN.
ZEBMATH_EXPORT void zebMinMaxValueOfArray(const int *array, const int &size, int *min, int *max);
ZEBMATH_EXPORT void zebMinMaxValueOfArray(const qint64 *array, const qint64 &size, qint64 *min, qint64 *max);
ZEBMATH_EXPORT void zebMinMaxValueOfArray(const double *array, const qint64 &size, double *min, double *max);

// |(A - B) / B| <= maxRelativeError; equal values are always equal.
ZEBMATH_EXPORT bool zebAlmostEqualRelative(float A, float B, float maxRelativeError);
ZEBMATH_EXPORT bool zebAlmostEqualRelative(double A, double B, double maxRelativeError);
// As above, relative to the operand of larger magnitude.
ZEBMATH_EXPORT bool zebAlmostEqualRelative2(float A, float B, float maxRelativeError);
ZEBMATH_EXPORT bool zebAlmostEqualRelative2(double A, double B, double maxRelativeError);
// Within maxAbsoluteError (strictly), else the test relative to the larger operand.
ZEBMATH_EXPORT bool zebAlmostEqualRelativeOrAbsolute(float A, float B, float maxRelativeError, float maxAbsoluteError);
ZEBMATH_EXPORT bool zebAlmostEqualRelativeOrAbsolute(double A, double B, double maxRelativeError, double maxAbsoluteError);
// |A - B| <= epsilon * max(1, |A|, |B|): absolute near 0, relative further out.
ZEBMATH_EXPORT bool zebAlmostEqualMixedAbsoluteRelative(double A, double B, double epsilon);

// Equal, or raw patterns at most N apart. No NaN or infinity guard.
ZEBMATH_EXPORT bool zebAlmostEqualUlpsSimple(float A, float B, int N);
ZEBMATH_EXPORT bool zebAlmostEqualUlpsSimple(double A, double B, qint64 N);
// Ordered patterns at most N apart, N at most 4194304 (float) or 8388608
// (double). No NaN or infinity guard.
ZEBMATH_EXPORT bool zebAlmostEqual2sComplement(float A, float B, int N);
ZEBMATH_EXPORT bool zebAlmostEqual2sComplement(double A, double B, qint64 N);
// The guarded form: infinities equal only themselves, NaN nothing, values of
// opposite sign only when both are zero; otherwise at most N ULPs apart.
ZEBMATH_EXPORT bool zebAlmostEqualUlps(float A, float B, int N);
ZEBMATH_EXPORT bool zebAlmostEqualUlps(double A, double B, qint64 N);

// Orderings with a band of N ULPs, guarded as zebAlmostEqualUlps; a NaN
// operand gives false.
ZEBMATH_EXPORT bool zebLesserThanUlps(float A, float B, int N);
ZEBMATH_EXPORT bool zebLesserThanUlps(double A, double B, qint64 N);
ZEBMATH_EXPORT bool zebLesserThanOrAlmostEqualUlps(float A, float B, int N);
ZEBMATH_EXPORT bool zebLesserThanOrAlmostEqualUlps(double A, double B, qint64 N);
ZEBMATH_EXPORT bool zebGreaterThanUlps(float A, float B, int N);
ZEBMATH_EXPORT bool zebGreaterThanUlps(double A, double B, qint64 N);
ZEBMATH_EXPORT bool zebGreaterThanOrAlmostEqualUlps(float A, float B, int N);
ZEBMATH_EXPORT bool zebGreaterThanOrAlmostEqualUlps(double A, double B, qint64 N);

ZEBMATH_EXPORT bool zebIsInfinite(float A);
ZEBMATH_EXPORT bool zebIsInfinite(double A);
ZEBMATH_EXPORT bool zebIsNan(float A);
ZEBMATH_EXPORT bool zebIsNan(double A);
// The sign bit in place: 0, or 0x80000000 (float) / 0x8000000000000000 (double).
ZEBMATH_EXPORT qint32 zebSign(float A);
ZEBMATH_EXPORT qint64 zebSign(double A);

// Prints the value whose pattern lies offset steps from the given one, and
// that pattern twice, as "%+1.8g, %d, %d" (float) or "%+1.8g, %lld, %lld".
ZEBMATH_EXPORT void zebPrintNumber(float value, int offset);
ZEBMATH_EXPORT void zebPrintNumber(double value, qint64 offset);

// A plain int tolerance with double operands would match the float and the
// double forms equally well; these pick the double form.
inline bool zebAlmostEqualUlpsSimple(double A, double B, int N) { return zebAlmostEqualUlpsSimple(A, B, qint64(N)); }
inline bool zebAlmostEqual2sComplement(double A, double B, int N) { return zebAlmostEqual2sComplement(A, B, qint64(N)); }
inline bool zebAlmostEqualUlps(double A, double B, int N) { return zebAlmostEqualUlps(A, B, qint64(N)); }
inline bool zebLesserThanUlps(double A, double B, int N) { return zebLesserThanUlps(A, B, qint64(N)); }
inline bool zebLesserThanOrAlmostEqualUlps(double A, double B, int N) { return zebLesserThanOrAlmostEqualUlps(A, B, qint64(N)); }
inline bool zebGreaterThanUlps(double A, double B, int N) { return zebGreaterThanUlps(A, B, qint64(N)); }
inline bool zebGreaterThanOrAlmostEqualUlps(double A, double B, int N) { return zebGreaterThanOrAlmostEqualUlps(A, B, qint64(N)); }
inline void zebPrintNumber(double value, int offset) { zebPrintNumber(value, qint64(offset)); }
