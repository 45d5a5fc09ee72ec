// FormatGeneral and FormatFixed of arbitrary doubles.
//
// Input: one option byte, then the value. Option bits 0-1 pick the separator (".", ",",
// U+066B, U+10101), bits 2-4 an x87 and SSE state of the caller for a second run, and bit 5
// reads the value as decimal, a signed 64-bit mantissa and a 16-bit exponent (ties such as 3.125
// and near-ties such as 9.995 are where the rounding rules show); otherwise the eight bytes are the
// double itself.
//
// Both texts are compared with a reference written from the exact decimal digits of the value
// (glibc prints them exactly): the 18-digit expansion is that value rounded to 18 digits,
// either way when it lies close enough to the middle for the extended scaling to tip it, then
// cut half away from zero and written in the forms of the two formatters. On top of that:
// ParseNumber reads every general form back to a double that formats to the same text, and
// the fixed form has at most three significant digits and two decimals, or is d[.dd]E<nn>.
#include "errors.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "number_text.h"
#include "utf.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace balohraf::fuzz {
namespace {

// 0.digits x 10^exponent; no trailing zeros; empty digits is zero, never negative.
struct Record {
    bool negative = false;
    int exponent = 0;
    std::string digits;
};

Record Trimmed(bool negative, std::string digits, int exponent) {
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty()) return {};
    return {negative, exponent, digits};
}

// The 18-digit integer scaled from |v| is within 6 roundings of 2^-64 of the exact one, at
// most 0.33 on 10^18 (0.38 after the division when the first scale is a decade short).
constexpr double kScalingSlack = 0.45;

std::vector<Record> Expansions(double value) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.40e", std::fabs(value)); // d.<40 digits>e<x>
    const std::string exact = std::string(1, buffer[0]) + std::string(buffer + 2, 40);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    const std::string head = exact.substr(0, 18);
    const double beyond = std::strtod(("0." + exact.substr(18)).c_str(), nullptr);
    const bool negative = std::signbit(value);
    std::vector<Record> out;
    if (beyond <= 0.5 + kScalingSlack) out.push_back(Trimmed(negative, head, exponent));
    if (beyond >= 0.5 - kScalingSlack) {
        std::string up = head;
        int i = 17;
        while (i >= 0 && up[i] == '9')
            up[i--] = '0';
        if (i < 0) {
            out.push_back(Trimmed(negative, "1", exponent + 1));
        } else {
            ++up[i];
            out.push_back(Trimmed(negative, up, exponent));
        }
    }
    return out;
}

// Keeps `keep` digits, half away from zero.
Record Cut(Record r, int keep) {
    if (keep < 0) return {};
    if (keep >= static_cast<int>(r.digits.size())) return r;
    const bool up = r.digits[keep] >= '5';
    r.digits.resize(keep);
    if (!up) return Trimmed(r.negative, r.digits, r.exponent);
    int i = keep - 1;
    while (i >= 0 && r.digits[i] == '9')
        r.digits[i--] = '0';
    if (i < 0) return Trimmed(r.negative, "1", r.exponent + 1);
    ++r.digits[i];
    return Trimmed(r.negative, r.digits, r.exponent);
}

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string Scientific(const Record& r, const std::u16string& point, int exponentDigits) {
    std::u16string out = r.negative ? u"-" : u"";
    out += static_cast<char16_t>(r.digits[0]);
    if (r.digits.size() > 1) out += point + Ascii(r.digits.substr(1));
    out += u'E';
    const int e = r.exponent - 1;
    std::string magnitude = std::to_string(std::abs(e));
    if (static_cast<int>(magnitude.size()) < exponentDigits)
        magnitude.insert(0, exponentDigits - magnitude.size(), '0');
    return out + (e < 0 ? u"-" : u"") + Ascii(magnitude);
}

std::u16string ReferenceGeneral(Record r, const std::u16string& point) {
    r = Cut(r, 15);
    if (r.digits.empty()) return u"0";
    const int e = r.exponent;
    if (e > 15 || e < -3) return Scientific(r, point, 1);
    std::u16string out = r.negative ? u"-" : u"";
    if (e <= 0) return out + u"0" + point + std::u16string(-e, u'0') + Ascii(r.digits);
    std::string digits = r.digits;
    if (static_cast<int>(digits.size()) < e) digits.append(e - digits.size(), '0');
    out += Ascii(digits.substr(0, e));
    if (static_cast<int>(digits.size()) > e) out += point + Ascii(digits.substr(e));
    return out;
}

std::u16string ReferenceFixed(Record r, const std::u16string& point) {
    r = Cut(r, std::min(3, r.exponent + 2));
    if (r.digits.empty()) return u"0" + point + u"00";
    const int e = r.exponent;
    if (e > 3) return Scientific(r, point, 2);
    std::u16string out = r.negative ? u"-" : u"";
    std::string digits = r.digits;
    if (e <= 0) {
        digits.insert(0, -e, '0');
        out += u'0';
    } else {
        if (static_cast<int>(digits.size()) < e) digits.append(e - digits.size(), '0');
        out += Ascii(digits.substr(0, e));
        digits.erase(0, e);
    }
    digits.resize(2, '0');
    return out + point + Ascii(digits);
}

// -?(0|[1-9]d{0,2}) point dd with at most three significant digits and no "-" on zero, or
// -?[1-9](point d?[1-9])? E nn+ with an exponent of 3 or more and no needless leading zero.
bool FixedFormOk(std::u16string_view t, std::u16string_view point) {
    const bool negative = t.starts_with(u'-');
    if (negative) t.remove_prefix(1);
    const auto digitsAt = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (t[i] < u'0' || t[i] > u'9') return false;
        return true;
    };
    const std::size_t e = t.find(u'E');
    if (e == t.npos) {
        const std::size_t p = t.find(point);
        if (p == t.npos || p == 0 || p > 3 || t.size() != p + point.size() + 2) return false;
        if (!digitsAt(0, p) || !digitsAt(p + point.size(), t.size())) return false;
        if (p > 1 && t[0] == u'0') return false;
        std::u16string digits(t.substr(0, p));
        digits += t.substr(p + point.size());
        const std::size_t first = digits.find_first_not_of(u'0');
        if (first == digits.npos) return !negative;
        return digits.find_last_not_of(u'0') - first < 3;
    }
    std::u16string_view mantissa = t.substr(0, e), exponent = t.substr(e + 1);
    if (mantissa.empty() || mantissa[0] < u'1' || mantissa[0] > u'9') return false;
    if (mantissa.size() > 1) {
        mantissa.remove_prefix(1);
        if (!mantissa.starts_with(point)) return false;
        mantissa.remove_prefix(point.size());
        if (mantissa.empty() || mantissa.size() > 2 || !digitsAt(e - mantissa.size(), e) ||
            mantissa.back() == u'0')
            return false;
    }
    if (exponent.size() < 2 || !digitsAt(e + 1, t.size())) return false;
    if (exponent.size() > 2 && exponent[0] == u'0') return false;
    return std::stoi(Utf16ToUtf8(exponent)) >= 3;
}

int SignificantDigits(std::u16string_view text) {
    std::string digits;
    for (char16_t c : text.substr(0, text.find(u'E')))
        if (c >= u'0' && c <= u'9') digits += static_cast<char>(c);
    const std::size_t first = digits.find_first_not_of('0');
    return first == digits.npos ? 0 : static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

template <class T> bool Contains(const std::vector<T>& items, const T& item) {
    for (const T& i : items)
        if (i == item) return true;
    return false;
}

std::string Listed(const std::vector<std::u16string>& texts) {
    std::string out;
    for (const auto& t : texts)
        out += " " + Quote(t);
    return out;
}

} // namespace
} // namespace balohraf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace balohraf;
    using namespace balohraf::fuzz;
    if (size == 0) return -1;
    const FormatInput input = DecodeFormatInput(data, size);
    const char32_t separator = input.separator;
    const int variant = input.variant;
    const double value = input.value;
    std::u16string point;
    AppendUtf16(point, separator);

    std::u16string general, fixed;
    InCallerState(0, [&] {
        general = FormatGeneral(value, separator);
        fixed = FormatFixed(value, separator);
    });
    if (variant != 0) {
        std::u16string generalThere, fixedThere;
        InCallerState(variant, [&] {
            generalThere = FormatGeneral(value, separator);
            fixedThere = FormatFixed(value, separator);
        });
        FUZZ_CHECK(generalThere == general && fixedThere == fixed,
                   "caller state " + std::to_string(variant) + ", value " + Describe(value) + ": " +
                       Quote(general) + " " + Quote(fixed) + " became " + Quote(generalThere) +
                       " " + Quote(fixedThere));
    }

    const auto context = [&] {
        return "value " + Describe(value) + ": general " + Quote(general) + ", fixed " +
               Quote(fixed);
    };
    if (!std::isfinite(value)) { // written as words, which no parse accepts
        for (const std::u16string& text : {general, fixed}) {
            bool rejected = false;
            try {
                ParseNumber(text, separator);
            } catch (const ConversionError&) {
                rejected = true;
            }
            FUZZ_CHECK(rejected, context());
        }
        return 0;
    }

    std::vector<std::u16string> generals, fixeds;
    for (const Record& r : Expansions(value)) {
        if (const auto g = ReferenceGeneral(r, point); !Contains(generals, g))
            generals.push_back(g);
        if (const auto f = ReferenceFixed(r, point); !Contains(fixeds, f)) fixeds.push_back(f);
    }
    FUZZ_CHECK(Contains(generals, general), context() + "; expected one of" + Listed(generals));
    FUZZ_CHECK(Contains(fixeds, fixed), context() + "; expected one of" + Listed(fixeds));
    FUZZ_CHECK(FixedFormOk(fixed, point), context());
    FUZZ_CHECK(SignificantDigits(general) <= 15, context());

    long double parsed = 0;
    try {
        parsed = ParseNumber(general, separator);
    } catch (const StatsError& e) {
        Violated("ParseNumber accepts the general form", context() + ": " + e.what());
    }
    const double stored = static_cast<double>(parsed);
    if (std::isinf(stored)) {
        // Fifteen digits round the largest doubles up to 1.79769313486232E308, which lies
        // beyond the double range: the text reads back, but only as an extended value.
        FUZZ_CHECK(std::fabs(value) > 1.797693134862315e308, context());
        return 0;
    }
    const std::u16string again = FormatGeneral(stored, separator);
    FUZZ_CHECK(again == general, context() + "; read back as " + Describe(stored) +
                                     ", which formats as " + Quote(again));
    return 0;
}
