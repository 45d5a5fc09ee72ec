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

} // namespace
} // namespace balohraf
