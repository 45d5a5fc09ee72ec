// The workbook's limits as the run meets them: the rows a sheet holds, a label longer than a
// cell; and the worked example's row read back from the file by the few lines of a zip reader
// here, so that a build without the reader tier reads a workbook too. openpyxl reads every
// cell (xlsx_reader_check.py).
#include "batch.h"
#include "cli_test_support.h"
#include "stream_support.h"
#include "workbook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>
#include <zlib.h>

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

// --- The file read back ------------------------------------------------------------------

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The member `name` of a zip archive, stored or deflated, found through the central
// directory; nothing when it is not there or does not inflate.
std::optional<std::string> ZipMember(const std::string& zip, const std::string& name) {
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return std::nullopt;
    std::size_t entry = Little(zip, end + 16, 4);
    for (std::uint32_t n = Little(zip, end + 10, 2); n > 0; --n) {
        if (Little(zip, entry, 4) != 0x02014b50) return std::nullopt;
        const std::uint32_t method = Little(zip, entry + 10, 2);
        const std::uint32_t packed = Little(zip, entry + 20, 4);
        const std::uint32_t size = Little(zip, entry + 24, 4);
        const std::uint32_t nameLength = Little(zip, entry + 28, 2);
        const std::size_t local = Little(zip, entry + 42, 4);
        if (zip.compare(entry + 46, nameLength, name) == 0) {
            const std::size_t data =
                local + 30 + Little(zip, local + 26, 2) + Little(zip, local + 28, 2);
            if (method == 0) return zip.substr(data, packed);
            std::string out(size, '\0');
            z_stream stream{};
            if (method != 8 || inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            stream.avail_in = packed;
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = size;
            const int status = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            if (status != Z_STREAM_END || stream.total_out != size) return std::nullopt;
            return out;
        }
        entry += 46 + nameLength + Little(zip, entry + 30, 2) + Little(zip, entry + 32, 2);
    }
    return std::nullopt;
}

double Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The numbers of one row of a sheet's XML by column, 0 for A; cells without a value (the
// label's string, an empty error cell) left out.
std::map<int, double> RowNumbers(const std::string& sheet, int row) {
    std::map<int, double> numbers;
    const std::regex cell("<c r=\"([A-Z]+)" + std::to_string(row) +
                          "\"(?: s=\"[0-9]+\")?><v>([^<]*)</v></c>");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
         it != std::sregex_iterator(); ++it) {
        int column = 0;
        for (const char letter : (*it)[1].str())
            column = column * 26 + (letter - 'A' + 1);
        numbers[column - 1] = Number((*it)[2]);
    }
    return numbers;
}

// The sheet of the workbook at `path`, which is removed; none when the workbook has no sheet.
std::optional<std::string> TakeSheet(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string zip{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return ZipMember(zip, "xl/worksheets/sheet1.xml");
}

// The worked example's row as numbers by column, the label's column aside: its counts as
// typed, then each result the number its text shows.
std::map<int, double> ExampleRowNumbers() {
    std::map<int, double> numbers;
    int column = 1;
    for (const std::string_view count : kExampleCounts)
        numbers[column++] = Number(std::string(count));
    for (const std::string& text : test_tables::Example().Texts())
        numbers[column++] = Number(text);
    return numbers;
}

// The class's row below the header: its counts as typed, each result the number its text
// shows, all as numbers.
TEST(WorkbookFile, HoldsTheWorkedExamplesCountsAndTheNumbersItsTextsShow) {
    const std::string path = WorkbookPath("example");
    std::istringstream in(kClassLine);
    std::ostringstream err;
    ASSERT_EQ(RunBatchToWorkbook(in, path, err, NumberText(), BatchOptions()), 0) << err.str();
    const std::optional<std::string> sheet = TakeSheet(path);
    ASSERT_TRUE(sheet) << "no sheet in the workbook";
    const std::map<int, double> numbers = RowNumbers(*sheet, 2);
    const std::map<int, double> expected = ExampleRowNumbers();
    EXPECT_EQ(numbers, expected);
    EXPECT_TRUE(RowNumbers(*sheet, 3).empty()); // one class, one row
}

// Marks: the counts their grades make, and the absent pupils after «помилка»; a class whose
// marks were not all read leaves that cell empty.
TEST(WorkbookFile, OfMarksHoldsTheirCountsAndTheAbsentLast) {
    std::string marks = "5-A";
    for (std::size_t g = 0; g < kExampleCounts.size(); ++g)
        for (int pupil = 0; pupil < static_cast<int>(Number(std::string(kExampleCounts[g])));
             ++pupil)
            marks += ";" + std::to_string(g + 1);
    const std::string path = WorkbookPath("marks");
    std::istringstream in(marks + ";н;;Н/А\n5-B;7;7.5\n");
    std::ostringstream err;
    BatchOptions options;
    options.input = BatchInput::Marks;
    ASSERT_EQ(RunBatchToWorkbook(in, path, err, NumberText(), options), 1) << err.str();
    const std::optional<std::string> sheet = TakeSheet(path);
    ASSERT_TRUE(sheet) << "no sheet in the workbook";
    std::map<int, double> expected = ExampleRowNumbers();
    const int column = 1 + int(expected.size());
    expected[column + 1] = 2; // after the empty «помилка»
    EXPECT_EQ(RowNumbers(*sheet, 2), expected);
    EXPECT_TRUE(RowNumbers(*sheet, 3).empty()); // a bad mark: nothing read
    EXPECT_NE(sheet->find("<autoFilter ref=\"A1:AN3\"/>"), std::string::npos); // A ... AN: 40
}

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
