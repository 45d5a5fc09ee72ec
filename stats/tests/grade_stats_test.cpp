/*
 * Feeds hand-picked grade counts to the calculation and compares what comes out with literal
 * texts, numbers and error messages. Several tests go through one helper that gathers the results
 * handed to a callback and catches the arithmetic error, so a run that fails halfway still shows
 * what it produced first. Because results arrive in enum order, a test can find one by using its
 * enum value as an index into that list. The remaining tests check the collected form of the
 * results, the table of keys, captions and fields, the sign test for counts, and, on glibc, that
 * floating-point traps do not turn a fault into a signal.
 */
#include "errors.h"
#include "grade_stats.h"
#include "number_text.h"
#include "test_tables.h"
#include "utf.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf {
namespace {

// The outcome of one run. Both members can be filled at once: a fault midway leaves the texts
// delivered before it together with its message. An empty error means that no ArithmeticError was
// thrown.
struct Produced {
    std::vector<std::string> texts;
    std::string error;
};

Produced Compute(const GradeCount& counts) {
    Produced p;
    try {
        // The size before the push is the number of results so far, so the first result must have
        // enum value 0, the next 1, and so on. Indexing texts by GradeResult elsewhere relies on
        // this.
        ComputeGradeStats(counts, [&](GradeResult r, double v) {
            EXPECT_EQ(static_cast<std::size_t>(r), p.texts.size()) << "results out of order";
            p.texts.push_back(Utf16ToUtf8(FormatFixed(v, U'.')));
        });
    } catch (const ArithmeticError& e) {
        p.error = e.what();
    }
    return p;
}

using test_tables::Example;

TEST(GradeStats, WorkedExample) {
    const Produced p = Compute(Example().counts);
    EXPECT_EQ(p.texts, Example().Texts());
    EXPECT_EQ(p.error, "");
    // The shared table names each result by its key, in the order they are produced.
    for (std::size_t i = 0; i < Example().results.size(); ++i)
        EXPECT_EQ(Example().results[i].key, GradeResultKey(static_cast<GradeResult>(i)));
}

TEST(GradeStats, Edges) {
    struct Case {
        const char* what;
        GradeCount counts;
        GradeResult result;
        const char* text;
    };
    using R = GradeResult;
    // Counts are listed from grade 1 upwards and the ones left out are zero. Texts follow the
    // fixed form: 1 of 32 is 3.125 %, shown as "3.13", and 1 of 3 is 33.333... %, cut to three
    // significant digits and padded to "33.30". Counts need not be whole: 0.5 of 2 gives "25.00".
    const Case cases[] = {
        {"1 of 32", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31}, R::GradeShare1, "3.13"},
        {"1 and 2", {1, 2}, R::GradeShare1, "33.30"},
        {"1 and 2", {1, 2}, R::GradeShare2, "66.70"},
        {"all twelve", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, R::MeanGrade, "12.00"},
        {"all twelve", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, R::ResultCoefficient, "1.00"},
        {"all twelve", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, R::LearningCoefficient, "1.00"},
        {"all twelve", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, R::QualityCoefficient, "1.00"},
        {"all twelve", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, R::LevelShareHigh, "100.00"},
        {"grades 1-6", {1, 2, 3, 4, 5, 6}, R::QualityCoefficient, "0.00"},
        {"halves", {0.5, 1.5}, R::PupilTotal, "2.00"},
        {"halves", {0.5, 1.5}, R::GradeShare1, "25.00"},
        {"halves", {0.5, 1.5}, R::GradeShare2, "75.00"},
        {"1000 pupils", {1000}, R::PupilTotal, "1E03"},
        {"1234 pupils", {1234}, R::PupilTotal, "1.23E03"},
    };
    for (const Case& c : cases) {
        const Produced p = Compute(c.counts);
        // Must be fatal: a run that stopped early has fewer texts, and the index below would then
        // be out of range.
        ASSERT_EQ(p.texts.size(), kGradeResultCount) << c.what;
        EXPECT_EQ(p.texts[static_cast<std::size_t>(c.result)], c.text)
            << c.what << ": " << GradeResultKey(c.result);
    }
}

TEST(GradeStats, StopsAtTheFirstFault) {
    // With no pupils the first share is 0/0, an invalid operation rather than a division by zero,
    // and nothing has been delivered yet.
    const Produced zero = Compute({});
    EXPECT_EQ(zero.error, "Invalid floating point operation");
    EXPECT_TRUE(zero.texts.empty());

    // Level count of grades 1-3 beyond the double range: the twelve shares are already out.
    const Produced huge = Compute({1e308, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(huge.error, "Floating point overflow");
    ASSERT_EQ(huge.texts.size(), 12u);
    // The total, 2e308, is itself beyond a double, whose maximum is about 1.8e308. A share of
    // 50.00 therefore requires that the total is not stored as a double before the division.
    EXPECT_EQ(huge.texts[0], "50.00");

    // Only negative counts, which the window never computes, can divide a non-zero by zero.
    const Produced negative = Compute({1, -1});
    // The counts cancel to a total of 0, so the first share divides 1 by 0. That is reported
    // differently from the 0/0 above.
    EXPECT_EQ(negative.error, "Floating point division by zero");
    EXPECT_TRUE(negative.texts.empty());
}

TEST(GradeStats, CollectsAllResults) {
    const GradeResults s = ComputeAllGradeResults(Example().counts);
    EXPECT_EQ(ResultOf(s, GradeResult::PupilTotal), 30);
    EXPECT_EQ(ResultOf(s, GradeResult::LevelCountSufficient), 13);
    EXPECT_EQ(ResultOf(s, GradeResult::GradeShare7), 20);
    EXPECT_DOUBLE_EQ(ResultOf(s, GradeResult::MeanGrade), 221.0 / 30);
    // A fault comes out as an exception here, so the caller gets no partly filled set of results.
    EXPECT_THROW(ComputeAllGradeResults(GradeCount{}), ArithmeticError);
}

// feenableexcept is glibc's.
#if defined(__GLIBC__)
// The traps enabled for the length of a scope; none are left on however it ends.
class EnabledTraps {
public:
    // feenableexcept returns the previous mask, or -1 where the traps cannot be enabled.
    explicit EnabledTraps(int traps) : enabled_(feenableexcept(traps) != -1) {}
    // Not copyable, since the destructor of a copy would switch the traps off while the original
    // scope is still running.
    EnabledTraps(const EnabledTraps&) = delete;
    EnabledTraps& operator=(const EnabledTraps&) = delete;
    ~EnabledTraps() { fedisableexcept(FE_ALL_EXCEPT); }
    bool enabled() const { return enabled_; }

private:
    bool enabled_;
};

// Faults are found without traps: a caller that enabled them gets errors, not a signal.
TEST(GradeStats, WorksWithTrapsEnabledAndRestoresThem) {
    const GradeCount& counts = Example().counts; // read before any trap is on
    // Flags are sticky. Clearing them first means that the last check sees only what was raised
    // since, and that no old flag fires once its trap is enabled.
    std::feclearexcept(FE_ALL_EXCEPT);
    bool traps = false;
    // Declared outside the scope so that the results can be checked after the traps are off again.
    Produced zero, example;
    int enabled = 0;
    {
        // Where the unit cannot trap (most ARM cores, and qemu), enabling fails and nothing is
        // on.
        const EnabledTraps on(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        traps = on.enabled();
        zero = Compute({});
        example = Compute(counts);
        // Read while the scope is still open, to see whether the calculations put the caller's
        // traps back; the destructor would hide a loss.
        enabled = fegetexcept();
    }
    EXPECT_EQ(zero.error, "Invalid floating point operation");
    EXPECT_EQ(example.texts.size(), kGradeResultCount);
    EXPECT_EQ(enabled, traps ? FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW : 0);
    // Neither the failed 0/0 nor the inexact divisions of the example may leave a flag behind.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}
#endif

TEST(GradeStats, KeysAreStable) {
    // The keys are spelled out here instead of being read from the table, so renaming one there
    // fails this test.
    EXPECT_EQ(GradeResultKey(GradeResult::GradeShare1), "grade_share_1");
    EXPECT_EQ(GradeResultKey(GradeResult::LevelCountInitial), "level_count_initial");
    EXPECT_EQ(GradeResultKey(GradeResult::PupilTotal), "pupil_total");
    EXPECT_EQ(GradeResultKey(GradeResult::QualityCoefficient), "quality_coefficient");
}

// The names and places every output takes from the one table of results.
TEST(GradeStats, TheTableOfResults) {
    const struct {
        GradeResult result;
        const char* caption;
        GradeResultKind kind;
        int field;
    } cases[] = {
        {GradeResult::GradeShare1, "відсотки, бал 1", GradeResultKind::Share, 13},
        {GradeResult::GradeShare7, "відсотки, бал 7", GradeResultKind::Share, 19},
        {GradeResult::GradeShare12, "відсотки, бал 12", GradeResultKind::Share, 24},
        {GradeResult::LevelCountInitial, "кількість, початковий рівень", GradeResultKind::Count,
         25},
        {GradeResult::LevelCountHigh, "кількість, високий рівень", GradeResultKind::Count, 28},
        {GradeResult::PupilTotal, "писали роботу", GradeResultKind::Count, 37},
        {GradeResult::LevelShareMiddle, "відсотки, середній рівень", GradeResultKind::Share, 30},
        {GradeResult::MeanGrade, "середній бал", GradeResultKind::Mean, 33},
        {GradeResult::ResultCoefficient, "коефіцієнт результативності",
         GradeResultKind::Coefficient, 34},
        {GradeResult::LearningCoefficient, "коефіцієнт навченості", GradeResultKind::Coefficient,
         35},
        {GradeResult::QualityCoefficient, "коефіцієнт якості", GradeResultKind::Coefficient, 36},
    };
    // Shares of single grades sit at field 12 + grade: 13 for grade 1, 19 for grade 7, 24 for
    // grade 12.
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(c.result).caption, c.caption);
        EXPECT_EQ(Describe(c.result).kind, c.kind) << c.caption;
        EXPECT_EQ(Describe(c.result).field, c.field) << c.caption;
    }
    // Each of the window's 25 result fields shows one result, each key and caption is one.
    std::set<int> fields;
    std::set<std::string_view> keys, captions;
    for (const GradeResultInfo& info : kGradeResults) {
        fields.insert(info.field);
        keys.insert(info.key);
        captions.insert(info.caption);
    }
    // Sets drop duplicates, so a full size proves that the values are distinct. With 25 distinct
    // fields from 13 to 37, and 37 - 13 + 1 = 25, there is no gap either.
    EXPECT_EQ(fields.size(), kGradeResultCount);
    EXPECT_EQ(*fields.begin(), 13);
    EXPECT_EQ(*fields.rbegin(), 37);
    EXPECT_EQ(keys.size(), kGradeResultCount);
    EXPECT_EQ(captions.size(), kGradeResultCount);
}

// The sign bit alone cannot decide this: -0.0 and a negated NaN both carry it and must give false,
// while -5e-324, the subnormal nearest to zero, must still count as negative.
TEST(GradeStats, BelowZeroIsNegativeNotMinusZero) {
    const struct {
        double count;
        bool below;
    } cases[] = {
        {-1, true},
        {-5e-324, true},
        {-std::numeric_limits<double>::infinity(), true},
        {-0.0, false},
        {0, false},
        {3, false},
        {-std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBelowZero(c.count), c.below) << c.count;
}

} // namespace
} // namespace balohraf
