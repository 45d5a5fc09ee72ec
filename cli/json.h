// JSON pieces of the single-class and batch outputs.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace balohraf::cli {

// Appends `text` as a JSON string literal, quotes included; bytes that are not UTF-8 become
// U+FFFD, as a JSON text must be UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the value of an output's "error": null when nothing failed, or the message.
void AppendJsonError(std::string& out, std::optional<std::string_view> message);

// Appends `value` as a JSON number in its shortest form that reads back as the same double
// ("33.3", "1000", "1e+300"), whatever the locale; null for NaN and infinities.
void AppendJsonNumber(std::string& out, double value);

// Appends "key": {"value": <the number the text shows>, "text": "<the text>"} for a result,
// the text written with `numbers`.
void AppendJsonResult(std::string& out, GradeResult result, double value, NumberText numbers);

} // namespace balohraf::cli
