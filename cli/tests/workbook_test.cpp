// The workbook's limits as the run meets them: the rows a sheet holds, a label longer than a
// cell. openpyxl reads the cells themselves (xlsx_reader_check.py).
#include "batch.h"
#include "cli_test_support.h"
#include "stream_support.h"
#include "workbook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

namespace balohraf::cli::test {
namespace {

const std::string kClassLine = ExampleClassLine("5-A");

std::string WorkbookPath(std::string_view name) {
    return testing::TempDir() + "balohraf_" + std::to_string(getpid()) + "_" + std::string(name) +
           ".xlsx";
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

struct SheetCase {
    const char* name;
    bool total;
    std::size_t classes;
    std::string problem; // once the sheet is full; empty when the classes fit
};

class SheetRows : public testing::TestWithParam<SheetCase> {};

// Three rows below the header: the run says so with the class that leaves no room, before
// it reads on (the input's failure after the classes comes too late to be the report).
TEST_P(SheetRows, StopTheRunWithTheClassThatLeavesNoRoom) {
    const SheetCase& c = GetParam();
    BatchOptions options;
    options.total = c.total;
    options.sheetRows = 3;
    const std::string path = WorkbookPath(c.name);
    const std::string classes = Repeated(kClassLine, c.classes);
    const std::string stop = "balohraf-stats: cannot write '" + path + "': " + c.problem + "\n";

    FailingInput failing(classes, EIO);
    std::istream unreadable(&failing);
    std::ostringstream err;
    EXPECT_EQ(RunBatchToWorkbook(unreadable, path, err, NumberText(), options), 2);
    EXPECT_EQ(err.str(), c.problem.empty()
                             ? "balohraf-stats: cannot read the input after line " +
                                   std::to_string(c.classes) + ": " + std::strerror(EIO) + "\n"
                             : stop);
    EXPECT_FALSE(std::filesystem::exists(path));

    std::istringstream in(classes);
    std::ostringstream again;
    EXPECT_EQ(RunBatchToWorkbook(in, path, again, NumberText(), options),
              c.problem.empty() ? 0 : 2);
    EXPECT_EQ(again.str(), c.problem.empty() ? "" : stop);
    EXPECT_EQ(std::filesystem::exists(path), c.problem.empty());
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetRows,
    testing::Values(
        SheetCase{"ClassesFillTheSheet", false, 3, ""},
        SheetCase{"OneClassMore", false, 4, "a sheet holds 3 classes at most; split the input"},
        SheetCase{"ClassesAndTheTotalFillTheSheet", true, 2, ""},
        SheetCase{"ClassesLeaveNoRowForTheTotal", true, 3,
                  "the total row does not fit: a sheet holds 3 rows below its header, and the "
                  "classes fill them; split the input"}),
    [](const testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

// A label cut to fit a cell is no failure of its class: the cut is reported with the line
// the label begins on, and the exit status is the class's.
TEST(WorkbookLabel, CutToFitACellIsReportedWithItsLine) {
    const std::string path = WorkbookPath("cut");
    const std::string option = "--xlsx=" + path;
    const std::string label(40'000, 'a');
    const std::string cut = ": The label is too long for a workbook cell, which holds 32767 "
                            "characters: it is cut to fit, ending with \"…\".\n";
    const std::string lines = kClassLine + "\"" + label + "\n" + label + "\";" +
                              kClassLine.substr(kClassLine.find(';') + 1);
    const Outcome good = RunWith({"--batch", option}, U'.', lines);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "line 2" + cut);

    const Outcome bad =
        RunWith({"--batch", option}, U'.', lines + label + ";x;0;0;0;0;0;0;0;0;0;0;1\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "line 2" + cut + "line 4" + cut +
                           "line 4: 'x' is not a valid floating point value.\n");
    std::filesystem::remove(path);
}

} // namespace
} // namespace balohraf::cli::test
