// ParseNumber and ParseCount on arbitrary text.
//
// Input: one option byte, then the text. Option bits 0-1 pick the separator (".", ",", U+066B
// ARABIC DECIMAL SEPARATOR, U+10101 AEGEAN WORD SEPARATOR DOT, which takes two UTF-16 units),
// bit 2 reads the text as UTF-16LE byte pairs instead of UTF-8, bits 3-5 pick an x87 and SSE
// state of the caller to run the calls in a second time.
//
// Every outcome is checked against a separate reading of the grammar and a step-by-step model
// of the conversion: a text the grammar rejects throws exactly ConversionError; a text it
// accepts gives the model's value bit for bit, or a ConversionError where the model's digits
// or value lie beyond the extended range. The model in turn stays within the roundings it
// made of glibc's correctly rounded strtold, except where a scale of 10^5120 or more decides.
#include "errors.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "number_text.h"
#include "utf.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace balohraf::fuzz {
namespace {

constexpr std::u16string_view kInvalidTail = u"' is not a valid floating point value";

struct Outcome {
    enum Kind { Value, Conversion, Arithmetic, Other } kind = Other;
    long double value = 0; // ParseNumber
    double count = 0;      // ParseCount
    std::u16string message;
    std::string what;
};

std::string Show(const Outcome& o) {
    switch (o.kind) {
    case Outcome::Value:
        return "value " + Describe(o.value) + " / count " + Describe(o.count);
    case Outcome::Conversion:
        return "ConversionError " + Quote(o.message);
    case Outcome::Arithmetic:
        return "ArithmeticError " + Quote(o.message);
    default:
        return "unexpected exception: " + o.what;
    }
}

template <class Call> Outcome Capture(Call&& call) {
    Outcome o;
    try {
        call(o);
        o.kind = Outcome::Value;
    } catch (const ConversionError& e) {
        o.kind = Outcome::Conversion;
        o.message = e.message();
        o.what = e.what();
    } catch (const ArithmeticError& e) {
        o.kind = Outcome::Arithmetic;
        o.message = e.message();
    } catch (const std::exception& e) {
        o.what = e.what();
    } catch (...) {
        o.what = "(not derived from std::exception)";
    }
    return o;
}

Outcome Parse(std::u16string_view text, char32_t separator) {
    return Capture([&](Outcome& o) { o.value = ParseNumber(text, separator); });
}

Outcome Count(std::u16string_view text, char32_t separator) {
    return Capture([&](Outcome& o) { o.count = ParseCount(text, separator); });
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Outcome::Value) return SameBits(a.value, b.value) && SameBits(a.count, b.count);
    return a.message == b.message && a.what == b.what;
}

// The grammar read declaratively: spaces trimmed from both ends, then
// sign? digits* (separator digits*)? ([eE] sign? digits*)? with something before the exponent.
struct Reading {
    bool valid = false;
    bool negative = false;
    std::string significant; // the mantissa digits without leading zeros
    long long scale = 0;     // value = significant x 10^scale
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view TakeDigits(std::u16string_view& rest) {
    std::size_t n = 0;
    while (n < rest.size() && IsDigit(rest[n]))
        ++n;
    const std::u16string_view digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
}

bool TakeSign(std::u16string_view& rest, bool& negative) {
    if (rest.empty() || (rest[0] != u'+' && rest[0] != u'-')) return false;
    negative = rest[0] == u'-';
    rest.remove_prefix(1);
    return true;
}

Reading Read(std::u16string_view text, std::u16string_view separator) {
    Reading r;
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == text.npos) return r;
    std::u16string_view rest = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    TakeSign(rest, r.negative);
    const std::u16string_view integer = TakeDigits(rest);
    const bool point = rest.starts_with(separator);
    std::u16string_view fraction;
    if (point) {
        rest.remove_prefix(separator.size());
        fraction = TakeDigits(rest);
    }
    if (integer.empty() && !point) return r;
    long long exponent = 0;
    if (!rest.empty() && (rest[0] == u'e' || rest[0] == u'E')) {
        rest.remove_prefix(1);
        bool negativeExponent = false;
        TakeSign(rest, negativeExponent);
        std::u16string_view digits = TakeDigits(rest);
        while (!digits.empty() && digits[0] == u'0')
            digits.remove_prefix(1);
        // Reading stops once the magnitude reaches 500, so a fourth significant digit is
        // only read after three that make less than 500, and a fifth never.
        const auto value = [](std::u16string_view d) {
            long long v = 0;
            for (char16_t c : d)
                v = v * 10 + (c - u'0');
            return v;
        };
        if (digits.size() > 4 || (digits.size() == 4 && value(digits.substr(0, 3)) >= 500))
            return r;
        exponent = negativeExponent ? -value(digits) : value(digits);
    }
    if (!rest.empty()) return r;
    r.valid = true;
    for (std::u16string_view part : {integer, fraction})
        for (char16_t c : part)
            if (!r.significant.empty() || c != u'0') r.significant += static_cast<char>(c);
    r.scale = exponent - static_cast<long long>(fraction.size());
    return r;
}

void CheckMessage(std::u16string_view text, const Outcome& o) {
    const std::u16string expected = u"'" + std::u16string(text) + std::u16string(kInvalidTail);
    FUZZ_CHECK(o.message == expected, "text " + Quote(text) + ": " + Show(o));
    // what() is a C string: it can only hold the message up to a U+0000 of the text.
    const std::string utf8 = Utf16ToUtf8(o.message);
    FUZZ_CHECK(o.what == utf8.substr(0, utf8.find('\0')), "what() " + o.what);
}

// The conversion step by step in plain extended arithmetic, as a reference for the core:
// value := value x 10 + digit over every digit, then the power factors 10^(m mod 32),
// 10^(32 ((m div 32) mod 16)) and 10^(512 (m div 512)), m = |scale|, each applied when it is
// not 1. Each factor is the extended value nearest its power as strtold reads it, so the
// model shares no table with the core; from 10^5120 on the power is beyond the format and
// infinite, so a scale that large multiplies to infinity and divides to zero.
//
// Every operation is watched through the x87 precision flag. An operation that rounds loses
// at most half an ulp, 2^-64 of its result; one that is exact loses nothing (the digits while
// they fit 64 bits, 3 x 10^k while 3 x 5^k does, factors up to 10^27). So the distance to the
// exact value is bounded by the roundings that did happen, not by the length of the text.
struct Model {
    bool digitsTooLarge = false;   // the accumulated digits are beyond the extended range
    bool tooLarge = false;         // they or the scaled value are
    bool beyondPowers = false;     // m >= 5120: the rule, not the value, decides
    long double value = 0;         // the magnitude
    int roundings = 0;             // operations and factors that were not exact
    bool correctlyRounded = false; // nothing but the last operation rounded
};

constexpr std::uint16_t kPrecisionFlag = 0x20;

// One operation, and whether it rounded. The operands and the result pass through volatile
// objects, which keeps the operation between clearing the flags and reading them.
long double Operate(long double a, char op, long double b, bool& rounded) {
    volatile long double x = a, y = b;
    asm volatile("fnclex" : : : "memory");
    volatile long double result = op == '*' ? x * y : op == '+' ? x + y : x / y;
    rounded = (ExceptionFlags() & kPrecisionFlag) != 0;
    return result;
}

// The extended value nearest 10^e; infinite beyond the format.
long double NearestPower(unsigned long long e) {
    return std::strtold(("1e" + std::to_string(e)).c_str(), nullptr);
}

Model Modelled(const Reading& r) {
    Model model;
    int roundingsBefore = 0; // the roundings before the latest operation
    const auto step = [&](long double a, char op, long double b) {
        roundingsBefore = model.roundings;
        bool rounded;
        const long double result = Operate(a, op, b, rounded);
        model.roundings += rounded;
        return result;
    };
    const std::uint16_t saved = ControlWord();
    SetControlWord(CallerControlWord(0)); // extended, to nearest
    long double value = 0;
    for (char digit : r.significant)
        value = step(step(value, '*', 10), '+', digit - '0');
    const unsigned long long m =
        r.scale < 0 ? 0ULL - static_cast<unsigned long long>(r.scale) : r.scale;
    model.beyondPowers = m >= 5120;
    model.digitsTooLarge = std::isinf(value);
    if (!model.digitsTooLarge) {
        for (unsigned long long e : {m % 32, 32 * ((m / 32) % 16), 512 * (m / 512)}) {
            if (e == 0) continue;
            model.roundings += e > 27; // 5^e no longer fits 64 bits
            value = step(value, r.scale > 0 ? '*' : '/', NearestPower(e));
        }
    }
    SetControlWord(saved);
    model.tooLarge = std::isinf(value);
    model.value = value;
    model.correctlyRounded = roundingsBefore == 0;
    return model;
}

// The outcome the grammar and the model allow, for a text already known to be read as `r`;
// the model in turn is checked against glibc's correctly rounded strtold.
void CheckAgainstReading(std::u16string_view text, const Reading& r, const Outcome& o) {
    const auto context = [&] { return "text " + Quote(text) + ": " + Show(o); };
    FUZZ_CHECK(o.kind == Outcome::Value || o.kind == Outcome::Conversion, context());
    if (!r.valid) {
        FUZZ_CHECK(o.kind == Outcome::Conversion, "the grammar rejects " + context());
        CheckMessage(text, o);
        return;
    }
    if (r.significant.empty()) { // only zeros: exactly zero whatever the exponent
        FUZZ_CHECK(o.kind == Outcome::Value && o.value == 0 && std::signbit(o.value) == r.negative,
                   context());
        return;
    }
    const Model model = Modelled(r);
    const auto modelled = [&] {
        return "; the model gives " +
               (model.tooLarge ? std::string("a ConversionError") : Describe(model.value)) +
               " after " + std::to_string(model.roundings) + " roundings";
    };
    if (model.tooLarge) {
        FUZZ_CHECK(o.kind == Outcome::Conversion, context() + modelled());
        CheckMessage(text, o);
    } else {
        FUZZ_CHECK(o.kind == Outcome::Value && SameBits(std::fabs(o.value), model.value) &&
                       std::signbit(o.value) == r.negative,
                   context() + modelled());
    }
    if (model.beyondPowers) { // zero or a ConversionError whatever the digits' value
        FUZZ_CHECK(model.digitsTooLarge || model.tooLarge == (r.scale > 0), context() + modelled());
        FUZZ_CHECK(model.tooLarge || model.value == 0, context() + modelled());
        return;
    }

    // Each rounding moves the value by at most 2^-64 of itself; strtold's own rounding and
    // the second-order terms of the products take one unit each. Near zero the results may
    // be subnormal, where the three factors and strtold lose half a unit each at most.
    const long double tolerance = (model.roundings + 2) * 0x1p-64L;
    const long double limit = LDBL_MAX / (1 + tolerance);
    const long double digits = std::strtold(r.significant.c_str(), nullptr);
    const long double reference =
        std::strtold((r.significant + "e" + std::to_string(r.scale)).c_str(), nullptr);
    const auto expected = [&] { return modelled() + "; strtold gives " + Describe(reference); };
    if (model.tooLarge) {
        FUZZ_CHECK(digits >= limit || reference >= limit,
                   "a number within the extended range is rejected: " + context() + expected());
        return;
    }
    if (std::isinf(reference)) {
        FUZZ_CHECK(model.value >= limit, context() + expected());
        return;
    }
    FUZZ_CHECK(std::fabs(model.value - reference) <= tolerance * reference + 2 * LDBL_TRUE_MIN,
               context() + expected());
    // Exact operands and a single rounding at the end: the correctly rounded value itself.
    if (model.correctlyRounded)
        FUZZ_CHECK(SameBits(model.value, reference), context() + expected());
}

// ParseCount is ParseNumber followed by the store into a double.
void CheckCount(std::u16string_view text, const Outcome& parsed, const Outcome& counted) {
    const auto context = [&] {
        return "text " + Quote(text) + ": ParseNumber " + Show(parsed) + ", ParseCount " +
               Show(counted);
    };
    if (parsed.kind == Outcome::Conversion) {
        FUZZ_CHECK(counted.kind == Outcome::Conversion && counted.message == parsed.message,
                   context());
        return;
    }
    const double stored = static_cast<double>(parsed.value);
    if (std::isinf(stored)) {
        FUZZ_CHECK(counted.kind == Outcome::Arithmetic && counted.message == kOverflow, context());
    } else {
        FUZZ_CHECK(counted.kind == Outcome::Value && SameBits(counted.count, stored), context());
    }
}

// A space at either end never changes the value; a text that is valid stays valid.
void CheckSpaces(std::u16string_view text, char32_t separator, const Outcome& o) {
    for (const std::u16string& padded :
         {std::u16string(text) + u' ', u' ' + std::u16string(text)}) {
        const Outcome p = Parse(padded, separator);
        const auto context = [&] {
            return Quote(text) + ": " + Show(o) + "; " + Quote(padded) + ": " + Show(p);
        };
        FUZZ_CHECK(p.kind == o.kind, context());
        if (p.kind == Outcome::Value) FUZZ_CHECK(SameBits(p.value, o.value), context());
        if (p.kind == Outcome::Conversion) CheckMessage(padded, p);
    }
}

// The sign is applied last: a "-" in front of an unsigned text negates its value exactly.
void CheckNegation(std::u16string_view text, char32_t separator, const Outcome& o) {
    const std::size_t at = std::min(text.find_first_not_of(u' '), text.size());
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) return;
    std::u16string negated(text);
    negated.insert(at, 1, u'-');
    const Outcome p = Parse(negated, separator);
    const auto context = [&] {
        return Quote(text) + ": " + Show(o) + "; " + Quote(negated) + ": " + Show(p);
    };
    FUZZ_CHECK(p.kind == o.kind, context());
    if (p.kind == Outcome::Value) FUZZ_CHECK(SameBits(p.value, -o.value), context());
}

} // namespace
} // namespace balohraf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace balohraf;
    using namespace balohraf::fuzz;
    if (size == 0) return -1;
    const ParseInput input = DecodeParseInput(data, size);
    const char32_t separator = input.separator;
    const int variant = input.variant;
    const std::string_view bytes = input.bytes;
    const std::u16string& text = input.text;
    if (!input.utf16) FUZZ_CHECK(Utf16ToUtf8(text) == bytes, "UTF-8 round trip of " + Quote(text));
    std::u16string separatorText;
    AppendUtf16(separatorText, separator);

    Outcome parsed, counted;
    InCallerState(0, [&] {
        parsed = Parse(text, separator);
        counted = Count(text, separator);
    });
    CheckAgainstReading(text, Read(text, separatorText), parsed);
    CheckCount(text, parsed, counted);
    if (!input.utf16 && parsed.kind == Outcome::Conversion) {
        // Through the UTF-8 message the caller gets its own bytes back, whatever they were.
        const std::string expected =
            "'" + std::string(bytes) + "' is not a valid floating point value";
        FUZZ_CHECK(parsed.what == expected.substr(0, expected.find('\0')), "what() " + parsed.what);
    }
    CheckSpaces(text, separator, parsed);
    CheckNegation(text, separator, parsed);

    if (variant != 0) { // the caller's precision and rounding must not matter
        Outcome parsedThere, countedThere;
        InCallerState(variant, [&] {
            parsedThere = Parse(text, separator);
            countedThere = Count(text, separator);
        });
        FUZZ_CHECK(SameOutcome(parsed, parsedThere) && SameOutcome(counted, countedThere),
                   "caller state " + std::to_string(variant) + ", text " + Quote(text) + ": " +
                       Show(parsed) + " / " + Show(counted) + " became " + Show(parsedThere) +
                       " / " + Show(countedThere));
    }
    return 0;
}
