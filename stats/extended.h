// The extended precision all arithmetic of the core is carried in: the x87 80-bit format.
// Where long double is that format (GCC and Clang on x86) it is the hardware's; everywhere
// else, or with BALOHRAF_SOFT_EXTENDED, the same format in software, with the same results
// bit for bit.
#pragma once

#include "double_bits.h"
#include "soft_extended.h"

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0,
              "doubles must be IEEE binary64 evaluated without excess precision");
#if defined(__FAST_MATH__) || defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the core's rounding rules do not survive -ffast-math"
#endif

// The hardware's type where long double is the x87 format; the software type otherwise.
#if !defined(BALOHRAF_SOFT_EXTENDED) && (defined(__x86_64__) || defined(__i386__)) &&              \
    LDBL_MANT_DIG == 64
#define BALOHRAF_HARDWARE_EXTENDED 1
#else
#define BALOHRAF_HARDWARE_EXTENDED 0
#endif

namespace balohraf {

#if BALOHRAF_HARDWARE_EXTENDED
using Extended = long double;
#else
using Extended = SoftExtended;
#endif

[[noreturn]] void ThrowStoreOverflow();

#if BALOHRAF_HARDWARE_EXTENDED

static_assert(std::numeric_limits<long double>::digits == 64,
              "the hardware extended type is the x87 80-bit long double (64-bit mantissa)");

inline bool IsNaN(Extended x) noexcept {
    return __builtin_isnan(x);
}
inline bool IsInf(Extended x) noexcept {
    return __builtin_isinf(x);
}
inline bool IsFinite(Extended x) noexcept {
    return __builtin_isfinite(x);
}
inline Extended Abs(Extended x) noexcept {
    return __builtin_fabsl(x);
}
inline bool SignBit(Extended x) noexcept {
    return __builtin_signbit(x);
}

// Rounds an extended value to double as a store does; a finite value beyond the double
// range throws ArithmeticError "Floating point overflow".
inline double StoreDouble(Extended value) {
    const double stored = static_cast<double>(value);
    if (IsInfiniteDouble(stored) && !__builtin_isinf(value)) ThrowStoreOverflow();
    return stored;
}

#else

inline bool IsNaN(Extended x) noexcept {
    return x.IsNaN();
}
inline bool IsInf(Extended x) noexcept {
    return x.IsInf();
}
inline bool IsFinite(Extended x) noexcept {
    return x.IsFinite();
}
inline Extended Abs(Extended x) noexcept {
    return x.Abs();
}
inline bool SignBit(Extended x) noexcept {
    return x.Negative();
}

inline double StoreDouble(Extended value) {
    const double stored = value.ToDouble();
    if (IsInfiniteDouble(stored) && !value.IsInf()) ThrowStoreOverflow();
    return stored;
}

#endif

// The value on the x87 unit, where the compiler cannot turn a later comparison of it back
// into an SSE comparison of the double; the software type has no other unit to keep off.
inline Extended OnExtendedUnit(double value) noexcept {
    Extended extended = value;
#if BALOHRAF_HARDWARE_EXTENDED
    asm("" : "+t"(extended));
#endif
    return extended;
}

// significand x 2^exponent, exact in the format: the constants of the power tables and the
// weights.
constexpr Extended MakeExtended(std::uint64_t significand, int exponent) noexcept {
#if BALOHRAF_HARDWARE_EXTENDED
    // Exact: the significand fits 64 bits and each factor of two is a power of two in range.
    Extended x = static_cast<Extended>(significand);
    for (; exponent > 0; --exponent)
        x *= 2;
    for (; exponent < 0; ++exponent)
        x /= 2;
    return x;
#else
    return SoftExtended::FromSignificand(significand, exponent);
#endif
}

} // namespace balohraf
