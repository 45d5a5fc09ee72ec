/*
 * Checks the helpers that prepare text for output: the final stop of a message, JSON and CSV
 * quoting, terminal escapes, and conversion between UTF-8 and UTF-16. Each test compares the whole
 * result with a fixed text.
 */
#include "csv.h"
#include "text_output.h"

#include <gtest/gtest.h>

#include <string>

namespace balohraf::cli {
namespace {

TEST(FinalStop, AppendedOnlyAfterACharacterAboveTheFullStop) {
    // The last character is compared by its code: '/' (0x2F) is just above '.' (0x2E) and gets a
    // stop, while '-' (0x2D) does not. An empty message stays empty.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"", u""},
        {u"Invalid floating point operation", u"Invalid floating point operation."},
        {u"ends.", u"ends."},
        {u"space ", u"space "},
        {u"bang!", u"bang!"},
        {u"comma,", u"comma,"},
        {u"dash-", u"dash-"},
        {u"slash/", u"slash/."},
        {u"quote'", u"quote'"},
        {u"digit0", u"digit0."},
        {u"кінець", u"кінець."},
    };
    for (auto [message, shown] : cases)
        EXPECT_EQ(WithFinalStop(message), shown);
}

TEST(Json, EscapesQuotesBackslashesAndControls) {
    std::string out;
    AppendJsonString(out, "a\"b\\c\n\t\r\b\f\x01\x1F\x7F/ї");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\\u0001\\u001F\x7F/ї\"");
}

TEST(Csv, QuotesOnlyCellsThatWouldSpill) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"5-A", "5-A"},
        {"", ""},
        {"a,b c", "a,b c"},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nrows", "\"two\nrows\""},
        {"cr\r", "\"cr\r\""},
    };
    for (auto [cell, written] : cases) {
        // Text already in the string must stay as it is, outside the quotes of the new cell.
        std::string out = "x;";
        AppendCsvCell(out, cell);
        EXPECT_EQ(out, "x;" + std::string(written));
    }
}

TEST(TerminalText, ControlCharactersAreEscaped) {
    EXPECT_EQ(EscapeForTerminal("plain ї text"), "plain ї text");
    EXPECT_EQ(EscapeForTerminal("\x1B[31mred\r\x7F"), "\\x1B[31mred\\x0D\\x7F");
    EXPECT_EQ(EscapeForTerminal("\xC2\x9B"
                                "2J \xC2\xA0"),
              "\\u009B2J \xC2\xA0"); // C1 CSI; NBSP kept
    EXPECT_EQ(EscapeForTerminal("\xFF\xC2"), "\\xFF\\xC2");
}

TEST(Utf, AsciiFastPathsAgreeWithTheCore) {
    std::u16string wide = u"stale contents";
    AssignUtf16(wide, "12,5");
    EXPECT_EQ(wide, u"12,5");
    // The stray byte FF has to survive the way to UTF-16 and back, so that no input is lost.
    AssignUtf16(wide, "п'ять\xFF");
    std::string back;
    AppendUtf8(back, wide);
    EXPECT_EQ(back, "п'ять\xFF");
    back = "x";
    AppendUtf8(back, u"3,33");
    EXPECT_EQ(back, "x3,33");
}

} // namespace
} // namespace balohraf::cli
