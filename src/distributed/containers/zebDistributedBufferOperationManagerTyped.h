/*
 * Performs element arithmetic on memory that a buffer manager knows only as bytes. The manager
 * calls through the untyped base, and each override casts the pointers back to T and writes its
 * outcome into result. Sums, differences, products and integer quotients go through private
 * helpers that keep overflow defined. The only state is the mutex that compareAndSwap() holds.
 */
#pragma once

#include "zebDistributedBufferOperationManager.h"

#include <zebLog.h>

#include <limits>
#include <mutex>
#include <type_traits>

// The element arithmetic of one element type T. Integers wrap on overflow
// (two's complement) instead of invoking undefined behaviour; an integer
// division by a zero element leaves that element unchanged rather than
// trapping. Compare-and-swap is serialised by one mutex per manager.
template <typename T>
class zebDistributedBufferOperationManagerTyped : public zebDistributedBufferOperationManager
{
    static_assert(std::is_arithmetic<T>::value, "element arithmetic needs an arithmetic type");

public:
    void addAssign(char *result, void *source, qlonglong count) override
    {
        T *r = reinterpret_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        for (qlonglong i = 0; i < count; ++i)
            r[i] = add(r[i], s[i]);
    }

    void subAssign(char *result, void *source, qlonglong count) override
    {
        T *r = reinterpret_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        for (qlonglong i = 0; i < count; ++i)
            r[i] = sub(r[i], s[i]);
    }

    void mulAssign(char *result, void *source, qlonglong count) override
    {
        T *r = reinterpret_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        for (qlonglong i = 0; i < count; ++i)
            r[i] = mul(r[i], s[i]);
    }

    void divAssign(char *result, void *source, qlonglong count) override
    {
        T *r = reinterpret_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        // Zero divisors are counted and logged once per call, not once per element: {8, 9} divided
        // by {2, 0} becomes {4, 9} with one warning. Floating-point types divide directly.
        if constexpr (std::is_integral<T>::value) {
            qlonglong zeros = 0;
            for (qlonglong i = 0; i < count; ++i) {
                if (s[i] == T(0))
                    ++zeros;
                else
                    r[i] = divide(r[i], s[i]);
            }
            if (zeros)
                zebLogWarn() << "zebDistributedBufferOperationManagerTyped::divAssign:" << zeros
                             << "integer division(s) by zero, elements left unchanged";
        } else {
            for (qlonglong i = 0; i < count; ++i)
                r[i] = r[i] / s[i];
        }
    }

    bool compareAndSwap(char *result, void *source, void *compare) override
    {
        T *r = reinterpret_cast<T *>(result);
        // Comparison and store share one lock: if two callers both expect 5, the first to enter
        // stores its value and the second then finds no 5 and gets false.
        std::lock_guard<std::mutex> locker(mutex);
        if (*r == *static_cast<const T *>(compare)) {
            *r = *static_cast<const T *>(source);
            return true;
        }
        // compare is not updated here, so a caller that retries must read the element again.
        return false;
    }

    // Overwrites result instead of combining with it; both pointers may name the same buffer, as
    // each element is read before its slot is written.
    void negate(void *result, void *source, qlonglong count) override
    {
        T *r = static_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        for (qlonglong i = 0; i < count; ++i) {
            if constexpr (std::is_integral<T>::value)
                r[i] = sub(T(0), s[i]);
            else
                r[i] = -s[i];
        }
    }

    void invert(void *result, void *source, qlonglong count) override
    {
        T *r = static_cast<T *>(result);
        const T *s = static_cast<const T *>(source);
        for (qlonglong i = 0; i < count; ++i) {
            // The integer reciprocal truncates to 0 except for 1 and -1, and a zero element also
            // gives 0. The signedness test matters because T(-1) is the largest value of an
            // unsigned type.
            if constexpr (std::is_integral<T>::value)
                r[i] = (s[i] == T(1) || (std::is_signed<T>::value && s[i] == T(-1))) ? s[i] : T(0);
            else
                r[i] = T(1) / s[i];
        }
    }

private:
    // Integer arithmetic goes through an unsigned type at least as wide as
    // unsigned int, so that overflow wraps instead of being undefined.
    template <typename U, bool Integral = std::is_integral<U>::value && !std::is_same<U, bool>::value>
    struct Arithmetic { using type = U; };
    // bool stays out of this case because make_unsigned rejects it. The unsigned int floor stops
    // promotion to signed int: 16-bit 65535 * 65535 gives 4294836225, which narrows to 1.
    template <typename U>
    struct Arithmetic<U, true> { using type = std::common_type_t<std::make_unsigned_t<U>, unsigned int>; };
    using Wide = typename Arithmetic<T>::type;

    static T add(T a, T b) { return T(Wide(a) + Wide(b)); }
    static T sub(T a, T b) { return T(Wide(a) - Wide(b)); }
    static T mul(T a, T b) { return T(Wide(a) * Wide(b)); }
    // b is not zero; the one overflowing quotient (minimum / -1) wraps.
    static T divide(T a, T b)
    {
        if constexpr (std::is_signed<T>::value) {
            // Dividing the minimum by -1 would overflow, so the quotient is formed as 0 - a, which
            // maps the minimum to itself.
            if (b == T(-1))
                return sub(T(0), a);
        }
        return T(a / b);
    }

    std::mutex mutex;
};
