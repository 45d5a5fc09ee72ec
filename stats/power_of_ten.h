// Scaling by a power of ten in extended precision, shared by parsing and formatting.
#pragma once

#include "extended.h"

#include <limits>

namespace balohraf {

namespace power_of_ten {
// The extended values nearest 10^k, 10^(32 j) and 10^(512 i).
extern const Extended kSmall[32];
extern const Extended kMedium[16];
extern const Extended kLarge[10]; // 10^5120 and beyond exceed the format
#if BALOHRAF_HARDWARE_EXTENDED
inline constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
#else
inline constexpr Extended kInfinity = SoftExtended::Infinity();
#endif
} // namespace power_of_ten

// x * 10^n for n > 0, x / 10^-n for n < 0, applied as up to three factors in a fixed order:
// 10^(m mod 32), then 10^(32 * ((m div 32) mod 16)), then 10^(512 * (m div 512)), m = |n|,
// each skipped when it is 1. Each factor is the extended value nearest the power; x is
// rounded after each one. From m = 5120 on the last factor is infinite: multiplying gives
// infinity, dividing zero.
inline Extended ScaleByPowerOfTen(Extended x, long long n) noexcept {
    using namespace power_of_ten;
    const unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
    const unsigned small = m % 32, medium = (m / 32) % 16;
    const unsigned long long large = m / 512;
    const Extended last = large < 10 ? kLarge[large] : kInfinity;
    if (n > 0) {
        if (small != 0) x *= kSmall[small];
        if (medium != 0) x *= kMedium[medium];
        if (large != 0) x *= last;
    } else if (n < 0) {
        if (small != 0) x /= kSmall[small];
        if (medium != 0) x /= kMedium[medium];
        if (large != 0) x /= last;
    }
    return x;
}

} // namespace balohraf
