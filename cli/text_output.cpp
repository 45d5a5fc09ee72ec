/*
 * Converts text between UTF-8 and UTF-16 and writes it as JSON strings, CSV cells or text for a
 * terminal. The functions share no state between calls, and the appending ones leave what the
 * caller's string already holds. The JSON, CSV and control-character escapes go byte by byte and
 * do not check that the input is valid UTF-8.
 */
#include "text_output.h"

#include "utf.h"

#include <algorithm>

namespace balohraf::cli {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The cast matters where char is signed: a byte from 0x80 up would be negative there and pass as
// ASCII. Empty text counts as ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void AppendUtf8(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* next = out.data() + start;
    for (char16_t c : text) {
        if (c >= 0x80) {
            // Back to the old length before the whole text is converted, so the ASCII characters
            // already copied do not appear twice.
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

std::u16string WithFinalStop(std::u16string_view message) {
    std::u16string shown(message);
    // By code, "?" (0x3F) at the end gets a stop after it, while "!" (0x21) does not.
    if (!shown.empty() && shown.back() > u'.') shown.push_back(u'.');
    return shown;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out.push_back(kHex[byte >> 4]);
                out.push_back(kHex[byte & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void AppendCsvCell(std::string& out, std::string_view text) {
    // A plain loop: find_first_of runs a memchr per character, and this is on the hot path.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == ';' || c == '"' || c == '\n' || c == '\r';
    });
    if (plain) {
        out += text;
        return;
    }
    out.push_back('"');
    for (char c : text) {
        // The cell a"b comes out as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string EscapeControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<unsigned char>(text[i]);
        // C1 controls (U+0080 ... U+009F) arrive as 0xC2 0x80 ... 0xC2 0x9F.
        const bool c1 = code == 0xC2 && i + 1 < text.size() &&
                        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) code = static_cast<unsigned char>(text[++i]);
        if (code < 0x20 || code == 0x7F || c1) {
            escaped += c1 ? "\\u00" : "\\x";
            escaped.push_back(kHex[code >> 4]);
            escaped.push_back(kHex[code & 0xF]);
        } else {
            escaped.push_back(text[i]);
        }
    }
    return escaped;
}

} // namespace balohraf::cli
