// Puts the x87 unit into the state the core's rules assume (64-bit precision, round to
// nearest, every exception masked) for one call, and leaves control word and exception flags
// exactly as it found them. In the usual state the guard costs two loads of the status.
#pragma once

#include <cstdint>

namespace balohraf {

class FpuGuard {
public:
    FpuGuard() noexcept {
        asm volatile("fnstcw %0" : "=m"(control_));
        asm volatile("fnstsw %0" : "=am"(status_));
        if (control_ != kCoreControl) asm volatile("fldcw %0" : : "m"(kCoreControl));
    }
    ~FpuGuard() {
        std::uint16_t status;
        asm volatile("fnstsw %0" : "=am"(status));
        if ((status & kFlags) != (status_ & kFlags)) RestoreFlags();
        if (control_ != kCoreControl) asm volatile("fldcw %0" : : "m"(control_));
    }
    FpuGuard(const FpuGuard&) = delete;
    FpuGuard& operator=(const FpuGuard&) = delete;

private:
    static constexpr std::uint16_t kCoreControl = 0x037F; // extended, nearest, all masked
    static constexpr std::uint16_t kFlags = 0x3F;

    void RestoreFlags() noexcept {
        if ((status_ & kFlags) == 0) {
            asm volatile("fnclex");
            return;
        }
        struct {
            std::uint32_t words[7];
        } env; // control, status, tag, pointers
        asm volatile("fnstenv %0" : "=m"(env));
        env.words[1] = (env.words[1] & ~std::uint32_t{kFlags}) | (status_ & kFlags);
        asm volatile("fldenv %0" : : "m"(env));
    }

    std::uint16_t control_;
    std::uint16_t status_;
};

} // namespace balohraf
