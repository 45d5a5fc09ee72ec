#include "reports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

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

// Keeps each write it is handed apart (the stream itself has no buffer).
class Writes : public std::streambuf {
public:
    std::vector<std::string> writes;

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        writes.emplace_back(data, static_cast<std::size_t>(size));
        return size;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            writes.emplace_back(1, traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
};

// Every report is one line in one write, so that the reports of runs sharing a terminal or a
// log never interleave within a line; only the message, never the prefix, is escaped.
TEST(Reports, EachIsOneEscapedLineInOneWrite) {
    Writes writes;
    std::ostream err(&writes);
    ReportProblem(err, "cannot read 'a\x1B[2Jb': Is a directory");
    ReportLine(err, 12, "'\xFF' is not a valid floating point value.");
    Report(err, "total: ", "No class\u202E was evaluated.");
    Report(err, {}, "Invalid floating point operation.");
    EXPECT_EQ(writes.writes, (std::vector<std::string>{
                                 "balohraf-stats: cannot read 'a\\x1B[2Jb': Is a directory\n",
                                 "line 12: '\\xFF' is not a valid floating point value.\n",
                                 "total: No class\\u202E was evaluated.\n",
                                 "Invalid floating point operation.\n",
                             }));
}

} // namespace
} // namespace balohraf::cli
