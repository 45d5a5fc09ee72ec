// UTF-8 <-> UTF-16 for the command line and messages. Bytes that are not valid UTF-8 map to
// the lone surrogates U+DC80 ... U+DCFF and back, so any byte string survives a round trip.
#pragma once

#include <string>
#include <string_view>

namespace balohraf {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf16(std::u16string& out, char32_t codePoint);

} // namespace balohraf
