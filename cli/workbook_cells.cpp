#include "workbook_cells.h"

#include "utf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace balohraf::cli {

namespace {

// The format reads "_xHHHH_" in a text as the character HHHH (hex digits in either case).
// The library writes the control characters XML cannot carry that way, all but the NUL that
// ends its C string; the rest of such an escape is the caller's: the NUL, and an underscore
// that would begin one, written as "_x005F_".
constexpr std::u16string_view kNulEscape = u"_x0000_";
constexpr std::u16string_view kUnderscoreEscape = u"_x005F_";

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Written as an escape "_x00HH_": by the library (tab and line feed XML carries), or by us.
bool WrittenEscaped(char16_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n';
}

// Whether the underscore at text[at] would begin an escape as the text is written: "x", one
// to four hex digits, then an underscore or a character whose own escape begins with one.
// The format has four digits; LibreOffice reads fewer too ("_x1_" as U+0001), and an
// escaped underscore reads back right in both.
bool BeginsEscape(std::u16string_view text, std::size_t at) {
    if (text.size() - at < 4 || text[at] != u'_' || text[at + 1] != u'x') return false;
    std::size_t end = at + 2;
    while (end < text.size() && end < at + 6 && IsHexDigit(text[end]))
        ++end;
    return end > at + 2 && end < text.size() && (text[end] == u'_' || WrittenEscaped(text[end]));
}

// Whether text[end] completes what BeginsEscape sees: the underscore before it is escaped.
bool EndsEscape(std::u16string_view text, std::size_t end) {
    if (text[end] != u'_' && !WrittenEscaped(text[end])) return false;
    std::size_t digits = 0;
    while (digits < 4 && end > digits && IsHexDigit(text[end - 1 - digits]))
        ++digits;
    return digits > 0 && end >= digits + 2 && text[end - digits - 1] == u'x' &&
           text[end - digits - 2] == u'_';
}

// How many units of `text` a cell gets: all of it when it fits, or the longest start that,
// with "…" after it, fits both what a cell holds and what the library counts, never half a
// pair.
std::size_t FittingUnits(std::u16string_view text) {
    std::size_t points = 0; // the library's count of text[0, i], as written
    std::size_t fitting = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!IsLowSurrogate(c)) points += c == 0 ? kNulEscape.size() : 1;
        // An underscore is escaped once the end of what follows it is in.
        if (EndsEscape(text, i)) points += kUnderscoreEscape.size() - 1;
        if (i + 1 > kCellTextUnits || points > kCellTextUnits) return fitting;
        if (i + 1 < kCellTextUnits && points < kCellTextUnits && !IsHighSurrogate(c))
            fitting = i + 1;
    }
    return text.size();
}

} // namespace

void MakeCellString(std::string_view text, CellString& cell) {
    bool plain = text.size() <= kCellTextUnits;
    for (std::size_t i = 0; i < text.size() && plain; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        plain =
            byte != 0 && byte < 0x80 && !(byte == '_' && i + 1 < text.size() && text[i + 1] == 'x');
    }
    cell.cut = false;
    if (plain) {
        cell.written.assign(text);
        cell.characters = static_cast<double>(text.size());
        return;
    }
    std::u16string wide = Utf8ToUtf16(text);
    bool escapes = false;
    for (char16_t& unit : wide) {
        // XML carries neither U+FFFE nor U+FFFF.
        unit = unit == 0xFFFE || unit == 0xFFFF ? kReplacementCharacter : ReplaceStrayByte(unit);
        escapes = escapes || unit == 0 || unit == u'_';
    }
    const std::size_t fitting =
        !escapes && wide.size() <= kCellTextUnits ? wide.size() : FittingUnits(wide);
    cell.cut = fitting < wide.size();
    const std::u16string_view kept = std::u16string_view(wide).substr(0, fitting);
    const auto lows =
        std::count_if(kept.begin(), kept.end(), [](char16_t c) { return IsLowSurrogate(c); });
    cell.characters =
        static_cast<double>(kept.size() - static_cast<std::size_t>(lows) + (cell.cut ? 1 : 0));
    if (!escapes && !cell.cut) {
        cell.written = Utf16ToUtf8(wide);
        return;
    }
    std::u16string out;
    out.reserve(kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == 0) {
            out += kNulEscape;
        } else if (BeginsEscape(kept, i)) {
            out += kUnderscoreEscape;
        } else {
            out += kept[i];
        }
    }
    if (cell.cut) out += u'…';
    cell.written = Utf16ToUtf8(out);
}

bool SixteenDigitsHold(double count) {
    // Whole numbers up to 2^53, as counts mostly are, have at most 16 digits.
    if (std::fabs(count) <= 0x1p53 && count == std::trunc(count)) return true;
    char text[32];
    const char* end =
        std::to_chars(text, text + sizeof text, count, std::chars_format::general, 16).ptr;
    double back = 0;
    return std::from_chars(text, end, back).ec == std::errc() && back == count;
}

double CharacterCount(std::string_view text) {
    return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace balohraf::cli
