// Many classes at once: one class per input record, one output row (or object) per class.
#pragma once

#include "csv.h"
#include "number_text.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace balohraf::cli {

enum class BatchFormat {
    Csv,       // ";"-separated rows under a header row
    JsonLines, // one JSON object per line, no header
};

// What the first CSV row names the columns by.
enum class HeaderNames {
    Keys, // label;grade_share_1;...;quality_coefficient;error
    Ukrainian, // клас;відсотки, бал 1;...;коефіцієнт якості;помилка
};

// What a record holds after its label.
enum class BatchInput {
    Counts, // --batch: the 12 counts
    Marks,  // --grades: the pupils' marks, one a cell, from which the counts are derived
};

// The rows below its header a workbook sheet holds: the classes, and the total with --total.
inline constexpr std::size_t kSheetRows = 1'048'575;

struct BatchOptions {
    BatchInput input = BatchInput::Counts;
    BatchFormat format = BatchFormat::Csv;
    HeaderNames header = HeaderNames::Keys; // CSV only
    bool byteOrderMark = false;             // CSV only: a UTF-8 byte-order mark first
    bool total = false;                     // a last row «усього» for all the good classes
    std::string_view inputName = "the input";
    std::size_t maxRecordBytes = kMaxRecordBytes;
    std::size_t sheetRows = kSheetRows; // the workbook's only; fewer in tests
};

// The label of the row that --total adds, and the texts a Ukrainian header names the label
// and error columns by.
inline constexpr std::string_view kTotalLabel = "усього";
inline constexpr std::string_view kLabelCaption = "клас";
inline constexpr std::string_view kErrorCaption = "помилка";
// The column that only the marks' outputs have, after the error's, so that every other
// column is where --batch has it: the pupils marked absent.
inline constexpr std::string_view kAbsentKey = "absent";
inline constexpr std::string_view kAbsentCaption = "відсутні";

// Reads classes from `in` and writes their results to `out`; both are streamed, so memory
// does not grow with the input (at most one record of 1 MiB is held).
//
// Input: records as CsvReader reads them (csv.h: ";" or tab between cells, RFC 4180
// quotes, a quoted cell may span lines, a byte-order mark and empty lines ignored). A
// record holds 12 counts for grades 1 to 12, optionally preceded by a class label; the
// counts are read with `numbers` (its decimal separator), exactly as the single-class
// mode reads them.
//
// Header: the first record is a header, and is skipped, when it has 12 or 13 cells and
// its 12 count cells either are exactly the texts "1" ... "12" (spaces around them
// allowed) or hold no number at all, read with ".", "," or the separator of `numbers`. Any
// other first record is a class, and a record with another number of cells is never a
// header.
//
// CSV: a header row "label;grade_share_1;...;quality_coefficient;error" (the Ukrainian
// captions of the results instead with HeaderNames::Ukrainian), after a byte-order mark if
// asked for, then one row per record, every row as wide as the header: its label, the 25
// texts of its results and an empty error cell; or, for a bad record, its label, 25 empty
// cells and the message. Text cells (labels, messages) are written with AppendCsvTextCell:
// quoted when needed, and with a leading "'" when they begin with "=", "+", "-", "@", a tab
// or CR. Every other label reads back unchanged.
//
// JSON Lines: per record one line {"label": "...", "results": {"grade_share_1": {"value":
// 0, "text": "0.00"}, ...}, "error": null}; a bad record has "results": {} and its message
// as "error". "value" is the number the text shows (FixedValue), null if it has none (a
// text beyond the double range, "1.8E308").
//
// Total: with `total`, a last row labelled «усього» holds the results of the per-grade sums
// of the counts of every class computed: the statistics of all of them as one. When no class
// was computed, or the sums or their results cannot be computed, it is a bad row with the
// message, reported on `err` as "total: message".
//
// Bad records, each reported on `err` as "line N: message" (N its first line, the message
// with its final "." and made safe for a terminal) and written as a row; later records
// go on:
//  - a count that is not a number, with the core's message; when it reads as a number
//    with the other decimal separator ("." or ","), the message adds which
//    --decimal-separator would read it;
//  - a negative count, or results that cannot be computed (all counts zero, overflow);
//  - a wrong number of cells; a record of one cell holding eleven or more "," adds that
//    cells are separated by ";" or a tab;
//  - unbalanced quotes, or a line longer than `maxRecordBytes` (skipped unread).
//
// Marks (BatchInput::Marks): a record is a label, its first cell, then the marks of its
// pupils, one a cell, each read as ReadMark reads it (grade_list.h): a grade from 1 to 12 adds
// a pupil to its count, an absence to the absent ones, and an empty cell nothing. The first
// record is a header, and is skipped, when a cell after its label holds text and none of them
// is a mark. The outputs have one more column, or key, after the error: kAbsentKey (CSV
// captioned kAbsentCaption with HeaderNames::Ukrainian), the pupils marked absent; for a bad
// record read no further than its faulty line it is empty (JSON null), and for the total it
// is the sum of the good classes'. Bad records beyond those above:
//  - a cell that is neither a mark nor empty, named by its place in the line (the label's
//    cell is cell 1) and its text;
//  - no grade at all (only absences or empty cells), with the counts and absences read.
//
// Returns 0; 1 when any record, or the total, was bad; 2, with one message on `err`, when
// the separator would clash with the cells (";", a quote, a control character), when `in`
// cannot be read (the message names `inputName` and gives the system's reason), or when
// `out` cannot be written: the run then stops at once, without reading further.
int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, NumberText numbers,
             const BatchOptions& options = {});

// One class as the batch hands it to an output.
struct ClassOutcome {
    std::string_view label;            // as read: any bytes; kTotalLabel for the total
    std::span<const double> counts;    // read so far, grade 1 first: all 12 unless that failed
    std::span<const double> results;   // computed so far, in GradeResult order: all 25 if good
    std::string_view message;          // UTF-8, with its final "."; empty for a good class
    std::size_t line = 0;              // the input line it begins on; 0 for the total
    std::optional<std::size_t> absent; // marks only: the pupils absent, once read
    bool Good() const { return message.empty(); }
};

// An output of the batch. Each call may throw OutputError, which stops the run at once.
class BatchOutput {
public:
    virtual ~BatchOutput() = default;
    virtual void Begin() = 0; // before the first class, or at the end of an empty input
    virtual void Write(const ClassOutcome& outcome) = 0;
    virtual void End() = 0; // after the last class, once the input has been read whole
    // The input could not be read on: keep what can be kept, without a word.
    virtual void Stop() noexcept {}
};

// RunBatch's reading, reporting and total, for any output; returns as RunBatch does.
// `options.format`, `header` and `byteOrderMark` are the output's business.
int RunBatchInto(std::istream& in, BatchOutput& output, std::ostream& err, NumberText numbers,
                 const BatchOptions& options);

} // namespace balohraf::cli
