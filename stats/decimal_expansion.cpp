#include "decimal_expansion.h"

#include "double_bits.h"
#include "extended.h"
#include "power_of_ten.h"

#include "bit_cast.h"

namespace balohraf {

namespace {

// e2 with 2^e2 <= |value| < 2^(e2 + 1), for a finite non-zero value; subnormals included.
int BinaryExponent(double value) noexcept {
    const std::uint64_t bits = BitCast<std::uint64_t>(value) << 1 >> 1;
    const int field = static_cast<int>(bits >> 52);
    if (field != 0) return field - 1023;
    return -1074 + (63 - std::countl_zero(bits));
}

// Rounds to the nearest integer, ties to even (the guarded rounding mode); |x| < 2^63.
std::int64_t RoundToInteger(Extended x) noexcept {
#if BALOHRAF_HARDWARE_EXTENDED
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
#else
    return x.RoundToInt64();
#endif
}

// The first `count` of the 18 digits of n < 10^18; the divisions by constants are cheap.
std::uint64_t LeadingDigits(std::uint64_t n, int count) noexcept {
    switch (count) {
    case 4:
        return n / 100'000'000'000'000;
    case 16:
        return n / 100;
    default:
        return n;
    }
}

} // namespace

DecimalInteger ExpandInteger(double value) noexcept {
    if (IsZeroDouble(value)) return {};
    const int e2 = BinaryExponent(value);
    // floor(e2 * log10(2)) + 1 with log10(2) ~ 19728 / 65536, which is one off for a few
    // exponents either way. (The shift of a negative product is arithmetic: a floor.)
    int e0 = ((e2 * 19728) >> 16) + 1;
    const Extended magnitude = Abs(OnExtendedUnit(value));
    // x < 10^18.31 < 2^63 whatever the estimate.
    std::int64_t n = RoundToInteger(ScaleByPowerOfTen(magnitude, 18 - e0));
    if (n < 100'000'000'000'000'000) {
        // One too high (e2 = -877 and -681 just below 10^-264 and 10^-205): the 17 digits
        // would start the record with a zero and cost a significant digit. Scale again.
        --e0;
        n = RoundToInteger(ScaleByPowerOfTen(magnitude, 18 - e0));
    }
    if (n >= 1'000'000'000'000'000'000) {
        n = RoundToInteger(Extended(n) / 10);
        ++e0;
    }
    return {n, e0};
}

DecimalRecord ExpandDecimal(double value, int count) noexcept {
    DecimalRecord r;
    if (IsZeroDouble(value)) return r;
    r.negative = IsNegativeDouble(value);
    const auto [n, e0] = ExpandInteger(value);
    // 10^17 <= n < 10^18: exactly 18 digits, the first one not zero.
    std::uint64_t leading = LeadingDigits(static_cast<std::uint64_t>(n), count);
    for (int i = count - 1; i >= 0; --i, leading /= 10)
        r.digits[i] = static_cast<std::uint8_t>(leading % 10);
    r.exponent = e0;
    r.count = count;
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
