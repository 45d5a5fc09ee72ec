// Tests of a double by its bits. The core keeps its doubles out of the SSE unit's arithmetic
// and comparisons: a compare of a subnormal raises the caller's denormal flag (a trap when the
// caller unmasked it), and under the caller's denormals-are-zero it would see a subnormal as
// zero. What the core computes it computes in its extended type (extended.h): on the x87
// unit in its own state, or in software.
#pragma once

#include "bit_cast.h"
#include <cstdint>

namespace balohraf {

inline constexpr std::uint64_t kDoubleExponentBits = 0x7FF0'0000'0000'0000;

constexpr bool IsZeroDouble(double value) noexcept { // either sign
    return (BitCast<std::uint64_t>(value) << 1) == 0;
}

constexpr bool IsFiniteDouble(double value) noexcept {
    return (BitCast<std::uint64_t>(value) & kDoubleExponentBits) != kDoubleExponentBits;
}

constexpr bool IsInfiniteDouble(double value) noexcept {
    return (BitCast<std::uint64_t>(value) << 1) == kDoubleExponentBits << 1;
}

constexpr bool IsNegativeDouble(double value) noexcept { // the sign bit, as signbit
    return BitCast<std::uint64_t>(value) >> 63;
}

} // namespace balohraf
