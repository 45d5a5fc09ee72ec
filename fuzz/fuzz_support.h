// Helpers shared by the fuzz targets: property checks that stop the run so that libFuzzer
// keeps the input, readable dumps of texts, and the caller's x87 state around a core call.
#pragma once

#include "utf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace balohraf::fuzz {

[[noreturn]] inline void Violated(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\n==== property violated: %s\n%s\n", property, detail.c_str());
    std::fflush(stderr);
    std::abort(); // libFuzzer reports the deadly signal and saves the input
}

// The detail expression is only evaluated when the property fails.
#define FUZZ_CHECK(condition, detail)                                                              \
    ((condition) ? void() : ::balohraf::fuzz::Violated(#condition, (detail)))

// A text as C-like source: printable ASCII as is, everything else as \uXXXX.
inline std::string Quote(std::u16string_view text) {
    std::string out = "u\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + '"';
}

inline std::string Describe(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.17g (0x%016llX)", value,
                  static_cast<unsigned long long>(bits));
    return buffer;
}

inline std::string Describe(long double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg (%La)", value, value);
    return buffer;
}

// Bit-for-bit equality of the 80 significant bits (the rest of the object is padding).
inline bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}
inline bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 state a caller may leave behind when it calls into the core.
inline std::uint16_t ControlWord() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}
inline void SetControlWord(std::uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}
inline std::uint16_t ExceptionFlags() {
    std::uint16_t word;
    asm volatile("fnstsw %0" : "=a"(word) : : "memory");
    return word & 0x3F;
}
inline void RaiseInexact() {
    volatile long double one = 1, three = 3;
    volatile long double third = one / three;
    (void)third;
}

// Variant 0 is the usual state; 1 ... 7 change precision and rounding (exceptions stay
// masked), and the odd ones also leave the inexact flag raised.
inline std::uint16_t CallerControlWord(int variant) {
    static constexpr std::uint16_t kVariants[8] = {
        0x037F, // extended, nearest
        0x027F, // double, nearest
        0x007F, // single, nearest
        0x077F, // extended, down
        0x0B7F, // extended, up
        0x0F7F, // extended, toward zero
        0x0E7F, // double, toward zero
        0x087F, // single, up
    };
    return kVariants[variant & 7];
}

// The SSE state a caller may leave behind: flush-to-zero, denormals-are-zero, other
// rounding, flags raised (exceptions stay masked, so the fuzzer's own code runs on).
inline std::uint32_t Mxcsr() {
    std::uint32_t word;
    asm volatile("stmxcsr %0" : "=m"(word) : : "memory");
    return word;
}
inline void SetMxcsr(std::uint32_t word) {
    asm volatile("ldmxcsr %0" : : "m"(word) : "memory");
}
inline std::uint32_t CallerMxcsr(int variant) {
    static constexpr std::uint32_t kVariants[8] = {
        0x1F80, // nearest, no flags
        0x9FC0, // flush-to-zero and denormals-are-zero
        0x1FBF, // every flag raised
        0x7F80, // toward zero
        0x9FFF, // flush-to-zero, denormals-are-zero, every flag raised
        0x5F82, // up, denormal flag raised
        0x3FA0, // down, inexact flag raised
        0xFFC0, // toward zero, flush-to-zero, denormals-are-zero
    };
    return kVariants[variant & 7];
}

// Runs `call` (which must not throw) with the caller's x87 and SSE state of `variant`, and
// checks that the core gave back the control words and the exception flags of both exactly
// as it found them.
template <class Call> void InCallerState(int variant, Call&& call) {
    const std::uint16_t saved = ControlWord();
    const std::uint32_t savedMxcsr = Mxcsr();
    const std::uint16_t word = CallerControlWord(variant);
    const std::uint32_t mxcsr = CallerMxcsr(variant);
    SetControlWord(word);
    if (variant & 1) RaiseInexact();
    const std::uint16_t flags = ExceptionFlags();
    SetMxcsr(mxcsr);
    call();
    const std::uint32_t mxcsrAfter = Mxcsr();
    SetMxcsr(savedMxcsr);
    const std::uint16_t wordAfter = ControlWord();
    const std::uint16_t flagsAfter = ExceptionFlags();
    SetControlWord(saved);
    FUZZ_CHECK(wordAfter == word && flagsAfter == flags && mxcsrAfter == mxcsr,
               "x87 control word " + std::to_string(word) + " -> " + std::to_string(wordAfter) +
                   ", flags " + std::to_string(flags) + " -> " + std::to_string(flagsAfter) +
                   ", MXCSR " + std::to_string(mxcsr) + " -> " + std::to_string(mxcsrAfter));
}

#endif

} // namespace balohraf::fuzz
