#include "decimal_expansion.h"
#include "double_bits.h"
#include "floating_point_scope.h"
#include "general_paths.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>

namespace balohraf {

namespace {

// What FixedHundredths gives for a value the hundredths path leaves to the general one.
constexpr std::uint32_t kNotHundredths = 100'000;

// The fast path, for every finite value whose 18-digit expansion 0.d1 d2 ... x 10^e has
// e <= 3: the first four digits cut at min(3, e + 2), half away from zero, in integers, as
// hundredths of the magnitude, when they make less than 1000.00. Those are the digits and the
// cut of the general path (which writes what rounds to 1000 or more as "1E03"), so the text
// is the same; the fast-path test holds it to that. Runs in the core's floating-point state.
// Both parts of the fast path are inlined: as calls they cost the short texts a tenth.
[[gnu::always_inline]] inline std::uint32_t FixedHundredths(double finite) {
    const auto [n, e] = ExpandInteger(finite);
    if (e > 3) return kNotHundredths;
    // The cut leaves q with value q x 10^(e - keep).
    static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000};
    const int keep = std::min(3, e + 2);
    if (keep < 0 || n == 0) return 0;
    const auto leading = static_cast<std::uint32_t>(n / 100'000'000'000'000);
    const std::uint32_t dropped = kPower[4 - keep];
    std::uint32_t q = leading / dropped;
    q += leading % dropped >= dropped / 2 ? 1 : 0; // the first dropped digit is 5 or more
    return std::min(q * kPower[e - keep + 2], kNotHundredths);
}

// hundredths < 100000 as "i.ff", with a "-" unless it is zero.
[[gnu::always_inline]] inline std::u16string_view
WriteHundredths(NumberBuffer& buffer, std::uint32_t hundredths, bool negative, char32_t separator) {
    NumberWriter out(buffer);
    if (negative && hundredths != 0) out.Put(u'-');
    const std::uint32_t whole = hundredths / 100, fraction = hundredths % 100;
    if (whole >= 100) out.Digit(static_cast<int>(whole / 100));
    if (whole >= 10) out.Digit(static_cast<int>(whole / 10 % 10));
    out.Digit(static_cast<int>(whole % 10));
    out.Separator(separator);
    out.Digit(static_cast<int>(fraction / 10));
    out.Digit(static_cast<int>(fraction % 10));
    return out.Text();
}

// The general path: the decimal record of any finite value, cut and written digit by digit.
// Runs in the core's floating-point state.
std::u16string_view WriteFixedDigits(NumberBuffer& buffer, double finite, char32_t separator) {
    NumberWriter out(buffer);
    DecimalRecord r = ExpandDecimal(finite, 4);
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

std::u16string_view WriteNonFinite(NumberBuffer& buffer, double value) {
    NumberWriter out(buffer);
    WriteNonFinite(out, value);
    return out.Text();
}

} // namespace

bool FormatFixedHundredths(double value, char32_t separator, NumberBuffer& buffer,
                           std::u16string_view& text) {
    if (!IsFiniteDouble(value)) return false;
    FloatingPointScope fpu;
    const std::uint32_t hundredths = FixedHundredths(value);
    if (hundredths == kNotHundredths) return false;
    text = WriteHundredths(buffer, hundredths, IsNegativeDouble(value), separator);
    return true;
}

std::u16string_view FormatFixedGeneral(double value, char32_t separator, NumberBuffer& buffer) {
    if (!IsFiniteDouble(value)) return WriteNonFinite(buffer, value);
    FloatingPointScope fpu;
    return WriteFixedDigits(buffer, value, separator);
}

std::u16string_view FormatFixed(double value, char32_t separator, NumberBuffer& buffer) {
    if (!IsFiniteDouble(value)) return WriteNonFinite(buffer, value);
    FloatingPointScope fpu;
    if (const std::uint32_t hundredths = FixedHundredths(value); hundredths != kNotHundredths)
        return WriteHundredths(buffer, hundredths, IsNegativeDouble(value), separator);
    return WriteFixedDigits(buffer, value, separator);
}

std::u16string FormatFixed(double value, char32_t separator) {
    NumberBuffer buffer;
    return std::u16string(FormatFixed(value, separator, buffer));
}

} // namespace balohraf
