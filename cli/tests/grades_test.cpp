// The command's --grades: a journal-like file of marks reads as --batch reads the counts its
// grades make, with the absent pupils in a column of their own.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace balohraf::cli::test {
namespace {

// data/journal.csv, class by class, as --batch would have the counts of its good classes:
// 5-А the worked example's, «5-Б; профіль» and =SUM(A1) three pupils with 12 each.
const std::string kTopCounts = "0;0;0;0;0;0;0;0;0;0;0;3";
const std::string kGoodCounts =
    "5-А;" + kExampleCells + "\n\"5-Б; профіль\";" + kTopCounts + "\n=SUM(A1);" + kTopCounts + "\n";

const std::string kNotAMark =
    "is neither a grade from 1 to 12 nor one of the absences н, н/а, нз, відс.";
const std::string kBadMark75 = "Cell 3, '7.5', " + kNotAMark;
const std::string kNoGrade = "The line has no grade from 1 to 12.";
const std::string kBadMark13 = "Cell 4, '13', " + kNotAMark;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct OutputCase {
    const char* name;
    std::vector<std::string_view> options;
    char32_t separator = U'.';
};

class Journal : public testing::TestWithParam<OutputCase> {};

// Every good class's row is --batch's for its counts with the absent pupils after it, the
// total's too; the bad ones carry their messages, and the absent ones where they were read.
TEST_P(Journal, ReadsAsTheBatchOfItsCountsWithTheAbsentLast) {
    const OutputCase& c = GetParam();
    const bool json = std::ranges::find(c.options, "--json") != c.options.end();
    const bool uk = std::ranges::find(c.options, "--header=uk") != c.options.end();
    std::vector<std::string_view> batchArgs = {"--batch", "--total"};
    std::vector<std::string_view> gradesArgs = {"--grades", "--total", BALOHRAF_JOURNAL_CSV};
    batchArgs.insert(batchArgs.end(), c.options.begin(), c.options.end());
    gradesArgs.insert(gradesArgs.end(), c.options.begin(), c.options.end());
    const Outcome batch = RunWith(batchArgs, c.separator, kGoodCounts);
    ASSERT_EQ(batch.status, 0) << batch.err;
    std::vector<std::string> rows = Lines(batch.out);
    ASSERT_EQ(rows.size(), json ? 4u : 5u);

    const auto good = [&](const std::string& row, const char* absent) {
        if (json) return row.substr(0, row.size() - 1) + ", \"absent\": " + absent + "}\n";
        return row + ";" + absent + "\n";
    };
    const auto bad = [&](const std::string& label, const std::string& message, const char* absent) {
        if (json)
            return "{\"label\": \"" + label + "\", \"results\": {}, \"error\": \"" + message +
                   "\", \"absent\": " + (absent[0] ? absent : "null") + "}\n";
        return label + std::string(26, ';') + message + ";" + absent + "\n";
    };
    std::string expected;
    std::size_t next = 0;
    if (!json) expected = rows[next++] + (uk ? ";відсутні\n" : ";absent\n");
    expected += good(rows[next++], "2");
    expected += good(rows[next++], "2");
    expected += bad("5-В", kBadMark75, "");
    expected += bad("6-А", kNoGrade, "2");
    expected += bad("6-Б", kBadMark13, "");
    expected += good(rows[next++], "0");
    expected += good(rows[next++], "4"); // the total: the good classes' absent pupils

    const Outcome grades = RunWith(gradesArgs, c.separator);
    EXPECT_EQ(grades.status, 1);
    EXPECT_EQ(grades.out, expected);
    EXPECT_EQ(grades.err,
              "line 4: " + kBadMark75 + "\nline 5: " + kNoGrade + "\nline 6: " + kBadMark13 + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Journal,
    testing::Values(OutputCase{"Csv", {}},
                    OutputCase{"CsvUkrainianWithBom", {"--header=uk", "--bom"}},
                    OutputCase{"CsvDecimalComma", {"--decimal-separator=,"}},
                    OutputCase{"CsvLocaleComma", {}, U','}, OutputCase{"Json", {"--json"}}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

struct FirstLineCase {
    const char* name;
    std::string input;
    bool header;
};

class GradesFirstLine : public testing::TestWithParam<FirstLineCase> {};

// A header is skipped without a word; any other first line is a class, good or reported.
TEST_P(GradesFirstLine, IsAHeaderOnlyWhenItHoldsTextAndNoMark) {
    const Outcome run = RunWith({"--grades"}, U'.', GetParam().input + "\n5-А;12\n");
    const std::size_t rows = Lines(run.out).size() - 1;
    EXPECT_EQ(rows, GetParam().header ? 1u : 2u) << run.out;
    if (GetParam().header) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_TRUE(run.err.starts_with("line 1: ")) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradesFirstLine,
    testing::Values(FirstLineCase{"Captions", "клас;учні", true},
                    FirstLineCase{"CaptionsWithEmptyCells", "клас;;учні;", true},
                    FirstLineCase{"NamesOfPupils", "Клас\tБондар\tГнатюк", true},
                    FirstLineCase{"LabelAlone", "клас", false},
                    FirstLineCase{"LabelAndEmptyCells", "клас;;", false},
                    FirstLineCase{"Dates", "клас;02.09;09.09", false},
                    FirstLineCase{"MistypedMarks", "5-А;7.5;+8", false},
                    FirstLineCase{"AbsencesOnly", "5-А;н;Н/А", false},
                    FirstLineCase{"TextBesideAMark", "5-А;учні;7", false}),
    [](const testing::TestParamInfo<FirstLineCase>& info) { return info.param.name; });

TEST(Grades, AMarkReachesTheTerminalEscaped) {
    const Outcome run = RunWith({"--grades"}, U'.', "5-A;7;\x1B[2J\u202E\n");
    EXPECT_EQ(run.err, "line 1: Cell 3, '\\x1B[2J\\u202E', " + kNotAMark + "\n");
}

TEST(Grades, ALineOfCommasGetsTheSeparatorsHint) {
    const Outcome run = RunWith({"--grades"}, U'.', "5-А,7,8,9\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "line 1: The line has no grade from 1 to 12, as its cells are separated "
                       "by commas instead of semicolons or tabs.\n");
}

// The CSV reader's faults are the batch's: the line is reported, nothing of it read.
TEST(Grades, AnUnbalancedQuoteLeavesTheAbsentUnread) {
    const Outcome run = RunWith({"--grades"}, U'.', "\"5-А;7\n5-Б;12;н\n");
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], std::string(26, ';') + "Unbalanced quotes in the line.;");
    EXPECT_TRUE(rows[2].starts_with("5-Б;")) << rows[2];
    EXPECT_TRUE(rows[2].ends_with(";;1")) << rows[2];
}

TEST(Grades, TheTotalOfNoGoodClassIsABadRowWithNoneAbsent) {
    const Outcome run = RunWith({"--grades", "--total"}, U'.', "5-А;н\n");
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], "усього" + std::string(26, ';') +
                           "No class was evaluated, so there is nothing to add up.;0");
}

} // namespace
} // namespace balohraf::cli::test
