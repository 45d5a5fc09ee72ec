/*
 * Checks that AssignUtf16 replaces old contents, that AppendUtf8 keeps them, and that a stray byte
 * FF comes back unchanged from UTF-16.
 */
#include "texts.h"

#include <gtest/gtest.h>

#include <string>

namespace balohraf::cli {
namespace {

TEST(Utf, AsciiFastPathsAgreeWithTheCore) {
    std::u16string wide = u"stale contents";
    AssignUtf16(wide, "12,5");
    EXPECT_EQ(wide, u"12,5");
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
