// ParseCount and FormatFixed each try a fast path for their common inputs before the general
// one. Both halves are callable alone here, so that a test can hold each fast path to the
// general result over every input it has; nothing outside the core and its tests needs them.
#pragma once

#include "number_text.h"

#include <string_view>

namespace balohraf {

// The fast path of ParseCount: spaces, an optional sign, 1 to 15 digits, spaces. True with the
// value stored in `result` when the text has that form, false (result untouched) otherwise.
bool ParseSmallInteger(std::u16string_view text, double& result);

// The general path of ParseCount, for every text: the extended parse, then the store.
double ParseCountGeneral(std::u16string_view text, char32_t separator);

// The fast path of FormatFixed: a finite value whose fixed form has at most three integer
// digits, written as hundredths. True with `text` in `buffer`, false (nothing written) for
// every other value, which the general path writes.
bool FormatFixedHundredths(double value, char32_t separator, NumberBuffer& buffer,
                           std::u16string_view& text);

// The general path of FormatFixed, for every value: the decimal record cut and written digit
// by digit, zero included; non-finite values as words.
std::u16string_view FormatFixedGeneral(double value, char32_t separator, NumberBuffer& buffer);

} // namespace balohraf
