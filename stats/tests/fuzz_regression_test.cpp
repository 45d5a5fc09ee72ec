// Cases found by the fuzz targets in fuzz/.
#include "number_text.h"
#include "utf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace balohraf {
namespace {

// Just below 10^-264 and 10^-205 lie doubles with the binary exponents -877 and -681, for
// which floor(e2 * 19728 / 65536) + 1 is one more than the decimal exponent: the scaled value
// then has 17 digits, not 18. The record must still start with a non-zero digit, or the
// general form reads "0.99241610332961E-264" with one significant digit lost.
TEST(FuzzRegression, GeneralFormJustBelowAPowerOfTen) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {std::ldexp(1.0, -877), "9.9241610332961E-265"}, // 9.92416103329609|57...
        {9.95e-265, "9.95E-265"},
        {-9.95e-265, "-9.95E-265"},
        {9.999e-265, "9.999E-265"},
        {std::ldexp(1.0, -681), "9.96719495109757E-206"}, // 9.96719495109756|75...
        {9.99e-206, "9.99E-206"},
        {std::nextafter(1e-264, 0.0), "1E-264"}, // rounds up to the decade either way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(FormatGeneral(c.value, U'.')), c.text) << c.value;
        EXPECT_EQ(Utf16ToUtf8(FormatFixed(c.value, U'.')), "0.00") << c.value;
    }
}

// A scale of 10^5120 or more is beyond the extended format: dividing by it gives zero, what-
// ever the digits are worth, while one power less still divides. Digits 10^300 scaled by
// 10^-5119 and 10^-5120 (120 or 121 fraction digits and the exponent -4999) make the step
// plain; the last row is the text the parse target once reported against strtold.
TEST(FuzzRegression, AScaleOfTenTo5120OrMoreDividesToZero) {
    const auto scaled = [](int fractionDigits) {
        return "1" + std::string(300 - fractionDigits, '0') + "." +
               std::string(fractionDigits, '0') + "e-4999";
    };
    const Extended justInside = ParseNumber(Utf8ToUtf16(scaled(120)), U'.');
    const Extended tenToMinus4819 = ParseNumber(u"1e-4819", U'.');
    EXPECT_GT(justInside, Extended(0.99) * tenToMinus4819);
    EXPECT_LT(justInside, Extended(1.01) * tenToMinus4819);
    for (const std::string& text : {scaled(121), "3." + std::string(199, '0') + "6e-4950"}) {
        const Extended value = ParseNumber(Utf8ToUtf16(text), U'.');
        EXPECT_EQ(value, 0) << text;
        EXPECT_FALSE(SignBit(value)) << text;
        EXPECT_TRUE(SignBit(ParseNumber(Utf8ToUtf16("-" + text), U'.'))) << text;
    }
}

} // namespace
} // namespace balohraf
