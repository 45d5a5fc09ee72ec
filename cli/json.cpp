#include "json.h"

#include "counts.h"
#include "double_bits.h"
#include "text_output.h"

#include <charconv>

namespace balohraf::cli {

void AppendJsonNumber(std::string& out, double value) {
    if (!IsFiniteDouble(value)) {
        out += "null";
        return;
    }
    char buffer[32]; // the longest shortest form of a double is 24 characters
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendJsonResult(std::string& out, GradeResult result, double value, NumberText numbers) {
    AppendJsonString(out, GradeResultKey(result));
    out += ": {\"value\": ";
    AppendJsonNumber(out, FixedValue(value));
    out += ", \"text\": ";
    std::string text;
    AppendResultText(text, value, numbers);
    AppendJsonString(out, text);
    out += '}';
}

} // namespace balohraf::cli
