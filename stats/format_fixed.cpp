#include "decimal_expansion.h"
#include "fpu_guard.h"
#include "number_text.h"
#include "utf.h"

#include <algorithm>
#include <cmath>

namespace balohraf {

std::u16string FormatNonFinite(double value);

std::u16string FormatFixed(double value, char32_t separator) {
    if (!std::isfinite(value)) return FormatNonFinite(value);
    FpuGuard fpu;
    DecimalRecord r = ExpandDecimal(value);
    // Three significant digits, but never more than two after the separator.
    CutDecimal(r, std::min(3, r.exponent + 2));
    std::u16string out;
    out.reserve(12);
    if (r.count == 0) {
        out += u'0';
        AppendUtf16(out, separator);
        out += u"00";
        return out;
    }
    const int e = r.exponent;
    if (e > 3) { // four or more integer digits after rounding
        AppendScientific(out, r, separator, 2);
        return out;
    }
    if (r.negative) out += u'-';
    const auto digit = [&](int i) {
        return i >= 0 && i < r.count ? static_cast<char16_t>(u'0' + r.digits[i]) : u'0';
    };
    if (e <= 0) out += u'0';
    for (int i = 0; i < e; ++i)
        out += digit(i);
    AppendUtf16(out, separator);
    // Fraction digit k (1-based) is digit e + k - 1 of the record; negative indices are the
    // zeros between the separator and d1.
    out += digit(e);
    out += digit(e + 1);
    return out;
}

std::u16string FormatFixed(double value) {
    return FormatFixed(value, DecimalSeparator());
}

} // namespace balohraf
