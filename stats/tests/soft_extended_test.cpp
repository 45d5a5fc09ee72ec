// The software extended type against the x87 unit, bit for bit, on random operands that
// favour the hard cases (soft_extended_operands.h), and on a table of cases picked by hand.
// The unit runs in its default state on Linux: 64-bit precision, to nearest, all masked.
// BALOHRAF_DIFFERENTIAL_OPERATIONS in the environment sets the operations per kind.
// Where there is no unit (aarch64, WebAssembly) the type is held to digests of the unit's
// results recorded on x86, which the x86 run checks against the unit itself.
#include "soft_extended_operands.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define BALOHRAF_X87_UNIT 1
#else
#define BALOHRAF_X87_UNIT 0
#endif

namespace balohraf::soft_test {
namespace {

Encoding Bits(SoftExtended x) {
    return {x.SignExponent(), x.Significand()};
}

// The operands of each kind of operation, drawn the same on every platform.

// A pair for a binary operation: `kind` 0 for sums, 1 for products, 2 for quotients.
std::pair<Encoding, Encoding> DrawPair(Random& r, int kind) {
    const int field = NearField(r);
    const Encoding a = Operand(r, field);
    // Sums align the second operand with the first; products and quotients aim at a
    // result near any exponent, the ends of the range included.
    const int target = NearField(r);
    const int aField = a.signExponent & 0x7FFF;
    const int near = kind == 0   ? aField
                     : kind == 1 ? target - aField + 16383
                                 : aField - target + 16383;
    return {a, Operand(r, near)};
}

// Half the pairs compare a value with itself or its negation.
std::pair<Encoding, Encoding> DrawComparedPair(Random& r) {
    auto [a, b] = DrawPair(r, 0);
    if (b.significand & 1) b = a;
    if (b.significand & 2) b.signExponent ^= 0x8000;
    return {a, b};
}

// An operand for the store to double, aimed at the double's range and its ends.
Encoding DrawStored(Random& r) {
    const int ends[] = {16383, 16383 + 1023, 16383 - 1022, 16383 - 1074, 16383 - 1076};
    Encoding a = Operand(r, ends[r.Below(5)]);
    if (r.Below(4) == 0) // a tie or a near tie at the double's last bit
        a.significand = (a.significand & ~0x7FFULL) | (0x400 + r.Below(3) - 1);
    return a;
}

// The bits of a double and of 64-bit integers to convert from.
std::uint64_t DrawConverted(Random& r) {
    std::uint64_t bits = r.Next();
    if (r.Below(2)) bits >>= r.Below(64); // small integers and subnormal doubles
    return bits;
}

// An operand for the rounding to a 64-bit integer, mostly below 2^63, with halves below its
// last integer bit. Operand() sets the integer bit of every non-zero field, so the field
// alone tells whether |x| < 2^63.
Encoding DrawRounded(Random& r) {
    Encoding a = Operand(r, 16383 + 30);
    if ((a.signExponent & 0x7FFF) >= 16383 + 63) a.signExponent -= 64;
    if (r.Below(3) == 0) a.significand |= 0x8000'0000'0000'0000 >> (r.Below(63) + 1);
    return a;
}

bool BelowTwoTo63(Encoding a) {
    return (a.signExponent & 0x7FFF) < 16383 + 63;
}

// 2^63 - 1/2, either sign, rounds to the even 2^63: -2^63, or out of range for +2^63.
constexpr Encoding kJustBelowTwoTo63[] = {{0x403D, ~0ULL}, {0xC03D, ~0ULL}};

// Pairs picked by hand, each a place where a rounding is easily got wrong; each operation
// runs on them both ways round.
struct HardCase {
    Encoding a, b;
};
constexpr std::uint64_t kOnes = ~0ULL, kTop = 0x8000'0000'0000'0000;
constexpr HardCase kHardCases[] = {
    {{0x3FFF, kTop}, {0x3FBF, kTop}},                      // 1 + 2^-64: a tie, to even (1)
    {{0x3FFF, kTop | 1}, {0x3FBF, kTop}},                  // a tie, to even (up)
    {{0x3FFF, kOnes}, {0x3FBF, kTop}},                     // the tie carries into 2^1
    {{0x3FFF, kTop}, {0xBFBF, kTop}},                      // 1 - 2^-64: exact, one bit down
    {{0x3FFF, kTop}, {0xBFBE, kTop | 1}},                  // the borrow past the tie
    {{0x0000, 1}, {0x0000, 1}},                            // the smallest denormals
    {{0x0000, kTop - 1}, {0x0000, 1}},                     // denormals add up to a normal
    {{0x7FFE, kOnes}, {0x7FFE, kOnes}},                    // the largest: overflow
    {{0x7FFF, kTop}, {0xFFFF, kTop}},                      // infinities of both signs
    {{0x0000, 0}, {0x8000, 0}},                            // zeros of both signs
    {{0x8000, 0}, {0x8000, 0}},                            // -0 with -0
    {{0x0001, kTop}, {0x3FFE, kTop}},                      // the smallest normal halved
    {{0x0001, kTop | 1}, {0x3FFE, kTop}},                  // ... to a tie among denormals
    {{0x3FFF, 0xC000'0000'0000'0000}, {0x3FFF, kTop | 1}}, // 1.5 / (1 + 2^-63)
};

#if BALOHRAF_X87_UNIT

std::string Show(Encoding e) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, e.signExponent, e.significand);
    return text;
}

bool Same(Encoding a, Encoding b) {
    return a.signExponent == b.signExponent && a.significand == b.significand;
}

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

// Rounding to a 64-bit integer as the unit does it, ties to even.
std::int64_t Fistp(long double x) {
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
}

std::uint64_t Operations() {
    if (const char* text = std::getenv("BALOHRAF_DIFFERENTIAL_OPERATIONS"))
        return std::strtoull(text, nullptr, 10);
    return BALOHRAF_DIFFERENTIAL_OPERATIONS;
}

// Runs `check` on `Operations()` operand pairs of a kind (as DrawPair, or 3 for comparisons)
// and stops at the tenth mismatch.
template <class Check> void Differential(std::uint64_t seed, int kind, Check&& check) {
    Random r(seed);
    int mismatches = 0;
    const std::uint64_t n = Operations();
    for (std::uint64_t i = 0; i < n && mismatches < 10; ++i) {
        const auto [a, b] = kind == 3 ? DrawComparedPair(r) : DrawPair(r, kind);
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
    Differential(5, 3, [](Encoding a, Encoding b) {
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

// The store to double: one rounding, subnormals and overflow included.
TEST(SoftExtendedAgainstX87, StoreToDouble) {
    Random r(6);
    int mismatches = 0;
    for (std::uint64_t i = 0, n = Operations(); i < n && mismatches < 10; ++i) {
        const Encoding a = DrawStored(r);
        volatile long double x = Hard(a);
        const double expected = x;
        const double actual = Soft(a).ToDouble();
        if (BitCast<std::uint64_t>(expected) == BitCast<std::uint64_t>(actual)) continue;
        ++mismatches;
        ADD_FAILURE() << Show(a) << ": x87 " << BitCast<std::uint64_t>(expected) << ", software "
                      << BitCast<std::uint64_t>(actual);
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
        const std::uint64_t bits = DrawConverted(r);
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
    for (const Encoding justBelow : kJustBelowTwoTo63)
        EXPECT_EQ(Soft(justBelow).RoundToInt64(), Fistp(Hard(justBelow))) << Show(justBelow);
    Random r(8);
    int mismatches = 0;
    for (std::uint64_t i = 0, n = Operations(); i < n && mismatches < 10; ++i) {
        const Encoding a = DrawRounded(r);
        const long double x = Hard(a);
        const bool below = x < 0x1p63L && x > -0x1p63L;
        EXPECT_EQ(BelowTwoTo63(a), below) << Show(a);
        if (!below) continue;
        const std::int64_t expected = Fistp(x);
        const std::int64_t actual = Soft(a).RoundToInt64();
        if (expected == actual) continue;
        ++mismatches;
        ADD_FAILURE() << Show(a) << ": x87 " << expected << ", software " << actual;
    }
}

TEST(SoftExtendedAgainstX87, HardCases) {
    for (const HardCase& c : kHardCases) {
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

// The unit, as the recorded digests below compute with it.
struct X87Unit {
    using Value = long double;
    static Value Load(Encoding e) {
        volatile long double x = Hard(e);
        return x;
    }
    static Encoding Store(Value x) { return Bits(x); }
    static double ToDouble(Value x) {
        volatile long double v = x;
        return static_cast<double>(v);
    }
    static Value FromDouble(double d) {
        volatile double v = d;
        return v;
    }
    static Value FromInt64(std::int64_t n) {
        volatile std::int64_t v = n;
        return static_cast<long double>(v);
    }
    static Value FromUint64(std::uint64_t n) {
        volatile std::uint64_t v = n;
        return static_cast<long double>(v);
    }
    static std::int64_t RoundToInt64(Value x) { return Fistp(x); }
};

#endif

// The software type, as the recorded digests below compute with it.
struct SoftUnit {
    using Value = SoftExtended;
    static Value Load(Encoding e) { return Soft(e); }
    static Encoding Store(Value x) { return Bits(x); }
    static double ToDouble(Value x) { return x.ToDouble(); }
    static Value FromDouble(double d) { return SoftExtended(d); }
    static Value FromInt64(std::int64_t n) { return SoftExtended(static_cast<long long>(n)); }
    static Value FromUint64(std::uint64_t n) {
        return SoftExtended(static_cast<unsigned long long>(n));
    }
    static std::int64_t RoundToInt64(Value x) { return x.RoundToInt64(); }
};

// Results folded into 64 bits. Each step is a bijection of the state for a given word, and of
// the word for a given state, so a single result that differs always changes the digest.
class Digest {
public:
    void Add(std::uint64_t word) noexcept {
        std::uint64_t z = state_ ^ word;
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
        state_ = z ^ (z >> 31);
    }
    void Add(Encoding e) noexcept {
        Add(e.signExponent);
        Add(e.significand);
    }
    std::uint64_t Value() const noexcept { return state_; }

private:
    std::uint64_t state_ = 0;
};

enum class Kind {
    Addition,
    Subtraction,
    Multiplication,
    Division,
    Comparison,
    StoreToDouble,
    FromDoubleAndIntegers,
    RoundToInteger,
    HardCases
};

// The digest of `n` draws of a kind, from the same seeds and draws as the differential test.
template <class Unit> std::uint64_t DigestOf(const Kind kind, std::uint64_t n) {
    using V = typename Unit::Value;
    Digest digest;
    const auto binary = [&](Kind operation, Encoding a, Encoding b) {
        const V x = Unit::Load(a), y = Unit::Load(b);
        switch (operation) {
        case Kind::Addition:
            return digest.Add(Unit::Store(x + y));
        case Kind::Subtraction:
            return digest.Add(Unit::Store(x - y));
        case Kind::Multiplication:
            return digest.Add(Unit::Store(x * y));
        case Kind::Division:
            return digest.Add(Unit::Store(x / y));
        default:
            return digest.Add((x < y) | (x <= y) << 1 | (x == y) << 2 | (x > y) << 3);
        }
    };
    Random r(static_cast<std::uint64_t>(kind) + 1);
    switch (kind) {
    case Kind::Addition:
    case Kind::Subtraction:
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto [a, b] = DrawPair(r, 0);
            binary(kind, a, b);
        }
        break;
    case Kind::Multiplication:
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto [a, b] = DrawPair(r, 1);
            binary(kind, a, b);
        }
        break;
    case Kind::Division:
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto [a, b] = DrawPair(r, 2);
            binary(kind, a, b);
        }
        break;
    case Kind::Comparison:
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto [a, b] = DrawComparedPair(r);
            binary(kind, a, b);
        }
        break;
    case Kind::StoreToDouble:
        for (std::uint64_t i = 0; i < n; ++i)
            digest.Add(BitCast<std::uint64_t>(Unit::ToDouble(Unit::Load(DrawStored(r)))));
        break;
    case Kind::FromDoubleAndIntegers:
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t bits = DrawConverted(r);
            digest.Add(Unit::Store(Unit::FromDouble(BitCast<double>(bits))));
            digest.Add(Unit::Store(Unit::FromInt64(static_cast<std::int64_t>(bits))));
            digest.Add(Unit::Store(Unit::FromUint64(bits)));
        }
        break;
    case Kind::RoundToInteger:
        for (const Encoding justBelow : kJustBelowTwoTo63)
            digest.Add(static_cast<std::uint64_t>(Unit::RoundToInt64(Unit::Load(justBelow))));
        for (std::uint64_t i = 0; i < n; ++i) {
            const Encoding a = DrawRounded(r);
            if (BelowTwoTo63(a))
                digest.Add(static_cast<std::uint64_t>(Unit::RoundToInt64(Unit::Load(a))));
        }
        break;
    case Kind::HardCases:
        for (const HardCase& c : kHardCases) {
            for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
                for (const Kind operation :
                     {Kind::Addition, Kind::Subtraction, Kind::Multiplication, Kind::Division}) {
                    binary(operation, a, b);
                }
            }
        }
        break;
    }
    return digest.Value();
}

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
    return text;
}

// The unit's results on the first draws of each kind, as digests recorded on x86-64. They hold
// the software type to the unit where there is none; where there is one, the unit's own
// digests are checked against them too, so that they can only be the unit's.
constexpr std::uint64_t kRecordedOperations = 1'000'000;

struct Recorded {
    const char* name;
    Kind kind;
    std::uint64_t digest;
};

constexpr Recorded kRecorded[] = {
    {"Addition", Kind::Addition, 0x38DD'F102'78C0'23A5},
    {"Subtraction", Kind::Subtraction, 0x4975'A844'F706'A6F9},
    {"Multiplication", Kind::Multiplication, 0x4A0B'3DC7'0DD9'21E5},
    {"Division", Kind::Division, 0xE9E1'6F50'E024'5F25},
    {"Comparison", Kind::Comparison, 0x704E'1065'4B43'554A},
    {"StoreToDouble", Kind::StoreToDouble, 0x5EAB'6C61'1E12'6FF3},
    {"FromDoubleAndIntegers", Kind::FromDoubleAndIntegers, 0x1CF8'9CA5'4E8F'8BA9},
    {"RoundToInteger", Kind::RoundToInteger, 0xFCFD'CF83'8BA5'DAA1},
    {"HardCases", Kind::HardCases, 0x1611'20EA'0189'EE25},
};

void PrintTo(const Recorded& recorded, std::ostream* out) {
    *out << recorded.name;
}

class SoftExtendedAsRecorded : public testing::TestWithParam<Recorded> {};

TEST_P(SoftExtendedAsRecorded, GivesTheUnitsDigest) {
    const Recorded& recorded = GetParam();
    EXPECT_EQ(Hex(DigestOf<SoftUnit>(recorded.kind, kRecordedOperations)), Hex(recorded.digest))
        << "the software type";
#if BALOHRAF_X87_UNIT
    EXPECT_EQ(Hex(DigestOf<X87Unit>(recorded.kind, kRecordedOperations)), Hex(recorded.digest))
        << "the x87 unit";
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SoftExtendedAsRecorded, testing::ValuesIn(kRecorded),
                         [](const testing::TestParamInfo<Recorded>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace balohraf::soft_test
