/*
 * Runs byte strings through CsvReader and compares the records that come out, then checks the
 * exact text that AppendCsvCell and AppendCsvTextCell produce. Table cases pass through the two
 * ReadAll overloads, which copy each record into a Read so that whole vectors can be compared. The
 * tests of the cell cap, of a huge line and of a failing stream drive the reader directly. The
 * round trip joins both halves: rows written with AppendCsvCell go back through ReadAll.
 */
#include "csv.h"
#include "stream_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace balohraf::cli::test {
namespace {

using Kind = CsvRecord::Kind;

// Owns its cells as strings, because CsvRecord::cells holds only string views and the same record
// is refilled by the next read.
struct Read {
    Kind kind;
    std::size_t line;
    std::vector<std::string> cells;
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this by argument-dependent lookup for its failure messages; PrintToString
// escapes the cell, so a stray carriage return is visible.
void PrintTo(const Read& read, std::ostream* os) {
    *os << "{kind " << static_cast<int>(read.kind) << ", line " << read.line << ", cells";
    for (const std::string& cell : read.cells)
        *os << " " << testing::PrintToString(cell);
    *os << "}";
}

std::vector<Read> ReadAll(std::istream& in, std::size_t maxRecordBytes) {
    CsvReader reader(in, maxRecordBytes);
    CsvRecord record;
    std::vector<Read> all;
    while (reader.Read(record)) {
        // Holds for faulty records too, but only because no cell cap is passed here; under a cap
        // cellCount may be the larger.
        EXPECT_EQ(record.cells.size(), record.cellCount);
        all.push_back({record.kind, record.line, {record.cells.begin(), record.cells.end()}});
    }
    return all;
}

// The records of `input`, read at once and read one byte per refill; the two must agree.
std::vector<Read> ReadAll(const std::string& input, std::size_t maxRecordBytes = kMaxRecordBytes) {
    std::istringstream whole(input);
    const std::vector<Read> all = ReadAll(whole, maxRecordBytes);
    // One byte per refill puts a buffer boundary inside every CRLF, doubled quote and byte order
    // mark, so state lost across a refill shows up as a difference.
    TrickleInput trickle(input);
    std::istream slow(&trickle);
    EXPECT_EQ(ReadAll(slow, maxRecordBytes), all) << "read one byte at a time";
    return all;
}

struct ReaderCase {
    const char* name;
    std::string input;
    std::vector<Read> records;
    std::size_t maxRecordBytes = kMaxRecordBytes;
};

// The table cases run under the suite name Cases/Reader, so the plain tests named Reader further
// down form a separate suite without this fixture.
class Reader : public testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, ReadsTheRecords) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(ReadAll(c.input, c.maxRecordBytes), c.records);
}

const Read Cells(std::size_t line, std::vector<std::string> cells) {
    return {Kind::Cells, line, std::move(cells)};
}
// Faulty records are expected without cells, so a reader that kept what it had parsed before the
// fault would fail the comparison.
const Read Unbalanced(std::size_t line) {
    return {Kind::UnbalancedQuotes, line, {}};
}
const Read TooLong(std::size_t line) {
    return {Kind::TooLong, line, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reader,
    testing::Values(
        ReaderCase{
            "SemicolonsAndTabs", "a;b\tc\n;\n", {Cells(1, {"a", "b", "c"}), Cells(2, {"", ""})}},
        ReaderCase{"QuotedCells",
                   "\"a;b\";\"c\"\"d\";\"\";\"\"\"\"\n",
                   {Cells(1, {"a;b", "c\"d", "", "\""})}},
        ReaderCase{"QuoteInsideAnUnquotedCellIsText", "x\"y;z\"\n", {Cells(1, {"x\"y", "z\""})}},
        ReaderCase{"QuotedCellSpanningLinesIsNumberedByItsFirstLine",
                   "\"two\nlines\";x\nnext\n\"a\r\nb\r\n\"\r\nlast",
                   {Cells(1, {"two\nlines", "x"}), Cells(3, {"next"}), Cells(4, {"a\r\nb\r\n"}),
                    Cells(7, {"last"})}},
        ReaderCase{"LineEndsEmptyLinesAndTheByteOrderMark",
                   "\xEF\xBB\xBF\n\r\n\nq\r\n\xEF\xBB\xBFr\n\"s\"",
                   {Cells(4, {"q"}), Cells(5, {"\xEF\xBB\xBFr"}), Cells(6, {"s"})}},
        ReaderCase{"ClosingQuoteFollowedByText",
                   "\"a\"b;c\n\"a\" ;c\nok\n",
                   {Unbalanced(1), Unbalanced(2), Cells(3, {"ok"})}},
        // A quote never closed costs its own line only.
        ReaderCase{"StrayQuoteAtTheEnd",
                   "\"5-A;1;2\n5-B;3\n5-C;4\n",
                   {Unbalanced(1), Cells(2, {"5-B", "3"}), Cells(3, {"5-C", "4"})}},
        ReaderCase{"StrayQuoteOnTheLastLine", "a\n\"b", {Cells(1, {"a"}), Unbalanced(2)}},
        // The next quote closes it, but a fault follows: the lines are read on their own.
        ReaderCase{"StrayQuoteClosedBadly",
                   "\"5-A;1\n\"5-B\";2\nz\n",
                   {Unbalanced(1), Cells(2, {"5-B", "2"}), Cells(3, {"z"})}},
        ReaderCase{"LongLinesAreSkipped",
                   "123456789\nabcdefgh\r\n12345678\r9\n\"1234567\"\nx",
                   {TooLong(1), Cells(2, {"abcdefgh"}), TooLong(3), TooLong(4), Cells(5, {"x"})},
                   8},
        ReaderCase{
            "ARecordSpanningLinesBeyondTheLimitIsAStrayQuote",
            "\"1234\n5678\"\nz\n\"123456789\nx\n",
            {Unbalanced(1), Cells(2, {"5678\""}), Cells(3, {"z"}), TooLong(4), Cells(5, {"x"})},
            8}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(Reader, ALongLineIsSkippedInChunksAndCountsAsOneLine) {
    // Far beyond the buffer, so the line can only be skipped as it streams by.
    GeneratedInput input("a\n", std::string(1 << 16, 'x'), 64, "\nb;c\n");
    std::istream in(&input);
    CsvReader reader(in, 1000);
    CsvRecord record;
    ASSERT_TRUE(reader.Read(record));
    EXPECT_EQ(record.cells, std::vector<std::string_view>{"a"});
    ASSERT_TRUE(reader.Read(record));
    EXPECT_EQ(record.kind, Kind::TooLong);
    EXPECT_EQ(record.line, 2u);
    ASSERT_TRUE(reader.Read(record));
    EXPECT_EQ(record.line, 3u);
    EXPECT_EQ(record.cells, (std::vector<std::string_view>{"b", "c"}));
    EXPECT_FALSE(reader.Read(record));
    EXPECT_EQ(reader.LinesRead(), 3u);
}

TEST(Reader, KeepsTheFirstCellsButCountsAll) {
    std::istringstream in("a;b;c;\"d\";e\n");
    CsvReader reader(in, kMaxRecordBytes, 2);
    CsvRecord record;
    ASSERT_TRUE(reader.Read(record));
    // The cap of 2 limits what is stored, not what is parsed: the count still reaches 5, so a
    // caller can notice surplus cells.
    EXPECT_EQ(record.cellCount, 5u);
    EXPECT_EQ(record.cells, (std::vector<std::string_view>{"a", "b"}));
}

TEST(Reader, AFailedReadIsAnInputErrorWithTheReason) {
    FailingInput input("a;b\nc", EIO);
    std::istream in(&input);
    CsvReader reader(in);
    CsvRecord record;
    ASSERT_TRUE(reader.Read(record));
    try {
        // The c before the failure has no line end. At a true end of input it would be the last
        // record; here Read must throw instead, and LinesRead stays at 1.
        reader.Read(record);
        ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
        EXPECT_STREQ(error.what(), std::generic_category().message(EIO).c_str());
    }
    EXPECT_EQ(reader.LinesRead(), 1u);
}

// Rows written cell by cell and read back: the same rows, no cell gained or lost.
TEST(Csv, RowsComeBackUnchanged) {
    const std::vector<std::string> texts = {"5-A",
                                            "",
                                            "a;b",
                                            "a\tb",
                                            "say \"hi\"",
                                            "\"",
                                            "\"\"",
                                            "two\nrows",
                                            "cr\r",
                                            "\r\n",
                                            "\n",
                                            "\"quoted\"",
                                            " \"x",
                                            "x\"",
                                            "'",
                                            "=1+1",
                                            "\xEF\xBB\xBF",
                                            "\xEF\xBB\xBFx",
                                            "\xFF\xFE",
                                            std::string("nul\0byte", 8)};
    std::string file;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : texts) {
        // Puts each text first, in the middle of the file and last before a line end. With two or
        // more cells a row is never an empty line, which the reader would skip: the empty text
        // gives ";1;" and ";".
        rows.push_back({text, "1", text});
        rows.push_back({text, text});
    }
    // The very start of the file is where the reader drops a byte order mark, so this cell
    // survives only if the writer quotes it.
    rows.insert(rows.begin(), {"\xEF\xBB\xBF", "at the start"});
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) file += ';';
            AppendCsvCell(file, row[i]);
        }
        file += '\n';
    }
    const std::vector<Read> read = ReadAll(file);
    // Must stop the test on a mismatch, as the loop below indexes read by the positions of rows.
    // Line numbers are not compared, because quoted cells with newlines span several lines.
    ASSERT_EQ(read.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(read[i].kind, Kind::Cells) << i;
        EXPECT_EQ(read[i].cells, rows[i]) << i;
    }
}

TEST(Csv, QuotesOnlyCellsThatWouldSpill) {
    // Separators, quotes and line breaks force quoting, and a quote inside is doubled. A byte
    // order mark does so only at the start of the cell; commas and spaces do not.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"5-A", "5-A"},
        {"", ""},
        {"a,b c", "a,b c"},
        {"a;b", "\"a;b\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nrows", "\"two\nrows\""},
        {"cr\r", "\"cr\r\""},
        {"\xEF\xBB\xBFx", "\"\xEF\xBB\xBFx\""},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
    };
    for (auto [cell, written] : cases) {
        // The text already present shows that the function appends, and that a leading byte order
        // mark is quoted even when the cell is not first in the output.
        std::string out = "x;";
        AppendCsvCell(out, cell);
        EXPECT_EQ(out, "x;" + std::string(written));
    }
}

TEST(Csv, TextCellsThatASpreadsheetWouldRunGetALeadingApostrophe) {
    // Only the first character decides, so " =1" and "'=1" stay as they are. The apostrophe goes
    // inside the quotes: a leading tab needs both, and =a;b"c gets the apostrophe, the quotes and
    // the doubled quote together.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"=1+1", "'=1+1"},
        {"+380", "'+380"},
        {"-5", "'-5"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"=a;b\"c", "\"'=a;b\"\"c\""},
        {"5-A", "5-A"},
        {" =1", " =1"},
        {"'=1", "'=1"},
        {"", ""},
    };
    for (auto [cell, written] : cases) {
        std::string out;
        AppendCsvTextCell(out, cell);
        EXPECT_EQ(out, written) << cell;
    }
}

} // namespace
} // namespace balohraf::cli::test
