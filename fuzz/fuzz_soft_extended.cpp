// The software extended type and the x87 unit driven through the same operations, bit for bit.
// The input is four 10-byte registers (significand little-endian, then the sign-exponent
// word; the integer bit is set or cleared to make each a canonical encoding, and a NaN
// becomes an infinity), then a program of 2-byte instructions: the low 3 bits of the first
// byte the operation (+ - * / compare, store to double and load back, round to an integer,
// load from the second byte as a small integer), bits 3-4 the destination register and bits
// 5-6 the first source; the second source is bits 0-1 of the second byte. Results must
// agree in every bit; a NaN only in being one, since the unit's choice between two NaN
// operands is no part of what the core relies on.
#include "fuzz_support.h"
#include "soft_extended.h"

#include "bit_cast.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace balohraf::fuzz {
namespace {

struct Pair {
    long double hard = 0;
    SoftExtended soft;
};

std::uint16_t SignExponent(long double x) {
    std::uint16_t se;
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
    return se;
}
std::uint64_t Significand(long double x) {
    std::uint64_t m;
    std::memcpy(&m, &x, 8);
    return m;
}

std::string Show(const Pair& p) {
    char text[96];
    std::snprintf(text, sizeof text, "x87 %04X:%016llX, software %04X:%016llX",
                  SignExponent(p.hard), static_cast<unsigned long long>(Significand(p.hard)),
                  p.soft.SignExponent(), static_cast<unsigned long long>(p.soft.Significand()));
    return text;
}

void Check(const Pair& p, const char* what) {
    const bool bothNaN = p.hard != p.hard && p.soft.IsNaN();
    FUZZ_CHECK(bothNaN || (SignExponent(p.hard) == p.soft.SignExponent() &&
                           Significand(p.hard) == p.soft.Significand()),
               std::string(what) + ": " + Show(p));
}

Pair Load(const std::uint8_t* bytes) {
    std::uint64_t m;
    std::uint16_t se;
    std::memcpy(&m, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    if ((se & 0x7FFF) == 0)
        m &= ~(1ULL << 63); // a denormal, not a pseudo-denormal
    else
        m |= 1ULL << 63;                         // a normal, not an unnormal
    if ((se & 0x7FFF) == 0x7FFF) m = 1ULL << 63; // an infinity
    Pair p;
    std::memcpy(&p.hard, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&p.hard) + 8, &se, 2);
    p.soft = SoftExtended::FromBits(se, m);
    return p;
}

} // namespace
} // namespace balohraf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace balohraf;
    using namespace balohraf::fuzz;
    if (size < 40) return 0;
    Pair r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = Load(data + 10 * i);
    for (std::size_t at = 40; at + 2 <= size; at += 2) {
        const int op = data[at] & 7, d = (data[at] >> 3) & 3, a = (data[at] >> 5) & 3;
        const int b = data[at + 1] & 3;
        const volatile long double x = r[a].hard, y = r[b].hard;
        const SoftExtended u = r[a].soft, v = r[b].soft;
        switch (op) {
        case 0:
            r[d] = {x + y, u + v};
            Check(r[d], "+");
            break;
        case 1:
            r[d] = {x - y, u - v};
            Check(r[d], "-");
            break;
        case 2:
            r[d] = {x * y, u * v};
            Check(r[d], "*");
            break;
        case 3:
            r[d] = {x / y, u / v};
            Check(r[d], "/");
            break;
        case 4: {
            const int hard = (x < y) | (x <= y) << 1 | (x == y) << 2 | (x > y) << 3;
            const int soft = (u < v) | (u <= v) << 1 | (u == v) << 2 | (u > v) << 3;
            FUZZ_CHECK(hard == soft, "compare " + Show(r[a]) + " with " + Show(r[b]));
            break;
        }
        case 5: { // the store to double, and the double loaded back
            const volatile double hard = x;
            const double soft = u.ToDouble();
            FUZZ_CHECK(BitCast<std::uint64_t>(static_cast<double>(hard)) ==
                               BitCast<std::uint64_t>(soft) ||
                           (hard != hard && soft != soft),
                       "store of " + Show(r[a]));
            r[d] = {static_cast<long double>(hard), SoftExtended(soft)};
            Check(r[d], "load of a double");
            break;
        }
        case 6: { // fistp, for |x| < 2^63
            const long double value = x;
            if (!(value < 0x1p63L && value > -0x1p63L)) break;
            std::int64_t hard;
            asm("fistpll %0" : "=m"(hard) : "t"(value) : "st");
            FUZZ_CHECK(hard == u.RoundToInt64(), "round of " + Show(r[a]));
            break;
        }
        default: { // a small integer, as the parse's digits are
            const int n = static_cast<std::int8_t>(data[at + 1]);
            r[d] = {static_cast<long double>(n), SoftExtended(n)};
            Check(r[d], "integer");
            break;
        }
        }
    }
    return 0;
}
