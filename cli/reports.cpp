/*
 * Escapes report text and writes each report with one call. Report leaves its prefix unescaped, so
 * text taken from the input belongs in the message. EscapeForTerminal decodes to UTF-16, copies
 * the runs of units it keeps and replaces the others one by one.
 */
#include "reports.h"

#include "texts.h"
#include "utf.h"

#include <algorithm>

namespace balohraf::cli {

namespace {

bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string EscapeForTerminal(std::string_view text) {
    // Printable ASCII, the usual case, is returned without decoding.
    const bool harmless = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F;
    });
    if (harmless) return std::string(text);

    // The core's decoder maps each byte that is not UTF-8 to a lone U+DC80 ... U+DCFF.
    const std::u16string wide = Utf8ToUtf16(text);
    std::string escaped;
    escaped.reserve(text.size() + 8);
    std::size_t kept = 0; // start of the run of units not yet appended
    const auto keepRun = [&](std::size_t end) {
        escaped += Utf16ToUtf8(std::u16string_view(wide).substr(kept, end - kept));
    };
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t c = wide[i];
        // Nothing above U+FFFF is escaped, so both halves stay in the current run; splitting them
        // would break the character.
        if (IsHighSurrogate(c)) { // a pair, from a valid four-byte sequence
            ++i;
            continue;
        }
        const bool strayByte = IsStrayByte(c);
        const bool c0 = c < 0x20 || c == 0x7F;
        const bool c1 = c >= 0x80 && c <= 0x9F;
        if (!strayByte && !c0 && !c1 && !IsBidiControl(c)) continue;
        // For 'a', byte 0x07, 'b', the run "a" is appended at i = 1, kept becomes 2 and \x07
        // follows; the keepRun after the loop adds "b".
        keepRun(i);
        kept = i + 1;
        if (strayByte || c0) {
            AppendHex(escaped, "\\x", strayByte ? StrayByteValue(c) : c, 2);
        } else {
            AppendHex(escaped, "\\u", c, 4);
        }
    }
    keepRun(wide.size());
    return escaped;
}

void Report(std::ostream& err, std::string_view prefix, std::string_view message) {
    std::string report(prefix);
    report += EscapeForTerminal(message);
    report += '\n';
    err.write(report.data(), static_cast<std::streamsize>(report.size()));
}

void ReportProblem(std::ostream& err, std::string_view problem) {
    Report(err, "balohraf-stats: ", problem);
}

void ReportLine(std::ostream& err, std::size_t line, std::string_view message) {
    Report(err, "line " + std::to_string(line) + ": ", message);
}

std::string Quoted(std::string_view name) {
    std::string quoted = "'";
    quoted += name;
    quoted += '\'';
    return quoted;
}

} // namespace balohraf::cli
