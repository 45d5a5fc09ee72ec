#include "workbook.h"

#include "counts.h"
#include "double_bits.h"
#include "grade_stats.h"
#include "output.h"
#include "output_file.h"
#include "reports.h"
#include "texts.h"
#include "utf.h"
#include "workbook_cells.h"
#include "workbook_scratch.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <locale.h>

namespace balohraf::cli {

namespace {

constexpr lxw_col_t kFirstCount = 1;
constexpr lxw_col_t kFirstResult = kFirstCount + kCountCells;
constexpr lxw_col_t kErrorColumn = kFirstResult + kGradeResultCount;
constexpr lxw_col_t kColumns = kErrorColumn + 1;
// Marks only: the pupils absent, after the columns the counts' sheet has.
constexpr lxw_col_t kAbsentColumn = kColumns;

constexpr double kMaxColumnWidth = 80;
constexpr std::string_view kLabelCut = "The label is too long for a workbook cell, which holds "
                                       "32767 characters: it is cut to fit, ending with \"…\".";

// The library prints its errors on stderr, raw, beside ours: while this lives, what it
// prints goes nowhere, and the caller reports the failure once, in its own words.
class QuietLibrary {
public:
    QuietLibrary() : saved_(stderr), sink_(::fopencookie(nullptr, "w", {})) {
        if (sink_) stderr = sink_;
    }
    ~QuietLibrary() {
        if (!sink_) return;
        stderr = saved_;
        std::fclose(sink_);
    }
    QuietLibrary(const QuietLibrary&) = delete;
    QuietLibrary& operator=(const QuietLibrary&) = delete;

private:
    std::FILE* saved_;
    std::FILE* sink_;
};

class WorkbookOutput final : public BatchOutput {
public:
    explicit WorkbookOutput(const std::string& path)
        : path_(path), file_(OpenFile(path)), scratch_(file_.Folder()) {
        const QuietLibrary quiet;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // each row goes to a temporary file once complete
        options.tmpdir = const_cast<char*>(scratch_.Folder().c_str()); // read only
        workbook_ = workbook_new_opt(file_.TemporaryPath().c_str(), &options);
        if (workbook_) sheet_ = workbook_add_worksheet(workbook_, "Результати");
        if (!sheet_) Fail(LXW_ERROR_CREATING_TMPFILE);
        // The sheet's rows have their temporary file by now; one made elsewhere would hide
        // its write errors, and a workbook with rows missing would be reported as written.
        if (scratch_.Files() == 0)
            throw Error("this build's libxlsxwriter makes its temporary files where their write "
                        "errors cannot be seen");
        header_ = workbook_add_format(workbook_);
        format_set_bold(header_);
        fixed_ = NumberFormat("0.00");
        // Excel's "E-" shows a sign only for a negative exponent, as the texts do ("1E03").
        scientific_ = {NumberFormat("0E-00"), NumberFormat("0.0E-00"), NumberFormat("0.00E-00")};
    }

    // The run's own limits, and where it reports, beside the file's set-up above.
    WorkbookOutput(const std::string& path, const BatchOptions& options, std::ostream& err)
        : WorkbookOutput(path) {
        rows_ = options.sheetRows;
        total_ = options.total;
        columns_ = options.input == BatchInput::Marks ? kAbsentColumn + 1 : kColumns;
        err_ = &err;
    }

    ~WorkbookOutput() override {
        if (!workbook_) return;
        const QuietLibrary quiet;
        // Only closing the workbook closes the rows' file; freeing it unclosed would leak it.
        if (sheet_ && sheet_->optimize_tmpfile) std::fclose(sheet_->optimize_tmpfile);
        lxw_workbook_free(workbook_);
    }

    void Begin() override {
        Caption(0, kLabelCaption);
        for (std::size_t g = 0; g < kCountCells; ++g)
            Caption(kFirstCount + g, kGradeCountCaptions[g]);
        for (std::size_t i = 0; i < kGradeResultCount; ++i)
            Caption(kFirstResult + i, kGradeResults[i].caption);
        Caption(kErrorColumn, kErrorCaption);
        if (columns_ > kAbsentColumn) Caption(kAbsentColumn, kAbsentCaption);
    }

    void Write(const ClassOutcome& outcome) override {
        CheckRoom(outcome);
        // A temporary file that could not be written: stop now, not after the last class.
        if (scratch_.Error() != 0) Fail(LXW_ERROR_CREATING_TMPFILE);
        const auto row = static_cast<lxw_row_t>(row_++);
        if (!outcome.label.empty()) {
            MakeCellString(outcome.label, cell_);
            Text(row, 0, cell_);
            // The class is computed all the same: a warning, not a failure.
            if (cell_.cut && err_) ReportLine(*err_, outcome.line, kLabelCut);
        }
        for (std::size_t g = 0; g < outcome.counts.size(); ++g) {
            const double count = outcome.counts[g];
            if (!IsFiniteDouble(count)) continue;
            if (!SixteenDigitsHold(count)) {
                // The shortest text that reads back as the count, as JSON writes it, where a
                // number cell would hold another number ("1.797693134862316E+308" is beyond
                // the double range).
                countText_.clear();
                AppendShortestNumber(countText_, count);
                Text(row, kFirstCount + g, countText_, nullptr);
                continue;
            }
            Check(worksheet_write_number(sheet_, row, kFirstCount + g, count, nullptr));
            // General shows at most 11 characters.
            Fit(kFirstCount + g,
                std::min<double>(11,
                                 static_cast<double>(FormatGeneral(count, U'.', buffer_).size())));
        }
        for (std::size_t i = 0; i < outcome.results.size(); ++i) {
            const double result = outcome.results[i];
            if (!IsFiniteDouble(result)) continue;
            const std::u16string_view text = FormatFixed(result, U'.', buffer_);
            const double value = FixedValue(result);
            if (!IsFiniteDouble(value)) {
                // "1.8E308" shows a number no double holds: the cell holds the text, as the
                // CSV does (JSON: its value is null beside the text).
                resultText_.clear();
                AppendUtf8(resultText_, text);
                Text(row, kFirstResult + i, resultText_, nullptr);
                continue;
            }
            Check(worksheet_write_number(sheet_, row, kFirstResult + i, value, FormatOf(text)));
            Fit(kFirstResult + i, static_cast<double>(text.size()));
        }
        if (!outcome.Good()) {
            MakeCellString(outcome.message, cell_);
            Text(row, kErrorColumn, cell_);
        }
        if (columns_ > kAbsentColumn && outcome.absent) {
            const auto absent = static_cast<double>(*outcome.absent);
            Check(worksheet_write_number(sheet_, row, kAbsentColumn, absent, nullptr));
            Fit(kAbsentColumn, static_cast<double>(std::to_string(*outcome.absent).size()));
        }
    }

    void End() override {
        for (lxw_col_t column = 0; column < columns_; ++column)
            Check(worksheet_set_column(sheet_, column, column,
                                       std::min(widths_[column] + 2, kMaxColumnWidth), nullptr));
        worksheet_freeze_panes(sheet_, 1, 0);
        Check(worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(row_ - 1), columns_ - 1));
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr; // closing frees it, whatever the outcome
        lxw_error error;
        int zipError;
        {
            const QuietLibrary quiet;
            errno = 0;
            error = workbook_close(workbook);
            zipError = errno; // of the zip's own failed write, if that is what failed
        }
        if (scratch_.Error() != 0 || error != LXW_NO_ERROR) Fail(error, zipError);
        try {
            file_.Commit();
        } catch (const OutputFileError& failure) {
            throw Error(failure.Reason());
        }
    }

private:
    // A row for the class, and with --total one left for the total: a class that fills the
    // sheet already tells that the total cannot follow, however much input is left.
    void CheckRoom(const ClassOutcome& outcome) const {
        if (row_ < rows_) return;
        const std::string rows = std::to_string(rows_);
        if (row_ > rows_)
            throw Error("a sheet holds " + rows + " classes at most; split the input");
        if (total_ && outcome.line != 0)
            throw Error("the total row does not fit: a sheet holds " + rows +
                        " rows below its header, and the classes fill them; split the input");
    }

    lxw_format* NumberFormat(const char* code) {
        lxw_format* format = workbook_add_format(workbook_);
        format_set_num_format(format, code);
        return format;
    }

    // The format that shows the digits of a fixed text: "33.30", "1E03", "1.2E04", "1.23E05".
    lxw_format* FormatOf(std::u16string_view text) const {
        const std::size_t exponent = text.find(u'E');
        if (exponent == text.npos) return fixed_;
        const std::size_t point = text.find(u'.');
        const std::size_t decimals = point == text.npos ? 0 : exponent - point - 1;
        return scientific_[std::min(decimals, scientific_.size() - 1)];
    }

    void Text(lxw_row_t row, lxw_col_t column, std::string_view text, lxw_format* format,
              double scale = 1) {
        const std::string copy(text); // the library wants a terminated string
        Check(worksheet_write_string(sheet_, row, column, copy.c_str(), format));
        Fit(column, CharacterCount(copy) * scale);
    }

    // A column's caption in the header row, bold, which takes a tenth more width.
    void Caption(lxw_col_t column, std::string_view text) { Text(0, column, text, header_, 1.1); }

    void Text(lxw_row_t row, lxw_col_t column, const CellString& cell) {
        Check(worksheet_write_string(sheet_, row, column, cell.written.c_str(), nullptr));
        Fit(column, cell.characters);
    }

    void Fit(lxw_col_t column, double characters) {
        widths_[column] = std::max(widths_[column], characters);
    }

    void Check(lxw_error error) const {
        if (error != LXW_NO_ERROR) Fail(error);
    }

    // The system's reason where there is one: a temporary file's, then the zip's.
    [[noreturn]] void Fail(lxw_error error, int zipError = 0) const {
        if (scratch_.Error() != 0) throw Error(std::strerror(scratch_.Error()));
        const bool systemError = zipError == ENOSPC || zipError == EFBIG || zipError == EDQUOT ||
                                 zipError == EIO || zipError == EROFS || zipError == EACCES;
        if (error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_FILE_ADD ||
            error == LXW_ERROR_ZIP_CLOSE) {
            if (systemError) throw Error(std::strerror(zipError));
        }
        throw Error(lxw_strerror(error));
    }

    // Every failure names the workbook.
    OutputError Error(std::string_view reason) const { return OutputError(reason, Quoted(path_)); }

    static OutputFile OpenFile(const std::string& path) {
        try {
            return OutputFile(path);
        } catch (const OutputFileError& failure) {
            throw OutputError(failure.Reason(), Quoted(path));
        }
    }

    std::string path_;
    OutputFile file_;
    WorkbookScratch scratch_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* fixed_ = nullptr;
    std::array<lxw_format*, 3> scientific_{};
    std::size_t rows_ = kSheetRows; // below the header
    bool total_ = false;            // the last row is the total's
    lxw_col_t columns_ = kColumns;
    std::ostream* err_ = nullptr; // for the reports on lines
    std::size_t row_ = 1;         // the next row; the header is row 0
    std::array<double, kAbsentColumn + 1> widths_{};
    NumberBuffer buffer_;
    CellString cell_;
    std::string countText_;
    std::string resultText_;
};

// The C locale's numbers for this thread while it lives: the library writes the cells'
// numbers with printf, which would write "3,33" under a locale with a decimal comma, and
// spreadsheets read only "3.33". The caller's other categories stay as they are.
class CNumericLocale {
public:
    CNumericLocale() {
        const locale_t current = ::duplocale(::uselocale(locale_t{}));
        if (current == locale_t{}) return;
        locale_ = ::newlocale(LC_NUMERIC_MASK, "C", current);
        if (locale_ == locale_t{}) {
            ::freelocale(current);
            return;
        }
        previous_ = ::uselocale(locale_);
    }
    ~CNumericLocale() {
        if (locale_ == locale_t{}) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t locale_{};
    locale_t previous_{};
};

} // namespace

int RunBatchToWorkbook(std::istream& in, const std::string& path, std::ostream& err,
                       NumberText numbers, const BatchOptions& options,
                       const std::string& inputPath) {
    // Replacing the input with its own results would lose the input.
    if (!inputPath.empty() && SameFile(inputPath, path)) {
        ReportProblem(err, OutputError("it is the input file", Quoted(path)).what());
        return 2;
    }
    const CNumericLocale numbersWithAPoint;
    std::optional<WorkbookOutput> output;
    try {
        output.emplace(path, options, err);
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
    return RunBatchInto(in, *output, err, numbers, options);
}

} // namespace balohraf::cli
