/*
 * Builds each row whole in row_, a string reused between calls, and hands it to the stream in a
 * single WriteOut call. Begin comes first, as it writes the optional byte order mark and the
 * header; Write then adds one row per class. End flushes and lets a failure throw, while Stop
 * flushes and swallows an OutputError.
 */
#include "csv_output.h"

#include "csv.h"
#include "grade_stats.h"
#include "output.h"
#include "texts.h"

#include <string>

namespace balohraf::cli {

CsvOutput::CsvOutput(std::ostream& out, NumberText numbers, const BatchOptions& options)
    : out_(out), numbers_(numbers), header_(options.header), bom_(options.byteOrderMark),
      marks_(options.input == BatchInput::Marks) {}

void CsvOutput::Begin() {
    row_.clear();
    if (bom_) row_ = kByteOrderMark;
    const bool keys = header_ == HeaderNames::Keys;
    AppendCsvCell(row_, keys ? "label" : kLabelCaption);
    for (const GradeResultInfo& info : kGradeResults) {
        row_ += ';';
        AppendCsvCell(row_, keys ? info.key : info.caption);
    }
    row_ += ';';
    AppendCsvCell(row_, keys ? "error" : kErrorCaption);
    if (marks_) {
        row_ += ';';
        AppendCsvCell(row_, keys ? kAbsentKey : kAbsentCaption);
    }
    row_ += '\n';
    WriteOut(out_, row_);
}

void CsvOutput::Write(const ClassOutcome& outcome) {
    row_.clear();
    AppendCsvTextCell(row_, outcome.label);
    if (outcome.Good()) {
        // The texts need no quoting: RunBatch refuses separators that would need it.
        for (double value : outcome.results) {
            row_ += ';';
            AppendResultText(row_, value, numbers_);
        }
        // The error cell of a good class stays empty, so both kinds of row have the same number of
        // columns.
        row_ += ';';
    } else {
        // One ';' opens each empty result cell and one more opens the error cell: 25 results give
        // 26.
        row_.append(kGradeResultCount + 1, ';');
        AppendCsvTextCell(row_, outcome.message);
    }
    if (marks_) {
        row_ += ';';
        if (outcome.absent) row_ += std::to_string(*outcome.absent);
    }
    row_ += '\n';
    WriteOut(out_, row_);
}

void CsvOutput::End() {
    FlushOut(out_);
}

void CsvOutput::Stop() noexcept {
    FlushKept(out_);
}

} // namespace balohraf::cli
