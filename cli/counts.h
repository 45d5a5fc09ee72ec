// Reading one class's twelve count texts, shared by both modes.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <span>
#include <string>
#include <string_view>

namespace balohraf::cli {

// How far ReadCounts got: `read` counts were stored (grade 1 first) before it threw, and
// `failed` is the index of the text its error is about.
struct CountsRead {
    std::size_t read = 0;
    std::size_t failed = 0;
};

// Parses the twelve count texts (UTF-8, grade 1 first) with the core's number grammar and
// refuses a count below zero, which the window never lets through to the computation.
// Throws StatsError: the text's ConversionError, "Floating point overflow" for a value
// beyond the double range, or the negative-count message naming the grade; every text is
// read before any sign is looked at, so a negative count comes with all twelve read.
// `scratch` is reused for the UTF-16 form of each text.
void ReadCounts(std::span<const std::string_view, 12> texts, NumberText numbers, GradeCount& counts,
                std::u16string& scratch, CountsRead* progress = nullptr);

} // namespace balohraf::cli
