// Reading and writing numbers as the text of an edit box.
//
// Texts are UTF-16 (what the window's fields hold); the decimal separator is one Unicode
// code point. Every function has an overload taking the separator explicitly, which is safe
// from any thread; the short forms use the process-wide DecimalSeparator().
#pragma once

#include "extended.h"

#include <string>
#include <string_view>

namespace balohraf {

// The separator used by the short forms; "." until set. Thread-safe.
char32_t DecimalSeparator() noexcept;
void SetDecimalSeparator(char32_t separator) noexcept;

// The locale's setting is used only when it is exactly one character; otherwise ".".
char32_t SeparatorFromSetting(std::u16string_view setting) noexcept;

// Parses a field's text in extended precision, or throws ConversionError.
//   " 7 " -> 7, "+3" -> 3, "1E" -> 1, "5," -> 5 (sep ","), "-0" -> -0, "1e-400" -> 0
//   "", "-", "1 000", "1e5000", "\t1" -> ConversionError
// "1e400" parses; storing it with StoreDouble throws "Floating point overflow".
long double ParseNumber(std::u16string_view text, char32_t separator);
long double ParseNumber(std::u16string_view text);

// ParseNumber followed by the store into a double that every caller makes at once.
double ParseCount(std::u16string_view text, char32_t separator);
double ParseCount(std::u16string_view text);

// Room for the longest text either formatter writes; the forms that take one allocate nothing.
struct NumberBuffer {
    char16_t text[32];
};

// General form, at most 15 significant digits: 2.5 -> "2.5", 1e-5 -> "1E-5", 1e15 -> "1E15".
std::u16string FormatGeneral(double value, char32_t separator);
std::u16string FormatGeneral(double value);
std::u16string_view FormatGeneral(double value, char32_t separator, NumberBuffer& buffer);

// At most 3 significant digits, exactly 2 decimals: 100/3 -> "33.30", 3.125 -> "3.13",
// 0.0049 -> "0.00"; from 999.5 up scientific: 999.5 -> "1E03", 12345 -> "1.23E04".
std::u16string FormatFixed(double value, char32_t separator);
std::u16string FormatFixed(double value);
std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer);

} // namespace balohraf
