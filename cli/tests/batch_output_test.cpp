// The shapes of the batch's outputs: the CSV header row and its options, the total, and
// JSON Lines.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace balohraf::cli::test {
namespace {

// Spelt out here rather than taken from kByteOrderMark, so that a change to that constant makes
// the cases fail.
const std::string kBom = "\xEF\xBB\xBF";
// 27 columns: the label, 12 grade shares, 4 level counts, the pupils who wrote the work, 4 level
// shares, the average, 3 coefficients and the error. The commas inside the captions need no
// quotes, as ';' separates the cells.
const std::string kUkrainianHeaderRow =
    "клас;відсотки, бал 1;відсотки, бал 2;відсотки, бал 3;відсотки, бал 4;відсотки, бал 5;"
    "відсотки, бал 6;відсотки, бал 7;відсотки, бал 8;відсотки, бал 9;відсотки, бал 10;"
    "відсотки, бал 11;відсотки, бал 12;кількість, початковий рівень;кількість, середній рівень;"
    "кількість, достатній рівень;кількість, високий рівень;писали роботу;"
    "відсотки, початковий рівень;відсотки, середній рівень;відсотки, достатній рівень;"
    "відсотки, високий рівень;середній бал;коефіцієнт результативності;коефіцієнт навченості;"
    "коефіцієнт якості;помилка\n";
// Ends with a line break, as the inputs below append further rows straight after it.
const std::string kExampleLine = ExampleClassLine("5-A");

struct HeaderCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    // Views of string literals, which live as long as the program.
    std::vector<std::string_view> args;
    std::string header; // what comes before the first class's row
};

class CsvHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(CsvHeader, ComesFirstAndTheRowsAreTheSame) {
    const HeaderCase& c = GetParam();
    const Outcome run = RunWith(c.args, U'.', kExampleLine);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.header + GoodRow("5-A"));
    // An empty input still gets the header, and an input that cannot be read gets nothing.
    EXPECT_EQ(RunWith(c.args, U'.', "").out, c.header);
    // A copy, because the parameter is const and shared by the whole test.
    std::vector<std::string_view> unreadable = c.args;
    // The root directory can be opened but not read as a file, so the run fails before there is a
    // row to write, and the header must not appear either.
    unreadable.push_back("/");
    EXPECT_EQ(RunWith(unreadable).out, "");
}

// Between them the cases cover the default header, each option alone, the options in another order
// and a repeated option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvHeader,
    testing::Values(HeaderCase{"Keys", {"--batch"}, kBatchHeaderRow},
                    HeaderCase{"KeysAskedFor", {"--batch", "--header=keys"}, kBatchHeaderRow},
                    HeaderCase{"Ukrainian", {"--batch", "--header=uk"}, kUkrainianHeaderRow},
                    HeaderCase{"ByteOrderMark", {"--batch", "--bom"}, kBom + kBatchHeaderRow},
                    HeaderCase{"UkrainianAfterAByteOrderMark",
                               {"--bom", "--header=uk", "--batch"},
                               kBom + kUkrainianHeaderRow},
                    HeaderCase{"TheLastHeaderOptionWins",
                               {"--batch", "--header=uk", "--header=keys"},
                               kBatchHeaderRow}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// The 25 texts of one class as the single-class mode prints them, ";"-separated.
std::string SingleClassTexts(const std::vector<std::string_view>& counts, char32_t separator) {
    // Both modes write their texts with AppendResultText, so a total can be compared with a class
    // computed the ordinary way instead of with figures worked out by hand.
    const Outcome single = RunWith(counts, separator);
    EXPECT_EQ(single.status, 0) << single.err;
    std::string texts;
    std::string_view lines = single.out;
    while (!lines.empty()) {
        // Each line is a key, a tab and a text. For "a\t0.00\n" the tab is at 1 and the end at 6,
        // so the text starts at 2 and has 6 - 1 - 1 = 4 characters.
        const std::size_t tab = lines.find('\t');
        const std::size_t end = lines.find('\n');
        if (!texts.empty()) texts += ';';
        texts += lines.substr(tab + 1, end - tab - 1);
        lines.remove_prefix(end + 1);
    }
    return texts;
}

// The total is the statistics of one class holding every good class's pupils.
TEST(Total, IsTheClassOfTheSummedCountsOfTheGoodClasses) {
    // The good classes are 5-A and 5-F. The others must stay out of the sums: 5-B has no pupils,
    // 5-C and 5-D each hold a bad count, and the two counts of 5-E add up to 2e308, beyond the
    // double range. The first line is a header and no class.
    const Outcome run = RunWith({"--batch", "--total"}, U'.',
                                "class;1;2;3;4;5;6;7;8;9;10;11;12\n" + kExampleLine +
                                    "5-B;0;0;0;0;0;0;0;0;0;0;0;0\n"
                                    "5-C;0;0;0;0;0;0;0;0;0;0;0;x\n"
                                    "5-D;0;0;0;0;0;0;0;0;0;0;0;-1\n"
                                    "5-E;1e308;1e308;0;0;0;0;0;0;0;0;0;0\n"
                                    "5-F;0;0;0;0;0;0;0;0;0;0;0;3\n");
    // The failed classes set the status, even though the total itself is good.
    EXPECT_EQ(run.status, 1);
    // The last count, 4, includes the 3 pupils of 5-F; the other eleven come from the example
    // class alone.
    const std::string total = GoodRow(
        "усього",
        SingleClassTexts({"0", "0", "1", "2", "3", "5", "6", "4", "3", "3", "2", "4"}, U'.'));
    // Both rows are matched as one ending, which also proves that the total directly follows the
    // last class.
    EXPECT_TRUE(run.out.ends_with(GoodRow("5-F", "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;"
                                                 "0.00;0.00;100.00;0.00;0.00;0.00;3.00;3.00;"
                                                 "0.00;0.00;0.00;100.00;12.00;1.00;1.00;1.00") +
                                  total))
        << run.out;
    // The total is no line of the input and has no report of its own when it is good.
    EXPECT_EQ(run.err.find("total"), std::string::npos) << run.err;

    // Fractional counts with a comma: 0,5 + 1 and 1,5 + 0 both give 1,5. The lines carry no label,
    // and the header is left out as well.
    const Outcome good = RunWith({"--batch", "--total"}, U',',
                                 "0,5;1,5;0;0;0;0;0;0;0;0;0;0\n1;0;0;0;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(good.out.ends_with(GoodRow(
        "усього",
        SingleClassTexts({"1,5", "1,5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, U','))))
        << good.out;
}

// An input whose total cannot be computed, with the message expected both in the total's row and
// in its report.
struct BadTotalCase {
    const char* name;
    std::string input;
    std::string message;
};

class BadTotal : public testing::TestWithParam<BadTotalCase> {};

TEST_P(BadTotal, IsAFailedRowReportedAsTheTotal) {
    const BadTotalCase& c = GetParam();
    const Outcome run = RunWith({"--batch", "--total"}, U'.', c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.ends_with(BadRow("усього", c.message))) << run.out;
    // The prefix is "total: " where a class would have "line N: ", since the total has no line.
    // Matching the ending leaves room for the reports of bad classes before it.
    EXPECT_TRUE(run.err.ends_with("total: " + c.message + "\n")) << run.err;
}

// The first three inputs leave no good class to add up: nothing at all, a header alone, and two
// classes that both fail. In the last one the sums per grade still fit, 1e308 each for grades 1
// and 2, and it is the count of the level holding both grades that overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTotal,
    testing::Values(
        BadTotalCase{"EmptyInput", "", "No class was evaluated, so there is nothing to add up."},
        BadTotalCase{"HeaderOnly", "1;2;3;4;5;6;7;8;9;10;11;12\n",
                     "No class was evaluated, so there is nothing to add up."},
        BadTotalCase{"EveryClassBad", "0;0;0;0;0;0;0;0;0;0;0;0\n5-A;x;0;0;0;0;0;0;0;0;0;0;1\n",
                     "No class was evaluated, so there is nothing to add up."},
        // Each class is within the double range; their sum for grade 1 is not.
        BadTotalCase{"SumsBeyondTheDoubleRange",
                     "1e308;1;0;0;0;0;0;0;0;0;0;0\n1e308;1;0;0;0;0;0;0;0;0;0;0\n",
                     "Floating point overflow."},
        BadTotalCase{"LevelCountBeyondTheDoubleRange",
                     "1e308;0;0;0;0;0;0;0;0;0;0;0\n0;1e308;0;0;0;0;0;0;0;0;0;0\n",
                     "Floating point overflow."}),
    [](const testing::TestParamInfo<BadTotalCase>& info) { return info.param.name; });

// One JSON object per line; the parts that hold no number are compared as text here, the
// numbers by jq in the reader tests.
TEST(JsonLines, OneObjectPerClassWithItsLabelAndNoHeader) {
    // The second class has a quoted label with doubled quotes, a line break, a tab and a byte that
    // is not UTF-8, so one row of input covers two lines. The last row has 3 cells instead of 12
    // or 13.
    const Outcome run = RunWith({"--batch", "--json"}, U'.',
                                "Клас;1;2;3;4;5;6;7;8;9;10;11;12\n" + kExampleLine +
                                    "\"say \"\"hi\"\"\n\t\xFF\";0;0;0;0;0;0;0;0;0;0;0;0\n"
                                    "=1+1;0;0;0;0;0;0;0;0;0;0;0;3\n"
                                    "a;b;c\n");
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines;
    // Splitting at line breaks works because a break inside a label is written as the two
    // characters \n, so a real one ends an object. The loop relies on the output ending with a
    // line break.
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    // Five records went in, and the header gives no object.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("{\"label\": \"5-A\", \"results\": {\"grade_share_1\": "
                                     "{\"value\": 0, \"text\": \"0.00\"}, "))
        << lines[0];
    // Nothing follows "error" here: the "absent" member belongs to input made of marks.
    EXPECT_TRUE(lines[0].ends_with(", \"quality_coefficient\": {\"value\": 0.46, \"text\": "
                                   "\"0.46\"}}, \"error\": null}"))
        << lines[0];
    // The doubled quotes have become single ones, each escaped for JSON, and the stray byte has
    // become U+FFFD. A class without pupils fails, yet its object keeps all three keys.
    EXPECT_EQ(lines[1], "{\"label\": \"say \\\"hi\\\"\\n\\t\uFFFD\", \"results\": {}, \"error\": "
                        "\"Invalid floating point operation.\"}");
    // A label is a JSON string: no spreadsheet guard.
    EXPECT_TRUE(lines[2].starts_with("{\"label\": \"=1+1\", \"results\": {\"grade_share_1\""))
        << lines[2];
    // The first cell still serves as the label when the number of cells is wrong.
    EXPECT_EQ(lines[3], "{\"label\": \"a\", \"results\": {}, \"error\": \"Expected 12 counts, "
                        "optionally preceded by a label, but the line has 3 cells.\"}");

    // Unlike CSV, which prints its header even for an empty input, this format prints nothing.
    EXPECT_EQ(RunWith({"--batch", "--json"}, U'.', "").out, "");
    const Outcome total = RunWith({"--batch", "--json", "--total"}, U'.', kExampleLine);
    EXPECT_EQ(total.status, 0) << total.err;
    // The line break at the start of the searched text proves that the total is an object on a
    // line of its own, after the class's.
    EXPECT_NE(
        total.out.find("\n{\"label\": \"усього\", \"results\": {\"grade_share_1\": {\"value\": "
                       "0, \"text\": \"0.00\"}, "),
        std::string::npos)
        << total.out;
    const Outcome none = RunWith({"--batch", "--json", "--total"}, U'.', "");
    // With a total asked for, even an empty input gives one object, which carries the failure.
    EXPECT_EQ(none.out, "{\"label\": \"усього\", \"results\": {}, \"error\": \"No class was "
                        "evaluated, so there is nothing to add up.\"}\n");
}

} // namespace
} // namespace balohraf::cli::test
