#include "decimal_expansion.h"
#include "fpu_guard.h"
#include "number_text.h"
#include "utf.h"

#include <cmath>

namespace balohraf {

// Non-finite values never come from a parsed count; they are written as words, not digits.
std::u16string FormatNonFinite(double value) {
    if (std::isnan(value)) return u"NAN";
    return value < 0 ? u"-INF" : u"INF";
}

std::u16string FormatGeneral(double value, char32_t separator) {
    if (!std::isfinite(value)) return FormatNonFinite(value);
    FpuGuard fpu;
    DecimalRecord r = ExpandDecimal(value);
    CutDecimal(r, 15);
    if (r.count == 0) return u"0";
    std::u16string out;
    out.reserve(24);
    const int e = r.exponent;
    if (e > 15 || e < -3) {
        AppendScientific(out, r, separator, 1);
        return out;
    }
    if (r.negative) out += u'-';
    const auto digit = [&](int i) { return static_cast<char16_t>(u'0' + r.digits[i]); };
    if (e <= 0) {
        out += u'0';
        AppendUtf16(out, separator);
        out.append(static_cast<std::size_t>(-e), u'0');
        for (int i = 0; i < r.count; ++i)
            out += digit(i);
        return out;
    }
    for (int i = 0; i < e; ++i)
        out += i < r.count ? digit(i) : u'0';
    if (r.count > e) {
        AppendUtf16(out, separator);
        for (int i = e; i < r.count; ++i)
            out += digit(i);
    }
    return out;
}

std::u16string FormatGeneral(double value) {
    return FormatGeneral(value, DecimalSeparator());
}

} // namespace balohraf
