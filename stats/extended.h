// The extended precision all arithmetic of the core is carried in: the x87 80-bit format.
#pragma once

#include "double_bits.h"

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the core needs the x87 80-bit long double (64-bit mantissa)");
static_assert(std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0,
              "doubles must be IEEE binary64 evaluated without excess precision");
#if defined(__FAST_MATH__) || defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the core's rounding rules do not survive -ffast-math"
#endif

namespace balohraf {

[[noreturn]] void ThrowStoreOverflow();

// Rounds an extended value to double as a store does; a finite value beyond the double
// range throws ArithmeticError "Floating point overflow".
inline double StoreDouble(long double value) {
    const double stored = static_cast<double>(value);
    if (IsInfiniteDouble(stored) && !__builtin_isinf(value)) ThrowStoreOverflow();
    return stored;
}

} // namespace balohraf
