#include "decimal_expansion.h"
#include "double_bits.h"
#include "floating_point_scope.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>

namespace balohraf {

namespace {

std::u16string_view WriteZero(NumberWriter& out, char32_t separator) {
    out.Put(u'0');
    out.Separator(separator);
    out.Put(u"00");
    return out.Text();
}

// hundredths < 100000 as "i.ff".
void WriteHundredths(NumberWriter& out, std::uint32_t hundredths, char32_t separator) {
    const std::uint32_t whole = hundredths / 100, fraction = hundredths % 100;
    if (whole >= 100) out.Digit(static_cast<int>(whole / 100));
    if (whole >= 10) out.Digit(static_cast<int>(whole / 10 % 10));
    out.Digit(static_cast<int>(whole % 10));
    out.Separator(separator);
    out.Digit(static_cast<int>(fraction / 10));
    out.Digit(static_cast<int>(fraction % 10));
}

} // namespace

std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer) {
    NumberWriter out(buffer);
    if (!IsFiniteDouble(value)) {
        WriteNonFinite(out, value);
        return out.Text();
    }
    FloatingPointScope fpu;
    if (const auto [n, e] = ExpandInteger(value); e <= 3) {
        // The cut at P = min(3, e + 2) on the first four digits, half up, leaves q with
        // value q x 10^(e - P), written as hundredths. What rounds to 1000 or more goes on
        // to the scientific form below.
        static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000};
        const int keep = std::min(3, e + 2);
        if (keep < 0 || n == 0) return WriteZero(out, separator);
        const auto leading = static_cast<std::uint32_t>(n / 100'000'000'000'000);
        const std::uint32_t dropped = kPower[4 - keep];
        std::uint32_t q = leading / dropped;
        q += leading % dropped >= dropped / 2 ? 1 : 0; // the first dropped digit is 5 or more
        const std::uint32_t hundredths = q * kPower[e - keep + 2];
        if (hundredths == 0) return WriteZero(out, separator);
        if (hundredths < 100'000) {
            if (IsNegativeDouble(value)) out.Put(u'-');
            WriteHundredths(out, hundredths, separator);
            return out.Text();
        }
    }
    DecimalRecord r = ExpandDecimal(value, 4);
    // Three significant digits, but never more than two after the separator.
    CutDecimal(r, std::min(3, r.exponent + 2));
    if (r.count == 0) {
        out.Put(u'0');
        out.Separator(separator);
        out.Put(u"00");
        return out.Text();
    }
    const int e = r.exponent;
    if (e > 3) { // four or more integer digits after rounding
        WriteScientific(out, r, separator, 2);
        return out.Text();
    }
    if (r.negative) out.Put(u'-');
    // Digit i of the record, zero outside it: the zeros between the separator and d1 when
    // e < 0, the padding after the last digit otherwise.
    const auto digit = [&](int i) { return i >= 0 && i < r.count ? r.digits[i] : 0; };
    if (e <= 0) out.Put(u'0');
    for (int i = 0; i < e; ++i)
        out.Digit(digit(i));
    out.Separator(separator);
    out.Digit(digit(e));
    out.Digit(digit(e + 1));
    return out.Text();
}

std::u16string FormatFixed(double value, char32_t separator) {
    NumberBuffer buffer;
    return std::u16string(FormatFixed(value, separator, buffer));
}

} // namespace balohraf
