#include "decimal_expansion.h"

#include "extended.h"
#include "power_of_ten.h"

#include <cmath>

namespace balohraf {

DecimalRecord ExpandDecimal(double value) noexcept {
    DecimalRecord r;
    if (value == 0) return r;
    r.negative = std::signbit(value);
    const int e2 = std::ilogb(value); // 2^e2 <= |value| < 2^(e2 + 1), subnormals included
    // floor(e2 * log10(2)) + 1 with log10(2) ~ 19728 / 65536; may come out one too high.
    // (The shift of a negative product is arithmetic in C++20: a floor, as wanted.)
    int e0 = ((e2 * 19728) >> 16) + 1;
    long double x = ScaleByPowerOfTen(std::fabs(static_cast<long double>(value)), 18 - e0);
    x = std::rint(x);
    if (x >= 1e18L) {
        x = std::rint(x / 10);
        ++e0;
    }
    auto n = static_cast<std::uint64_t>(x); // below 10^18: its 18 digits, leading zeros kept
    for (int i = 17; i >= 0; --i, n /= 10)
        r.digits[i] = static_cast<std::uint8_t>(n % 10);
    r.exponent = e0;
    r.count = 18;
    return r;
}

void CutDecimal(DecimalRecord& r, int keep) noexcept {
    if (keep < 0) {
        r = DecimalRecord{};
        return;
    }
    if (keep < r.count) {
        const bool up = r.digits[keep] >= 5;
        r.count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && r.digits[i] == 9)
                --i;
            if (i < 0) { // carry out of d1: the string becomes "1", one decade up
                r.digits[0] = 1;
                r.count = 1;
                ++r.exponent;
            } else {
                ++r.digits[i];
                r.count = i + 1; // the nines after it became trailing zeros
            }
        }
    }
    while (r.count > 0 && r.digits[r.count - 1] == 0)
        --r.count;
    if (r.count == 0) r = DecimalRecord{};
}

} // namespace balohraf
