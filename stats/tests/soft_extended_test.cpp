// The software extended type against the x87 unit, bit for bit, on random operands that
// favour the hard cases (soft_extended_operands.h), and on a table of cases picked by hand.
// The unit runs in its default state on Linux: 64-bit precision, to nearest, all masked.
// BALOHRAF_DIFFERENTIAL_OPERATIONS in the environment sets the operations per kind.
#include "soft_extended_operands.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64

namespace balohraf::soft_test {
namespace {

long double Hard(Encoding e) {
    long double x = 0;
    std::memcpy(&x, &e.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &e.signExponent, 2);
    return x;
}

Encoding Bits(long double x) {
    Encoding e;
    std::memcpy(&e.significand, &x, 8);
    std::memcpy(&e.signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    return e;
}

Encoding Bits(SoftExtended x) {
    return {x.SignExponent(), x.Significand()};
}

std::string Show(Encoding e) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, e.signExponent, e.significand);
    return text;
}

bool Same(Encoding a, Encoding b) {
    return a.signExponent == b.signExponent && a.significand == b.significand;
}

std::uint64_t Operations() {
    if (const char* text = std::getenv("BALOHRAF_DIFFERENTIAL_OPERATIONS"))
        return std::strtoull(text, nullptr, 10);
    return BALOHRAF_DIFFERENTIAL_OPERATIONS;
}

// Runs `check` on `Operations()` operand pairs and stops at the tenth mismatch.
template <class Check> void Differential(std::uint64_t seed, int kind, Check&& check) {
    Random r(seed);
    int mismatches = 0;
    const std::uint64_t n = Operations();
    for (std::uint64_t i = 0; i < n && mismatches < 10; ++i) {
        const int field = NearField(r);
        const Encoding a = Operand(r, field);
        // Sums align the second operand with the first; products and quotients aim at a
        // result near any exponent, the ends of the range included.
        const int target = NearField(r);
        const int aField = a.signExponent & 0x7FFF;
        const int near = kind == 0   ? aField
                         : kind == 1 ? target - aField + 16383
                                     : aField - target + 16383;
        const Encoding b = Operand(r, near);
        if (!check(a, b)) ++mismatches;
    }
}

// One binary operation both ways; the result bits must agree, the NaN of an invalid
// operation included.
template <class Hardware, class Software>
bool Agree(const char* what, Encoding a, Encoding b, Hardware hardware, Software software) {
    volatile long double x = Hard(a), y = Hard(b);
    const Encoding expected = Bits(hardware(x, y));
    const Encoding actual = Bits(software(Soft(a), Soft(b)));
    if (Same(expected, actual)) return true;
    ADD_FAILURE() << Show(a) << " " << what << " " << Show(b) << ": x87 " << Show(expected)
                  << ", software " << Show(actual);
    return false;
}

TEST(SoftExtendedAgainstX87, Addition) {
    Differential(1, 0, [](Encoding a, Encoding b) {
        return Agree(
            "+", a, b, [](long double x, long double y) { return x + y; },
            [](SoftExtended x, SoftExtended y) { return x + y; });
    });
}

TEST(SoftExtendedAgainstX87, Subtraction) {
    Differential(2, 0, [](Encoding a, Encoding b) {
        return Agree(
            "-", a, b, [](long double x, long double y) { return x - y; },
            [](SoftExtended x, SoftExtended y) { return x - y; });
    });
}

TEST(SoftExtendedAgainstX87, Multiplication) {
    Differential(3, 1, [](Encoding a, Encoding b) {
        return Agree(
            "*", a, b, [](long double x, long double y) { return x * y; },
            [](SoftExtended x, SoftExtended y) { return x * y; });
    });
}

TEST(SoftExtendedAgainstX87, Division) {
    Differential(4, 2, [](Encoding a, Encoding b) {
        return Agree(
            "/", a, b, [](long double x, long double y) { return x / y; },
            [](SoftExtended x, SoftExtended y) { return x / y; });
    });
}

TEST(SoftExtendedAgainstX87, Comparison) {
    Differential(5, 0, [](Encoding a, Encoding b) {
        // Half the pairs compare a value with itself or its negation.
        if (b.significand & 1) b = a;
        if (b.significand & 2) b.signExponent ^= 0x8000;
        volatile long double x = Hard(a), y = Hard(b);
        const SoftExtended u = Soft(a), v = Soft(b);
        const int expected = (x < y) | (x <= y) << 1 | (x == y) << 2 | (x > y) << 3;
        const int actual = (u < v) | (u <= v) << 1 | (u == v) << 2 | (u > v) << 3;
        if (expected == actual) return true;
        ADD_FAILURE() << Show(a) << " against " << Show(b) << ": x87 " << expected << ", software "
                      << actual;
        return false;
    });
}

// The store to double: one rounding, subnormals and overflow included. The operands are
// aimed at the double's range and its ends.
TEST(SoftExtendedAgainstX87, StoreToDouble) {
    Random r(6);
    const int ends[] = {16383, 16383 + 1023, 16383 - 1022, 16383 - 1074, 16383 - 1076};
    int mismatches = 0;
    for (std::uint64_t i = 0, n = Operations(); i < n && mismatches < 10; ++i) {
        Encoding a = Operand(r, ends[r.Below(5)]);
        if (r.Below(4) == 0) // a tie or a near tie at the double's last bit
            a.significand = (a.significand & ~0x7FFULL) | (0x400 + r.Below(3) - 1);
        volatile long double x = Hard(a);
        const double expected = x;
        const double actual = Soft(a).ToDouble();
        if (BitCast<std::uint64_t>(expected) == BitCast<std::uint64_t>(actual))
            continue;
        ++mismatches;
        ADD_FAILURE() << Show(a) << ": x87 " << BitCast<std::uint64_t>(expected)
                      << ", software " << BitCast<std::uint64_t>(actual);
    }
}

// From double (every encoding, NaNs and subnormals too) and from 64-bit integers: exact.
TEST(SoftExtendedAgainstX87, FromDoubleAndIntegers) {
    Random r(7);
    int mismatches = 0;
    const auto check = [&](const char* what, std::uint64_t input, long double expected,
                           SoftExtended actual) {
        if (Same(Bits(expected), Bits(actual))) return;
        ++mismatches;
        ADD_FAILURE() << what << " " << input << ": x87 " << Show(Bits(expected)) << ", software "
                      << Show(Bits(actual));
    };
    for (std::uint64_t i = 0, n = Operations(); i < n && mismatches < 10; ++i) {
        std::uint64_t bits = r.Next();
        if (r.Below(2)) bits >>= r.Below(64); // small integers and subnormal doubles
        volatile double d = BitCast<double>(bits);
        volatile std::int64_t s = static_cast<std::int64_t>(bits);
        volatile std::uint64_t u = bits;
        check("double", bits, static_cast<long double>(d), SoftExtended(d));
        check("int64", bits, static_cast<long double>(s), SoftExtended(static_cast<long long>(s)));
        check("uint64", bits, static_cast<long double>(u),
              SoftExtended(static_cast<unsigned long long>(u)));
    }
}

// Rounding to a 64-bit integer as fistp does, ties to even, for |x| < 2^63.
TEST(SoftExtendedAgainstX87, RoundToInteger) {
    const auto fistp = [](long double x) {
        std::int64_t n;
        asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
        return n;
    };
    // 2^63 - 1/2, either sign, rounds to the even 2^63: -2^63, or out of range for +2^63.
    for (const std::uint16_t signExponent : {0x403D, 0xC03D}) {
        const Encoding justBelow{static_cast<std::uint16_t>(signExponent), ~0ULL};
        EXPECT_EQ(Soft(justBelow).RoundToInt64(), fistp(Hard(justBelow))) << Show(justBelow);
    }
    Random r(8);
    int mismatches = 0;
    for (std::uint64_t i = 0, n = Operations(); i < n && mismatches < 10; ++i) {
        Encoding a = Operand(r, 16383 + 30);
        if ((a.signExponent & 0x7FFF) >= 16383 + 63) a.signExponent -= 64;
        if (r.Below(3) == 0) a.significand |= 0x8000'0000'0000'0000 >> (r.Below(63) + 1);
        const long double x = Hard(a);
        if (!(x < 0x1p63L && x > -0x1p63L)) continue;
        const std::int64_t expected = fistp(x);
        const std::int64_t actual = Soft(a).RoundToInt64();
        if (expected == actual) continue;
        ++mismatches;
        ADD_FAILURE() << Show(a) << ": x87 " << expected << ", software " << actual;
    }
}

// Cases picked by hand, each a place where a rounding is easily got wrong.
TEST(SoftExtendedAgainstX87, HardCases) {
    const auto e = [](std::uint16_t se, std::uint64_t m) { return Encoding{se, m}; };
    constexpr std::uint64_t kOnes = ~0ULL, kTop = 0x8000'0000'0000'0000;
    const struct {
        Encoding a, b;
    } cases[] = {
        {e(0x3FFF, kTop), e(0x3FBF, kTop)},                      // 1 + 2^-64: a tie, to even (1)
        {e(0x3FFF, kTop | 1), e(0x3FBF, kTop)},                  // a tie, to even (up)
        {e(0x3FFF, kOnes), e(0x3FBF, kTop)},                     // the tie carries into 2^1
        {e(0x3FFF, kTop), e(0xBFBF, kTop)},                      // 1 - 2^-64: exact, one bit down
        {e(0x3FFF, kTop), e(0xBFBE, kTop | 1)},                  // the borrow past the tie
        {e(0x0000, 1), e(0x0000, 1)},                            // the smallest denormals
        {e(0x0000, kTop - 1), e(0x0000, 1)},                     // denormals add up to a normal
        {e(0x7FFE, kOnes), e(0x7FFE, kOnes)},                    // the largest: overflow
        {e(0x7FFF, kTop), e(0xFFFF, kTop)},                      // infinities of both signs
        {e(0x0000, 0), e(0x8000, 0)},                            // zeros of both signs
        {e(0x8000, 0), e(0x8000, 0)},                            // -0 with -0
        {e(0x0001, kTop), e(0x3FFE, kTop)},                      // the smallest normal halved
        {e(0x0001, kTop | 1), e(0x3FFE, kTop)},                  // ... to a tie among denormals
        {e(0x3FFF, 0xC000'0000'0000'0000), e(0x3FFF, kTop | 1)}, // 1.5 / (1 + 2^-63)
    };
    for (const auto& c : cases) {
        for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
            Agree(
                "+", a, b, [](long double x, long double y) { return x + y; },
                [](SoftExtended x, SoftExtended y) { return x + y; });
            Agree(
                "-", a, b, [](long double x, long double y) { return x - y; },
                [](SoftExtended x, SoftExtended y) { return x - y; });
            Agree(
                "*", a, b, [](long double x, long double y) { return x * y; },
                [](SoftExtended x, SoftExtended y) { return x * y; });
            Agree(
                "/", a, b, [](long double x, long double y) { return x / y; },
                [](SoftExtended x, SoftExtended y) { return x / y; });
        }
    }
}

} // namespace
} // namespace balohraf::soft_test

#endif
