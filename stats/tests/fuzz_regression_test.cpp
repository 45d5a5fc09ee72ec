// Cases found by the fuzz targets in fuzz/.
#include "number_text.h"
#include "utf.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace balohraf
