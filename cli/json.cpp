/*
 * Appends JSON pieces to the caller's string without clearing it, so that an object can be built
 * step by step. AppendJsonResult combines the string and number writers into one member and leaves
 * the comma between members to its caller.
 */
#include "json.h"

#include "double_bits.h"
#include "texts.h"
#include "utf.h"

namespace balohraf::cli {

void AppendJsonString(std::string& out, std::string_view text) {
    std::string valid;
    // ASCII text is used without a copy. Otherwise `text` becomes a view of `valid`, which
    // therefore has to outlive the loop.
    if (!IsAscii(text)) {
        valid = ValidUtf8(text);
        text = valid;
    }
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
                AppendHex(out, "\\u", byte, 4);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void AppendJsonError(std::string& out, std::optional<std::string_view> message) {
    if (message) {
        AppendJsonString(out, *message);
    } else {
        out += "null";
    }
}

void AppendJsonNumber(std::string& out, double value) {
    if (!IsFiniteDouble(value)) {
        out += "null";
        return;
    }
    AppendShortestNumber(out, value);
}

void AppendJsonResult(std::string& out, GradeResult result, double value, NumberText numbers) {
    AppendJsonString(out, GradeResultKey(result));
    out += ": {\"value\": ";
    // FixedValue keeps the number equal to what the text shows.
    AppendJsonNumber(out, FixedValue(value));
    out += ", \"text\": ";
    std::string text;
    AppendResultText(text, value, numbers);
    AppendJsonString(out, text);
    out += '}';
}

} // namespace balohraf::cli
