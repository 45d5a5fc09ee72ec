#include "errors.h"
#include "floating_point_scope.h"
#include "number_text.h"
#include "power_of_ten.h"

#include <cmath>

namespace balohraf {

namespace {

long double Parse(std::u16string_view text, char32_t separator) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t at) {
        return at < n && text[at] >= u'0' && text[at] <= u'9';
    };
    // A separator beyond the BMP is two UTF-16 units.
    const auto separatorAt = [&](std::size_t at) -> std::size_t {
        if (separator < 0x10000) return at < n && text[at] == separator ? 1 : 0;
        const char32_t c = separator - 0x10000;
        return at + 1 < n && text[at] == 0xD800 + (c >> 10) && text[at + 1] == 0xDC00 + (c & 0x3FF)
                   ? 2
                   : 0;
    };

    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

    // value * 10 + digit is two roundings: the product, then the sum.
    long double value = 0;
    bool consumed = false;
    for (; isDigit(i); ++i, consumed = true) {
        value *= 10;
        value += text[i] - u'0';
    }
    long long fractionDigits = 0;
    if (const std::size_t width = separatorAt(i)) {
        i += width;
        consumed = true;
        for (; isDigit(i); ++i, ++fractionDigits) {
            value *= 10;
            value += text[i] - u'0';
        }
    }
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
    if (i != n || std::isinf(value)) throw ConversionError(text);

    value = ScaleByPowerOfTen(value, exponent - fractionDigits);
    if (std::isinf(value)) throw ConversionError(text);
    return negative ? -value : value;
}

} // namespace

long double ParseNumber(std::u16string_view text, char32_t separator) {
    FloatingPointScope fpu;
    return Parse(text, separator);
}

long double ParseNumber(std::u16string_view text) {
    return ParseNumber(text, DecimalSeparator());
}

double ParseCount(std::u16string_view text, char32_t separator) {
    FloatingPointScope fpu;
    return StoreDouble(Parse(text, separator));
}

double ParseCount(std::u16string_view text) {
    return ParseCount(text, DecimalSeparator());
}

} // namespace balohraf
