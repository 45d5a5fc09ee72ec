/*
 * Writes a decimal record in scientific form, or the name of a non-finite value, piece by piece
 * through NumberWriter.
 */
#include "decimal_expansion.h"
#include "double_bits.h"
#include "utf.h"

#include <cmath>

namespace balohraf {

void NumberWriter::Separator(char32_t c) noexcept {
    Put(EncodeUtf16(c).View());
}

void WriteScientific(NumberWriter& out, const DecimalRecord& r, char32_t separator,
                     int exponentDigits) noexcept {
    if (r.negative) out.Put(u'-');
    out.Digit(r.digits[0]);
    if (r.count > 1) {
        out.Separator(separator);
        for (int i = 1; i < r.count; ++i)
            out.Digit(r.digits[i]);
    }
    out.Put(u'E');
    // The record's exponent puts the point before the first digit, this form after it: 123 has
    // exponent 3 and gives E2.
    const int e = r.exponent - 1;
    if (e < 0) out.Put(u'-');
    unsigned magnitude = e < 0 ? -e : e;
    // Filled lowest digit first and zero-padded, so exponentDigits must not exceed 8; 5 at width 2
    // gives 05.
    char16_t reversed[8];
    int n = 0;
    do {
        reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 || n < exponentDigits);
    while (n > 0)
        out.Put(reversed[--n]);
}

void WriteNonFinite(NumberWriter& out, double value) noexcept {
    // NaN is settled first, so its sign is never written.
    out.Put(!IsInfiniteDouble(value) ? u"NAN" : IsNegativeDouble(value) ? u"-INF" : u"INF");
}

} // namespace balohraf
