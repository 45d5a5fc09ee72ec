#include "number_text.h"

#include <atomic>

namespace balohraf {

static std::atomic<char32_t> currentSeparator{U'.'};

char32_t DecimalSeparator() noexcept {
    return currentSeparator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char32_t separator) noexcept {
    currentSeparator.store(separator, std::memory_order_relaxed);
}

char32_t SeparatorFromSetting(std::u16string_view s) noexcept {
    if (s.size() == 1 && (s[0] < 0xD800 || s[0] >= 0xE000)) return s[0];
    if (s.size() == 2 && s[0] >= 0xD800 && s[0] < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000)
        return 0x10000 + ((char32_t(s[0]) - 0xD800) << 10) + (s[1] - 0xDC00);
    return U'.';
}

} // namespace balohraf
