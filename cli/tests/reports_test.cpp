#include "reports.h"

#include <gtest/gtest.h>

#include <string>

namespace balohraf::cli {
namespace {

TEST(TerminalText, ControlsBidiAndInvalidUtf8AreEscapedTheRestKept) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain ї text \u20AC \U0001F600", "plain ї text \u20AC \U0001F600"},
        {"\x1B[31mred\r\x7F\t\n", "\\x1B[31mred\\x0D\\x7F\\x09\\x0A"},
        {"\xC2\x9B"
         "2J \xC2\xA0",
         "\\u009B2J \xC2\xA0"}, // C1 CSI; NBSP kept
        {"\u202Aa\u202Eb\u2066c\u2069d\u200E\u200F\u061C",
         "\\u202Aa\\u202Eb\\u2066c\\u2069d\\u200E\\u200F\\u061C"},
        {"\u2029\u202F\u2065", "\u2029\u202F\u2065"}, // not controls of the direction
        {"\xFF\xC2", "\\xFF\\xC2"},
        {"\xE2\x80", "\\xE2\\x80"},                                     // cut short
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                            // a surrogate
        {"\xC0\xAF\xF4\x90\x80\x80", "\\xC0\\xAF\\xF4\\x90\\x80\\x80"}, // overlong, too high
        {"\\x41", "\\x41"},
    };
    for (auto [text, shown] : cases)
        EXPECT_EQ(EscapeForTerminal(text), shown) << testing::PrintToString(std::string(text));
}

} // namespace
} // namespace balohraf::cli
