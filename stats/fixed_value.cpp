#include "double_bits.h"
#include "number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__x86_64__) || defined(_M_X64)
#define BALOHRAF_SSE_STATE 1
#include <xmmintrin.h>
#else
#define BALOHRAF_SSE_STATE 0
#endif

namespace balohraf {

namespace {

#if BALOHRAF_SSE_STATE
// The standard library reads the decimal with SSE arithmetic, correctly rounded only in the
// default state; like the rest of the core this gives the caller's state back untouched,
// flags included, whatever flush-to-zero, rounding or exception masks it runs with.
class DefaultSseScope {
public:
    DefaultSseScope() noexcept : saved_(_mm_getcsr()) {
        if (saved_ != kDefault) _mm_setcsr(kDefault);
    }
    ~DefaultSseScope() {
        if (_mm_getcsr() != saved_) _mm_setcsr(saved_);
    }
    DefaultSseScope(const DefaultSseScope&) = delete;
    DefaultSseScope& operator=(const DefaultSseScope&) = delete;

private:
    static constexpr std::uint32_t kDefault = 0x1F80; // all masked, to nearest, no flags
    std::uint32_t saved_;
};
#else
// Elsewhere the reading is left to the standard library in the state it finds.
struct DefaultSseScope {
    DefaultSseScope() noexcept {}
};
#endif

} // namespace

double FixedValue(double value) noexcept {
    if (!IsFiniteDouble(value)) return value;
    NumberBuffer buffer;
    const std::u16string_view text = FormatFixed(value, U'.', buffer);
    char ascii[sizeof buffer.text / sizeof buffer.text[0] + 1];
    for (std::size_t i = 0; i < text.size(); ++i)
        ascii[i] = static_cast<char>(text[i]);
    double shown = 0;
    DefaultSseScope sse;
#if defined(__EMSCRIPTEN__)
    // Its libc++ reads no floating point with from_chars; its C library's strtod, correctly
    // rounded and with no locale but "C", reads the same value (infinity above the range).
    ascii[text.size()] = '\0';
    shown = std::strtod(ascii, nullptr);
#else
    const auto [stop, error] = std::from_chars(ascii, ascii + text.size(), shown);
    if (error == std::errc::result_out_of_range) { // only ever above the double range
        const double infinity = std::numeric_limits<double>::infinity();
        return ascii[0] == '-' ? -infinity : infinity;
    }
#endif
    return shown;
}

} // namespace balohraf
