#include "grade_stats.h"

#include "errors.h"
#include "extended.h"
#include "floating_point_scope.h"

namespace balohraf {

namespace {

// The weights as the extended values nearest them: a quotient is rounded to nearest.
constexpr Extended Weight(AchievementLevel level) {
    return Extended(kLevelWeightHundredths[static_cast<int>(level)]) / 100;
}
constexpr Extended kWeightInitial = Weight(AchievementLevel::Initial);
constexpr Extended kWeightMiddle = Weight(AchievementLevel::Middle);
constexpr Extended kWeightSufficient = Weight(AchievementLevel::Sufficient);
// The bits the coefficient has always been computed with; a high pupil counts whole.
static_assert(kWeightInitial == MakeExtended(0xA3D70A3D70A3D70A, -66));
static_assert(kWeightMiddle == MakeExtended(0xB851EB851EB851EC, -65));
static_assert(kWeightSufficient == MakeExtended(0xA3D70A3D70A3D70A, -64));
static_assert(kLevelWeightHundredths[static_cast<int>(AchievementLevel::High)] == 100);

// A level's sums below take three grades from its first: the levels cover 1 ... 12 in turn.
static_assert([] {
    for (int l = 0; l < 4; ++l)
        if (kLevelGrades[l].first != 3 * l + 1 || kLevelGrades[l].last != 3 * l + 3) return false;
    return true;
}());

[[noreturn]] void Fail(std::u16string_view message) {
    throw ArithmeticError(std::u16string(message));
}

// The faults the extended unit would signal; with finite operands these are the only ones.
Extended Checked(Extended result) {
    if (IsNaN(result)) Fail(kInvalidOperation);
    return result;
}

Extended Divide(Extended numerator, Extended denominator) {
    // Operands that were doubles stay on the x87 unit for the checks (see double_bits.h).
#if BALOHRAF_HARDWARE_EXTENDED
    asm("" : "+t"(numerator));
    asm("" : "+t"(denominator));
#endif
    if (denominator == 0 && numerator != 0 && IsFinite(numerator)) Fail(kDivisionByZero);
    return Checked(numerator / denominator);
}

class Producer {
public:
    explicit Producer(GradeResultSink sink) : sink_(sink) {}

    // Rounds a complete result to double and hands it on before anything else is computed.
    double Emit(GradeResult result, Extended value) {
        const double stored = StoreDouble(value);
        sink_.accept(sink_.context, result, stored);
        return stored;
    }

private:
    GradeResultSink sink_;
};

// Kept out of line so that the running sum stays in a register: the caller's copy has to
// live in memory across the consumer's calls.
[[gnu::noinline]] Extended Sum(const GradeCount& c) {
    Extended total = 0;
    for (double count : c)
        total = Checked(total + count);
    return total;
}

GradeResult Nth(GradeResult first, int offset) {
    return static_cast<GradeResult>(static_cast<std::size_t>(first) + offset);
}

} // namespace

// The consumer runs inside the guard, in the core's floating-point state.
void ComputeGradeStats(const GradeCount& c, GradeResultSink sink) {
    FloatingPointScope fpu;
    Producer out(sink);

    const Extended total = Sum(c); // stays extended for the shares

    double share[12];
    for (int g = 0; g < 12; ++g)
        share[g] = out.Emit(Nth(GradeResult::GradeShare1, g), Checked(Divide(c[g], total) * 100));

    double level[4];
    for (int l = 0; l < 4; ++l) {
        const int first = kLevelGrades[l].first - 1;
        const Extended sum = Checked(Checked(Extended(c[first]) + c[first + 1]) + c[first + 2]);
        level[l] = out.Emit(Nth(GradeResult::LevelCountInitial, l), sum);
    }

    const double pupils = out.Emit(GradeResult::PupilTotal, total);

    for (int l = 0; l < 4; ++l) {
        const int first = kLevelGrades[l].first - 1;
        const Extended sum =
            Checked(Checked(Extended(share[first]) + share[first + 1]) + share[first + 2]);
        out.Emit(Nth(GradeResult::LevelShareInitial, l), sum);
    }

    // The weighted sum starts 2*c2 + c1 + 3*c3, then runs on upwards.
    Extended weighted = Checked(Checked(2 * Extended(c[1])) + c[0]);
    for (int g = 3; g <= 12; ++g)
        weighted = Checked(weighted + Checked(g * Extended(c[g - 1])));
    const Extended twelvePupils = Checked(12 * Extended(pupils));

    out.Emit(GradeResult::MeanGrade, Divide(weighted, pupils));
    out.Emit(GradeResult::ResultCoefficient, Divide(weighted, twelvePupils));

    Extended learning = Checked(kWeightInitial * level[0]);
    learning = Checked(learning + Checked(kWeightMiddle * level[1]));
    learning = Checked(learning + Checked(kWeightSufficient * level[2]));
    learning = Checked(learning + level[3]);
    out.Emit(GradeResult::LearningCoefficient, Divide(learning, pupils));

    Extended quality = Checked(12 * Extended(c[11])); // from grade 12 down to grade 7
    for (int g = 11; g >= 7; --g)
        quality = Checked(quality + Checked(g * Extended(c[g - 1])));
    out.Emit(GradeResult::QualityCoefficient, Divide(quality, twelvePupils));
}

GradeResults ComputeAllGradeResults(const GradeCount& counts) {
    GradeResults results;
    ComputeGradeStats(counts,
                      [&](GradeResult r, double v) { results[static_cast<std::size_t>(r)] = v; });
    return results;
}

} // namespace balohraf
