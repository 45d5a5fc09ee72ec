// ComputeGradeStats on twelve arbitrary counts.
//
// Input: one option byte, then the counts. Option bits 0-1 pick how the counts are read:
//   0  twelve raw doubles (8 bytes each, missing bytes zero): any sign, NaN, infinity;
//   1  the same made "zero or more": the magnitude, NaN read as a zero of its sign;
//   2  twelve bytes, whole counts 0 ... 255 (real classes);
//   3  twelve 16-bit values over 10, fractional counts such as 2.5.
// Bits 2-4 pick an x87 and SSE state of the caller for a second run.
//
// Every run is compared bit for bit with a plain extended-precision computation of the
// definitions: the same results in the same order, the same fault at the same result and
// nothing after it. On top of that, with counts of zero or more the run ends in exactly one
// way the formulas allow: all zero or an infinite count is an invalid operation at a known
// point, a level count or the total beyond the double range an overflow right there, anything
// else 25 results within the bounds of their definitions. Other counts may only fail with the
// three documented messages. The streaming and the all-at-once forms agree, and doubling every
// count (exact in binary) doubles the counts and leaves every share, mean and coefficient bit
// for bit.
#include "errors.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "grade_stats.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace balohraf::fuzz {
namespace {

struct Outcome {
    std::vector<std::pair<GradeResult, double>> produced;
    bool failed = false;
    std::u16string message; // of the ArithmeticError
    std::string unexpected; // any other exception
};

Outcome Run(const GradeCount& counts) {
    Outcome o;
    o.produced.reserve(kGradeResultCount);
    try {
        ComputeGradeStats(counts,
                          [&](GradeResult r, double value) { o.produced.emplace_back(r, value); });
    } catch (const ArithmeticError& e) {
        o.failed = true;
        o.message = e.message();
    } catch (const std::exception& e) {
        o.failed = true;
        o.unexpected = e.what();
    } catch (...) {
        o.failed = true;
        o.unexpected = "(not derived from std::exception)";
    }
    return o;
}

bool Same(const Outcome& a, const Outcome& b) {
    if (a.failed != b.failed || a.message != b.message || a.unexpected != b.unexpected ||
        a.produced.size() != b.produced.size())
        return false;
    for (std::size_t i = 0; i < a.produced.size(); ++i)
        if (a.produced[i].first != b.produced[i].first ||
            !SameBits(a.produced[i].second, b.produced[i].second))
            return false;
    return true;
}

std::string Show(const GradeCount& counts) {
    std::string out = "counts";
    for (double c : counts)
        out += " " + Describe(c);
    return out;
}

std::string Show(const Outcome& o) {
    std::string out = std::to_string(o.produced.size()) + " results";
    for (const auto& [r, value] : o.produced)
        out += "\n  " + std::string(GradeResultKey(r)) + " = " + Describe(value);
    if (o.failed) out += "\n  then " + (o.unexpected.empty() ? Quote(o.message) : o.unexpected);
    return out;
}

// What a failed check prints: the counts and everything the run produced.
std::string Context(const GradeCount& counts, const Outcome& o) {
    return Show(counts) + "\n" + Show(o);
}

// The 25 results written out plainly from their definitions in extended precision: each
// formula in its own term order, each result rounded to double as it is complete, the later
// formulas working on those doubles. A faulting operation ends the run with its message, and
// nothing after it is produced. Bit for bit what the core must give, for any counts.
struct Fault {
    std::u16string_view message;
};

// A result as it is stored: to double, where a finite value beyond the range overflows.
double Stored(long double value) {
    if (std::isnan(value)) throw Fault{kInvalidOperation}; // 0/0, inf/inf, inf - inf
    const double stored = static_cast<double>(value);
    if (std::isinf(stored) && !std::isinf(value)) throw Fault{kOverflow};
    return stored;
}

long double Quotient(long double numerator, long double denominator) {
    if (denominator == 0 && numerator != 0 && std::isfinite(numerator))
        throw Fault{kDivisionByZero};
    return numerator / denominator;
}

Outcome Reference(const GradeCount& count) {
    using X = long double;
    const std::uint16_t saved = ControlWord();
    SetControlWord(CallerControlWord(0)); // extended, to nearest
    const auto c = [&](int grade) { return X(count[grade - 1]); };
    Outcome o;
    const auto produce = [&](GradeResult r, long double value) {
        const double stored = Stored(value);
        o.produced.emplace_back(r, stored);
        return stored;
    };
    try {
        // A NaN count, or infinities of both signs, make the total NaN: an invalid operation
        // before any result.
        X s = c(1);
        for (int g = 2; g <= 12; ++g)
            s = s + c(g);
        if (std::isnan(s)) throw Fault{kInvalidOperation};

        double share[13];
        for (int g = 1; g <= 12; ++g)
            share[g] = produce(GradeResult(g - 1), Quotient(c(g), s) * 100);

        const double initial = produce(GradeResult::LevelCountInitial, c(1) + c(2) + c(3));
        const double middle = produce(GradeResult::LevelCountMiddle, c(4) + c(5) + c(6));
        const double sufficient = produce(GradeResult::LevelCountSufficient, c(7) + c(8) + c(9));
        const double high = produce(GradeResult::LevelCountHigh, c(10) + c(11) + c(12));

        X total = c(1);
        for (int g = 2; g <= 12; ++g)
            total = total + c(g);
        const double pupils = produce(GradeResult::PupilTotal, total);

        produce(GradeResult::LevelShareInitial, X(share[1]) + share[2] + share[3]);
        produce(GradeResult::LevelShareMiddle, X(share[4]) + share[5] + share[6]);
        produce(GradeResult::LevelShareSufficient, X(share[7]) + share[8] + share[9]);
        produce(GradeResult::LevelShareHigh, X(share[10]) + share[11] + share[12]);

        const X w = 2 * c(2) + c(1) + 3 * c(3) + 4 * c(4) + 5 * c(5) + 6 * c(6) + 7 * c(7) +
                    8 * c(8) + 9 * c(9) + 10 * c(10) + 11 * c(11) + 12 * c(12);
        produce(GradeResult::MeanGrade, Quotient(w, pupils));
        produce(GradeResult::ResultCoefficient, Quotient(w, 12 * X(pupils)));
        produce(GradeResult::LearningCoefficient,
                Quotient(0.16L * initial + 0.36L * middle + 0.64L * sufficient + high, pupils));
        const X q = 12 * c(12) + 11 * c(11) + 10 * c(10) + 9 * c(9) + 8 * c(8) + 7 * c(7);
        produce(GradeResult::QualityCoefficient, Quotient(q, 12 * X(pupils)));
    } catch (const Fault& fault) {
        o.failed = true;
        o.message = fault.message;
    }
    SetControlWord(saved);
    return o;
}

void CheckReference(const GradeCount& c, const Outcome& o) {
    const Outcome expected = Reference(c);
    FUZZ_CHECK(Same(o, expected), Context(c, o) + "\nexpected " + Show(expected));
}

void CheckOrder(const GradeCount& c, const Outcome& o) {
    const auto context = [&] { return Context(c, o); };
    for (std::size_t i = 0; i < o.produced.size(); ++i)
        FUZZ_CHECK(static_cast<std::size_t>(o.produced[i].first) == i, context());
    FUZZ_CHECK(o.produced.size() <= kGradeResultCount, context());
    FUZZ_CHECK(o.unexpected.empty(), context());
    FUZZ_CHECK(o.failed != (o.produced.size() == kGradeResultCount), context());
    if (!o.failed)
        for (const auto& result : o.produced)
            FUZZ_CHECK(std::isfinite(result.second), context());
}

// Within a formula the extended sums and quotients lose a few 2^-64, each store 2^-53.
constexpr double kSlack = 1e-13;

void CheckBounds(const GradeCount& c, const Outcome& o) {
    const auto context = [&] { return Context(c, o); };
    const auto at = [&](GradeResult r) { return o.produced[static_cast<std::size_t>(r)].second; };
    long double shares = 0, levelShares = 0, levels = 0;
    for (int g = 0; g < 12; ++g) {
        const double share = at(static_cast<GradeResult>(g));
        FUZZ_CHECK(share >= 0 && share <= 100, context());
        shares += share;
    }
    for (int l = 0; l < 4; ++l) {
        const double level = at(static_cast<GradeResult>(12 + l));
        const double levelShare = at(static_cast<GradeResult>(17 + l));
        FUZZ_CHECK(level >= 0, context());
        FUZZ_CHECK(levelShare >= 0 && levelShare <= 100 * (1 + kSlack), context());
        levels += level;
        levelShares += levelShare;
    }
    const double total = at(GradeResult::PupilTotal);
    FUZZ_CHECK(total > 0, context());
    FUZZ_CHECK(std::fabs(shares - 100) <= 100 * kSlack, context());
    FUZZ_CHECK(std::fabs(levelShares - 100) <= 100 * kSlack, context());
    FUZZ_CHECK(std::fabs(levels - total) <= total * kSlack, context());

    // A mean of grades 1 ... 12; the coefficients are fractions of the top grade.
    const double mean = at(GradeResult::MeanGrade);
    const double result = at(GradeResult::ResultCoefficient);
    const double learning = at(GradeResult::LearningCoefficient);
    const double quality = at(GradeResult::QualityCoefficient);
    FUZZ_CHECK(mean >= 1 - kSlack && mean <= 12 * (1 + kSlack), context());
    FUZZ_CHECK(std::fabs(12 * result - mean) <= mean * kSlack, context());
    FUZZ_CHECK(learning >= 0.16 * (1 - kSlack) && learning <= 1 + kSlack, context());
    FUZZ_CHECK(quality >= 0 && quality <= result * (1 + kSlack), context());
    bool onlyLowGrades = true;
    for (int g = 6; g < 12; ++g)
        onlyLowGrades = onlyLowGrades && c[g] == 0;
    if (onlyLowGrades) FUZZ_CHECK(quality == 0, context());
}

// Counts of zero or more (-0, +0 and +infinity included).
void CheckNonNegative(const GradeCount& c, const Outcome& o) {
    const auto context = [&] { return Context(c, o); };
    FUZZ_CHECK(!o.failed || o.message == kInvalidOperation || o.message == kOverflow, context());
    std::size_t firstInfinite = 12;
    bool allZero = true;
    for (std::size_t g = 0; g < 12; ++g) {
        if (std::isinf(c[g]) && firstInfinite == 12) firstInfinite = g;
        allZero = allZero && c[g] == 0;
    }
    if (allZero || firstInfinite < 12) {
        // 0/0 at the first share, or infinity over the infinite total at its own share.
        FUZZ_CHECK(o.failed && o.message == kInvalidOperation, context());
        FUZZ_CHECK(o.produced.size() == (allZero ? 0 : firstInfinite), context());
        return;
    }
    // Finite counts: only a level count or the total can leave the double range.
    std::size_t overflowAt = kGradeResultCount;
    long double total = 0;
    for (int g = 0; g < 12; ++g)
        total += c[g];
    for (int l = 3; l >= 0; --l) {
        const long double level = static_cast<long double>(c[3 * l]) + c[3 * l + 1] + c[3 * l + 2];
        if (std::isinf(static_cast<double>(level))) overflowAt = 12 + l;
    }
    if (overflowAt == kGradeResultCount && std::isinf(static_cast<double>(total))) overflowAt = 16;
    if (overflowAt < kGradeResultCount) {
        FUZZ_CHECK(o.failed && o.message == kOverflow && o.produced.size() == overflowAt,
                   context() + "\nexpected an overflow at result " + std::to_string(overflowAt));
        return;
    }
    FUZZ_CHECK(!o.failed, context());
    CheckBounds(c, o);
}

// Doubling is exact while every count and sum stays a normal double.
void CheckDoubling(const GradeCount& c, const Outcome& o) {
    for (double count : c)
        if (count != 0 && !(count >= 0x1p-1000 && count <= 0x1p1000)) return;
    GradeCount doubled;
    for (int g = 0; g < 12; ++g)
        doubled[g] = 2 * c[g];
    const Outcome d = Run(doubled);
    const auto both = [&] { return Context(c, o) + "\ndoubled: " + Show(d); };
    FUZZ_CHECK(!d.failed && d.produced.size() == kGradeResultCount, both());
    for (std::size_t i = 0; i < kGradeResultCount; ++i) {
        const bool scales = i >= 12 && i <= 16; // level counts and the total
        const double expected = scales ? 2 * o.produced[i].second : o.produced[i].second;
        FUZZ_CHECK(SameBits(d.produced[i].second, expected),
                   both() + "\nresult " + std::to_string(i));
    }
}

} // namespace
} // namespace balohraf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace balohraf;
    using namespace balohraf::fuzz;
    if (size == 0) return -1;
    const GradeStatsInput input = DecodeGradeStatsInput(data, size);
    const int variant = input.variant;
    const GradeCount& counts = input.counts;

    Outcome o;
    InCallerState(0, [&] { o = Run(counts); });
    const auto context = [&] { return Context(counts, o); };
    CheckOrder(counts, o);
    CheckReference(counts, o);

    // The all-at-once form throws where the streaming one stops.
    try {
        const GradeResults all = ComputeAllGradeResults(counts);
        FUZZ_CHECK(!o.failed, context());
        for (const auto& [r, value] : o.produced)
            FUZZ_CHECK(SameBits(ResultOf(all, r), value), context());
    } catch (const ArithmeticError& e) {
        FUZZ_CHECK(o.failed && e.message() == o.message, context());
    }

    bool nonNegative = true;
    for (double c : counts)
        nonNegative = nonNegative && c >= 0; // false for NaN
    if (nonNegative) {
        CheckNonNegative(counts, o);
        if (!o.failed) CheckDoubling(counts, o);
    } else {
        FUZZ_CHECK(!o.failed || o.message == kInvalidOperation || o.message == kOverflow ||
                       o.message == kDivisionByZero,
                   context());
        bool anyNaN = false;
        for (double c : counts)
            anyNaN = anyNaN || std::isnan(c);
        if (anyNaN) // the total is NaN before any share is produced
            FUZZ_CHECK(o.failed && o.message == kInvalidOperation && o.produced.empty(), context());
    }

    if (variant != 0) {
        Outcome there;
        InCallerState(variant, [&] { there = Run(counts); });
        FUZZ_CHECK(Same(o, there), "caller state " + std::to_string(variant) + ": " + context() +
                                       "\nbecame " + Show(there));
    }
    return 0;
}
