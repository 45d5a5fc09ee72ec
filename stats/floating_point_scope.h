// With the hardware extended type, puts the x87 unit into the state the core's rules assume (64-bit
// precision, round to nearest, every exception masked) and, on leaving, gives back control word and
// exception flags exactly as it found them. Every entry point of the core holds one; a caller
// making many calls in a row (a batch) may hold one around them all, and the inner ones then cost
// nothing. One per thread is in force at a time. The SSE unit's state is neither read nor set:
// the core runs no SSE arithmetic or comparison (see double_bits.h), so a caller's
// flush-to-zero, denormals-are-zero, unmasked exceptions and flags cannot reach it.
#pragma once

#include "extended.h"

#include <cstdint>

namespace balohraf {

#if BALOHRAF_HARDWARE_EXTENDED

class FloatingPointScope {
public:
    FloatingPointScope() noexcept : outermost_(!active) {
        if (!outermost_) return;
        active = true;
        asm volatile("fnstcw %0" : "=m"(control_));
        asm volatile("fnstsw %0" : "=am"(status_));
        if (control_ != kCoreControl) asm volatile("fldcw %0" : : "m"(kCoreControl));
    }
    ~FloatingPointScope() {
        if (!outermost_) return;
        std::uint16_t status;
        asm volatile("fnstsw %0" : "=am"(status));
        if ((status & kFlags) != (status_ & kFlags)) RestoreFlags();
        if (control_ != kCoreControl) asm volatile("fldcw %0" : : "m"(control_));
        active = false;
    }
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    static constexpr std::uint16_t kCoreControl = 0x037F; // extended, nearest, all masked
    static constexpr std::uint16_t kFlags = 0x3F;
    static inline thread_local bool active = false;

    void RestoreFlags() noexcept {
        if ((status_ & kFlags) == 0) {
            asm volatile("fnclex");
            return;
        }
        struct {
            std::uint32_t words[7]; // control, status, tag, instruction and operand pointers
        } env;
        asm volatile("fnstenv %0" : "=m"(env));
        env.words[1] = (env.words[1] & ~std::uint32_t{kFlags}) | (status_ & kFlags);
        asm volatile("fldenv %0" : : "m"(env));
    }

    bool outermost_;
    std::uint16_t control_ = 0;
    std::uint16_t status_ = 0;
};

#else

// The software type reads and sets no floating-point state: nothing to guard.
class FloatingPointScope {
public:
    FloatingPointScope() noexcept {}
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;
};

#endif

} // namespace balohraf
