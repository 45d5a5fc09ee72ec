/*
 * Turns the separator setting into one character, "." when it cannot.
 */
#include "number_text.h"
#include "utf.h"

namespace balohraf {

char32_t DecimalSeparator(std::u16string_view setting) noexcept {
    return SingleCodePoint(setting).value_or(U'.');
}

} // namespace balohraf
