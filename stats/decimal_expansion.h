// The decimal record both formatters write from: 0.d1 d2 ... dn x 10^exponent.
#pragma once

#include "number_text.h"

#include <cstdint>
#include <string_view>

namespace balohraf {

struct DecimalRecord {
    int exponent = 0;
    bool negative = false;
    int count = 0;             // 0 means zero, which is never negative
    std::uint8_t digits[18]{}; // digit values 0 ... 9
};

// The 18-digit expansion of |value| (finite), from its extended-precision scaling, of which
// only the first `count` digits are kept (4, 16 or 18): a cut at P looks at digits up to P + 1
// and never further, so a formatter needs no more than that.
DecimalRecord ExpandDecimal(double value, int count = 18) noexcept;

// The expansion as one integer: |value| ~ digits x 10^(exponent - 18), 10^17 <= digits < 10^18.
struct DecimalInteger {
    std::int64_t digits = 0; // 0 for zero
    int exponent = 0;
};
DecimalInteger ExpandInteger(double value) noexcept;

// Keeps `keep` digits, adding one unit at that position when the first dropped digit is 5
// or more (half away from zero on the 18 digits), then drops trailing zeros.
void CutDecimal(DecimalRecord& record, int keep) noexcept;

// Appends characters to a NumberBuffer, which is long enough for every formatted number.
class NumberWriter {
public:
    explicit NumberWriter(NumberBuffer& buffer) noexcept : begin_(buffer.text), end_(begin_) {}
    void Put(char16_t c) noexcept { *end_++ = c; }
    void Put(std::u16string_view s) noexcept {
        for (char16_t c : s)
            Put(c);
    }
    void Digit(int d) noexcept { Put(static_cast<char16_t>(u'0' + d)); }
    void Separator(char32_t c) noexcept;
    std::u16string_view Text() const noexcept {
        return {begin_, static_cast<std::size_t>(end_ - begin_)};
    }

private:
    char16_t* begin_;
    char16_t* end_;
};

// "-"? d1 [separator d2 ... dn] "E" (exponent - 1), the exponent with at least
// `exponentDigits` digits, "-" when negative and never "+": 1.5e-5 -> "1.5E-5", or "1E03".
void WriteScientific(NumberWriter& out, const DecimalRecord& record, char32_t separator,
                     int exponentDigits) noexcept;

// Non-finite values never come from a parsed count; they are written as words.
void WriteNonFinite(NumberWriter& out, double value) noexcept;

} // namespace balohraf
