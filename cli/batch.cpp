#include "batch.h"

#include "counts.h"
#include "csv.h"
#include "csv_output.h"
#include "double_bits.h"
#include "errors.h"
#include "floating_point_scope.h"
#include "grade_list.h"
#include "grade_stats.h"
#include "json_lines_output.h"
#include "number_text.h"
#include "output.h"
#include "reports.h"
#include "separator.h"
#include "texts.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf::cli {

namespace {

bool IsNumber(std::string_view text, NumberText numbers, std::u16string& scratch) {
    AssignUtf16(scratch, text);
    try {
        numbers.Parse(scratch);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// The count cells of a record of 12 or 13 cells.
std::span<const std::string_view, kCountCells> CountCells(const CsvRecord& record) {
    return std::span<const std::string_view>(record.cells)
        .subspan(record.cellCount == kCountCells + 1 ? 1 : 0)
        .first<kCountCells>();
}

std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

bool IsHeader(const CsvRecord& record, NumberText numbers, std::u16string& scratch) {
    if (record.kind != CsvRecord::Kind::Cells ||
        (record.cellCount != kCountCells && record.cellCount != kCountCells + 1))
        return false;
    const auto counts = CountCells(record);
    bool gradeNumbers = true;
    for (std::size_t g = 0; g < kCountCells && gradeNumbers; ++g)
        gradeNumbers = TrimSpaces(counts[g]) == std::to_string(g + 1);
    if (gradeNumbers) return true;
    // A class mistyped with the other decimal separator is a class with a bad count, not a
    // header to be dropped without a word.
    return std::none_of(counts.begin(), counts.end(), [&](std::string_view cell) {
        return IsNumber(cell, NumberText(U'.'), scratch) ||
               IsNumber(cell, NumberText(U','), scratch) || IsNumber(cell, numbers, scratch);
    });
}

// A header of marks names what follows its label: text after the label, and no mark. A cell
// that begins like a number ("7.5", "+7", "13", "02.09") is a mistyped mark, so its line is a
// class to report, not a header to drop without a word.
bool IsMarksHeader(const CsvRecord& record) {
    if (record.kind != CsvRecord::Kind::Cells) return false;
    const auto marks = std::span(record.cells).subspan(1);
    const auto heading = [](std::string_view cell) {
        const std::string_view text = TrimSpaces(cell);
        return !text.empty() && !ReadMark(text).IsMark() &&
               std::string_view("0123456789+-.,").find(text.front()) == std::string_view::npos;
    };
    return std::ranges::any_of(marks, heading) &&
           std::ranges::all_of(
               marks, [&](std::string_view cell) { return IsBlankCell(cell) || heading(cell); });
}

// Turns each record into the outcome of its class, reports the bad ones on `err`, and adds
// up the counts of the good ones for the total.
class ClassReader {
public:
    ClassReader(BatchOutput& output, std::ostream& err, NumberText numbers,
                const BatchOptions& options)
        : output_(output), err_(err), numbers_(numbers), maxRecordBytes_(options.maxRecordBytes),
          marks_(options.input == BatchInput::Marks) {}

    // The output's start, once, before the first row or at the end; so input that cannot be
    // read at all leaves the output empty.
    void Begin() {
        if (begun_) return;
        begun_ = true;
        output_.Begin();
    }

    // Returns false when the record is a bad one. Throws OutputError.
    bool Read(const CsvRecord& record) {
        computed_ = 0;
        switch (record.kind) {
        case CsvRecord::Kind::TooLong:
            return WriteBad(record.line, {}, TooLongMessage());
        case CsvRecord::Kind::UnbalancedQuotes:
            return WriteBad(record.line, {}, u"Unbalanced quotes in the line");
        case CsvRecord::Kind::Cells:
            break;
        }
        if (marks_) return ReadMarks(record);
        std::string_view label;
        CountsRead progress;
        try {
            if (record.cellCount == kCountCells + 1) {
                label = record.cells.front();
            } else if (record.cellCount != kCountCells) {
                if (!IsNumber(record.cells.front(), numbers_, scratch_))
                    label = record.cells.front();
                throw StatsError(WrongCellCount(record));
            }
            const auto texts = CountCells(record);
            try {
                ReadCounts(texts, numbers_, counts_, scratch_, &progress);
            } catch (const ConversionError& error) {
                throw StatsError(WithSeparatorHint(error.message(), texts[progress.failed]));
            }
            Compute(counts_);
        } catch (const StatsError& error) {
            return WriteBad(record.line, label, error.message(), progress.read);
        }
        for (std::size_t g = 0; g < kCountCells; ++g)
            sums_[g] += counts_[g];
        ++good_;
        output_.Write({label, counts_, results_, {}, record.line, {}});
        return true;
    }

    // A record of marks: the counts are those of its grades.
    bool ReadMarks(const CsvRecord& record) {
        const std::string_view label = record.cells.front();
        counts_ = {};
        std::size_t absent = 0;
        for (std::size_t i = 1; i < record.cells.size(); ++i) {
            const Mark mark = ReadMark(record.cells[i]);
            if (mark.kind == Mark::Kind::Grade) {
                ++counts_[static_cast<std::size_t>(mark.grade - 1)];
            } else if (mark.kind == Mark::Kind::Absent) {
                ++absent;
            } else if (!IsBlankCell(record.cells[i])) {
                return WriteBad(record.line, label, NotAMark(i, record.cells[i]));
            }
        }
        try {
            if (std::ranges::all_of(counts_, [](double count) { return count == 0; }))
                throw StatsError(NoGrade(record));
            Compute(counts_);
        } catch (const StatsError& error) {
            return WriteBad(record.line, label, error.message(), kCountCells, absent);
        }
        for (std::size_t g = 0; g < kCountCells; ++g)
            sums_[g] += counts_[g];
        absentSum_ += absent;
        ++good_;
        output_.Write({label, counts_, results_, {}, record.line, absent});
        return true;
    }

    // The total row; returns false when it is a bad one. Throws OutputError.
    bool WriteTotal() {
        std::size_t summed = 0;
        computed_ = 0;
        try {
            if (good_ == 0)
                throw StatsError(u"No class was evaluated, so there is nothing to add up");
            // A sum beyond the double range is what the core calls an overflow.
            while (summed < kCountCells && IsFiniteDouble(sums_[summed]))
                ++summed;
            if (summed < kCountCells) throw ArithmeticError(std::u16string(kOverflow));
            Compute(sums_);
        } catch (const StatsError& error) {
            Message(error.message());
            output_.Write({kTotalLabel, std::span(sums_).first(summed),
                           std::span(results_).first(computed_), text_, 0, TotalAbsent()});
            Report(err_, "total: ", text_);
            return false;
        }
        output_.Write({kTotalLabel, sums_, results_, {}, 0, TotalAbsent()});
        return true;
    }

private:
    void Compute(const GradeCount& counts) {
        computed_ = 0;
        ComputeGradeStats(counts,
                          [this](GradeResult, double value) { results_[computed_++] = value; });
    }

    void Message(std::u16string_view message) {
        text_.clear();
        AppendMessage(text_, message);
    }

    std::optional<std::size_t> TotalAbsent() const {
        return marks_ ? std::optional(absentSum_) : std::nullopt;
    }

    bool WriteBad(std::size_t line, std::string_view label, std::u16string_view message,
                  std::size_t countsRead = 0, std::optional<std::size_t> absent = {}) {
        Message(message);
        output_.Write({label, std::span(counts_).first(countsRead),
                       std::span(results_).first(computed_), text_, line, absent});
        ReportLine(err_, line, text_);
        return false;
    }

    std::u16string TooLongMessage() const {
        std::u16string message = u"The line is longer than ";
        AppendUtf16Number(message, maxRecordBytes_);
        message += u" bytes";
        return message;
    }

    static std::u16string WrongCellCount(const CsvRecord& record) {
        std::u16string message = u"Expected 12 counts, optionally preceded by a label, but the "
                                 u"line has ";
        AppendUtf16Number(message, record.cellCount);
        message += record.cellCount == 1 ? u" cell" : u" cells";
        // Eleven commas can separate twelve counts: a file from a program writing ",".
        if (record.cellCount == 1 &&
            std::ranges::count(record.cells.front(), ',') >= std::ptrdiff_t{kCountCells - 1})
            message += u", as its cells are separated by commas instead of semicolons or tabs";
        return message;
    }

    static std::u16string NotAMark(std::size_t index, std::string_view text) {
        std::u16string message = u"Cell ";
        AppendUtf16Number(message, index + 1);
        message += u", '";
        std::u16string wide;
        AssignUtf16(wide, text);
        message += wide;
        message += u"', is neither a grade from 1 to 12 nor one of the absences н, н/а, нз, відс.";
        return message;
    }

    static std::u16string NoGrade(const CsvRecord& record) {
        std::u16string message = u"The line has no grade from 1 to 12";
        // A file from a program writing "," has its marks in the label's cell.
        if (record.cellCount == 1 && record.cells.front().find(',') != std::string_view::npos)
            message += u", as its cells are separated by commas instead of semicolons or tabs";
        return message;
    }

    // The core's message, and which option would read the text when it is a number written
    // with the other decimal separator.
    std::u16string WithSeparatorHint(std::u16string message, std::string_view text) {
        for (char32_t other : {U'.', U','}) {
            if (other != numbers_.Separator() && IsNumber(text, NumberText(other), scratch_)) {
                message += u", but --decimal-separator=";
                message += static_cast<char16_t>(other);
                message += u" would read it as a number";
                break;
            }
        }
        return message;
    }

    BatchOutput& output_;
    std::ostream& err_;
    NumberText numbers_;
    std::size_t maxRecordBytes_;
    bool marks_;
    bool begun_ = false;
    GradeCount counts_{};
    GradeResults results_{};
    std::size_t computed_ = 0;
    GradeCount sums_{}; // of the good classes' counts
    std::size_t good_ = 0;
    std::size_t absentSum_ = 0; // of the good classes'
    std::u16string scratch_;
    std::string text_;
};

} // namespace

int RunBatchInto(std::istream& in, BatchOutput& output, std::ostream& err, NumberText numbers,
                 const BatchOptions& options) {
    if (!UsableInCells(numbers.Separator())) {
        ReportProblem(err,
                      "the decimal separator cannot be ';', '\"' or a control character in batch "
                      "mode, as those separate and quote the cells");
        return 2;
    }
    const bool marks = options.input == BatchInput::Marks;
    ClassReader classes(output, err, numbers, options);
    // Counts: thirteen cells at most are looked at; a longer record only needs its count.
    // Marks: every cell is one.
    CsvReader reader(in, options.maxRecordBytes,
                     marks ? std::numeric_limits<std::size_t>::max() : kCountCells + 1);
    CsvRecord record;
    std::u16string scratch;
    bool first = true;
    bool failed = false;
    // One floating-point scope for the whole run instead of one per number.
    FloatingPointScope floatingPoint;
    try {
        while (reader.Read(record)) {
            classes.Begin();
            if (first) {
                first = false;
                if (marks ? IsMarksHeader(record) : IsHeader(record, numbers, scratch)) continue;
            }
            if (!classes.Read(record)) failed = true;
        }
        classes.Begin();
        if (options.total && !classes.WriteTotal()) failed = true;
        output.End();
    } catch (const InputError& error) {
        output.Stop();
        std::string message = "cannot read ";
        message += options.inputName;
        if (reader.LinesRead() > 0) message += " after line " + std::to_string(reader.LinesRead());
        message += ": ";
        message += error.what();
        ReportProblem(err, message);
        return 2;
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
    return failed ? 1 : 0;
}

int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, NumberText numbers,
             const BatchOptions& options) {
    if (options.format == BatchFormat::JsonLines) {
        JsonLinesOutput output(out, numbers, options.input == BatchInput::Marks);
        return RunBatchInto(in, output, err, numbers, options);
    }
    CsvOutput output(out, numbers, options);
    return RunBatchInto(in, output, err, numbers, options);
}

} // namespace balohraf::cli
