#include "errors.h"
#include "floating_point_scope.h"
#include "general_paths.h"
#include "number_text.h"
#include "power_of_ten.h"
#include "utf.h"

#include <cstdint>

namespace balohraf {

namespace {

// The accumulation value := value * 10 + digit over one run of digits.
class Digits {
public:
    std::size_t Read(std::u16string_view text, std::size_t i) {
        const std::size_t n = text.size();
        if (!extended_) {
            std::uint64_t integer = integer_;
            for (; i < n && IsDigit(text[i]); ++i) {
                if (integer >= 1'844'674'407'370'955'161ULL) { // * 10 + 9 could pass 2^64
                    extended_ = true;
                    break;
                }
                integer = integer * 10 + (text[i] - u'0');
            }
            integer_ = integer;
            if (!extended_) return i;
            value_ = Extended(integer);
        }
        Extended value = value_;
        for (; i < n && IsDigit(text[i]) && value < Extended(0x1p68); ++i) {
            value *= 10;
            value += text[i] - u'0';
        }
        for (; i < n && IsDigit(text[i]); ++i)
            value *= 10;
        value_ = value;
        return i;
    }
    Extended Value() const { return extended_ ? value_ : Extended(integer_); }

private:
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    std::uint64_t integer_ = 0;
    Extended value_ = 0;
    bool extended_ = false;
};

Extended Parse(std::u16string_view text, char32_t separator) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t at) {
        return at < n && text[at] >= u'0' && text[at] <= u'9';
    };
    // A separator beyond the BMP is two UTF-16 units.
    const Utf16Units separatorUnits = EncodeUtf16(separator);
    const auto separatorAt = [&](std::size_t at) -> std::size_t {
        return text.substr(at).starts_with(separatorUnits.View()) ? separatorUnits.count : 0;
    };

    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

    // value * 10 + digit is two roundings: the product, then the sum. Below 2^64 both are
    // exact, so the integer unit does them; from 2^68 on a digit is less than half an ulp
    // and the rounded sum is the product itself.
    Digits digits;
    std::size_t start = i;
    i = digits.Read(text, i);
    bool consumed = i != start;
    long long fractionDigits = 0;
    if (const std::size_t width = separatorAt(i)) {
        i += width;
        consumed = true;
        start = i;
        i = digits.Read(text, i);
        fractionDigits = static_cast<long long>(i - start);
    }
    Extended value = digits.Value();
    if (!consumed) throw ConversionError(text);

    long long exponent = 0;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
        // Reading stops once the magnitude reaches 500; further digits are left unconsumed.
        for (; isDigit(i) && exponent < 500; ++i)
            exponent = exponent * 10 + (text[i] - u'0');
        if (negativeExponent) exponent = -exponent;
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n || IsInf(value)) throw ConversionError(text);

    value = ScaleByPowerOfTen(value, exponent - fractionDigits);
    if (IsInf(value)) throw ConversionError(text);
    return negative ? -value : value;
}

} // namespace

Extended ParseNumber(std::u16string_view text, char32_t separator) {
    FloatingPointScope fpu;
    return Parse(text, separator);
}

// The fast path, for the usual count text: spaces, an optional sign, 1 to 15 digits, spaces,
// whatever the separator. Below 10^15 < 2^53 the accumulation and the conversion are exact,
// so the value is the general path's bit for bit (-0 too) and no flag of either unit changes;
// the fast-path test holds it to that over every conformance row and fuzz seed.
bool ParseSmallInteger(std::u16string_view text, double& result) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const std::size_t start = i;
    std::uint64_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    if (i == start || i - start > 15) return false;
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n) return false;
    // At most 15 digits: exact as a signed conversion, which raises no SSE flag.
    const auto exact = static_cast<double>(static_cast<std::int64_t>(value));
    result = negative ? -exact : exact;
    return true;
}

double ParseCountGeneral(std::u16string_view text, char32_t separator) {
    FloatingPointScope fpu;
    return StoreDouble(Parse(text, separator));
}

double ParseCount(std::u16string_view text, char32_t separator) {
    if (double value; ParseSmallInteger(text, value)) return value;
    return ParseCountGeneral(text, separator);
}

} // namespace balohraf
