// UTF-8 <-> UTF-16 for the command line and messages, and the UTF-16 code-point rules every
// text reader here shares. Bytes that are not valid UTF-8 map to the lone surrogates
// U+DC80 ... U+DCFF and back, so any byte string survives a round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balohraf {

// A code point beyond U+FFFF is a high surrogate (U+D800 ... U+DBFF) then a low one.
constexpr bool IsHighSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit < 0xDC00;
}
constexpr bool IsLowSurrogate(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit < 0xE000;
}
constexpr bool IsSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit < 0xE000;
}
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) noexcept {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// The one or two UTF-16 units of a code point.
struct Utf16Units {
    char16_t unit[2];
    std::size_t count;
    constexpr std::u16string_view View() const noexcept { return {unit, count}; }
};
constexpr Utf16Units EncodeUtf16(char32_t codePoint) noexcept {
    if (codePoint < 0x10000) return {{static_cast<char16_t>(codePoint), 0}, 1};
    const char32_t c = codePoint - 0x10000;
    return {
        {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))},
        2};
}

// The code point of a text that is exactly one character (one unit that is no surrogate, or
// one pair); nothing otherwise.
constexpr std::optional<char32_t> SingleCodePoint(std::u16string_view text) noexcept {
    if (text.size() == 1 && !IsSurrogate(text[0])) return text[0];
    if (text.size() == 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]))
        return CombineSurrogates(text[0], text[1]);
    return std::nullopt;
}

// The unit a byte that is not UTF-8 decodes to (U+DC80 ... U+DCFF), and back.
constexpr bool IsStrayByte(char32_t unit) noexcept {
    return unit >= 0xDC80 && unit < 0xDD00;
}
constexpr char16_t StrayByteUnit(unsigned char byte) noexcept {
    return static_cast<char16_t>(0xDC00 + byte);
}
constexpr unsigned char StrayByteValue(char32_t unit) noexcept {
    return static_cast<unsigned char>(unit - 0xDC00);
}

// Formats that hold only Unicode text (JSON, spreadsheets) write U+FFFD for each stray byte,
// one for one, and every other unit as it is.
inline constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char16_t ReplaceStrayByte(char16_t unit) noexcept {
    return IsStrayByte(unit) ? kReplacementCharacter : unit;
}

constexpr bool IsAscii(std::string_view text) noexcept {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf16(std::u16string& out, char32_t codePoint);

// `text` as a Unicode-only format holds it: each byte that is not part of valid UTF-8
// replaced by U+FFFD (ReplaceStrayByte).
std::string ValidUtf8(std::string_view text);

} // namespace balohraf
