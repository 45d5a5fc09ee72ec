// The texts and numbers of the workbook's cells as the library is given them; openpyxl reads
// them back from a whole workbook (xlsx_reader_check.py).
#include "workbook_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace balohraf::cli {
namespace {

std::string A(std::size_t count) {
    return std::string(count, 'a');
}

std::string Repeated(std::string_view text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

const std::string kFull = A(kCellTextUnits);

struct CellCase {
    const char* name;
    std::string text;
    std::string written;
    double characters;
    bool cut;
};

class CellText : public testing::TestWithParam<CellCase> {};

TEST_P(CellText, IsWrittenAsTheFormatReadsItBack) {
    const CellCase& c = GetParam();
    CellString cell;
    cell.cut = true; // from an earlier cell
    MakeCellString(c.text, cell);
    EXPECT_EQ(cell.written, c.written);
    EXPECT_EQ(cell.characters, c.characters);
    EXPECT_EQ(cell.cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellText,
    testing::Values(
        CellCase{"Plain", "5-A", "5-A", 3, false},
        CellCase{"Cyrillic", "5-А клас", "5-А клас", 8, false},
        CellCase{"BeyondTheBasicPlane", "\U0001F600!", "\U0001F600!", 2, false},
        // The library ends its string at a NUL, so the NUL is ours to escape.
        CellCase{"Nul", std::string("a\0b", 3), "a_x0000_b", 3, false},
        // An underscore that would begin an escape is escaped itself, in either case of hex
        // digit, and before a character the library escapes.
        CellCase{"TypedEscape", "_x0041_", "_x005F_x0041_", 7, false},
        CellCase{"TypedEscapeLowerCase", "_x00ff_", "_x005F_x00ff_", 7, false},
        CellCase{"TypedEscapeBeforeAControl", "_x0041\x01", "_x005F_x0041\x01", 7, false},
        CellCase{"TypedEscapeBeforeANul", std::string("_x0041\0", 7), "_x005F_x0041_x0000_", 7,
                 false},
        CellCase{"TwoTypedEscapes", "_x0041__x0042_", "_x005F_x0041__x005F_x0042_", 14, false},
        // LibreOffice reads one to four digits.
        CellCase{"OneDigit", "_x1_", "_x005F_x1_", 4, false},
        CellCase{"TwoDigits", "a_x12_b", "a_x005F_x12_b", 7, false},
        CellCase{"ThreeDigitsBeforeAControl", "_x123\x01", "_x005F_x123\x01", 6, false},
        CellCase{"FiveDigits", "_x12345_", "_x12345_", 8, false},
        CellCase{"NoDigits", "_x_", "_x_", 3, false},
        // None of these reads as an escape.
        CellCase{"NotHex", "_x004G_", "_x004G_", 7, false},
        CellCase{"CapitalX", "_X0041_", "_X0041_", 7, false},
        CellCase{"TooShort", "_x0041", "_x0041", 6, false},
        CellCase{"NoClosingUnderscore", "_x00411", "_x00411", 7, false},
        CellCase{"TabAfter", "_x0041\t", "_x0041\t", 7, false},
        // XML carries no stray byte, U+FFFE or U+FFFF.
        CellCase{"StrayBytes", "a\xFF\xC0z", "a\uFFFD\uFFFDz", 4, false},
        CellCase{"NonCharacters", "\uFFFE\uFFFF", "\uFFFD\uFFFD", 2, false},
        // A cell holds 32767 units; a longer text keeps what fits with the "…".
        CellCase{"Full", kFull, kFull, 32767, false},
        CellCase{"OneLonger", kFull + "b", A(32766) + "…", 32767, true},
        CellCase{"FullCyrillic", Repeated("я", 32767), Repeated("я", 32767), 32767, false},
        // A pair is never split: two units, one character.
        CellCase{"PairAtTheEnd", A(32765) + "\U0001F600", A(32765) + "\U0001F600", 32766, false},
        CellCase{"PairAcrossTheEnd", A(32766) + "\U0001F600", A(32766) + "…", 32767, true},
        // The library counts a text as written, its escapes too.
        CellCase{"NulFillsTheCell", A(32760) + std::string(1, '\0'), A(32760) + "_x0000_", 32761,
                 false},
        CellCase{"NulBeyondTheCell", A(32761) + std::string(1, '\0'), A(32761) + "…", 32762, true},
        CellCase{"TypedEscapeBeyondTheCell", A(32755) + "_x0041_", A(32755) + "_x0041…", 32762,
                 true},
        CellCase{"ShortEscapeBeyondTheCell", A(32758) + "_x1_", A(32758) + "_x1…", 32762, true}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// The library writes a number with 16 significant digits: a count that needs 17 is no number
// cell, as it would hold another number.
TEST(CountCell, HoldsTheCountWhenSixteenDigitsReadBackAsIt) {
    const std::pair<double, bool> cases[] = {
        {0, true},
        {-0.0, true},
        {5, true},
        {2.5, true},
        {0.1, true},
        {1e300, true},
        {0x1p53, true},
        {0x1p53 + 2, true},            // beyond 2^53, still 16 digits
        {0x1p60, true},                // 1.152921504606847E+18 reads back as 2^60
        {0.1 + 0.2, false},            // 0.30000000000000004
        {123456789012345680.0, false}, // whole, 17 digits
        {1.7976931348623157e308, false},
    };
    for (auto [count, holds] : cases)
        EXPECT_EQ(SixteenDigitsHold(count), holds) << count;
}

TEST(CellWidth, CountsCharactersNotBytes) {
    EXPECT_EQ(CharacterCount("5-А клас"), 8);
    EXPECT_EQ(CharacterCount("\U0001F600\xFF"), 2);
    EXPECT_EQ(CharacterCount(""), 0);
}

} // namespace
} // namespace balohraf::cli
