// The core reads and writes UTF-16, the command UTF-8: the conversions on the command's hot
// paths, and the texts it writes of numbers.
#pragma once

#include "number_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace balohraf::cli {

// Appends UTF-16 text as UTF-8; the common all-ASCII case needs no temporary string.
void AppendUtf8(std::string& out, std::u16string_view text);

// Replaces `out` by the UTF-16 form of UTF-8 text, reusing its storage for ASCII text.
void AssignUtf16(std::u16string& out, std::string_view text);

// Appends the result's text, as the window shows it, in UTF-8.
void AppendResultText(std::string& out, double value, NumberText numbers);

// Appends `value` in its shortest form that reads back as the same double ("33.3", "1000",
// "1e+300", "0.30000000000000004"), with a point whatever the locale. Finite values only.
void AppendShortestNumber(std::string& out, double value);

// Appends a message of the core as the outputs give it: in UTF-8, with its final ".".
void AppendMessage(std::string& out, std::u16string_view message);

// Appends `number` in decimal digits, for the core's UTF-16 messages.
void AppendUtf16Number(std::u16string& out, std::size_t number);

// Appends `prefix`, then `value` as `digits` upper-case hex digits: the escapes of the
// terminal's reports and of JSON strings.
void AppendHex(std::string& out, std::string_view prefix, char32_t value, int digits);

} // namespace balohraf::cli
