// Many classes at once: one class per input record, one CSV row per class.
#pragma once

#include "csv.h"
#include "number_text.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>

namespace balohraf::cli {

// Reads classes from `in` and writes their results to `out` as ";"-separated CSV; both are
// streamed, so memory does not grow with the input (at most one record of 1 MiB is held).
//
// Input: records as CsvReader reads them (csv.h: ";" or tab between cells, RFC 4180
// quotes, a quoted cell may span lines, a byte-order mark and empty lines ignored). A
// record holds 12 counts for grades 1 to 12, optionally preceded by a class label; the
// counts are read with `numbers` (its decimal separator), exactly as the single-class
// mode reads them.
//
// Header: the first record is a header, and is skipped, when it has 12 or 13 cells and
// its 12 count cells either are exactly the texts "1" ... "12" (spaces around them
// allowed) or hold no number at all, read with ".", "," or the separator of `numbers`. Any other
// first record is a class, and a record with another number of cells is never a header.
//
// Output: a header row "label;grade_share_1;...;quality_coefficient", then one row per
// record: its label and the 25 texts of its results, or, for a bad record, its label and
// the message. Text cells (labels, messages) are written with AppendCsvTextCell: quoted
// when needed, and with a leading "'" when they begin with "=", "+", "-", "@", a tab or CR.
// Every other label reads back unchanged.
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
// Returns 0; 1 when any record was bad; 2, with one message on `err`, when the separator
// would clash with the cells (";", a quote, a control character), when `in` cannot be
// read (the message names `inputName` and gives the system's reason), or when `out`
// cannot be written: the run then stops at once, without reading further.
int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, NumberText numbers,
             std::string_view inputName = "the input",
             std::size_t maxRecordBytes = kMaxRecordBytes);

} // namespace balohraf::cli
