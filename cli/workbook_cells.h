// What the workbook's cells hold: texts as the format and the library need them written,
// and the counts a number cell cannot hold exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace balohraf::cli {

// Longest text a cell holds, in UTF-16 units as the spreadsheet programs count it. The
// library refuses a longer string as well, counting its code points as it is given it,
// before its own escapes.
inline constexpr std::size_t kCellTextUnits = 32'767;

// A text cell as the library is given it.
struct CellString {
    std::string written;   // UTF-8, with the escapes the library leaves to its caller
    double characters = 0; // as a reader sees them, for the column's width
    bool cut = false;      // the text was longer than a cell holds
};

// `text` as a cell holds it: Unicode that XML can carry (a stray byte, U+FFFE and U+FFFF
// become U+FFFD), with the escapes the library leaves to its caller (a NUL as "_x0000_", an
// underscore that would begin an escape as "_x005F_"), cut when longer than a cell holds to
// the longest start that fits with "…" after it. Most texts, short and without "_x" or a
// NUL, are taken as they are.
void MakeCellString(std::string_view text, CellString& cell);

// Whether the library's "%.16G" writes `count` as a text that reads back as the same double.
bool SixteenDigitsHold(double count);

// Characters as a reader sees them: UTF-8 bytes that start a code point.
double CharacterCount(std::string_view text);

} // namespace balohraf::cli
