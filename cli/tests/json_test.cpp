/*
 * Checks the exact text that AppendJsonString and AppendJsonNumber add to a string. Strings are
 * tried with characters JSON must escape and with bytes that are not UTF-8. Numbers go through one
 * table twice, first under the locale the process has and then under one with a decimal comma.
 */
#include "cli_test_support.h"
#include "json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace balohraf::cli {
namespace {

TEST(Json, EscapesQuotesBackslashesAndControls) {
    std::string out;
    // JSON requires escapes only for quotes, backslashes and characters below 0x20, so 0x7F, the
    // slash and ї pass through. Controls without a short form take four uppercase hex digits.
    AppendJsonString(out, "a\"b\\c\n\t\r\b\f\x01\x1F\x7F/ї");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\\u0001\\u001F\x7F/ї\"");
}

// A JSON text is UTF-8: each byte that is not part of it stands for U+FFFD, one for one.
TEST(Json, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // The literal with \xFF is split because the hex escape would otherwise swallow the b.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"5-А", "\"5-А\""},
        {"a\xFF"
         "b",
         "\"a\uFFFDb\""},
        {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""}, // an encoded surrogate
        {"\xE2\x80", "\"\uFFFD\uFFFD\""},           // cut short
        {"\U0001F600\xC0\xAF", "\"\U0001F600\uFFFD\uFFFD\""},
    };
    for (auto [text, json] : cases) {
        std::string out;
        AppendJsonString(out, text);
        EXPECT_EQ(out, json) << testing::PrintToString(std::string(text));
    }
}

TEST(Json, NumbersInTheirShortestExactFormWithAPointOrNull) {
    // JSON has no infinity or NaN, hence null. The sum 0.1 + 0.2 needs 17 digits to read back as
    // the same double.
    const std::pair<double, std::string_view> cases[] = {
        {33.3, "33.3"},
        {0, "0"},
        {1000, "1000"},
        {12300, "12300"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    const auto expectAll = [&](const char* under) {
        for (auto [value, json] : cases) {
            std::string out = "x";
            AppendJsonNumber(out, value);
            EXPECT_EQ(out, "x" + std::string(json)) << value << " under " << under;
        }
    };
    expectAll("the process's locale");
    // A decimal comma in the C locale of the process changes nothing.
    const cli::test::NumericLocale comma("uk_UA.UTF-8");
    // The first pass has already run, so a skip loses only the second.
    if (!comma.installed())
        GTEST_SKIP() << "uk_UA.UTF-8 is not installed: the numbers are not checked under a "
                        "decimal comma";
    expectAll("uk_UA");
}

} // namespace
} // namespace balohraf::cli
