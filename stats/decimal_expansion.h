// The decimal record both formatters write from: 0.d1 d2 ... dn x 10^exponent.
#pragma once

#include <cstdint>

namespace balohraf {

struct DecimalRecord {
    int exponent = 0;
    bool negative = false;
    int count = 0;             // 0 means zero, which is never negative
    std::uint8_t digits[18]{}; // digit values 0 ... 9
};

// Exactly 18 digits of |value| (finite), from the extended-precision scaling of the value.
DecimalRecord ExpandDecimal(double value) noexcept;

// Keeps `keep` digits, adding one unit at that position when the first dropped digit is 5
// or more (half away from zero on the 18 digits), then drops trailing zeros.
void CutDecimal(DecimalRecord& record, int keep) noexcept;

} // namespace balohraf

#include <string>

namespace balohraf {

// "-"? d1 [separator d2 ... dn] "E" (exponent - 1), the exponent with at least
// `exponentDigits` digits, "-" when negative and never "+": 1.5e-5 -> "1.5E-5", or "1E03".
void AppendScientific(std::u16string& out, const DecimalRecord& record, char32_t separator,
                      int exponentDigits);

} // namespace balohraf
