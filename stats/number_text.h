// Reading and writing numbers as the text of an edit box.
//
// Texts are UTF-16 (what the window's fields hold); the decimal separator is one Unicode
// code point, carried by a NumberText value: each front end owns one, built from its
// locale or from a character, so nothing here depends on mutable global state.
#pragma once

#include "extended.h"

#include <string>
#include <string_view>

namespace balohraf {

// The decimal separator a locale's setting yields: the setting when it is exactly one
// character, "." otherwise (longer, empty or unreadable).
char32_t DecimalSeparator(std::u16string_view setting) noexcept;

// Parses a field's text in extended precision, or throws ConversionError.
//   " 7 " -> 7, "+3" -> 3, "1E" -> 1, "5," -> 5 (sep ","), "-0" -> -0, "1e-400" -> 0
//   "", "-", "1 000", "1e5000", "\t1" -> ConversionError
// "1e400" parses; storing it with StoreDouble throws "Floating point overflow".
Extended ParseNumber(std::u16string_view text, char32_t separator);

// ParseNumber followed by the store into a double that every caller makes at once.
double ParseCount(std::u16string_view text, char32_t separator);

// Room for the longest text either formatter writes; the forms that take one allocate nothing.
struct NumberBuffer {
    char16_t text[32];
};

// General form, at most 15 significant digits: 2.5 -> "2.5", 1e-5 -> "1E-5", 1e15 -> "1E15".
std::u16string FormatGeneral(double value, char32_t separator);
std::u16string_view FormatGeneral(double value, char32_t separator, NumberBuffer& buffer);

// At most 3 significant digits, exactly 2 decimals: 100/3 -> "33.30", 3.125 -> "3.13",
// 0.0049 -> "0.00"; from 999.5 up scientific: 999.5 -> "1E03", 12345 -> "1.23E04".
std::u16string FormatFixed(double value, char32_t separator);
std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer);

// The number FormatFixed's text shows, as a reader of that text gets it: the double nearest
// to the decimal it writes with ".". 100/3 -> "33.30" -> 33.3, 999.5 -> "1E03" -> 1000,
// 12345 -> "1.23E04" -> 12300. A text beyond the double range ("1.8E308") shows +-infinity;
// NaN and infinities come back as they are. Spreadsheet cells and JSON numbers hold this.
double FixedValue(double value) noexcept;

// Number text with one decimal separator, used alike for reading and writing. A value: safe
// to copy and to use from any thread.
class NumberText {
public:
    constexpr explicit NumberText(char32_t separator = U'.') noexcept : separator_(separator) {}
    // From a locale's decimal-separator setting, by the rule of DecimalSeparator.
    static NumberText FromLocaleSetting(std::u16string_view setting) noexcept {
        return NumberText(DecimalSeparator(setting));
    }

    constexpr char32_t Separator() const noexcept { return separator_; }

    Extended Parse(std::u16string_view text) const { return ParseNumber(text, separator_); }
    double ParseCount(std::u16string_view text) const {
        return balohraf::ParseCount(text, separator_);
    }
    std::u16string WriteGeneral(double value) const { return FormatGeneral(value, separator_); }
    std::u16string_view WriteGeneral(double value, NumberBuffer& buffer) const {
        return FormatGeneral(value, separator_, buffer);
    }
    std::u16string WriteFixed(double value) const { return FormatFixed(value, separator_); }
    std::u16string_view WriteFixed(double value, NumberBuffer& buffer) const {
        return FormatFixed(value, separator_, buffer);
    }

    friend constexpr bool operator==(NumberText, NumberText) noexcept = default;

private:
    char32_t separator_;
};

} // namespace balohraf
