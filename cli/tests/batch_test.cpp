/*
 * Runs the batch mode on small texts and compares the three results of a run: exit status, output
 * rows and error lines. Most tests go through the Batch helper, which calls RunBatch on string
 * streams, while tests of options, files and whole messages go through RunWith. The expected
 * output is put together from the header row plus one GoodRow or BadRow per class line, in input
 * order. In these tests status 0 means that no line was bad, 1 that at least one line was bad
 * while the others were still computed, and 2 that the run was refused or stopped by a read or
 * write failure.
 */
#include "batch.h"
#include "cli_test_support.h"
#include "stream_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace balohraf::cli::test {
namespace {

const std::string kExample = kExampleCells;
// Every pupil has grade 12.
const std::string kTopRow = "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;100.00;"
                            "0.00;0.00;0.00;3.00;3.00;0.00;0.00;0.00;100.00;12.00;1.00;1.00;1.00";

// Ends with its line break, so that it can be appended to other input as a complete line;
// kExampleOut is the row expected for it.
const std::string kExampleLine = "5-A;" + kExample + "\n";
const std::string kExampleOut = GoodRow("5-A");

// Gives every call fresh string streams, so nothing carries over from one run to the next. The
// separator is that of the decimals, a dot unless the test says otherwise; it does not change how
// cells are divided.
Outcome Batch(std::string_view input, char32_t separator = U'.') {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunBatch(in, out, err, NumberText(separator));
    return {status, out.str(), err.str()};
}

TEST(Batch, HeaderLabelsAndABadLineInTheMiddle) {
    const Outcome run = Batch("class;g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n"
                              "5-A;" +
                              kExample +
                              "\n"
                              "5-B;0;0;0;0;0;0;0;0;0;0;0;0\n"
                              "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t3\n" +
                              kExample + "\n");
    EXPECT_EQ(run.status, 1);
    // A line with an empty label and a line with no label at all both give a row whose label cell
    // is empty.
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("5-A") +
                           BadRow("5-B", "Invalid floating point operation.") +
                           GoodRow("", kTopRow) + GoodRow(""));
    EXPECT_EQ(run.err, "line 3: Invalid floating point operation.\n");
}

// A single word among numbers is taken for a typing error in a class, since skipping the line as a
// header would lose that class silently.
TEST(Batch, FirstLineWithOneMistypedCountIsABadLineNotAHeader) {
    const Outcome labelled = Batch("5-A;0;0;1;2;3;5;six;4;3;3;2;1\n5-B;" + kExample + "\n");
    EXPECT_EQ(labelled.status, 1);
    EXPECT_EQ(labelled.out, kBatchHeaderRow +
                                BadRow("5-A", "'six' is not a valid floating point value.") +
                                GoodRow("5-B"));
    EXPECT_EQ(labelled.err, "line 1: 'six' is not a valid floating point value.\n");

    // With exactly 12 cells there is no label, so 'x' is the first count and the row's label stays
    // empty.
    const Outcome bare = Batch("x;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(bare.out, kBatchHeaderRow + BadRow("", "'x' is not a valid floating point value."));
}

TEST(Batch, OnlyTheFirstLineCanBeAHeader) {
    const Outcome twelve = Batch("g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n"
                                 "g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n");
    EXPECT_EQ(twelve.status, 1);
    EXPECT_EQ(twelve.out,
              kBatchHeaderRow + BadRow("", "'g1' is not a valid floating point value."));
    EXPECT_EQ(twelve.err, "line 2: 'g1' is not a valid floating point value.\n");

    // The label column of a header need not be text for the header to be recognised.
    const Outcome numbered = Batch("2024;a;b;c;d;e;f;g;h;i;j;k;l\n" + kExample + "\n");
    EXPECT_EQ(numbered.status, 0);
    EXPECT_EQ(numbered.out, kBatchHeaderRow + GoodRow(""));
}

// Even with a wrong number of cells a row still shows its label where it can: the text 5-A is
// kept, while a first cell that is a number, as in '1;2;3', is not taken for a label. The number
// in the message includes the label, so '5-A;1;2;3' has 4 cells.
TEST(Batch, WrongNumberOfCells) {
    const Outcome run = Batch("5-A;1;2;3\n1;2;3\n" + kExample + ";1;1\n");
    EXPECT_EQ(run.status, 1);
    const std::string expected = "Expected 12 counts, optionally preceded by a label, but the line "
                                 "has ";
    EXPECT_EQ(run.out, kBatchHeaderRow + BadRow("5-A", expected + "4 cells.") +
                           BadRow("", expected + "3 cells.") + BadRow("", expected + "14 cells."));
    // Compares the first error line alone, cut at its line break; the messages of the other two
    // lines are checked through their rows.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "line 1: Expected 12 counts, optionally preceded by a label, but the line has 4 "
              "cells.");
}

TEST(Batch, HostileLabelsAndTextsCannotForgeCellsOrRows) {
    const Outcome run = Batch("\"a;b\"\"c\";" + kExample + "\n" +
                              "x\ry;0;0;0;0;0;0;0;0;0;0;0;3\n"
                              "q;x\"y;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("\"a;b\"\"c\"") + GoodRow("\"x\ry\"", kTopRow) +
                           BadRow("q", "\"'x\"\"y' is not a valid floating point value.\""));
    EXPECT_EQ(run.err, "line 3: 'x\"y' is not a valid floating point value.\n");
}

TEST(Batch, QuotedCells) {
    // Quoted cells come back unquoted, counts included.
    const Outcome quoted = Batch("\"5-A\";\"0\";0;1;2;3;5;6;4;3;3;2;\"1\"\n");
    EXPECT_EQ(quoted.status, 0);
    EXPECT_EQ(quoted.out, kBatchHeaderRow + GoodRow("5-A"));

    const Outcome unbalanced =
        Batch(kExample + "\n\"5-A;" + kExample + "\n\"5\"B;" + kExample + "\n");
    EXPECT_EQ(unbalanced.status, 1);
    EXPECT_EQ(unbalanced.out, kBatchHeaderRow + GoodRow("") +
                                  BadRow("", "Unbalanced quotes in the line.") +
                                  BadRow("", "Unbalanced quotes in the line."));
    EXPECT_EQ(unbalanced.err, "line 2: Unbalanced quotes in the line.\n"
                              "line 3: Unbalanced quotes in the line.\n");
}

// Mixes both kinds of line end and leaves the last line without one. Empty lines give no row but
// are counted: the byte-order mark line is 1, the header 3, class 5-A 5 and class 5-B 6.
TEST(Batch, LineEndingsByteOrderMarkAndEmptyLines) {
    // The header is the first non-empty line, after the byte-order mark.
    const Outcome run = Batch("\xEF\xBB\xBF"
                              "\r\n"
                              "\n"
                              "label;1;2;3;4;5;6;7;8;9;10;11;12\r\n"
                              "\r\n"
                              "5-A;" +
                              kExample +
                              "\r\n"
                              "5-B;x;0;0;0;0;0;0;0;0;0;0;0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("5-A") +
                           BadRow("5-B", "'x' is not a valid floating point value."));
    EXPECT_EQ(run.err, "line 6: 'x' is not a valid floating point value.\n");
}

// The separator applies to reading and to writing, while cells are still divided by semicolons.
// Counts of 0,5 and 1,5 add up to 2, so the shares are 25,00 and 75,00, and the mean grade is (1 *
// 0,5 + 2 * 1,5) / 2 = 1,75. Under a comma '2.5' is refused instead of being converted.
TEST(Batch, CommaSeparator) {
    const Outcome run =
        Batch("5-A;0,5;1,5;0;0;0;0;0;0;0;0;0;0\n5-B;2.5;0;0;0;0;0;0;0;0;0;0;0\n", U',');
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow +
                           GoodRow("5-A", "25,00;75,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;"
                                          "0,00;0,00;2,00;0,00;0,00;0,00;2,00;100,00;0,00;0,00;"
                                          "0,00;1,75;0,15;0,16;0,00") +
                           BadRow("5-B", "'2.5' is not a valid floating point value, but "
                                         "--decimal-separator=. would read it as a number."));
}

// Semicolon and tab divide cells, the quote encloses them and the line break ends a line, so a
// decimal separator equal to one of these would make the input ambiguous. The refusal comes before
// any output, even before the header row.
TEST(Batch, SeparatorsThatClashWithTheCellsAreRefused) {
    for (char32_t separator : {U';', U'\t', U'"', U'\n'}) {
        const Outcome run = Batch(kExample + "\n", separator);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("cannot be"), std::string::npos);
    }
}

// '-1' reads as a number and is refused for its sign. The grade in the message comes from the
// position of the count: ten zeros come before it, so it is grade 11.
TEST(Batch, NegativeCountNamesItsGrade) {
    const Outcome run = Batch("5-A;0;0;0;0;0;0;0;0;0;0;-1;3\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              kBatchHeaderRow + BadRow("5-A", "The count of grade 11, '-1', is below zero."));
}

// The same message goes to two places in two forms: the escape byte is spelled out as \x1B on
// standard error and stays a raw byte in the row.
TEST(Batch, ControlCharactersReachTheTerminalEscaped) {
    const Outcome run = Batch("5-A;\x1B[2J;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(run.err, "line 1: '\\x1B[2J' is not a valid floating point value.\n");
    EXPECT_EQ(run.out,
              kBatchHeaderRow + BadRow("5-A", "'\x1B[2J' is not a valid floating point value."));
}

// An input without classes is not a failure, and the table still gets its header row.
TEST(Batch, EmptyInputGivesTheHeaderRowOnly) {
    EXPECT_EQ(Batch("").out, kBatchHeaderRow);
    EXPECT_EQ(Batch("").status, 0);
}

// Runs the same class line through a named file, through standard input without a name and through
// '-', and expects the same table from all three.
TEST(Batch, FromAFileOrStandardInputThroughTheCommand) {
    // The process id keeps test programs that run at the same time from sharing the file.
    const std::string path =
        testing::TempDir() + "balohraf_batch_" + std::to_string(getpid()) + ".csv";
    {
        // The inner block closes the stream, and so flushes the line to disk, before the command
        // opens the file.
        std::ofstream file(path, std::ios::binary);
        file << "5-A;" << kExample << "\n";
    }
    const std::string expected = kBatchHeaderRow + kExampleOut;
    const Outcome fromFile = RunWith({"--batch", path});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, expected);
    std::remove(path.c_str());

    const std::string input = "5-A;" + kExample + "\n";
    EXPECT_EQ(RunWith({"--batch"}, U'.', input).out, expected);
    EXPECT_EQ(RunWith({"--batch", "-"}, U'.', input).out, expected);
    // The option wins over the dot passed as the default. The 15 characters after the header row
    // are the label, a semicolon, two shares of five characters and the semicolon between them.
    EXPECT_EQ(
        RunWith({"--decimal-separator=,", "--batch"}, U'.', "5-A;0,5;1,5;0;0;0;0;0;0;0;0;0;0\n")
            .out.substr(kBatchHeaderRow.size(), 15),
        "5-A;25,00;75,00");

    // The file was removed above, so the same path now stands for a missing one. Opening fails
    // before any output is written.
    const Outcome missing = RunWith({"--batch", path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("balohraf-stats: cannot open '" + path + "': "))
        << missing.err;
}

// One possible first line and whether it should be skipped. The name becomes part of the test's
// name, so it must be unique in the suite and free of spaces and punctuation.
struct FirstLineCase {
    const char* name;
    char32_t separator;
    std::string line;
    bool header;
};

class FirstLine : public testing::TestWithParam<FirstLineCase> {};

// A header is skipped without a word; anything else is a class, good or bad, and gets a row.
TEST_P(FirstLine, IsAHeaderOnlyByTheRule) {
    const FirstLineCase& c = GetParam();
    // The example on its own, with the same separator, is the reference, because the decimals in
    // its row change with the separator.
    const Outcome alone = Batch(kExampleLine, c.separator);
    const Outcome run = Batch(c.line + "\n" + kExampleLine, c.separator);
    if (c.header) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, alone.out);
    } else {
        // Three line breaks stand for the header row, the row of the first line and the row of the
        // example. The status is not compared, because a first line that is no header may also be
        // a valid class, such as the counts 0 to 11.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
        EXPECT_TRUE(run.out.ends_with(alone.out.substr(kBatchHeaderRow.size()))) << run.out;
    }
}

// A header has 12 cells, or 13 with a label. Its cells are either the grades 1 to 12 in order,
// where spaces and quotes around them do not matter, or texts none of which reads as a number. The
// near misses show the limits: grades from 0 to 11 are counts, '01' is not a plain grade number,
// and one cell such as 0.5 that reads as a number with another separator makes the line a class.
// Lines of 3 or 14 cells are never headers, whatever they hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLine,
    testing::Values(
        FirstLineCase{"GradeNumbersAfterALabel", U',', "Клас;1;2;3;4;5;6;7;8;9;10;11;12", true},
        FirstLineCase{"GradeNumbersAlone", U'.', "1;2;3;4;5;6;7;8;9;10;11;12", true},
        FirstLineCase{"GradeNumbersSpacedAndQuoted", U'.',
                      "class; 1 ;\"2\";3 ;  4;5;6;7;8;9;10;11;12", true},
        FirstLineCase{"GradeNamesAsText", U'.', "class;g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12",
                      true},
        FirstLineCase{"TextCountsAfterANumberedLabel", U',', "2024;a;b;c;d;e;f;g;h;i;j;k;l", true},
        // Numbers with the other separator are counts mistyped, not a header.
        FirstLineCase{"DotCountsUnderAComma", U',',
                      "7-A;0.5;1.5;2.5;3.5;4.5;5.5;6.5;7.5;8.5;9.5;10.5;11.5", false},
        FirstLineCase{"CommaCountsUnderADot", U'.', "7-A;0,5;1,5;a;b;c;d;e;f;g;h;i;j", false},
        FirstLineCase{"OtherSeparatorCounts", U'\u066B', "7-A;0.5;x;x;x;x;x;x;x;x;x;x;x", false},
        FirstLineCase{"GradeNumbersShifted", U'.', "Клас;0;1;2;3;4;5;6;7;8;9;10;11", false},
        FirstLineCase{"GradeNumbersWritten", U'.', "Клас;01;2;3;4;5;6;7;8;9;10;11;12", false},
        FirstLineCase{"TooFewCells", U'.', "a;b;c", false},
        FirstLineCase{"TooManyCells", U'.', "a;b;c;d;e;f;g;h;i;j;k;l;m;n", false},
        FirstLineCase{"GradeNumbersWithTwoLabels", U'.', "x;y;1;2;3;4;5;6;7;8;9;10;11;12", false}),
    [](const testing::TestParamInfo<FirstLineCase>& info) { return info.param.name; });

TEST(Batch, AHeaderIsNeverAClassAndABadOneIsReported) {
    // Read as counts, the grade numbers would form a valid class, since 1 + 2 + ... + 12 = 78, and
    // a wrong row would appear without a warning.
    const Outcome natural = Batch("Клас;1;2;3;4;5;6;7;8;9;10;11;12\n" + kExampleLine);
    EXPECT_EQ(natural.status, 0);
    EXPECT_EQ(natural.out, kBatchHeaderRow + kExampleOut); // not a class of 78 pupils

    // The numbers use a dot under a comma separator, so the line is reported with a hint about the
    // option instead of being skipped as text.
    const Outcome dotted = Batch("7-A;0.5;1.5;2.5;3.5;4.5;5.5;6.5;7.5;8.5;9.5;10.5;11.5\n", U',');
    EXPECT_EQ(dotted.status, 1);
    EXPECT_EQ(dotted.err, "line 1: '0.5' is not a valid floating point value, but "
                          "--decimal-separator=. would read it as a number.\n");

    // Three cells are too few for a header. The first is text, so it is kept as the label of the
    // bad row.
    const Outcome cells = Batch("a;b;c\n" + kExampleLine);
    EXPECT_EQ(cells.status, 1);
    EXPECT_EQ(cells.out, kBatchHeaderRow +
                             BadRow("a", "Expected 12 counts, optionally preceded by a label, but "
                                         "the line has 3 cells.") +
                             kExampleOut);

    // Empty lines come before the first line that counts.
    const Outcome late =
        Batch("\n\r\nclass;g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n" + kExampleLine);
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(late.out, kBatchHeaderRow + kExampleOut);
}

// The expected message is stored without the line number in front and without the line break, both
// of which the test adds.
struct HintCase {
    const char* name;
    char32_t separator;
    std::string line;
    std::string message;
};

class Hint : public testing::TestWithParam<HintCase> {};

TEST_P(Hint, FollowsTheCoreMessage) {
    const HintCase& c = GetParam();
    const Outcome run = Batch(c.line + "\n", c.separator);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "line 1: " + c.message + "\n");
    // Comparing only the end of the output leaves the label open, so cases with and without one
    // share this check.
    EXPECT_TRUE(run.out.ends_with(BadRow("", c.message))) << run.out; // a plain cell
}

// Starts with the closing quote of the cell and has no full stop, so a case can put the cell
// before it and a hint or a full stop after it. kOneCell leaves out the full stop for the same
// reason.
const std::string kNotANumber = "' is not a valid floating point value";
const std::string kOneCell =
    "Expected 12 counts, optionally preceded by a label, but the line has 1 cell";

// The hint names a separator that would make the refused cell a number: ' 1,5e1 ' reads as 15 with
// a comma, while '1.2.3' reads as nothing either way and gets no hint. When a line has several bad
// counts the first one decides, so 'x' before '2.5' gives a message without a hint. A line of a
// single cell gets the remark about commas if it would split at them into 12 or 13 cells, even
// when the comma is the decimal separator; 'a,b,c' would give three and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hint,
    testing::Values(
        HintCase{"DotUnderComma", U',', "5-A;2.5;0;0;0;0;0;0;0;0;0;0;0",
                 "'2.5" + kNotANumber + ", but --decimal-separator=. would read it as a number."},
        HintCase{"CommaUnderDot", U'.', "5-A;0;0;0;0;0;0;0;0;0;0;0; 1,5e1 ",
                 "' 1,5e1 " + kNotANumber +
                     ", but --decimal-separator=, would read it as a number."},
        HintCase{"DotUnderAnother", U'\u066B', "5-A;1;2.5;0;0;0;0;0;0;0;0;0;0",
                 "'2.5" + kNotANumber + ", but --decimal-separator=. would read it as a number."},
        HintCase{"CommaUnderAnother", U'\u066B', "5-A;1;2,5;0;0;0;0;0;0;0;0;0;0",
                 "'2,5" + kNotANumber + ", but --decimal-separator=, would read it as a number."},
        HintCase{"TheFirstBadCountIsTheOneNamed", U',', "5-A;x;2.5;0;0;0;0;0;0;0;0;0;0",
                 "'x" + kNotANumber + "."},
        HintCase{"NoNumberEitherWay", U'.', "5-A;1.2.3;0;0;0;0;0;0;0;0;0;0;0",
                 "'1.2.3" + kNotANumber + "."},
        HintCase{"CommaSeparatedCells", U'.', "5-A,0,0,1,2,3,5,6,4,3,3,2,1",
                 kOneCell + ", as its cells are separated by commas instead of semicolons or "
                            "tabs."},
        HintCase{"CommaSeparatedCountsOnly", U',', "0,0,1,2,3,5,6,4,3,3,2,1",
                 kOneCell + ", as its cells are separated by commas instead of semicolons or "
                            "tabs."},
        HintCase{"FewCommas", U'.', "a,b,c", kOneCell + "."}),
    [](const testing::TestParamInfo<HintCase>& info) { return info.param.name; });

// What the writer makes of a label, read back by the reader, is the label again: running
// the batch on its own output's label gives the same row.
TEST(Batch, LabelsComeBackUnchanged) {
    // The labels cover cell and line separators, quotes, a lone carriage return, outer spaces,
    // Cyrillic letters and bytes that are not UTF-8. None starts with a character that makes the
    // writer put an apostrophe in front.
    const std::string labels[] = {"a\tb",     "say \"hi\"", "a;b",  "two\nrows", "cr\r\nlf",
                                  "\"",       "x\ry",       "\"\"", "'quoted'",  "5-А клас",
                                  "\xFF\xFE", " padded ",   "end\r"};
    for (const std::string& label : labels) {
        // Quotes every label by hand, doubling the quotes inside, so that all of them can be read:
        // say "hi" becomes "say ""hi""".
        std::string quoted = "\"";
        for (char c : label)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        const Outcome first = Batch(quoted + ";" + kExample + "\n");
        ASSERT_EQ(first.status, 0) << label << ": " << first.err;
        const std::string suffix = GoodRow("");
        // Must hold before the cut below, whose length is found by subtracting the sizes of the
        // header row and this suffix.
        ASSERT_TRUE(first.out.ends_with(suffix)) << first.out;
        // What remains between the header row and the rest of the row is the label cell exactly as
        // written, including any quotes the writer added. It goes back in unchanged.
        const std::string written = first.out.substr(
            kBatchHeaderRow.size(), first.out.size() - kBatchHeaderRow.size() - suffix.size());
        const Outcome again = Batch(written + ";" + kExample + "\n");
        EXPECT_EQ(again.status, 0) << testing::PrintToString(label) << ": " << again.err;
        EXPECT_EQ(again.out, first.out) << testing::PrintToString(label);
    }
}

TEST(Batch, AQuotedLabelOverLinesKeepsTheLineNumbersRight) {
    const Outcome run = Batch("\"5-A\nevening\";" + kExample + "\n5-B;x;0;0;0;0;0;0;0;0;0;0;0\n" +
                              "\"5-C;" + kExample + "\n" + kExampleLine);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("\"5-A\nevening\"") +
                           BadRow("5-B", "'x' is not a valid floating point value.") +
                           BadRow("", "Unbalanced quotes in the line.") + kExampleOut);
    EXPECT_EQ(run.err, "line 3: 'x' is not a valid floating point value.\n"
                       "line 4: Unbalanced quotes in the line.\n");
}

// A spreadsheet may take a cell that starts with =, @, +, - or a tab for a formula, so the label
// gets an apostrophe in front. For the tab the apostrophe goes inside the quotes. '+5' and '-5'
// are labels here because 12 counts follow them, and labels of bad rows are treated in the same
// way.
TEST(Batch, LabelsASpreadsheetWouldRunAreWrittenAsText) {
    const Outcome run =
        Batch("=1+1;" + kExample + "\n@SUM(A1);" + kExample + "\n+5;" + kExample + "\n-5;" +
              kExample + "\n\"\tx\";" + kExample + "\n=HYPERLINK(x);y;0;0;0;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("'=1+1") + GoodRow("'@SUM(A1)") + GoodRow("'+5") +
                           GoodRow("'-5") + GoodRow("\"'\tx\"") +
                           BadRow("'=HYPERLINK(x)", "'y' is not a valid floating point value."));
}

const std::string kTooLong = "The line is longer than 1048576 bytes.";

// The limit is on the record without its line end, so a line of exactly kMaxRecordBytes passes
// with either kind of line end, and one more 'x' makes it too long.
TEST(Batch, ALineUpToOneMebibyteIsReadAndALongerOneIsReportedAndSkipped) {
    const std::string counts = ";" + kExample;
    // Fills the label so that label, semicolon and counts together come to exactly
    // kMaxRecordBytes.
    const std::string fits(kMaxRecordBytes - counts.size(), 'x');
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        const Outcome run =
            Batch(fits + counts + lineEnd + "x" + fits + counts + lineEnd + kExampleLine);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow(fits) + BadRow("", kTooLong) + kExampleOut);
        EXPECT_EQ(run.err, "line 2: " + kTooLong + "\n");
    }
}

TEST(Batch, AVeryLongLineStreamsByAndTheLinesAfterItCount) {
    // 32 MiB of zero bytes without a line end, served without ever existing whole.
    GeneratedInput input("", std::string(1 << 16, '\0'), 512, "\n" + kExampleLine);
    // Reads straight from the generating buffer. The Batch helper would first need the whole input
    // in one string, and 512 pieces of 65536 bytes are 32 MiB.
    std::istream in(&input);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunBatch(in, out, err, NumberText()), 1);
    EXPECT_EQ(out.str(), kBatchHeaderRow + BadRow("", kTooLong) + kExampleOut);
    EXPECT_EQ(err.str(), "line 1: " + kTooLong + "\n");
}

// A directory can be opened for reading, and only the read fails, so the message says 'cannot
// read' and not 'cannot open'. No header row is written in that case.
TEST(Batch, AnInputThatCannotBeReadIsNamedWithTheSystemsReason) {
    const std::string dir = testing::TempDir() + "balohraf_dir_" + std::to_string(getpid());
    std::filesystem::create_directory(dir);
    const Outcome directory = RunWith({"--batch", dir});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err,
              "balohraf-stats: cannot read '" + dir + "': " + std::strerror(EISDIR) + "\n");
    std::filesystem::remove(dir);

    // Rows of the lines read before a failure are kept.
    FailingInput failing(kExampleLine + kExampleLine, EIO);
    std::istream in(&failing);
    std::ostringstream out;
    std::ostringstream err;
    // The failure comes after two complete lines. Their rows stay in the output, the message names
    // the last line read, and the status is 2 although no line was bad.
    EXPECT_EQ(RunBatch(in, out, err, NumberText()), 2);
    EXPECT_EQ(out.str(), kBatchHeaderRow + kExampleOut + kExampleOut);
    EXPECT_EQ(err.str(), std::string("balohraf-stats: cannot read the input after line 2: ") +
                             std::strerror(EIO) + "\n");
}

TEST(Batch, AFileWithoutReadPermissionIsNamedWithTheSystemsReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string path = testing::TempDir() + "balohraf_locked_" + std::to_string(getpid());
    // The unnamed stream is closed at the end of this statement, so the line is on disk before the
    // permissions are taken away.
    std::ofstream(path) << kExampleLine;
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const Outcome run = RunWith({"--batch", path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "balohraf-stats: cannot open '" + path + "': " + std::strerror(EACCES) + "\n");
    std::remove(path.c_str());
}

// One write error must end the run, since no later row could reach the output.
TEST(Batch, AFailedWriteStopsTheRunAtOnce) {
    // Far more input than the run may read before it stops.
    GeneratedInput input("", kExampleLine, 1'000'000, "");
    std::istream in(&input);
    FailingOutput output(1000);
    std::ostream out(&output);
    std::ostringstream err;
    EXPECT_EQ(RunBatch(in, out, err, NumberText()), 2);
    EXPECT_EQ(err.str(), "balohraf-stats: cannot write the output\n");
    // Some reading ahead is allowed. A million lines of at least 28 bytes are far more than this
    // bound of 2 MiB, so a run that read on to the end would fail here.
    EXPECT_LT(input.served(), 2 * kMaxRecordBytes);
}

// Only line breaks among the controls, and nothing that is not UTF-8 or reorders text.
bool TerminalSafe(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative, and the comparison with 0x80
        // could not match.
        const auto byte = static_cast<unsigned char>(text[i]);
        // Refuses every byte outside ASCII, so a Cyrillic letter fails too, as does a tab. The
        // messages expected below are therefore pure ASCII.
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte >= 0x80) return false;
    }
    return true;
}

// The arguments are views, so they have to point at text that outlives the test, as string
// literals do. The expected text is the whole of standard error.
struct TerminalCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string input;
    std::string err;
};

class StandardError : public testing::TestWithParam<TerminalCase> {};

TEST_P(StandardError, CarriesNoRawControls) {
    const TerminalCase& c = GetParam();
    const Outcome run = RunWith(c.args, U'.', c.input);
    EXPECT_EQ(run.err, c.err);
    // Also guards the table itself: an expected text with a raw control byte in it would pass the
    // comparison above but fail here.
    EXPECT_TRUE(TerminalSafe(run.err)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardError,
    testing::Values(
        TerminalCase{"SingleEscape",
                     {"\x1B[2J", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
                     "",
                     "'\\x1B[2J' is not a valid floating point value.\n"},
        TerminalCase{
            "SingleBidiAndC1",
            {"1", "\u202Eevil\u2066", "\xC2\x9B", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
            "",
            "'\\u202Eevil\\u2066' is not a valid floating point value.\n"},
        TerminalCase{
            "SingleInvalidUtf8",
            {"1", "1", "1", "\xED\xA0\x80\xC0\xAF", "1", "1", "1", "1", "1", "1", "1", "1"},
            "",
            "'\\xED\\xA0\\x80\\xC0\\xAF' is not a valid floating point value.\n"},
        TerminalCase{"BatchBidi",
                     {"--batch"},
                     "5-A;1;\xE2\x80\xAE"
                     "1;0;0;0;0;0;0;0;0;0;0\n",
                     "line 1: '\\u202E1' is not a valid floating point value.\n"},
        TerminalCase{"BatchInvalidUtf8AndDelete",
                     {"--batch"},
                     "5-A;1;\xFF\x7F;0;0;0;0;0;0;0;0;0;0\n",
                     "line 1: '\\xFF\\x7F' is not a valid floating point value.\n"},
        TerminalCase{
            "UnknownOption",
            {"--\x1B]0;title\x07"},
            "",
            "balohraf-stats: unknown option '--\\x1B]0;title\\x07'\n" +
                std::string("usage: balohraf-stats [--json] [--decimal-separator=X] C1 ... C12\n"
                            "       balohraf-stats --batch [--xlsx=OUT.xlsx | --json | --bom "
                            "--header=uk] [--total]\n"
                            "                      [--decimal-separator=X] [FILE]\n"
                            "       balohraf-stats --grades [--xlsx=OUT.xlsx | --json | --bom "
                            "--header=uk] [--total]\n"
                            "                      [--decimal-separator=X] [FILE]\n"
                            "Try 'balohraf-stats --help' for more information.\n")},
        TerminalCase{"FileName",
                     {"--batch", "/nonexistent/\x1B[2J\u202E.csv"},
                     "",
                     "balohraf-stats: cannot open '/nonexistent/\\x1B[2J\\u202E.csv': " +
                         std::string(std::strerror(ENOENT)) + "\n"}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

// Escaping is for standard error alone; a row keeps the bytes of the label and of the refused
// count as they came in.
TEST(Batch, OutputKeepsTheTextsRaw) {
    const Outcome run = RunWith({"--batch"}, U'.', "\u202E5-A;x\x1B;0;0;0;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(run.out, kBatchHeaderRow +
                           BadRow("\u202E5-A", "'x\x1B' is not a valid floating point value."));
}

} // namespace
} // namespace balohraf::cli::test
