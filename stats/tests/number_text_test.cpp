/*
 * Pins down how numbers become text and how text becomes numbers, mainly through tables of value
 * and expected text run by small helpers. The fixed form, the number that form shows, and the
 * general form are checked first, then the parser with its two kinds of error, and finally the
 * choice of decimal separator. Text that is not a number, or is too large for the extended type,
 * gives a ConversionError; a number that is only too large for a double gives an ArithmeticError
 * when it is stored. Where the x87 tests are built, the same calls also run under altered
 * floating-point settings, which must come back unchanged.
 */
#include "caller_environment.h"
#include "errors.h"
#include "floating_point_scope.h"
#include "number_text.h"
#include "utf.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace balohraf {
namespace {

// Narrow text lets the tables use plain literals and keeps failure messages readable.
std::string U8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

struct FormatCase {
    double value;
    const char* text;
};

// Rows are written with a point; other separators have a test of their own. The value is streamed
// because several rows share one assertion.
void ExpectFixed(std::initializer_list<FormatCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(U8(FormatFixed(c.value, U'.')), c.text) << c.value;
}

// Two steps are visible here: rounding to three significant digits, then writing two decimals.
// 100/3 becomes 33.3 and then "33.30"; 0.0049 keeps its digits in the first step and loses them in
// the second. Exact halves go away from zero: 12.25 gives 12.3 and 3.125 gives 3.13, where
// rounding to even would give 12.2 and 3.12.
TEST(FormatFixed, RoundsToThreeSignificantDigitsWithTwoDecimals) {
    ExpectFixed({
        {0, "0.00"},
        {3.125, "3.13"},
        {100.0 / 3, "33.30"},
        {200.0 / 3, "66.70"},
        {12.25, "12.30"},
        {6.25, "6.25"},
        {100, "100.00"},
        {999.4, "999.00"},
        {0.005, "0.01"},
        {0.0049, "0.00"},
        {9.995, "9.99"}, // the double just below 9.995
        {221.0 / 30, "7.37"},
        {0.125, "0.13"},
        {25, "25.00"},
        {0.995, "0.99"}, // the double just below 0.995
    });
}

// The form is chosen after rounding, not before: 999.5 is below a thousand but rounds to 1000, so
// it is written "1E03".
TEST(FormatFixed, CarriesIntoANewDigit) {
    ExpectFixed({
        {99.95, "100.00"}, // into a third digit before the point
        {999.5, "1E03"},   // and on into the scientific form
    });
}

// The scientific form has no padding zeros in the mantissa, and its exponent has at least two
// digits and no plus sign.
TEST(FormatFixed, SwitchesToTheScientificFormFromAThousand) {
    ExpectFixed({
        {1000, "1E03"},
        {1234, "1.23E03"},
        {12345, "1.23E04"},
        {1e308, "1E308"},
    });
}

// The sign depends on the rounded value: -0.001 rounds to zero and loses it.
TEST(FormatFixed, KeepsTheSignOfANegativeButNotOfZero) {
    ExpectFixed({
        {-0.001, "0.00"},
        {-0.0, "0.00"},
        {-3.125, "-3.13"},
        {-12345, "-1.23E04"},
    });
}

TEST(FormatFixed, ShowsASubnormalAsZero) {
    ExpectFixed({
        {5e-324, "0.00"},
    });
}

// The value is the shown text read back, not the value computed: 33.333... is shown and
// read as 33.3, and a scientific text as the round number it writes.
struct ShownCase {
    double value;
    double shown;
};

void ExpectShown(std::initializer_list<ShownCase> cases) {
    for (const auto& c : cases) {
        const double shown = FixedValue(c.value);
        // Exact equality is intended, since the result should be the very double that the literal
        // denotes. As -0.0 equals 0, this line cannot notice a negative zero and the next one has
        // to.
        EXPECT_EQ(shown, c.shown) << c.value;
        EXPECT_FALSE(std::signbit(shown) && shown == 0) << c.value; // no "-0" to show
    }
}

TEST(FixedValue, IsTheRoundedNumberTheFixedTextShows) {
    ExpectShown({
        {100.0 / 3, 33.3},
        {200.0 / 3, 66.7},
        {3.125, 3.13},
        {221.0 / 30, 7.37},
        {0.1 + 0.2, 0.3},
        {999.4, 999},
        {0.0049, 0},
    });
}

// 1234 is shown as "1.23E03", so its value is 1230. 1.75e308 already has three digits and stays
// finite, being below the largest double, about 1.797e308.
TEST(FixedValue, IsTheRoundNumberAScientificTextShows) {
    ExpectShown({
        {999.5, 1000},
        {1234, 1230},
        {12345, 12300},
        {1e308, 1e308},
        {1.75e308, 1.75e308},
    });
}

// The largest double rounds up to 1.80e308, which no finite double can hold. The result is then an
// infinity with the right sign, not the ArithmeticError that ParseCount throws for "1.8e308".
TEST(FixedValue, IsInfiniteWhereTheShownTextIsBeyondTheDoubles) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double kMax = std::numeric_limits<double>::max(); // shown "1.8E308"
    ExpectShown({
        {kMax, infinity},
        {-kMax, -infinity},
        {infinity, infinity},
        {-infinity, -infinity},
    });
}

TEST(FixedValue, KeepsTheSignOfANegativeAndDropsItFromZero) {
    ExpectShown({
        {-0.001, 0},
        {-3.125, -3.13},
    });
}

TEST(FixedValue, IsZeroForASubnormalAndNaNForNaN) {
    ExpectShown({
        {5e-324, 0},
    });
    // NaN is unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(FixedValue(std::numeric_limits<double>::quiet_NaN())));
}

// Near every value a result can show, 0.01 ... 999.99, the value read back is the double
// nearest to the text, as the standard streams read it in the classic locale.
TEST(FixedValue, IsTheNearestDoubleToTheText) {
    // The classic locale fixes the point as separator whatever the global locale is.
    const auto read = [](const std::string& text) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        double value = 0;
        in >> value;
        return value;
    };
    int wrong = 0;
    // Stops after five mismatches, so that a systematic error does not print up to 99,999
    // failures.
    for (int hundredths = 1; hundredths < 100'000 && wrong < 5; ++hundredths) {
        // The text is put together from digits: 105 gives "1" + "." + "0" + "5". The two decimals
        // are taken separately so that the zero in 1.05 is not lost.
        const double value =
            read(std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
                 std::to_string(hundredths % 10));
        const std::string text = U8(FormatFixed(value, U'.'));
        // The expected number comes from the shown text, not from the input: 33.33 is shown as
        // "33.30" and must give 33.3. From 999.50 on the text is "1E03", which the stream reads as
        // 1000.
        if (FixedValue(value) != read(text)) {
            ADD_FAILURE() << value << " shown " << text;
            ++wrong;
        }
    }
}

#if BALOHRAF_X87_CALLER_TESTS
TEST(FixedValue, KeepsTheCallersFloatingPointState) {
    for (const CallerEnvironment& environment : kCallerEnvironments) {
        // Results are carried out of the lambda and compared afterwards, so the assertions do not
        // run inside the altered environment.
        double third = 0, tiny = 0, big = 0;
        const EnvironmentChange change = RunInEnvironment(environment, [&] {
            third = FixedValue(100.0 / 3);
            tiny = FixedValue(0.005);
            big = FixedValue(12345);
        });
        EXPECT_TRUE(change.unchanged()) << environment.name << ": " << change.Describe();
        EXPECT_EQ(third, 33.3) << environment.name;
        EXPECT_EQ(tiny, 0.01) << environment.name;
        EXPECT_EQ(big, 12300) << environment.name;
    }
}

#endif

void ExpectGeneral(std::initializer_list<FormatCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(U8(FormatGeneral(c.value, U'.')), c.text) << c.value;
}

// No trailing zeros and no bare separator are written. The rows include both ends of the plain
// form: 0.0001 and a whole number of fifteen digits.
TEST(FormatGeneral, WritesTheShortestPlainText) {
    ExpectGeneral({
        {0, "0"},
        {1, "1"},
        {2.5, "2.5"},
        {0.0001, "0.0001"},
        {999999999999999, "999999999999999"},
        {1001, "1001"},
    });
}

// 0.1 + 0.2 is 0.30000000000000004, which differs from 0.3 only in the seventeenth significant
// digit. Fifteen digits round that away, and the zeros left behind are dropped.
TEST(FormatGeneral, RoundsToFifteenSignificantDigits) {
    ExpectGeneral({
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {80.42870485678705, "80.4287048567871"}, // the 18-digit expansion, not correct rounding
    });
}

// Unlike the fixed form, the exponent is not padded: "1E-5", not "1E-05".
TEST(FormatGeneral, SwitchesToTheScientificFormBelowATenThousandthAndFromTheSixteenthDigit) {
    ExpectGeneral({
        {0.00001, "1E-5"},
        {1e15, "1E15"},
        {1.23456789012345678e17, "1.23456789012346E17"},
    });
}

TEST(FormatGeneral, KeepsTheSignOfANegativeButNotOfZero) {
    ExpectGeneral({
        {-0.0, "0"},
        {-1, "-1"},
        {-1.5e-300, "-1.5E-300"},
    });
}

// The separator is a whole code point, so one beyond the BMP takes two UTF-16 units in the text.
TEST(NumberText, WritesTheSeparatorGiven) {
    EXPECT_EQ(FormatGeneral(3.5, U','), u"3,5");
    EXPECT_EQ(FormatFixed(12.25, U','), u"12,30");
    EXPECT_EQ(FormatFixed(1234, U','), u"1,23E03");
    EXPECT_EQ(FormatGeneral(0.25, U'\u066B'), u"0\u066B25");
    EXPECT_EQ(FormatGeneral(0.25, U'\U0001D7CE'), u"0\U0001D7CE25"); // beyond the BMP
    const NumberText comma(U',');
    EXPECT_EQ(comma.WriteFixed(2.5), u"2,50");
    EXPECT_EQ(comma.WriteGeneral(2.5), u"2,5");
    EXPECT_EQ(comma.Parse(u"2,5"), Extended(2.5));
    EXPECT_EQ(comma.ParseCount(u"2,5"), 2.5);
    // The chosen separator replaces the point; it is not accepted in addition to it.
    EXPECT_THROW(comma.Parse(u"2.5"), ConversionError);
    EXPECT_EQ(NumberText().Separator(), U'.');
}

struct ParseCase {
    const char16_t* text;
    char32_t separator;
    double value;
};

// Spaces around the number, an exponent mark without digits, a missing part on either side of the
// separator and even a lone separator are accepted. Leading zeros of an exponent do not count
// towards its size. "1e-400" is too small for a double and becomes 0 without an error, whereas a
// number too large for one throws.
TEST(ParseNumber, ReadsTheGrammar) {
    const ParseCase cases[] = {
        {u" 7 ", U'.', 7},
        {u"+3", U'.', 3},
        {u"1e3", U'.', 1000},
        {u"1E", U'.', 1},
        {u"5,", U',', 5},
        {u",", U',', 0},
        {u"2,5", U',', 2.5L},
        {u"2.5", U'.', 2.5L},
        {u"-0", U'.', 0},
        {u"1e-400", U'.', 0},
        {u".5e1", U'.', 5},
        {u"0025", U'.', 25},
        {u"1e+2", U'.', 100},
        {u"1e0000000000003", U'.', 1000},
        {u"7\u066B5", U'\u066B', 7.5L},
        {u"7\U0001D7CE5", U'\U0001D7CE', 7.5L},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        EXPECT_EQ(ParseCount(text, c.separator), c.value) << U8(text);
    }
    // The table cannot show this, because -0 compares equal to 0.
    EXPECT_TRUE(SignBit(ParseNumber(u"-0", U'.')));
    // The parsed value passes through the extended type, and storing it must still give the double
    // nearest to 0.1.
    EXPECT_EQ(ParseCount(u"0.1", U'.'), 0.1);
}

// Only the plain space is skipped at the ends; a tab or a no-break space makes the text invalid.
// "1e4999" follows the grammar but exceeds the extended range, which ends near 1.2e4932, and is
// reported like malformed text.
TEST(ParseNumber, RejectsWithTheWholeTextQuoted) {
    const struct {
        const char16_t* text;
        char32_t separator;
    } cases[] = {
        {u"", U'.'},       {u"-", U'.'},          {u"abc", U'.'},      {u"1 000", U'.'},
        {u"1e5000", U'.'}, {u"1e4999", U'.'},     {u"\t1", U'.'},      {u"1\t", U'.'},
        {u"2.5", U','},    {u"2,5", U'.'},        {u"1..2", U'.'},     {u"e5", U'.'},
        {u"+-1", U'.'},    {u"1e5x", U'.'},       {u"<b>1</b>", U'.'}, {u"\u00A01", U'.'},
        {u"  ", U'.'},     {u"\U0001D7CE", U'.'}, {u"1\xD800", U'.'},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        try {
            ParseNumber(text, c.separator);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << "accepted " << U8(text);
        } catch (const ConversionError& e) {
            // The quote is the input as it stands, with its spaces, markup and unpaired
            // surrogates, neither trimmed nor escaped.
            EXPECT_EQ(e.message(), u"'" + text + u"' is not a valid floating point value");
        }
    }
}

TEST(ParseNumber, BeyondTheDoubleRangeFailsOnlyWhenStored) {
    // The extended type holds 1e400, so parsing alone succeeds; the error belongs to the
    // conversion to double in ParseCount.
    EXPECT_GT(ParseNumber(u"1e400", U'.'), Extended(1e308));
    for (const char16_t* text : {u"1e400", u"-1e309", u"1.8e308"}) {
        try {
            ParseCount(text, U'.');
            ADD_FAILURE() << U8(text);
        } catch (const ArithmeticError& e) {
            EXPECT_EQ(e.message(), u"Floating point overflow");
        }
    }
    // The largest double itself must still pass, which puts the limit between it and the "1.8e308"
    // rejected above.
    EXPECT_EQ(ParseCount(u"1.7976931348623157e308", U'.'), 1.7976931348623157e308);
}

TEST(ParseNumber, MegabyteTextsComeBackWithTheirError) {
    const std::u16string digits(1 << 20, u'9');
    EXPECT_THROW(ParseNumber(digits, U'.'), ConversionError); // overflows while accumulating
    const std::u16string zeros = u"0." + std::u16string(1 << 20, u'0') + u"1";
    EXPECT_EQ(ParseNumber(zeros, U'.'), 0); // scale of 10^-1048577: zero, not an error
    // The offending character comes last, after 1,048,576 digits, and the message must still quote
    // the text in full.
    const std::u16string junk = std::u16string(1 << 20, u'1') + u"x";
    try {
        ParseNumber(junk, U'.');
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), u"'" + junk + u"' is not a valid floating point value");
    }
}

// One character means one code point: a valid surrogate pair qualifies, while an unpaired or
// reversed surrogate does not. An empty setting, or one with more than one character, falls back
// to the point.
TEST(DecimalSeparator, OnlyOneCharacterCounts) {
    const struct {
        const char16_t* setting;
        char32_t separator;
    } cases[] = {
        {u",", U','},      {u"\u066B", U'\u066B'},  {u"\U0001D7CE", U'\U0001D7CE'},
        {u"", U'.'},       {u",,", U'.'},           {u"\xD800", U'.'},
        {u"\xDC00", U'.'}, {u"\xDC00\xD800", U'.'}, {u"\U0001D7CE,", U'.'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalSeparator(c.setting), c.separator) << U8(c.setting);
        EXPECT_EQ(NumberText::FromLocaleSetting(c.setting), NumberText(c.separator));
    }
}

#if BALOHRAF_X87_CALLER_TESTS
std::uint16_t ControlWord() {
    std::uint16_t cw;
    // volatile keeps the compiler from reusing an earlier reading, since it does not know that
    // other code may have changed the control word.
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void SetControlWord(std::uint16_t cw) {
    asm volatile("fldcw %0" : : "m"(cw));
}

// A caller running with double precision and upward rounding still gets the same texts, and
// gets its own settings and flags back.
TEST(NumberText, KeepsTheCallersFloatingPointState) {
    const std::uint16_t original = ControlWord();
    // Clears the precision and rounding fields, then sets double precision and rounding up. From
    // the Linux default 0x037F this gives 0x0A7F; the exception masks stay as they were.
    const std::uint16_t doublePrecisionUpward = (original & ~0x0F00) | 0x0200 | 0x0800;
    SetControlWord(doublePrecisionUpward);
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto general = FormatGeneral(80.42870485678705, U'.');
    const auto fixed = FormatFixed(9.995, U'.');
    const double parsed = ParseCount(u"0.1", U'.');
    EXPECT_THROW(ParseCount(u"1e400", U'.'), ArithmeticError);
    // Flags and control word are captured before the original setting is restored, and the
    // comparisons wait until after that, so they run under normal settings.
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    const std::uint16_t after = ControlWord();
    SetControlWord(original);
    EXPECT_EQ(general, u"80.4287048567871");
    EXPECT_EQ(fixed, u"9.99");
    EXPECT_EQ(parsed, 0.1);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(after, doublePrecisionUpward);
}

// A batch holds one scope around many calls; the state is restored when the outer one ends.
TEST(NumberText, OneScopeAroundManyCalls) {
    const std::uint16_t original = ControlWord();
    // Only the precision field changes here, for example from 0x037F to 0x027F; the rounding
    // direction is kept.
    const std::uint16_t doublePrecision = (original & ~0x0300) | 0x0200;
    SetControlWord(doublePrecision);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::u16string general;
    {
        FloatingPointScope scope;
        general = FormatGeneral(80.42870485678705, U'.');
        // The core's own state inside; the software type leaves the unit as it is.
        EXPECT_EQ(ControlWord(), BALOHRAF_HARDWARE_EXTENDED ? 0x037F : doublePrecision);
    }
    // Read after the scope has closed, because its destructor is what has to bring the caller's
    // flags and control word back.
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    const std::uint16_t after = ControlWord();
    SetControlWord(original);
    EXPECT_EQ(general, u"80.4287048567871");
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(after, doublePrecision);
}
#endif

} // namespace
} // namespace balohraf
