/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, taking any input and reporting
 * no error. The decoder accepts a sequence only once all of it has passed its checks, and
 * otherwise gives up a single byte and starts again at the next. The encoder turns those units
 * back into raw bytes, so ValidUtf8 must replace them between the two conversions.
 */
#include "utf.h"

#include <cstdint>

namespace balohraf {

void AppendUtf16(std::u16string& out, char32_t c) {
    out += EncodeUtf16(c).View();
}

std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(in.size());
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(in[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < in.size() && (byte(i) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < in.size();) {
        const std::uint8_t b = byte(i);
        // Stays 0 for bytes that cannot lead a sequence: 80 to C1, and F5 upwards.
        std::size_t length = 0;
        char32_t c = 0, minimum = 0;
        if (b < 0x80) {
            length = 1, c = b;
        } else if (b >= 0xC2 && b < 0xE0) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b < 0xF0) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b < 0xF5) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = continuation(i + k);
            if (valid) c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80
        // gives 0x110000, past the upper limit.
        valid = valid && c >= minimum && c <= 0x10FFFF && !IsSurrogate(c);
        if (valid) {
            AppendUtf16(out, c);
            i += length;
        } else {
            out += StrayByteUnit(b); // keeps the stray byte recoverable
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // Pairs must be tried first: D835 DC80 is U+1D480, though DC80 alone would be written as
        // byte 80.
        if (IsHighSurrogate(c) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            c = CombineSurrogates(in[i], in[i + 1]);
            ++i;
        } else if (IsStrayByte(c)) {
            out += static_cast<char>(StrayByteValue(c));
            continue;
        } else if (IsSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string ValidUtf8(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    std::u16string wide = Utf8ToUtf16(text);
    for (char16_t& unit : wide)
        unit = ReplaceStrayByte(unit);
    return Utf16ToUtf8(wide);
}

} // namespace balohraf
