// The statistics of one class test from the number of pupils per grade (1 ... 12).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace balohraf {

enum class AchievementLevel { Initial, Middle, Sufficient, High }; // grades 1-3, 4-6, 7-9, 10-12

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
inline constexpr std::size_t kGradeResultCount = 25;

// Stable English key of a result ("grade_share_1", "level_count_initial", "pupil_total", ...).
std::string_view GradeResultKey(GradeResult result) noexcept;

struct GradeStats {
    std::array<double, 12> gradeShare{};
    std::array<double, 4> levelCount{}; // indexed by AchievementLevel
    double pupilTotal = 0;
    std::array<double, 4> levelShare{};
    double meanGrade = 0;
    double resultCoefficient = 0;
    double learningCoefficient = 0;
    double qualityCoefficient = 0;

    double& operator[](GradeResult result) noexcept;
    double operator[](GradeResult result) const noexcept;
};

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

// All 25 results at once; throws like the streaming form.
GradeStats ComputeGradeStats(const GradeCount& counts);

} // namespace balohraf
