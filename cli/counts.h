// Reading one class's twelve count texts and writing its results, shared by both modes.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <span>
#include <string>
#include <string_view>

namespace balohraf::cli {

// Parses the twelve count texts (UTF-8, grade 1 first) with the core's number grammar and
// refuses a count below zero, which the window never lets through to the computation.
// Throws StatsError: the text's ConversionError, "Floating point overflow" for a value
// beyond the double range, or the negative-count message naming the grade.
// `scratch` is reused for the UTF-16 form of each text; `failed`, when given, receives the
// index of the text whose error is thrown.
void ReadCounts(std::span<const std::string_view, 12> texts, NumberText numbers, GradeCount& counts,
                std::u16string& scratch, std::size_t* failed = nullptr);

// Appends the result's text, as the window shows it, in UTF-8.
void AppendResultText(std::string& out, double value, NumberText numbers);

} // namespace balohraf::cli
