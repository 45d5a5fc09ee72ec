// Floating-point environments a caller of the core may be in: x87 precision and rounding, SSE
// flush-to-zero and denormals-are-zero, unmasked exceptions, flags already raised. The core
// must give the same results in each and hand the environment back exactly as it found it.
#pragma once

// Only x86 has these units; elsewhere the tests of them are left out.
#if defined(__x86_64__) || defined(__i386__)
#define BALOHRAF_X87_CALLER_TESTS 1
#else
#define BALOHRAF_X87_CALLER_TESTS 0
#endif

#include <cstdint>
#include <cstdio>
#include <string>

#if BALOHRAF_X87_CALLER_TESTS

namespace balohraf {

struct CallerEnvironment {
    const char* name;
    std::uint16_t x87Control; // the x87 control word
    std::uint32_t mxcsr;      // the SSE control and status register, flags included
    bool x87Inexact;          // enter with the x87 inexact flag raised (needs it masked)
};

// The SSE control bits: rounding 13-14, flush-to-zero 15, denormals-are-zero 6, masks 7-12.
inline constexpr std::uint32_t kSseDefault = 0x1F80;
inline constexpr std::uint32_t kFlushToZero = 0x8000;
inline constexpr std::uint32_t kDenormalsAreZero = 0x0040;
inline constexpr std::uint32_t kSseTowardZero = 0x6000;
inline constexpr std::uint32_t kSseFlags = 0x3F;

inline constexpr CallerEnvironment kCallerEnvironments[] = {
    {"FlushToZeroAndDenormalsAreZero", 0x037F, kSseDefault | kFlushToZero | kDenormalsAreZero,
     false},
    {"SseExceptionsUnmasked", 0x037F, 0x0000, false},
    {"AllExceptionsUnmasked", 0x0340, 0x0000, false},
    {"SseTowardZeroWithEveryFlagRaised", 0x037F, kSseDefault | kSseTowardZero | kSseFlags, false},
    {"X87DoublePrecisionUpwardInexact", 0x0A7F, kSseDefault | 0x20, true},
    {"X87SinglePrecisionTowardZeroFlushToZero", 0x0C7F,
     kSseDefault | kFlushToZero | kDenormalsAreZero | kSseTowardZero, true},
};

// The state around one call, as the caller saw it before and after.
struct EnvironmentChange {
    std::uint16_t x87ControlBefore, x87ControlAfter;
    std::uint16_t x87FlagsBefore, x87FlagsAfter;
    std::uint32_t mxcsrBefore, mxcsrAfter;

    bool unchanged() const {
        return x87ControlBefore == x87ControlAfter && x87FlagsBefore == x87FlagsAfter &&
               mxcsrBefore == mxcsrAfter;
    }
    std::string Describe() const {
        char text[160];
        std::snprintf(text, sizeof text,
                      "caller's state changed: x87 control %04X -> %04X, x87 flags %02X -> %02X, "
                      "MXCSR %04X -> %04X",
                      x87ControlBefore, x87ControlAfter, x87FlagsBefore, x87FlagsAfter, mxcsrBefore,
                      mxcsrAfter);
        return text;
    }
};

namespace environment_detail {

inline std::uint16_t X87Control() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}
inline std::uint16_t X87Flags() {
    std::uint16_t word;
    asm volatile("fnstsw %0" : "=a"(word) : : "memory");
    return word & 0x3F;
}
inline std::uint32_t Mxcsr() {
    std::uint32_t word;
    asm volatile("stmxcsr %0" : "=m"(word) : : "memory");
    return word;
}

} // namespace environment_detail

// Runs `run` (which may only call the core and move texts around: no arithmetic of its own)
// in `environment`, then puts the test's own state back.
template <class Run>
EnvironmentChange RunInEnvironment(const CallerEnvironment& environment, Run&& run) {
    using namespace environment_detail;
    const std::uint16_t savedControl = X87Control();
    const std::uint32_t savedMxcsr = Mxcsr();
    asm volatile("fnclex" : : : "memory");
    asm volatile("fldcw %0" : : "m"(environment.x87Control) : "memory");
    if (environment.x87Inexact) {
        volatile long double one = 1, three = 3;
        volatile long double third = one / three;
        (void)third;
    }
    asm volatile("ldmxcsr %0" : : "m"(environment.mxcsr) : "memory");
    EnvironmentChange change{};
    change.x87ControlBefore = X87Control();
    change.x87FlagsBefore = X87Flags();
    change.mxcsrBefore = Mxcsr();
    run();
    change.mxcsrAfter = Mxcsr();
    change.x87ControlAfter = X87Control();
    change.x87FlagsAfter = X87Flags();
    asm volatile("ldmxcsr %0" : : "m"(savedMxcsr) : "memory");
    asm volatile("fnclex" : : : "memory");
    asm volatile("fldcw %0" : : "m"(savedControl) : "memory");
    return change;
}

} // namespace balohraf

#endif
