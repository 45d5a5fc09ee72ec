// The statistics of one class test from the number of pupils per grade (1 ... 12).
#pragma once

#include "double_bits.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace balohraf {

enum class AchievementLevel { Initial, Middle, Sufficient, High };

// The grades of each level, Initial to High: three each, in order.
struct GradeRange {
    int first, last;
};
inline constexpr GradeRange kLevelGrades[] = {{1, 3}, {4, 6}, {7, 9}, {10, 12}};

// What a pupil at each level, Initial to High, counts for in the learning coefficient, in
// hundredths: 0.16, 0.36, 0.64 and 1.
inline constexpr int kLevelWeightHundredths[] = {16, 36, 64, 100};

// GradeCount[g - 1] is the number of pupils with grade g; any double, fractions allowed.
using GradeCount = std::array<double, 12>;

// The 25 results in the order they are produced.
enum class GradeResult : std::size_t {
    GradeShare1,
    GradeShare2,
    GradeShare3,
    GradeShare4,
    GradeShare5,
    GradeShare6,
    GradeShare7,
    GradeShare8,
    GradeShare9,
    GradeShare10,
    GradeShare11,
    GradeShare12,
    LevelCountInitial,
    LevelCountMiddle,
    LevelCountSufficient,
    LevelCountHigh,
    PupilTotal,
    LevelShareInitial,
    LevelShareMiddle,
    LevelShareSufficient,
    LevelShareHigh,
    MeanGrade,
    ResultCoefficient,
    LearningCoefficient,
    QualityCoefficient,
};

// What a result measures, for output that formats or groups by it.
enum class GradeResultKind {
    Share,       // per cent of the pupils who wrote
    Count,       // pupils
    Mean,        // a grade
    Coefficient, // 0 ... 1
};

// One result as every output names it.
struct GradeResultInfo {
    GradeResult result;
    std::string_view key;     // stable English key, for files and scripts
    std::string_view caption; // Ukrainian, UTF-8: the window's row caption with its column's
    GradeResultKind kind;
    int field; // the window's edit box that shows it: Edit<field>
};

// The 25 results in production order; every front end reads their names and places here.
inline constexpr GradeResultInfo kGradeResults[] = {
    {GradeResult::GradeShare1, "grade_share_1", "відсотки, бал 1", GradeResultKind::Share, 13},
    {GradeResult::GradeShare2, "grade_share_2", "відсотки, бал 2", GradeResultKind::Share, 14},
    {GradeResult::GradeShare3, "grade_share_3", "відсотки, бал 3", GradeResultKind::Share, 15},
    {GradeResult::GradeShare4, "grade_share_4", "відсотки, бал 4", GradeResultKind::Share, 16},
    {GradeResult::GradeShare5, "grade_share_5", "відсотки, бал 5", GradeResultKind::Share, 17},
    {GradeResult::GradeShare6, "grade_share_6", "відсотки, бал 6", GradeResultKind::Share, 18},
    {GradeResult::GradeShare7, "grade_share_7", "відсотки, бал 7", GradeResultKind::Share, 19},
    {GradeResult::GradeShare8, "grade_share_8", "відсотки, бал 8", GradeResultKind::Share, 20},
    {GradeResult::GradeShare9, "grade_share_9", "відсотки, бал 9", GradeResultKind::Share, 21},
    {GradeResult::GradeShare10, "grade_share_10", "відсотки, бал 10", GradeResultKind::Share, 22},
    {GradeResult::GradeShare11, "grade_share_11", "відсотки, бал 11", GradeResultKind::Share, 23},
    {GradeResult::GradeShare12, "grade_share_12", "відсотки, бал 12", GradeResultKind::Share, 24},
    {GradeResult::LevelCountInitial, "level_count_initial", "кількість, початковий рівень",
     GradeResultKind::Count, 25},
    {GradeResult::LevelCountMiddle, "level_count_middle", "кількість, середній рівень",
     GradeResultKind::Count, 26},
    {GradeResult::LevelCountSufficient, "level_count_sufficient", "кількість, достатній рівень",
     GradeResultKind::Count, 27},
    {GradeResult::LevelCountHigh, "level_count_high", "кількість, високий рівень",
     GradeResultKind::Count, 28},
    {GradeResult::PupilTotal, "pupil_total", "писали роботу", GradeResultKind::Count, 37},
    {GradeResult::LevelShareInitial, "level_share_initial", "відсотки, початковий рівень",
     GradeResultKind::Share, 29},
    {GradeResult::LevelShareMiddle, "level_share_middle", "відсотки, середній рівень",
     GradeResultKind::Share, 30},
    {GradeResult::LevelShareSufficient, "level_share_sufficient", "відсотки, достатній рівень",
     GradeResultKind::Share, 31},
    {GradeResult::LevelShareHigh, "level_share_high", "відсотки, високий рівень",
     GradeResultKind::Share, 32},
    {GradeResult::MeanGrade, "mean_grade", "середній бал", GradeResultKind::Mean, 33},
    {GradeResult::ResultCoefficient, "result_coefficient", "коефіцієнт результативності",
     GradeResultKind::Coefficient, 34},
    {GradeResult::LearningCoefficient, "learning_coefficient", "коефіцієнт навченості",
     GradeResultKind::Coefficient, 35},
    {GradeResult::QualityCoefficient, "quality_coefficient", "коефіцієнт якості",
     GradeResultKind::Coefficient, 36},
};
inline constexpr std::size_t kGradeResultCount = std::size(kGradeResults);

// The twelve counts as the outputs that show them name them, grade 1 first: the window's row
// caption with its column's.
inline constexpr std::string_view kGradeCountCaptions[] = {
    "кількість учнів, бал 1",  "кількість учнів, бал 2",  "кількість учнів, бал 3",
    "кількість учнів, бал 4",  "кількість учнів, бал 5",  "кількість учнів, бал 6",
    "кількість учнів, бал 7",  "кількість учнів, бал 8",  "кількість учнів, бал 9",
    "кількість учнів, бал 10", "кількість учнів, бал 11", "кількість учнів, бал 12",
};
static_assert(std::size(kGradeCountCaptions) == std::tuple_size_v<GradeCount>);

constexpr const GradeResultInfo& Describe(GradeResult result) noexcept {
    return kGradeResults[static_cast<std::size_t>(result)];
}

// Stable English key of a result ("grade_share_1", "level_count_initial", "pupil_total", ...).
constexpr std::string_view GradeResultKey(GradeResult result) noexcept {
    return Describe(result).key;
}

static_assert(
    [] {
        for (std::size_t i = 0; i < kGradeResultCount; ++i)
            if (static_cast<std::size_t>(kGradeResults[i].result) != i) return false;
        return kGradeResultCount == static_cast<std::size_t>(GradeResult::QualityCoefficient) + 1;
    }(),
    "kGradeResults lists every result once, in GradeResult order");

// A count the computation is not given: below zero. "-0" is not below zero, nor is NaN,
// which no count text reads as. Tested by its bits, so that no caller's SSE state matters.
constexpr bool IsBelowZero(double count) noexcept {
    const bool nan = !IsFiniteDouble(count) && !IsInfiniteDouble(count);
    return IsNegativeDouble(count) && !IsZeroDouble(count) && !nan;
}

// Receives each result the moment it is complete, before the next is computed.
struct GradeResultSink {
    void* context;
    void (*accept)(void* context, GradeResult result, double value);
};

// Produces the 25 results in GradeResult order; throws ArithmeticError at the first fault
// ("Invalid floating point operation" when every count is zero), producing nothing further.
void ComputeGradeStats(const GradeCount& counts, GradeResultSink sink);

template <class Consumer> // void(GradeResult, double)
void ComputeGradeStats(const GradeCount& counts, Consumer&& consumer) {
    using C = std::remove_reference_t<Consumer>;
    ComputeGradeStats(
        counts,
        GradeResultSink{const_cast<void*>(static_cast<const void*>(&consumer)),
                        [](void* c, GradeResult r, double v) { (*static_cast<C*>(c))(r, v); }});
}

// All 25 results at once, indexed by GradeResult; throws like the streaming form.
using GradeResults = std::array<double, kGradeResultCount>;
GradeResults ComputeAllGradeResults(const GradeCount& counts);

constexpr double ResultOf(const GradeResults& results, GradeResult result) noexcept {
    return results[static_cast<std::size_t>(result)];
}

} // namespace balohraf
