#include "decimal_expansion.h"
#include "floating_point_scope.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>

namespace balohraf {

std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer) {
    NumberWriter out(buffer);
    if (!std::isfinite(value)) {
        WriteNonFinite(out, value);
        return out.Text();
    }
    FloatingPointScope fpu;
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

std::u16string FormatFixed(double value) {
    return FormatFixed(value, DecimalSeparator());
}

} // namespace balohraf
