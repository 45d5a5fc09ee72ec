// ParseCount and FormatFixed each take a fast path for their common inputs. Here both paths
// run over every input the project keeps (the conformance rows, the fuzz seeds decoded as the
// fuzz targets decode them) and over a table of the fast paths' edges, and must agree: the
// same double bit for bit or the same exception and message, the same text. Wherever a fast
// path takes an input, its own result is held to the general one as well.
#include "caller_environment.h"
#include "conformance_tables.h"
#include "errors.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "general_paths.h"
#include "grade_stats.h"
#include "number_text.h"
#include "utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf {
namespace {

using conformance::Bits;

std::string Show(char32_t separator) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(separator));
    return buffer;
}

// What both parse paths gave for one text. Only core calls and string work, no arithmetic of
// its own, so it may run in a caller's floating-point environment.
struct ParseOutcomes {
    std::string fast, general; // "ok <bits>" or the exception's type and message
    bool taken = false;        // ParseSmallInteger took the text
    std::string takenValue;    // its value, "ok <bits>"
    double value = 0;          // the general path's value when it succeeded
    bool ok = false;
    bool operator==(const ParseOutcomes& o) const { // the texts hold the values' bits
        return fast == o.fast && general == o.general && taken == o.taken &&
               takenValue == o.takenValue;
    }
};

template <class Call> std::string Outcome(Call&& call, double& value, bool& ok) {
    try {
        value = call();
        ok = true;
        return "ok " + Bits(value);
    } catch (const ConversionError& e) {
        return "ConversionError " + Utf16ToUtf8(e.message());
    } catch (const ArithmeticError& e) {
        return "ArithmeticError " + Utf16ToUtf8(e.message());
    } catch (const std::exception& e) {
        return std::string("unexpected exception ") + e.what();
    }
}

ParseOutcomes ParseBoth(std::u16string_view text, char32_t separator) {
    ParseOutcomes o;
    double fast = 0;
    bool fastOk = false;
    o.fast = Outcome([&] { return ParseCount(text, separator); }, fast, fastOk);
    o.general = Outcome([&] { return ParseCountGeneral(text, separator); }, o.value, o.ok);
    double small = 0;
    o.taken = ParseSmallInteger(text, small);
    if (o.taken) o.takenValue = "ok " + Bits(small);
    return o;
}

struct FormatOutcomes {
    std::u16string fast, general;
    bool taken = false; // the hundredths path took the value
    std::u16string takenText;
    bool operator==(const FormatOutcomes&) const = default;
};

FormatOutcomes FormatBoth(double value, char32_t separator) {
    FormatOutcomes o;
    NumberBuffer buffer;
    o.fast = FormatFixed(value, separator, buffer);
    o.general = FormatFixedGeneral(value, separator, buffer);
    std::u16string_view text;
    o.taken = FormatFixedHundredths(value, separator, buffer, text);
    if (o.taken) o.takenText = text;
    return o;
}

// Runs inputs through both paths and collects every disagreement, each named by where its
// input came from: a conformance row's table, id and category, or a seed's file.
class Agreement {
public:
    ~Agreement() { EXPECT_EQ(faults_, 0) << "inputs on which the paths disagree"; }

    // Every value the general parse yields is formatted too, so each parse input is also a
    // format input.
    void Parse(const std::string& source, std::u16string_view text, char32_t separator) {
        const ParseOutcomes o = ParseBoth(text, separator);
        const auto where = [&] {
            return source + ", text " + fuzz::Quote(text) + ", separator " + Show(separator);
        };
        if (o.fast != o.general)
            Fault(where() + ": ParseCount [" + o.fast + "], general path [" + o.general + "]");
        if (o.taken) {
            ++parseTaken_;
            if (o.takenValue != o.general)
                Fault(where() + ": ParseSmallInteger [" + o.takenValue + "], general path [" +
                      o.general + "]");
        } else {
            ++parseDeclined_;
        }
        if (o.ok) Format(source, o.value, separator);
    }

    // Both texts a value is written as are read back, so each format input is also a parse
    // input: "1E03", "0,00", "12" and the like. `what` says which value of the source it is.
    void Format(const std::string& source, double value, char32_t separator,
                std::string_view what = {}) {
        const FormatOutcomes o = FormatBoth(value, separator);
        const auto where = [&] {
            return source + (what.empty() ? "" : ", ") + std::string(what) + ", value " +
                   fuzz::Describe(value) + ", separator " + Show(separator);
        };
        if (o.fast != o.general)
            Fault(where() + ": FormatFixed " + fuzz::Quote(o.fast) + ", general path " +
                  fuzz::Quote(o.general));
        if (o.taken) {
            ++formatTaken_;
            if (o.takenText != o.general)
                Fault(where() + ": hundredths path " + fuzz::Quote(o.takenText) +
                      ", general path " + fuzz::Quote(o.general));
        } else {
            ++formatDeclined_;
        }
        for (const std::u16string& text : {o.general, FormatGeneral(value, separator)}) {
            const ParseOutcomes p = ParseBoth(text, separator);
            if (p.fast != p.general || (p.taken && p.takenValue != p.general))
                Fault(where() + ", written as " + fuzz::Quote(text) + ": ParseCount [" + p.fast +
                      "], ParseSmallInteger [" + p.takenValue + "], general path [" + p.general +
                      "]");
        }
    }

    // The counts of a class as texts, and each of the 25 results it gives (up to a fault).
    void Class(const std::string& source, const GradeCount& counts, char32_t separator) {
        for (double c : counts)
            Format(source, c, separator, "count");
        try {
            ComputeGradeStats(counts, [&](GradeResult r, double v) {
                Format(source, v, separator, GradeResultKey(r));
            });
        } catch (const ArithmeticError&) {
            // the results before the fault were checked; that is all the class gives
        }
    }

    int ParseTaken() const { return parseTaken_; }
    int ParseDeclined() const { return parseDeclined_; }
    int FormatTaken() const { return formatTaken_; }
    int FormatDeclined() const { return formatDeclined_; }

private:
    void Fault(const std::string& what) {
        if (++faults_ <= 20) ADD_FAILURE() << what;
    }

    int faults_ = 0;
    int parseTaken_ = 0, parseDeclined_ = 0, formatTaken_ = 0, formatDeclined_ = 0;
};

std::string RowName(const conformance::Table& t, const conformance::Row& row,
                    const std::string& table) {
    return table + " row " + row[t.Column("id")] + " (" + row[t.Column("category")] + ")";
}

TEST(FastPaths, AgreeOnEveryParseRow) {
    const conformance::Table t = conformance::Load("parse.tsv");
    ASSERT_GT(t.rows.size(), 0u);
    const auto sep = t.Column("sep"), text = t.Column("text");
    Agreement agreement;
    for (const conformance::Row& row : t.rows)
        agreement.Parse(RowName(t, row, "parse.tsv"), Utf8ToUtf16(row[text]),
                        conformance::Separator(row[sep]));
}

TEST(FastPaths, AgreeOnEveryFormatRow) {
    const conformance::Table t = conformance::Load("format.tsv");
    ASSERT_GT(t.rows.size(), 0u);
    const auto sep = t.Column("sep"), bits = t.Column("bits");
    Agreement agreement;
    for (const conformance::Row& row : t.rows)
        agreement.Format(RowName(t, row, "format.tsv"), conformance::FromBits(row[bits]),
                         conformance::Separator(row[sep]));
}

TEST(FastPaths, AgreeOnEveryComputeRow) {
    const conformance::Table t = conformance::Load("compute.tsv");
    ASSERT_GT(t.rows.size(), 0u);
    const auto sep = t.Column("sep"), c1 = t.Column("c1"), t1 = t.Column("t1");
    Agreement agreement;
    for (const conformance::Row& row : t.rows) {
        const std::string name = RowName(t, row, "compute.tsv");
        const char32_t s = conformance::Separator(row[sep]);
        GradeCount counts{};
        for (int g = 0; g < 12; ++g) {
            counts[g] = conformance::FromBits(row[c1 + g]);
            if (row[t1 + g] != "-")
                agreement.Parse(name + ", count text " + std::to_string(g + 1),
                                Utf8ToUtf16(row[t1 + g]), s);
        }
        agreement.Class(name, counts, s);
    }
}

// The seeds of one fuzz target in file-name order, each as its name and its bytes.
std::vector<std::pair<std::string, std::string>> Seeds(const std::string& target) {
    const std::filesystem::path dir = std::filesystem::path(BALOHRAF_FUZZ_CORPUS) / target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(target + "/" + file.filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_FALSE(seeds.empty()) << dir;
    return seeds;
}

const std::uint8_t* Bytes(const std::string& seed) {
    return reinterpret_cast<const std::uint8_t*>(seed.data());
}

TEST(FastPaths, AgreeOnEveryFuzzSeed) {
    Agreement agreement;
    for (const auto& [name, seed] : Seeds("fuzz_parse_number")) {
        if (seed.empty()) continue; // the target skips it too
        const fuzz::ParseInput in = fuzz::DecodeParseInput(Bytes(seed), seed.size());
        agreement.Parse(name, in.text, in.separator);
    }
    for (const auto& [name, seed] : Seeds("fuzz_format")) {
        if (seed.empty()) continue;
        const fuzz::FormatInput in = fuzz::DecodeFormatInput(Bytes(seed), seed.size());
        agreement.Format(name, in.value, in.separator);
    }
    for (const auto& [name, seed] : Seeds("fuzz_grade_stats")) {
        if (seed.empty()) continue;
        const fuzz::GradeStatsInput in = fuzz::DecodeGradeStatsInput(Bytes(seed), seed.size());
        for (char32_t separator : fuzz::kSeparators)
            agreement.Class(name, in.counts, separator);
    }
    // A batch input given as it stands is cut at every line end and cell separator; each
    // piece, quotes and all, is read under the seed's separator. A built input only becomes
    // text through libFuzzer's data provider, so those seeds are left to the fuzz target.
    for (const auto& [name, seed] : Seeds("fuzz_batch")) {
        if (seed.empty() || !fuzz::BatchInputIsRaw(Bytes(seed)[0])) continue;
        const char32_t separator = fuzz::BatchSeparator(Bytes(seed)[0]);
        const std::string_view input = std::string_view(seed).substr(1);
        for (std::size_t at = 0; at <= input.size();) {
            const std::size_t end = std::min(input.find_first_of(";\t\r\n", at), input.size());
            agreement.Parse(name, Utf8ToUtf16(input.substr(at, end - at)), separator);
            at = end + 1;
        }
    }
}

// ---- The edges of the fast paths ----

// Count texts around what ParseSmallInteger takes: spaces (and the no-break space, which is
// none), signs, 15 digits against 16 and more, leading zeros, a separator or more after them,
// under separators that are themselves a space or sign-like.
std::vector<std::u16string> EdgeTexts() {
    static const std::u16string_view leads[] = {u"", u" ", u"   ", u"\u00A0"};
    static const std::u16string_view signs[] = {u"", u"+", u"-", u"--", u"+-"};
    static const std::u16string_view digits[] = {
        u"",
        u"0",
        u"00",
        u"7",
        u"000000000000007",  // 15 digits
        u"0000000000000007", // 16
        u"999999999999999",  // 10^15 - 1
        u"1000000000000000", // 10^15
        u"9007199254740993", // 2^53 + 1, not a double
        u"99999999999999999",
        u"9999999999999999999",  // beyond 2^63
        u"18446744073709551615", // 2^64 - 1
        u"18446744073709551616", // 2^64
        u"99999999999999999999",
        u"123456789012345678901234567890",
        u"\uFF17", // FULLWIDTH DIGIT SEVEN
    };
    static const std::u16string_view tails[] = {u"",   u" ",  u"  ", u".",     u",",  u",5",
                                                u".5", u"e0", u"E2", u"x",     u"\t", u" 1",
                                                u"-",  u"+",  u"\0", u"\u00A0"};
    std::vector<std::u16string> texts;
    for (auto lead : leads)
        for (auto sign : signs)
            for (auto d : digits)
                for (auto tail : tails) {
                    std::u16string text(lead);
                    text += sign;
                    text += d;
                    text += tail;
                    texts.push_back(text);
                }
    return texts;
}

constexpr char32_t kEdgeParseSeparators[] = {U'.', U',', U' ', U'-', U'\u066B', U'\U00010101'};

// Values around what the hundredths path takes: each mantissa at each decade from 10^-6 to
// 10^5, the nearest doubles either side, both signs; ties such as 0.005, 1.125 and 2.675,
// what rounds up to 10.00, 100.00 and 1000.00 (999.5, the first to take the scientific form),
// zeros, the smallest and largest doubles, non-finite ones.
std::vector<double> EdgeValues() {
    static const char* mantissas[] = {"1",     "1.005",  "1.015", "1.125",     "2.675", "4.9",
                                      "4.995", "4.9949", "5",     "9.49",      "9.5",   "9.949",
                                      "9.95",  "9.9949", "9.995", "9.9949999", "9.9995"};
    std::vector<double> values;
    for (const char* m : mantissas)
        for (int decade = -6; decade <= 5; ++decade) {
            const double v =
                std::strtod((std::string(m) + "e" + std::to_string(decade)).c_str(), nullptr);
            for (double near : {std::nextafter(v, 0.0), v, std::nextafter(v, HUGE_VAL)})
                values.insert(values.end(), {near, -near});
        }
    constexpr double inf = std::numeric_limits<double>::infinity();
    values.insert(values.end(),
                  {0.0, -0.0, 5e-324, -5e-324, DBL_MIN, DBL_MAX, -DBL_MAX, 1e15, 9007199254740992.0,
                   1e-300, inf, -inf, std::numeric_limits<double>::quiet_NaN()});
    return values;
}

constexpr char32_t kEdgeFormatSeparators[] = {U'.', U',', U'\U00010101'};

TEST(FastPaths, AgreeOnTheirEdges) {
    Agreement agreement;
    for (char32_t separator : kEdgeParseSeparators)
        for (const std::u16string& text : EdgeTexts())
            agreement.Parse("parse edge", text, separator);
    for (char32_t separator : kEdgeFormatSeparators)
        for (double value : EdgeValues())
            agreement.Format("format edge", value, separator);
    // The table must reach both sides of each fast path, or it tests nothing there.
    EXPECT_GT(agreement.ParseTaken(), 0);
    EXPECT_GT(agreement.ParseDeclined(), 0);
    EXPECT_GT(agreement.FormatTaken(), 0);
    EXPECT_GT(agreement.FormatDeclined(), 0);
}

#if BALOHRAF_X87_CALLER_TESTS
// The edges once more in each environment a caller may leave behind: a fast path must not
// lean on the caller's rounding or leave a flag behind, any more than the general path does.
class FastPathsInCallerEnvironment : public ::testing::TestWithParam<CallerEnvironment> {
protected:
    template <class Run> void InEnvironment(const std::string& what, Run&& run) {
        const EnvironmentChange change = RunInEnvironment(GetParam(), run);
        if (!change.unchanged() && ++changes_ <= 5)
            ADD_FAILURE() << what << ": " << change.Describe();
    }
    int changes_ = 0;
};

TEST_P(FastPathsInCallerEnvironment, AgreeOnTheirEdges) {
    int differ = 0;
    for (char32_t separator : {U'.', U','}) // which separator it is has no floating point in it
        for (const std::u16string& text : EdgeTexts()) {
            const ParseOutcomes here = ParseBoth(text, separator);
            ParseOutcomes there;
            InEnvironment(fuzz::Quote(text), [&] { there = ParseBoth(text, separator); });
            if (!(there == here) && ++differ <= 20)
                ADD_FAILURE() << "text " << fuzz::Quote(text) << ", separator " << Show(separator)
                              << ": ParseCount [" << there.fast << "], general path ["
                              << there.general << "], ParseSmallInteger [" << there.takenValue
                              << "] in the environment; [" << here.fast << "], [" << here.general
                              << "], [" << here.takenValue << "] outside it";
        }
    for (char32_t separator : kEdgeFormatSeparators)
        for (double value : EdgeValues()) {
            const FormatOutcomes here = FormatBoth(value, separator);
            FormatOutcomes there;
            InEnvironment(fuzz::Describe(value), [&] { there = FormatBoth(value, separator); });
            if (!(there == here) && ++differ <= 20)
                ADD_FAILURE() << "value " << fuzz::Describe(value) << ", separator "
                              << Show(separator) << ": FormatFixed " << fuzz::Quote(there.fast)
                              << ", general path " << fuzz::Quote(there.general)
                              << ", hundredths path " << fuzz::Quote(there.takenText)
                              << " in the environment; " << fuzz::Quote(here.fast) << ", "
                              << fuzz::Quote(here.general) << ", " << fuzz::Quote(here.takenText)
                              << " outside it";
        }
    EXPECT_EQ(differ, 0) << "inputs whose outcomes the environment changes";
}

INSTANTIATE_TEST_SUITE_P(Callers, FastPathsInCallerEnvironment,
                         ::testing::ValuesIn(kCallerEnvironments),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace balohraf
