#include "decimal_expansion.h"
#include "double_bits.h"
#include "floating_point_scope.h"
#include "general_paths.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>

namespace balohraf {

namespace {

void WriteZero(NumberWriter& out, char32_t separator) {
    out.Put(u'0');
    out.Separator(separator);
    out.Put(u"00");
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

// The fast path, for every finite value whose 18-digit expansion 0.d1 d2 ... x 10^e has
// e <= 3: it cuts the first four digits at min(3, e + 2), half away from zero, in integers and
// writes the result as hundredths, when that is below 1000.00. Those are the digits and the
// cut of the general path (which writes what rounds to 1000 or more as "1E03"), so the text
// is the same; the fast-path test holds it to that. False, with nothing written, otherwise.
// Runs in the core's floating-point state.
bool WriteFixedHundredths(NumberWriter& out, double finite, char32_t separator) {
    const auto [n, e] = ExpandInteger(finite);
    if (e > 3) return false;
    // The cut leaves q with value q x 10^(e - keep), written as hundredths.
    static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000};
    const int keep = std::min(3, e + 2);
    if (keep < 0 || n == 0) {
        WriteZero(out, separator);
        return true;
    }
    const auto leading = static_cast<std::uint32_t>(n / 100'000'000'000'000);
    const std::uint32_t dropped = kPower[4 - keep];
    std::uint32_t q = leading / dropped;
    q += leading % dropped >= dropped / 2 ? 1 : 0; // the first dropped digit is 5 or more
    const std::uint32_t hundredths = q * kPower[e - keep + 2];
    if (hundredths >= 100'000) return false;
    if (hundredths == 0) {
        WriteZero(out, separator);
        return true;
    }
    if (IsNegativeDouble(finite)) out.Put(u'-');
    WriteHundredths(out, hundredths, separator);
    return true;
}

// The general path: the decimal record of any finite value, cut and written digit by digit.
// Runs in the core's floating-point state.
void WriteFixedDigits(NumberWriter& out, double finite, char32_t separator) {
    DecimalRecord r = ExpandDecimal(finite, 4);
    // Three significant digits, but never more than two after the separator.
    CutDecimal(r, std::min(3, r.exponent + 2));
    if (r.count == 0) {
        WriteZero(out, separator);
        return;
    }
    const int e = r.exponent;
    if (e > 3) { // four or more integer digits after rounding
        WriteScientific(out, r, separator, 2);
        return;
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
}

} // namespace

bool FormatFixedHundredths(double value, char32_t separator, NumberBuffer& buffer,
                           std::u16string_view& text) {
    if (!IsFiniteDouble(value)) return false;
    NumberWriter out(buffer);
    FloatingPointScope fpu;
    if (!WriteFixedHundredths(out, value, separator)) return false;
    text = out.Text();
    return true;
}

std::u16string_view FormatFixedGeneral(double value, char32_t separator, NumberBuffer& buffer) {
    NumberWriter out(buffer);
    if (!IsFiniteDouble(value)) {
        WriteNonFinite(out, value);
        return out.Text();
    }
    FloatingPointScope fpu;
    WriteFixedDigits(out, value, separator);
    return out.Text();
}

std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer) {
    NumberWriter out(buffer);
    if (!IsFiniteDouble(value)) {
        WriteNonFinite(out, value);
        return out.Text();
    }
    FloatingPointScope fpu;
    if (!WriteFixedHundredths(out, value, separator)) WriteFixedDigits(out, value, separator);
    return out.Text();
}

std::u16string FormatFixed(double value, char32_t separator) {
    NumberBuffer buffer;
    return std::u16string(FormatFixed(value, separator, buffer));
}

} // namespace balohraf
