#include "utf.h"

#include <gtest/gtest.h>

namespace balohraf {
namespace {

TEST(Utf, ConvertsBothWays) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xD0\x91\xD0\xB0\xD0\xBB", u"Бал"},
        {"\xF0\x9D\x9F\x8E", u"\U0001D7CE"},
        {"\xFF", u"\xDCFF"},                     // a stray byte
        {"\xC0\x80", u"\xDCC0\xDC80"},           // overlong form: two stray bytes
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"}, // an encoded surrogate is not a character
        {"\xE2\x82", u"\xDCE2\xDC82"},           // truncated sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx"); // a lone high surrogate has no byte
}

// Each byte that is not part of a character becomes one U+FFFD; characters stay as they are.
TEST(Utf, ValidUtf8ReplacesEachStrayByte) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\xD0\x91\xF0\x9D\x9F\x8E\xEF\xBF\xBD", "\xD0\x91\xF0\x9D\x9F\x8E\xEF\xBF\xBD"},
        {"a\xFF"
         "b",
         "a\uFFFDb"},
        {"\xC0\x80", "\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xE2\x82 ", "\uFFFD\uFFFD "},                   // cut short
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (auto [text, valid] : cases)
        EXPECT_EQ(ValidUtf8(text), valid) << testing::PrintToString(std::string(text));
    EXPECT_EQ(ReplaceStrayByte(StrayByteUnit(0x80)), kReplacementCharacter);
    EXPECT_EQ(ReplaceStrayByte(u'\xDC7F'), u'\xDC7F'); // a low surrogate no byte decodes to
}

} // namespace
} // namespace balohraf
