#include "texts.h"

#include "utf.h"

namespace balohraf::cli {

void AppendUtf8(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* next = out.data() + start;
    for (char16_t c : text) {
        if (c >= 0x80) {
            out.resize(start);
            out += Utf16ToUtf8(text);
            return;
        }
        *next++ = static_cast<char>(c);
    }
}

void AssignUtf16(std::u16string& out, std::string_view text) {
    if (IsAscii(text)) {
        out.assign(text.begin(), text.end());
    } else {
        out = Utf8ToUtf16(text);
    }
}

void AppendResultText(std::string& out, double value, NumberText numbers) {
    NumberBuffer buffer;
    AppendUtf8(out, numbers.WriteFixed(value, buffer));
}

void AppendHex(std::string& out, std::string_view prefix, char32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

} // namespace balohraf::cli
