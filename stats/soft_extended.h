// The x87 80-bit extended format in software: sign, 15-bit exponent, 64-bit significand with
// its integer bit explicit, denormals included. Every operation rounds to nearest, ties to
// even, at 64 bits, as the x87 unit does with precision control at 64 bits and every
// exception masked: overflow gives infinity, an invalid operation the default NaN. It lets
// the core give the same digits where long double is another format (a quad on aarch64, a
// double under MSVC), and needs nothing of the caller's floating-point environment.
#pragma once

#include "bit_cast.h"
#include <cstdint>
#include <type_traits>

namespace balohraf {

namespace soft_detail {

// BALOHRAF_SOFT_PORTABLE_128 keeps to the plain C++ forms below, as a compiler without a
// 128-bit integer (MSVC) builds them, so that a test can hold them to the unit as well.
#if defined(__SIZEOF_INT128__) && !defined(BALOHRAF_SOFT_PORTABLE_128)
#define BALOHRAF_SOFT_INT128 1
#else
#define BALOHRAF_SOFT_INT128 0
#endif

// An unsigned 128-bit integer: the compiler's where it has one, two halves otherwise.
struct U128 {
    std::uint64_t hi = 0, lo = 0;
};

constexpr U128 Multiply(std::uint64_t a, std::uint64_t b) noexcept {
#if BALOHRAF_SOFT_INT128
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    const std::uint64_t a0 = a & 0xFFFF'FFFF, a1 = a >> 32, b0 = b & 0xFFFF'FFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFF'FFFF) + (p10 & 0xFFFF'FFFF);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFF'FFFF)};
#endif
}

// (hi:lo) / d with hi < d, so that the quotient fits 64 bits; the remainder in `rest`.
constexpr std::uint64_t Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                               std::uint64_t& rest) noexcept {
#if defined(__x86_64__) && defined(__GNUC__) && BALOHRAF_SOFT_INT128
    // The unit's own 128/64 division, several times faster than the library's 128/128 one.
    if (!std::is_constant_evaluated()) {
        std::uint64_t q;
        asm("divq %4" : "=a"(q), "=d"(rest) : "a"(lo), "d"(hi), "rm"(d) : "cc");
        return q;
    }
#endif
#if BALOHRAF_SOFT_INT128
    const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    rest = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#else
    std::uint64_t q = 0;
    for (int i = 0; i < 64; ++i) { // one quotient bit a step; hi < d throughout
        const bool carry = hi >> 63;
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        q <<= 1;
        if (carry || hi >= d) {
            hi -= d;
            q |= 1;
        }
    }
    rest = hi;
    return q;
#endif
}

constexpr int LeadingZeros(U128 x) noexcept {
    return x.hi != 0 ? std::countl_zero(x.hi) : 64 + std::countl_zero(x.lo);
}

constexpr U128 ShiftLeft(U128 x, int n) noexcept { // 0 <= n < 128
    if (n == 0) return x;
    if (n >= 64) return {x.lo << (n - 64), 0};
    return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

// x >> n with every bit shifted out or-ed into the lowest bit that stays ("jamming"), so that
// a rounding further up still sees that something was lost.
constexpr U128 ShiftRightJam(U128 x, int n) noexcept {
    if (n <= 0) return x;
    if (n >= 128) return {0, (x.hi | x.lo) != 0 ? 1u : 0u};
    U128 r;
    std::uint64_t lost;
    if (n >= 64) {
        r = {0, n == 64 ? x.hi : x.hi >> (n - 64)};
        lost = x.lo | (n == 64 ? 0 : x.hi << (128 - n));
    } else {
        r = {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
        lost = x.lo << (64 - n);
    }
    r.lo |= lost != 0 ? 1 : 0;
    return r;
}

constexpr U128 Add(U128 a, U128 b) noexcept {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

constexpr U128 Subtract(U128 a, U128 b) noexcept { // a >= b
    return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

constexpr bool Less(U128 a, U128 b) noexcept {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

} // namespace soft_detail

class SoftExtended {
public:
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxField = 0x7FFF;
    static constexpr std::uint64_t kIntegerBit = 0x8000'0000'0000'0000;

    constexpr SoftExtended() noexcept = default;
    constexpr SoftExtended(double value) noexcept { *this = FromDouble(value); }
    constexpr SoftExtended(int value) noexcept : SoftExtended(static_cast<long long>(value)) {}
    constexpr SoftExtended(unsigned value) noexcept
        : SoftExtended(static_cast<unsigned long long>(value)) {}
    constexpr SoftExtended(long value) noexcept : SoftExtended(static_cast<long long>(value)) {}
    constexpr SoftExtended(unsigned long value) noexcept
        : SoftExtended(static_cast<unsigned long long>(value)) {}
    constexpr SoftExtended(long long value) noexcept {
        const auto magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        *this = FromInteger(value < 0, magnitude);
    }
    constexpr SoftExtended(unsigned long long value) noexcept { *this = FromInteger(false, value); }

    // The value of the encoding: sign and exponent field in `signExponent`, as the x87 stores.
    static constexpr SoftExtended FromBits(std::uint16_t signExponent,
                                           std::uint64_t significand) noexcept {
        SoftExtended x;
        x.se_ = signExponent;
        x.m_ = significand;
        return x;
    }
    // significand x 2^exponent, which must be exact in the format (the power tables).
    static constexpr SoftExtended FromSignificand(std::uint64_t significand,
                                                  int exponent) noexcept {
        return Round(false, exponent - 64, {significand, 0});
    }
    static constexpr SoftExtended Infinity(bool negative = false) noexcept {
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | kMaxField),
                        kIntegerBit);
    }
    // The x87's default NaN, the "real indefinite" an invalid operation gives.
    static constexpr SoftExtended DefaultNaN() noexcept {
        return FromBits(0xFFFF, 0xC000'0000'0000'0000);
    }

    constexpr std::uint16_t SignExponent() const noexcept { return se_; }
    constexpr std::uint64_t Significand() const noexcept { return m_; }

    constexpr bool Negative() const noexcept { return se_ >> 15; }
    constexpr bool IsNaN() const noexcept { return Field() == kMaxField && (m_ << 1) != 0; }
    constexpr bool IsInf() const noexcept { return Field() == kMaxField && (m_ << 1) == 0; }
    constexpr bool IsFinite() const noexcept { return Field() != kMaxField; }
    constexpr bool IsZero() const noexcept { return m_ == 0 && Field() == 0; }

    constexpr SoftExtended operator-() const noexcept {
        return FromBits(static_cast<std::uint16_t>(se_ ^ 0x8000), m_);
    }
    constexpr SoftExtended Abs() const noexcept {
        return FromBits(static_cast<std::uint16_t>(se_ & kMaxField), m_);
    }

    friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept {
        return Sum(a, b, false);
    }
    friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) noexcept {
        return Sum(a, b, true);
    }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept;
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept;
    constexpr SoftExtended& operator+=(SoftExtended b) noexcept { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) noexcept { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) noexcept { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) noexcept { return *this = *this / b; }

    // Comparisons as the unit's: NaN is unordered, and the zeros of both signs are equal.
    friend constexpr bool operator==(SoftExtended a, SoftExtended b) noexcept {
        if (a.IsNaN() || b.IsNaN()) return false;
        if (a.IsZero() && b.IsZero()) return true;
        return a.se_ == b.se_ && a.m_ == b.m_;
    }
    friend constexpr bool operator<(SoftExtended a, SoftExtended b) noexcept {
        if (a.IsNaN() || b.IsNaN() || (a.IsZero() && b.IsZero())) return false;
        if (a.Negative() != b.Negative()) return a.Negative();
        const bool magnitudeLess = a.Field() != b.Field() ? a.Field() < b.Field() : a.m_ < b.m_;
        const bool magnitudeEqual = a.Field() == b.Field() && a.m_ == b.m_;
        return !magnitudeEqual && (magnitudeLess != a.Negative());
    }
    friend constexpr bool operator>(SoftExtended a, SoftExtended b) noexcept { return b < a; }
    friend constexpr bool operator<=(SoftExtended a, SoftExtended b) noexcept {
        return a < b || a == b;
    }
    friend constexpr bool operator>=(SoftExtended a, SoftExtended b) noexcept { return b <= a; }

    // Rounded to double as a store does: one rounding, to nearest even, subnormals included;
    // beyond the double range infinity.
    constexpr double ToDouble() const noexcept;
    // Rounded to an integer, ties to even, as fistp does; for |x| < 2^63 (what rounds to +2^63
    // gives -2^63, as the unit's out-of-range result).
    constexpr std::int64_t RoundToInt64() const noexcept;

private:
    std::uint64_t m_ = 0;
    std::uint16_t se_ = 0;

    constexpr int Field() const noexcept { return se_ & kMaxField; }
    // The exponent e of the significand's lowest bit: |x| = m_ x 2^e for a finite value.
    constexpr int LowExponent() const noexcept { return (Field() == 0 ? 1 : Field()) - kBias - 63; }

    static constexpr SoftExtended FromInteger(bool negative, std::uint64_t magnitude) noexcept {
        if (magnitude == 0) return FromBits(negative ? 0x8000 : 0, 0);
        const int shift = std::countl_zero(magnitude);
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - shift)),
                        magnitude << shift);
    }

    static constexpr SoftExtended FromDouble(double value) noexcept {
        const std::uint64_t bits = BitCast<std::uint64_t>(value);
        const bool negative = bits >> 63;
        const int field = static_cast<int>(bits >> 52) & 0x7FF;
        const std::uint64_t fraction = bits & 0x000F'FFFF'FFFF'FFFF;
        const std::uint16_t sign = negative ? 0x8000 : 0;
        if (field == 0x7FF) // the NaN comes quiet, its payload kept
            return FromBits(static_cast<std::uint16_t>(sign | kMaxField),
                            kIntegerBit | (fraction != 0 ? (1ULL << 62) : 0) | (fraction << 11));
        if (field == 0) {
            if (fraction == 0) return FromBits(sign, 0);
            const int shift = std::countl_zero(fraction);
            return FromBits(static_cast<std::uint16_t>(sign | (kBias - 1022 - (shift - 11))),
                            fraction << shift);
        }
        return FromBits(static_cast<std::uint16_t>(sign | (field - 1023 + kBias)),
                        kIntegerBit | (fraction << 11));
    }

    // The operand NaN an operation passes on, quiet: of two, the one with the larger
    // significand, as the unit does.
    static constexpr SoftExtended PassNaN(SoftExtended a, SoftExtended b) noexcept {
        const auto quiet = [](SoftExtended x) {
            return FromBits(x.se_, x.m_ | 0xC000'0000'0000'0000);
        };
        if (a.IsNaN() && b.IsNaN()) {
            const std::uint64_t ma = a.m_ | (1ULL << 62), mb = b.m_ | (1ULL << 62);
            if (ma != mb) return quiet(ma > mb ? a : b);
            return quiet(a.se_ <= b.se_ ? a : b);
        }
        return quiet(a.IsNaN() ? a : b);
    }

    // The value sig x 2^exponent rounded to the format (sig's lowest bit is jammed, see
    // ShiftRightJam); sig is not zero.
    static constexpr SoftExtended Round(bool negative, int exponent,
                                        soft_detail::U128 sig) noexcept;

    static constexpr SoftExtended Sum(SoftExtended a, SoftExtended b, bool subtract) noexcept;
};

constexpr SoftExtended SoftExtended::Round(bool negative, int exponent,
                                           soft_detail::U128 sig) noexcept {
    using namespace soft_detail;
    const std::uint16_t sign = negative ? 0x8000 : 0;
    const int zeros = LeadingZeros(sig);
    sig = ShiftLeft(sig, zeros);
    // Now |x| = sig x 2^(exponent - zeros) with the top bit set, so 2^t <= |x| < 2^(t + 1):
    int field = exponent - zeros + 127 + kBias;
    if (field >= kMaxField) return Infinity(negative);
    if (field <= 0) { // a denormal: the significand keeps the bits above 2^(1 - bias - 63)
        sig = ShiftRightJam(sig, 1 - field);
        field = 0;
    }
    std::uint64_t m = sig.hi;
    const std::uint64_t rest = sig.lo;
    constexpr std::uint64_t kHalf = 0x8000'0000'0000'0000;
    if (rest > kHalf || (rest == kHalf && (m & 1) != 0)) {
        if (++m == 0) { // carried into a new binade
            m = kIntegerBit;
            if (++field >= kMaxField) return Infinity(negative);
        } else if (field == 0 && (m & kIntegerBit) != 0) {
            field = 1; // a denormal rounded up to the smallest normal
        }
    }
    return FromBits(static_cast<std::uint16_t>(sign | field), m);
}

constexpr SoftExtended SoftExtended::Sum(SoftExtended a, SoftExtended b, bool subtract) noexcept {
    using namespace soft_detail;
    if (subtract) b = -b;
    if (a.IsNaN() || b.IsNaN()) return PassNaN(a, b);
    if (a.IsInf() || b.IsInf()) {
        if (a.IsInf() && b.IsInf() && a.Negative() != b.Negative()) return DefaultNaN();
        return a.IsInf() ? a : b;
    }
    if (b.IsZero()) {
        // x + 0 is x; of two zeros the sum is -0 only when both are.
        if (a.IsZero()) return FromBits(a.Negative() && b.Negative() ? 0x8000 : 0, 0);
        return a;
    }
    if (a.IsZero()) return b;
    // The operand of larger magnitude first.
    if (a.Field() < b.Field() || (a.Field() == b.Field() && a.m_ < b.m_)) {
        const SoftExtended t = a;
        a = b;
        b = t;
    }
    const int ea = a.LowExponent(), eb = b.LowExponent();
    // Two bits of headroom above the significands, 62 below them for the rounding.
    const U128 x{a.m_ >> 2, a.m_ << 62};
    const U128 y = ShiftRightJam({b.m_ >> 2, b.m_ << 62}, ea - eb);
    if (a.Negative() == b.Negative()) return Round(a.Negative(), ea - 62, Add(x, y));
    if (!Less(y, x)) return FromBits(0, 0); // exact cancellation: +0 when rounding to nearest
    return Round(a.Negative(), ea - 62, Subtract(x, y));
}

constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept {
    using namespace soft_detail;
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNaN() || b.IsNaN()) return SoftExtended::PassNaN(a, b);
    if (a.IsInf() || b.IsInf()) {
        if (a.IsZero() || b.IsZero()) return SoftExtended::DefaultNaN();
        return SoftExtended::Infinity(negative);
    }
    if (a.m_ == 0 || b.m_ == 0) return SoftExtended::FromBits(negative ? 0x8000 : 0, 0);
    return SoftExtended::Round(negative, a.LowExponent() + b.LowExponent(), Multiply(a.m_, b.m_));
}

constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept {
    using namespace soft_detail;
    const bool negative = a.Negative() != b.Negative();
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (a.IsNaN() || b.IsNaN()) return SoftExtended::PassNaN(a, b);
    if (a.IsInf()) return b.IsInf() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
    if (b.IsInf()) return SoftExtended::FromBits(sign, 0);
    if (b.m_ == 0) return a.m_ == 0 ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
    if (a.m_ == 0) return SoftExtended::FromBits(sign, 0);
    // Both significands normalized (denormal operands too), then two 64-bit quotient digits
    // and a jammed remainder.
    const int za = std::countl_zero(a.m_), zb = std::countl_zero(b.m_);
    const std::uint64_t ma = a.m_ << za, mb = b.m_ << zb;
    const int shift = ma >= mb ? 63 : 64; // so that the first digit fits 64 bits
    const std::uint64_t hi = shift == 63 ? ma >> 1 : ma, lo = shift == 63 ? ma << 63 : 0;
    std::uint64_t rest = 0;
    const std::uint64_t q1 = Divide(hi, lo, mb, rest);
    const std::uint64_t q2 = Divide(rest, 0, mb, rest);
    const U128 sig{q1, q2 | (rest != 0 ? 1 : 0)};
    const int exponent = (a.LowExponent() - za) - (b.LowExponent() - zb) - 64 - shift;
    return SoftExtended::Round(negative, exponent, sig);
}

constexpr double SoftExtended::ToDouble() const noexcept {
    const std::uint64_t sign = static_cast<std::uint64_t>(Negative()) << 63;
    if (IsNaN()) // quiet, the top of the payload kept
        return BitCast<double>(sign | 0x7FF8'0000'0000'0000 | ((m_ << 1) >> 12));
    if (IsInf()) return BitCast<double>(sign | 0x7FF0'0000'0000'0000);
    if (m_ == 0) return BitCast<double>(sign);
    const int zeros = std::countl_zero(m_);
    const std::uint64_t m = m_ << zeros;
    const int t = LowExponent() - zeros + 63; // 2^t <= |x| < 2^(t + 1)
    if (t > 1023) return BitCast<double>(sign | 0x7FF0'0000'0000'0000);
    // Bits kept: 53 for a normal double, fewer for a subnormal; the rest decide the rounding.
    const int dropped = t >= -1022 ? 11 : 11 + (-1022 - t);
    if (dropped > 64) return BitCast<double>(sign); // below half the smallest subnormal
    std::uint64_t kept, rest, half;
    if (dropped == 64) {
        kept = 0;
        rest = m;
        half = kIntegerBit;
    } else {
        kept = m >> dropped;
        rest = m & ((1ULL << dropped) - 1);
        half = 1ULL << (dropped - 1);
    }
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    // kept is the significand with its integer bit at 52 (normal) or below (subnormal); a
    // carry moves it on into the next exponent, or from the subnormals into the normals.
    const std::uint64_t biased = t >= -1022 ? static_cast<std::uint64_t>(t + 1022) : 0;
    const std::uint64_t bits = (biased << 52) + kept;
    if (bits >= 0x7FF0'0000'0000'0000) return BitCast<double>(sign | 0x7FF0'0000'0000'0000);
    return BitCast<double>(sign | bits);
}

constexpr std::int64_t SoftExtended::RoundToInt64() const noexcept {
    if (m_ == 0) return 0;
    const int e = LowExponent();
    std::uint64_t magnitude;
    if (e >= 0) {
        magnitude = m_ << e; // |x| < 2^63, so e is 0 at most with the top bit clear
    } else if (e <= -65) {
        magnitude = 0;
    } else {
        const std::uint64_t kept = e == -64 ? 0 : m_ >> -e;
        const std::uint64_t rest = e == -64 ? m_ : m_ & ((1ULL << -e) - 1);
        const std::uint64_t half = 1ULL << (-e - 1);
        magnitude = kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
    }
    // In unsigned arithmetic: just below 2^63 rounds to 2^63, which as -2^63 is in range and as
    // +2^63 is not, where the unit stores its "integer indefinite", the same bits.
    return static_cast<std::int64_t>(Negative() ? 0 - magnitude : magnitude);
}

} // namespace balohraf
