/*
 * Appends numbers, messages and converted text to strings the caller owns, so one buffer can be
 * reused from call to call. Results and messages are made in UTF-16 first and then pass through
 * AppendUtf8, which copies ASCII directly and hands other text to the full conversion.
 */
#include "texts.h"

#include "errors.h"
#include "utf.h"

#include <charconv>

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

void AppendShortestNumber(std::string& out, double value) {
    char buffer[32]; // the longest shortest form of a double is 24 characters
    // to_chars writes no terminating zero, so the returned end pointer sets the length.
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendMessage(std::string& out, std::u16string_view message) {
    AppendUtf8(out, WithFinalStop(message));
}

void AppendUtf16Number(std::u16string& out, std::size_t number) {
    for (char c : std::to_string(number))
        out.push_back(static_cast<char16_t>(c));
}

void AppendHex(std::string& out, std::string_view prefix, char32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    // Highest digit first, with leading zeros: 0x1B in 4 digits uses shifts 12, 8, 4, 0 and gives
    // 001B. Bits above the requested digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

} // namespace balohraf::cli
