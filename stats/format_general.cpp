/*
 * Turns a double into its shortest plain or scientific text of at most 15 significant digits, by
 * cutting a decimal record and placing the separator by its exponent.
 */
#include "decimal_expansion.h"
#include "double_bits.h"
#include "floating_point_scope.h"
#include "number_text.h"

#include <cmath>

namespace balohraf {

std::u16string_view FormatGeneral(double value, char32_t separator, NumberBuffer& buffer) {
    NumberWriter out(buffer);
    if (!IsFiniteDouble(value)) {
        WriteNonFinite(out, value);
        return out.Text();
    }
    FloatingPointScope fpu;
    DecimalRecord r = ExpandDecimal(value, 16);
    CutDecimal(r, 15);
    // Returns before the sign is written, so a zero never shows a minus.
    if (r.count == 0) {
        out.Put(u'0');
        return out.Text();
    }
    // Read only after the cut, whose rounding can carry: 999999999999999.9 becomes 0.1 x 10^16 and
    // goes out as "1E15".
    const int e = r.exponent;
    if (e > 15 || e < -3) {
        WriteScientific(out, r, separator, 1);
        return out.Text();
    }
    if (r.negative) out.Put(u'-');
    if (e <= 0) {
        out.Put(u'0');
        out.Separator(separator);
        // One zero per step of e below zero: 0.0001 is 0.1 x 10^-3, giving "0.0001".
        for (int i = e; i < 0; ++i)
            out.Put(u'0');
        for (int i = 0; i < r.count; ++i)
            out.Digit(r.digits[i]);
        return out.Text();
    }
    for (int i = 0; i < e; ++i)
        out.Digit(i < r.count ? r.digits[i] : 0);
    if (r.count > e) {
        out.Separator(separator);
        for (int i = e; i < r.count; ++i)
            out.Digit(r.digits[i]);
    }
    return out.Text();
}

std::u16string FormatGeneral(double value, char32_t separator) {
    NumberBuffer buffer;
    // Copies the text, since the view points into the local buffer.
    return std::u16string(FormatGeneral(value, separator, buffer));
}

} // namespace balohraf
