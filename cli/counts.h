// Reading one class's twelve count texts, shared by both modes.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

namespace balohraf::cli {

// The counts of a class, one per grade: the command line's count operands, a record's count
// cells, the count columns of a sheet's row.
inline constexpr std::size_t kCountCells = std::tuple_size_v<GradeCount>;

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
void ReadCounts(std::span<const std::string_view, kCountCells> texts, NumberText numbers,
                GradeCount& counts, std::u16string& scratch, CountsRead* progress = nullptr);

} // namespace balohraf::cli
