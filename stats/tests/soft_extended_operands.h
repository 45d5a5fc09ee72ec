// Random operands of the extended format for holding the software type to the x87 unit: a
// deterministic generator that favours the cases where a rounding can go wrong, shared by
// the differential test and the fuzz target.
#pragma once

#include "soft_extended.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace balohraf::soft_test {

// SplitMix64: the same sequence from a seed on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) noexcept : state_(seed) {}
    std::uint64_t Next() noexcept {
        std::uint64_t z = (state_ += 0x9E37'79B9'7F4A'7C15);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
        return z ^ (z >> 31);
    }
    unsigned Below(unsigned n) noexcept { return static_cast<unsigned>(Next() % n); }

private:
    std::uint64_t state_;
};

// A significand with the integer bit set, of one of the shapes that make ties and carries:
// random, all ones in its top bits (a carry ripples out of it), few bits set (exact products
// and quotients, ties one bit below), or random above a run of zeros.
inline std::uint64_t Significand(Random& r) noexcept {
    constexpr std::uint64_t kTop = 0x8000'0000'0000'0000;
    const std::uint64_t bits = r.Next();
    switch (r.Below(6)) {
    case 0:
        return ~0ULL << r.Below(64);
    case 1:
        return kTop | (1ULL << r.Below(63)) | (1ULL << r.Below(63));
    case 2:
        return (kTop | bits) & (~0ULL << r.Below(64));
    case 3:
        return kTop | (bits & 0xFFF) | (~0ULL << r.Below(64)); // ones above a few low bits
    default:
        return kTop | bits;
    }
}

// An encoding of the format, as sign-exponent word and significand, never a NaN: zeros,
// infinities, denormals, the ends of the range, and exponents near `near` (so that sums
// align their operands closely and products and quotients land near the range's ends).
struct Encoding {
    std::uint16_t signExponent = 0;
    std::uint64_t significand = 0;
};

inline Encoding Operand(Random& r, int near) noexcept {
    const std::uint16_t sign = r.Below(2) ? 0x8000 : 0;
    const auto make = [&](int field, std::uint64_t significand) {
        return Encoding{static_cast<std::uint16_t>(sign | field), significand};
    };
    // One draw a statement, in the order GCC on x86-64 has always made them: the order of a
    // call's arguments, or of an operator's operands, is the compiler's to choose, and Clang
    // (Emscripten) chooses another.
    switch (r.Below(16)) {
    case 0: // a zero
        return make(0, 0);
    case 1: // an infinity
        return make(0x7FFF, 0x8000'0000'0000'0000);
    case 2: { // a denormal
        const std::uint64_t significand = Significand(r);
        return make(0, significand >> (1 + r.Below(63)));
    }
    case 3: { // the smallest normals
        const std::uint64_t significand = Significand(r);
        return make(static_cast<int>(1 + r.Below(3)), significand);
    }
    case 4: { // the largest
        const std::uint64_t significand = Significand(r);
        return make(static_cast<int>(0x7FFE - r.Below(3)), significand);
    }
    case 5:
    case 6: {
        const std::uint64_t significand = Significand(r);
        return make(static_cast<int>(1 + r.Below(0x7FFE)), significand);
    }
    default: {
        int field = near + static_cast<int>(r.Below(141)) - 70;
        field = field < 1 ? 1 : field > 0x7FFE ? 0x7FFE : field;
        return make(field, Significand(r));
    }
    }
}

// A random exponent field for the first operand: anywhere, near the bias (values the core
// meets), or near the ends where sums, products and quotients overflow or go denormal.
inline int NearField(Random& r) noexcept {
    switch (r.Below(4)) {
    case 0:
        return 16383 + static_cast<int>(r.Below(129)) - 64;
    case 1:
        return static_cast<int>(1 + r.Below(80));
    case 2:
        return static_cast<int>(0x7FFE - r.Below(80));
    default:
        return static_cast<int>(1 + r.Below(0x7FFE));
    }
}

inline SoftExtended Soft(Encoding e) noexcept {
    return SoftExtended::FromBits(e.signExponent, e.significand);
}

} // namespace balohraf::soft_test
