#include "batch.h"
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace balohraf::cli::test {
namespace {

const std::string kHeader =
    "label;grade_share_1;grade_share_2;grade_share_3;grade_share_4;grade_share_5;"
    "grade_share_6;grade_share_7;grade_share_8;grade_share_9;grade_share_10;grade_share_11;"
    "grade_share_12;level_count_initial;level_count_middle;level_count_sufficient;"
    "level_count_high;pupil_total;level_share_initial;level_share_middle;"
    "level_share_sufficient;level_share_high;mean_grade;result_coefficient;"
    "learning_coefficient;quality_coefficient\n";

const std::string kExample = "0;0;1;2;3;5;6;4;3;3;2;1";
// Every pupil has grade 12.
const std::string kTopRow = "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;100.00;"
                            "0.00;0.00;0.00;3.00;3.00;0.00;0.00;0.00;100.00;12.00;1.00;1.00;1.00";

Outcome Batch(std::string_view input, char32_t separator = U'.') {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunBatch(in, out, err, separator);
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
    EXPECT_EQ(run.out, kHeader + "5-A;" + kExampleRow + "\n" +
                           "5-B;Invalid floating point operation.\n"
                           ";" +
                           kTopRow + "\n" + ";" + kExampleRow + "\n");
    EXPECT_EQ(run.err, "line 3: Invalid floating point operation.\n");
}

TEST(Batch, FirstLineWithOneMistypedCountIsABadLineNotAHeader) {
    const Outcome labelled = Batch("5-A;0;0;1;2;3;5;six;4;3;3;2;1\n5-B;" + kExample + "\n");
    EXPECT_EQ(labelled.status, 1);
    EXPECT_EQ(labelled.out, kHeader + "5-A;'six' is not a valid floating point value.\n" + "5-B;" +
                                kExampleRow + "\n");
    EXPECT_EQ(labelled.err, "line 1: 'six' is not a valid floating point value.\n");

    const Outcome bare = Batch("x;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(bare.out, kHeader + ";'x' is not a valid floating point value.\n");
}

TEST(Batch, OnlyTheFirstLineCanBeAHeader) {
    const Outcome twelve = Batch("g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n"
                                 "g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n");
    EXPECT_EQ(twelve.status, 1);
    EXPECT_EQ(twelve.out, kHeader + ";'g1' is not a valid floating point value.\n");
    EXPECT_EQ(twelve.err, "line 2: 'g1' is not a valid floating point value.\n");

    // The label column of a header need not be text for the header to be recognised.
    const Outcome numbered = Batch("2024;a;b;c;d;e;f;g;h;i;j;k;l\n" + kExample + "\n");
    EXPECT_EQ(numbered.status, 0);
    EXPECT_EQ(numbered.out, kHeader + ";" + kExampleRow + "\n");
}

TEST(Batch, WrongNumberOfCells) {
    const Outcome run = Batch("5-A;1;2;3\n1;2;3\n" + kExample + ";1;1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              kHeader +
                  "5-A;Expected 12 counts, optionally preceded by a label, but the line has 4 "
                  "cells.\n"
                  ";Expected 12 counts, optionally preceded by a label, but the line has 3 "
                  "cells.\n"
                  ";Expected 12 counts, optionally preceded by a label, but the line has 14 "
                  "cells.\n");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "line 1: Expected 12 counts, optionally preceded by a label, but the line has 4 "
              "cells.");
}

TEST(Batch, HostileLabelsAndTextsCannotForgeCellsOrRows) {
    const Outcome run = Batch("\"a;b\"\"c\";" + kExample + "\n" +
                              "x\ry;0;0;0;0;0;0;0;0;0;0;0;3\n"
                              "q;x\"y;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kHeader + "\"a;b\"\"c\";" + kExampleRow + "\n" + "\"x\ry\";" + kTopRow +
                           "\n" + "q;\"'x\"\"y' is not a valid floating point value.\"\n");
    EXPECT_EQ(run.err, "line 3: 'x\"y' is not a valid floating point value.\n");
}

TEST(Batch, QuotedCells) {
    // Quoted cells come back unquoted, counts included.
    const Outcome quoted = Batch("\"5-A\";\"0\";0;1;2;3;5;6;4;3;3;2;\"1\"\n");
    EXPECT_EQ(quoted.status, 0);
    EXPECT_EQ(quoted.out, kHeader + "5-A;" + kExampleRow + "\n");

    const Outcome unbalanced =
        Batch(kExample + "\n\"5-A;" + kExample + "\n\"5\"B;" + kExample + "\n");
    EXPECT_EQ(unbalanced.status, 1);
    EXPECT_EQ(unbalanced.out, kHeader + ";" + kExampleRow + "\n" +
                                  ";Unbalanced quotes in the line.\n"
                                  ";Unbalanced quotes in the line.\n");
    EXPECT_EQ(unbalanced.err, "line 2: Unbalanced quotes in the line.\n"
                              "line 3: Unbalanced quotes in the line.\n");
}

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
    EXPECT_EQ(run.out, kHeader + "5-A;" + kExampleRow + "\n" +
                           "5-B;'x' is not a valid floating point value.\n");
    EXPECT_EQ(run.err, "line 6: 'x' is not a valid floating point value.\n");
}

TEST(Batch, CommaSeparator) {
    const Outcome run =
        Batch("5-A;0,5;1,5;0;0;0;0;0;0;0;0;0;0\n5-B;2.5;0;0;0;0;0;0;0;0;0;0;0\n", U',');
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kHeader +
                           "5-A;25,00;75,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;0,00;"
                           "2,00;0,00;0,00;0,00;2,00;100,00;0,00;0,00;0,00;1,75;0,15;0,16;0,00\n"
                           "5-B;'2.5' is not a valid floating point value, but "
                           "--decimal-separator=. would read it as a number.\n");
}

TEST(Batch, SeparatorsThatClashWithTheCellsAreRefused) {
    for (char32_t separator : {U';', U'\t', U'"', U'\n'}) {
        const Outcome run = Batch(kExample + "\n", separator);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("cannot be"), std::string::npos);
    }
}

TEST(Batch, NegativeCountNamesItsGrade) {
    const Outcome run = Batch("5-A;0;0;0;0;0;0;0;0;0;0;-1;3\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kHeader + "5-A;The count of grade 11, '-1', is below zero.\n");
}

TEST(Batch, ControlCharactersReachTheTerminalEscaped) {
    const Outcome run = Batch("5-A;\x1B[2J;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(run.err, "line 1: '\\x1B[2J' is not a valid floating point value.\n");
    EXPECT_EQ(run.out, kHeader + "5-A;'\x1B[2J' is not a valid floating point value.\n");
}

TEST(Batch, EmptyInputGivesTheHeaderRowOnly) {
    EXPECT_EQ(Batch("").out, kHeader);
    EXPECT_EQ(Batch("").status, 0);
}

TEST(Batch, FromAFileOrStandardInputThroughTheCommand) {
    const std::string path =
        testing::TempDir() + "balohraf_batch_" + std::to_string(getpid()) + ".csv";
    {
        std::ofstream file(path, std::ios::binary);
        file << "5-A;" << kExample << "\n";
    }
    const std::string expected = kHeader + "5-A;" + kExampleRow + "\n";
    const Outcome fromFile = RunWith({"--batch", path});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, expected);
    std::remove(path.c_str());

    const std::string input = "5-A;" + kExample + "\n";
    EXPECT_EQ(RunWith({"--batch"}, U'.', input).out, expected);
    EXPECT_EQ(RunWith({"--batch", "-"}, U'.', input).out, expected);
    EXPECT_EQ(
        RunWith({"--decimal-separator=,", "--batch"}, U'.', "5-A;0,5;1,5;0;0;0;0;0;0;0;0;0;0\n")
            .out.substr(kHeader.size(), 15),
        "5-A;25,00;75,00");

    const Outcome missing = RunWith({"--batch", path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("balohraf-stats: cannot open '" + path + "': "))
        << missing.err;
}

} // namespace
} // namespace balohraf::cli::test
