// Runs every row of the conformance tables: parse.tsv, format.tsv and compute.tsv, each
// computed by an exact model of the number-text and statistics rules; once as they stand and
// once more under each floating-point environment a caller may leave behind.
#include "caller_environment.h"
#include "conformance_tables.h"
#include "errors.h"
#include "grade_stats.h"
#include "number_text.h"
#include "utf.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balohraf {
namespace {

using namespace conformance;

// Mismatches are collected so one run shows how many rows fail, not just the first. Each names
// its row's category, so a failure tells what kind of case broke.
class Mismatches {
public:
    explicit Mismatches(const Table& table)
        : id_(table.Column("id")), category_(table.Column("category")) {}
    void Add(const Row& row, const std::string& what) {
        // Counting goes on past 20; only the messages stop, so the total stays right.
        if (++count_ <= 20)
            ADD_FAILURE() << "row " << row[id_] << " (" << row[category_] << "): " << what;
    }
    // Reports the total when the check function ends. It adds nothing when every row matched.
    ~Mismatches() { EXPECT_EQ(count_, 0) << "rows that do not match"; }

private:
    std::size_t id_, category_;
    int count_ = 0;
};

// Each core call runs through `call`, which may put it into a caller's environment.
template <class Call> void CheckParseRows(Call&& call) {
    // Each outcome becomes one string, the kind and then the bits or the message, so a single
    // comparison covers the value, the type of exception and its text.
    const Table t = Load("parse.tsv");
    // Without this a table that is empty or did not open would pass with no row checked. ASSERT_GT
    // returns from this function only, not from the test that called it.
    ASSERT_GT(t.rows.size(), 0u);
    const auto sep = t.Column("sep"), text = t.Column("text"), outcome = t.Column("outcome"),
               bits = t.Column("bits"), message = t.Column("message");
    Mismatches bad(t);
    for (const Row& row : t.rows) {
        const std::u16string input = Utf8ToUtf16(row[text]);
        const char32_t s = Separator(row[sep]);
        std::string got;
        // Both expected exceptions are caught inside the lambda, so neither has to pass through
        // the code that sets up and restores an environment. The text is converted before the call
        // and compared after it.
        call([&] {
            try {
                const double value = ParseCount(input, s);
                got = "ok " + Bits(value);
            } catch (const ConversionError& e) {
                got = std::string("invalid ") + e.what();
            } catch (const ArithmeticError& e) {
                got = std::string("overflow ") + e.what();
            }
        });
        const std::string& o = row[outcome];
        // An ok row wants, for example, "ok 3ff0000000000000". For other rows the outcome cell
        // itself is the prefix, so it must be spelled as in the handlers above: invalid or
        // overflow.
        const std::string want = o == "ok" ? "ok " + row[bits] : o + " " + row[message];
        if (got != want) bad.Add(row, "want [" + want + "] got [" + got + "]");
    }
}

template <class Call> void CheckFormatRows(Call&& call) {
    const Table t = Load("format.tsv");
    ASSERT_GT(t.rows.size(), 0u);
    const auto sep = t.Column("sep"), bits = t.Column("bits"), fixed = t.Column("fixed"),
               general = t.Column("general");
    Mismatches bad(t);
    for (const Row& row : t.rows) {
        const double value = FromBits(row[bits]);
        const char32_t s = Separator(row[sep]);
        // Declared outside the lambda so that the texts outlive the call; conversion to UTF-8
        // waits until the environment is left.
        std::u16string fixedText, generalText;
        call([&] {
            fixedText = FormatFixed(value, s);
            generalText = FormatGeneral(value, s);
        });
        const std::string f = Utf16ToUtf8(fixedText);
        const std::string g = Utf16ToUtf8(generalText);
        // The two forms are checked apart, so one row can add two mismatches.
        if (f != row[fixed]) bad.Add(row, "fixed want " + row[fixed] + " got " + f);
        if (g != row[general]) bad.Add(row, "general want " + row[general] + " got " + g);
    }
}

// Works in two steps for each row: the count texts must parse to the exact bits of the counts,
// then the counts go through ComputeGradeStats and its results are compared as text.
template <class Call> void CheckComputeRows(Call&& call) {
    const Table t = Load("compute.tsv");
    ASSERT_GT(t.rows.size(), 0u);
    // Only the first column of each run is looked up. The twelve c columns, the twelve t columns
    // and the r columns must each stand side by side in order, since the code adds an index: g = 2
    // reads c3 and t3.
    const auto sep = t.Column("sep"), c1 = t.Column("c1"), t1 = t.Column("t1"),
               nresults = t.Column("nresults"), r1 = t.Column("r1"), error = t.Column("error");
    Mismatches bad(t);
    for (const Row& row : t.rows) {
        const char32_t s = Separator(row[sep]);
        GradeCount counts{};
        for (int g = 0; g < 12; ++g) {
            // The counts come from the bits and not from the parsed text, so a text that reads
            // wrongly does not spoil the results checked below.
            counts[g] = FromBits(row[c1 + g]);
            const std::string& text = row[t1 + g];
            // A dash means that the table gives no text for this count.
            if (text == "-") continue;
            const std::u16string input = Utf8ToUtf16(text);
            double value = 0;
            std::string failure;
            call([&] {
                try {
                    value = ParseCount(input, s);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            });
            if (!failure.empty()) {
                bad.Add(row, "count text " + text + ": " + failure);
            } else if (Bits(value) != row[c1 + g]) {
                bad.Add(row, "count text " + text + " reads differently");
            }
        }
        std::vector<std::u16string> texts;
        bool ordered = true;
        // A dash is also what the error column holds for a row without a fault; an exception's
        // message replaces it.
        std::string failure = "-";
        // Room is made beforehand, so the vector need not grow inside the call while the results
        // stay within kGradeResultCount.
        texts.reserve(kGradeResultCount);
        call([&] {
            try {
                ComputeGradeStats(counts, [&](GradeResult r, double v) {
                    // A result's enum value must equal the number of results already received, so
                    // the first must be 0. One result out of place keeps ordered false for the
                    // rest of the row.
                    ordered = ordered && static_cast<std::size_t>(r) == texts.size();
                    texts.push_back(FormatFixed(v, s));
                });
            } catch (const ArithmeticError& e) {
                // Results delivered before the fault stay in texts, and are still held to nresults
                // and the r columns.
                failure = e.what();
            }
        });
        if (!ordered) bad.Add(row, "out of order");
        std::vector<std::string> got;
        for (const std::u16string& text : texts)
            got.push_back(Utf16ToUtf8(text));
        if (std::to_string(got.size()) != row[nresults])
            bad.Add(row, "produced " + std::to_string(got.size()) + " want " + row[nresults]);
        // The second bound keeps the index within the r columns. A wrong number of results has
        // already been reported above.
        for (std::size_t i = 0; i < got.size() && i < kGradeResultCount; ++i)
            if (got[i] != row[r1 + i])
                bad.Add(row,
                        "r" + std::to_string(i + 1) + " want " + row[r1 + i] + " got " + got[i]);
        if (failure != row[error]) bad.Add(row, "error want " + row[error] + " got " + failure);
    }
}

TEST(ConformanceReport, AMismatchNamesItsRowAndTheRowsCategory) {
    Table table;
    table.columns = {"id", "category", "text"};
    table.rows = {{"7", "overflow", "1e999"}};
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
        // Declared after the reporter and so destroyed before it: the failure from the destructor
        // is captured too, and does not fail this test.
        Mismatches bad(table);
        bad.Add(table.rows[0], "want [a] got [b]");
    }
    // The row's message comes first and the total from the destructor second, so index 0 is the
    // row's.
    ASSERT_GE(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("row 7 (overflow): want [a] got [b]"), std::string::npos) << message;
}

// Runs the core call directly, in whatever environment the test itself has.
const auto kAsTheyStand = [](auto&& run) { run(); };

TEST(Conformance, Parse) {
    CheckParseRows(kAsTheyStand);
}

TEST(Conformance, Format) {
    CheckFormatRows(kAsTheyStand);
}

TEST(Conformance, Compute) {
    CheckComputeRows(kAsTheyStand);
}

#if BALOHRAF_X87_CALLER_TESTS
// The same rows under each caller environment; every call must also give the caller's state
// back exactly, flags included.
class ConformanceInCallerEnvironment : public ::testing::TestWithParam<CallerEnvironment> {
protected:
    // The checks invoke the returned lambda once for each core call, so the environment is entered
    // anew every time and the table work between calls runs outside it. It holds this, so it must
    // not outlive the fixture.
    auto InEnvironment() {
        return [this](auto&& run) {
            const EnvironmentChange change = RunInEnvironment(GetParam(), run);
            if (!change.unchanged() && ++changes_ <= 5) ADD_FAILURE() << change.Describe();
        };
    }
    // gtest builds a new fixture for each test, so the limit of five messages applies to each
    // table in each environment.
    int changes_ = 0;
};

TEST_P(ConformanceInCallerEnvironment, Parse) {
    CheckParseRows(InEnvironment());
}

TEST_P(ConformanceInCallerEnvironment, Format) {
    CheckFormatRows(InEnvironment());
}

TEST_P(ConformanceInCallerEnvironment, Compute) {
    CheckComputeRows(InEnvironment());
}

// The names become part of the test names, so gtest needs them to be distinct and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Callers, ConformanceInCallerEnvironment,
                         ::testing::ValuesIn(kCallerEnvironments),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace balohraf
