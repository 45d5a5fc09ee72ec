// Small text helpers shared by the single-class and batch outputs.
#pragma once

#include <string>
#include <string_view>

namespace balohraf::cli {

// Appends UTF-16 text as UTF-8; the common all-ASCII case needs no temporary string.
void AppendUtf8(std::string& out, std::u16string_view text);

// Replaces `out` by the UTF-16 form of UTF-8 text, reusing its storage for ASCII text.
void AssignUtf16(std::u16string& out, std::string_view text);

// The message as the window's error box shows it: "." appended unless the message is empty
// or already ends in "." or in a character whose code is below ".".
std::u16string WithFinalStop(std::u16string_view message);

// Appends `text` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// Appends one CSV cell, quoted (with doubled inner quotes) when it holds the cell separator
// ";", a quote or a line break, so no cell can spill into another column or row.
void AppendCsvCell(std::string& out, std::string_view text);

// Replaces control characters by "\xHH" so that foreign text reaching a terminal cannot
// move the cursor or change colours.
std::string EscapeControls(std::string_view text);

} // namespace balohraf::cli
