// The batch as a spreadsheet: an Office Open XML workbook (.xlsx).
#pragma once

#include "batch.h"
#include "number_text.h"

#include <istream>
#include <ostream>
#include <string>

namespace balohraf::cli {

// Reads the classes as RunBatch does (same header rule, reports on `err`, total and exit
// status) and writes them to the workbook `path`, one sheet:
//  - a header row in Ukrainian: «клас», the twelve count captions, the 25 result captions
//    (kGradeResults) and «помилка»; frozen, with an autofilter over the table;
//  - per class a row: the label as a text cell (never a formula), the counts as number
//    cells in the General format (5 shows 5, 2.5 shows 2.5), the results as number cells
//    holding the number each text shows (FixedValue) in a format that shows the same digits
//    ("0.00", or "0.00E-00" and the like for "1.23E04"), and the message of a bad class in
//    «помилка». A bad class has the counts read and the results computed before its fault;
//    the cells it did not reach are left empty;
//  - the library writes a number with 16 significant digits, so a count that needs 17
//    ("0.30000000000000004", "1.7976931348623157e308", whose 16 digits are beyond the
//    double range) is a text cell of its shortest exact form instead; and a result whose
//    text is beyond the double range ("1.8E308", FixedValue infinite) is a text cell of
//    that text, as it is in the CSV (JSON gives it a null value);
//  - columns as wide as their texts.
// Texts that are not UTF-8 get U+FFFD for each stray byte (and for U+FFFE, U+FFFF). The
// format reads "_xHHHH_" in a text as an escaped character: the library writes the control
// characters that way but for the NUL, written here as "_x0000_", and an underscore that
// would begin such an escape in the text itself is written "_x005F_", so that every text
// reads back as it is. A text longer than a cell holds (32,767 characters, and the library
// counts its escapes too) is cut, ending with "…"; a label's cut is reported on `err` as
// "line N: ..." (N the line it begins on), a warning that leaves the exit status as it is.
//
// With marks (BatchInput::Marks) a last column «відсутні» holds the pupils absent as a number
// cell, left empty where RunBatch leaves its CSV cell empty.
//
// The cells are numbers, so the file reads the same in any locale. Memory stays constant:
// rows go to a temporary file as they are written, beside the workbook, and every write to
// it is checked. The workbook is written as OutputFile writes a file (output_file.h): under
// a temporary name beside `path`, renamed to `path` once complete, so a failed or
// interrupted run leaves no half-written file and an existing one unchanged; a device, FIFO
// or socket is refused, a symbolic link followed. Standard output gets nothing.
// Returns 2, with one message on `err`, when `path` cannot be written (the run then stops),
// when it is the same file as `inputPath` (empty: none to compare), or when the input holds
// more classes than a sheet (options.sheetRows, kSheetRows); with --total the total takes
// the last row, so the class that fills the sheet already stops the run, with a message
// that the total row does not fit.
int RunBatchToWorkbook(std::istream& in, const std::string& path, std::ostream& err,
                       NumberText numbers, const BatchOptions& options,
                       const std::string& inputPath = {});

} // namespace balohraf::cli
