// CSV as balohraf-stats reads and writes it.
//
// Writing: cells are separated by ";" and rows end with LF. A cell is written unchanged
// unless it holds ";", a tab, a quote, CR or LF, or begins with a byte-order mark; then it
// is put between quotes and each inner quote is doubled (RFC 4180), so no text can spill
// into another cell or row.
//
// Reading: a record is one line, ended by LF, CRLF or the end of the input; cells are
// separated by ";" or a tab. A cell that starts with a quote is a quoted cell: it ends at
// the next single quote, "" inside it stands for one quote, and it may hold ";", tabs and
// line breaks, so a record may span lines (it is numbered by its first line). A quote inside
// an unquoted cell is an ordinary character. A record is limited to `maxRecordBytes`
// (1 MiB), its line end not counted. Faults, each one record that reports it:
//  - TooLong: a line beyond the limit. It is skipped up to its LF, read in chunks and
//    never held whole, and counts as one line.
//  - UnbalancedQuotes: a closing quote followed by something other than a separator or
//    the line end, or a quote that is not closed within the line. When the quote opened a
//    cell that would span lines but is never closed, would take the record past the limit
//    or is followed by such a fault, it is taken as a stray quote: only its first line is
//    the faulty record, and reading goes on with the next line. A stray quote therefore
//    costs one line, never the rest of the file.
// A byte-order mark at the start of the input is dropped; empty lines are no records.
// Cells are bytes, not checked as UTF-8.
//
// Round trip: rows of cells written with AppendCsvCell read back as the same rows of the
// same cells, except a row of one empty cell, which is an empty line. The spreadsheet
// guard of AppendCsvTextCell adds a "'" that reading keeps.
#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf::cli {

inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// The UTF-8 byte-order mark: dropped at the start of the input, written first on request.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends `text` as one cell, quoted when it holds ";", a tab, a quote, CR or LF, or begins
// with a byte-order mark (which the reader drops at the start of the input).
void AppendCsvCell(std::string& out, std::string_view text);

// True when a spreadsheet would take `text` as a formula or strip its start: it begins with
// "=", "+", "-", "@", a tab or CR.
bool NeedsSpreadsheetGuard(std::string_view text);

// AppendCsvCell for text from outside (labels, messages): a text that NeedsSpreadsheetGuard
// gets a leading "'", as spreadsheet-safe CSV writers do, so that a spreadsheet opening the
// file shows it instead of evaluating it.
void AppendCsvTextCell(std::string& out, std::string_view text);

struct CsvSplit {
    bool wellFormed;       // false: unbalanced quotes (the cells are then incomplete)
    std::size_t cellCount; // all cells, also those beyond `maxCells`
};

// Splits one record, without its line end, into cells, unquoting quoted cells in place:
// the views in `cells` point into `record`. At most `maxCells` views are kept.
CsvSplit SplitCsvRecord(char* record, std::size_t size, std::vector<std::string_view>& cells,
                        std::size_t maxCells = std::numeric_limits<std::size_t>::max());

struct CsvRecord {
    enum class Kind { Cells, UnbalancedQuotes, TooLong };
    Kind kind = Kind::Cells;
    std::size_t line = 0;                // its first line, counted from 1
    std::size_t cellCount = 0;           // Kind::Cells only
    std::vector<std::string_view> cells; // the first cells; valid until the next Read
};

// The input could not be read; what() is the system's reason.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads records from a stream in chunks of what it has available, holding at most one
// record (plus one chunk) at a time: its buffer is `maxRecordBytes` and 64 KiB.
class CsvReader {
public:
    explicit CsvReader(std::istream& in, std::size_t maxRecordBytes = kMaxRecordBytes,
                       std::size_t maxCells = std::numeric_limits<std::size_t>::max());

    // The next record; false at the end of the input. Throws InputError.
    bool Read(CsvRecord& record);

    // Lines consumed so far, including the empty ones.
    std::size_t LinesRead() const { return nextLine_ - 1; }

private:
    bool Refill();
    void SkipRestOfLine();
    void ReportTooLong(CsvRecord& record); // one line, whatever it held
    void ReportStrayQuote(CsvRecord& record, std::size_t firstLineEnd);

    std::streambuf* in_;
    std::size_t maxRecord_;
    std::size_t maxCells_;
    std::size_t capacity_;
    std::unique_ptr<char[]> data_;
    std::size_t begin_ = 0; // start of the unread input in data_
    std::size_t end_ = 0;   // end of the input read so far
    bool atEnd_ = false;
    bool started_ = false;
    std::size_t nextLine_ = 1;
    std::string spanning_; // a record spanning lines, split apart from the input
};

} // namespace balohraf::cli
