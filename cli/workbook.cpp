#include "workbook.h"

#include "double_bits.h"
#include "grade_stats.h"
#include "output.h"
#include "text_output.h"
#include "utf.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace balohraf::cli {

namespace {

constexpr std::size_t kCountCells = std::tuple_size_v<GradeCount>;
constexpr lxw_col_t kFirstCount = 1;
constexpr lxw_col_t kFirstResult = kFirstCount + kCountCells;
constexpr lxw_col_t kErrorColumn = kFirstResult + kGradeResultCount;
constexpr lxw_col_t kColumns = kErrorColumn + 1;

// Longest text a cell holds, in UTF-16 units as the spreadsheet programs count it.
constexpr std::size_t kCellTextUnits = 32'767;
constexpr double kMaxColumnWidth = 80;

// `text` as a cell may hold it: Unicode that XML can carry (a stray byte, U+FFFE and U+FFFF
// become U+FFFD), cut to the length a cell holds.
std::string CellText(std::string_view text) {
    bool plain = text.size() <= kCellTextUnits;
    for (char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain) return std::string(text);
    std::u16string wide = Utf8ToUtf16(text);
    for (char16_t& unit : wide)
        if (IsStrayByte(unit) || unit == 0xFFFE || unit == 0xFFFF) unit = 0xFFFD;
    if (wide.size() > kCellTextUnits) {
        std::size_t keep = kCellTextUnits - 1;  // and "…"
        if (IsLowSurrogate(wide[keep])) --keep; // never half a pair
        wide.resize(keep);
        wide += u'…';
    }
    return Utf16ToUtf8(wide);
}

// Characters as a reader sees them: UTF-8 bytes that start a code point.
double CharacterCount(std::string_view text) {
    return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The temporary file the workbook is written to, beside its destination, and its move into
// place; removed unless the move happened.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& destination) : destination_(destination) {
        struct stat status;
        if (::stat(destination.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            throw OutputError(std::strerror(EISDIR), Quoted(destination));
        const std::filesystem::path target(destination);
        std::filesystem::path name = target.parent_path() / ("." + target.filename().string());
        std::string pattern = name.string() + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw OutputError(std::strerror(errno), Quoted(destination));
        // The mode a new file gets from the user's umask, not mkstemp's 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        path_ = pattern;
    }
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }

    void MoveIntoPlace() {
        if (::rename(path_.c_str(), destination_.c_str()) != 0)
            throw OutputError(std::strerror(errno), Quoted(destination_));
        path_.clear();
    }

private:
    std::string destination_;
    std::string path_;
};

class WorkbookOutput final : public BatchOutput {
public:
    explicit WorkbookOutput(const std::string& path) : path_(path), file_(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // each row goes to a temporary file once complete
        workbook_ = workbook_new_opt(file_.Path().c_str(), &options);
        if (workbook_) sheet_ = workbook_add_worksheet(workbook_, "Результати");
        if (!sheet_) Fail(LXW_ERROR_CREATING_TMPFILE);
        header_ = workbook_add_format(workbook_);
        format_set_bold(header_);
        fixed_ = NumberFormat("0.00");
        // Excel's "E-" shows a sign only for a negative exponent, as the texts do ("1E03").
        scientific_ = {NumberFormat("0E-00"), NumberFormat("0.0E-00"), NumberFormat("0.00E-00")};
    }

    // The run's own limits, beside the file's set-up above.
    WorkbookOutput(const std::string& path, const BatchOptions& options) : WorkbookOutput(path) {
        rows_ = options.sheetRows;
        total_ = options.total;
    }

    ~WorkbookOutput() override {
        if (workbook_) lxw_workbook_free(workbook_);
    }

    void Begin() override {
        Text(0, 0, kLabelCaption, header_, 1.1);
        for (std::size_t g = 0; g < kCountCells; ++g)
            Text(0, kFirstCount + g, kGradeCountCaptions[g], header_, 1.1);
        for (std::size_t i = 0; i < kGradeResultCount; ++i)
            Text(0, kFirstResult + i, kGradeResults[i].caption, header_, 1.1);
        Text(0, kErrorColumn, kErrorCaption, header_, 1.1);
    }

    void Write(const ClassOutcome& outcome) override {
        CheckRoom(outcome);
        const auto row = static_cast<lxw_row_t>(row_++);
        if (!outcome.label.empty()) Text(row, 0, CellText(outcome.label), nullptr);
        for (std::size_t g = 0; g < outcome.counts.size(); ++g) {
            const double count = outcome.counts[g];
            if (!IsFiniteDouble(count)) continue;
            Check(worksheet_write_number(sheet_, row, kFirstCount + g, count, nullptr));
            // General shows at most 11 characters.
            Fit(kFirstCount + g,
                std::min<double>(11,
                                 static_cast<double>(FormatGeneral(count, U'.', buffer_).size())));
        }
        for (std::size_t i = 0; i < outcome.results.size(); ++i) {
            const double value = FixedValue(outcome.results[i]);
            if (!IsFiniteDouble(value)) continue;
            const std::u16string_view text = FormatFixed(outcome.results[i], U'.', buffer_);
            Check(worksheet_write_number(sheet_, row, kFirstResult + i, value, FormatOf(text)));
            Fit(kFirstResult + i, static_cast<double>(text.size()));
        }
        if (!outcome.Good()) Text(row, kErrorColumn, CellText(outcome.message), nullptr);
    }

    void End() override {
        for (lxw_col_t column = 0; column < kColumns; ++column)
            Check(worksheet_set_column(sheet_, column, column,
                                       std::min(widths_[column] + 2, kMaxColumnWidth), nullptr));
        worksheet_freeze_panes(sheet_, 1, 0);
        Check(worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(row_ - 1), kColumns - 1));
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr; // closing frees it, whatever the outcome
        if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) Fail(error);
        file_.MoveIntoPlace();
    }

private:
    // A row for the class, and with --total one left for the total: a class that fills the
    // sheet already tells that the total cannot follow, however much input is left.
    void CheckRoom(const ClassOutcome& outcome) const {
        if (row_ < rows_) return;
        const std::string rows = std::to_string(rows_);
        if (row_ > rows_)
            throw OutputError("a sheet holds " + rows + " classes at most; split the input",
                              Quoted(path_));
        if (total_ && outcome.line != 0)
            throw OutputError("the total row does not fit: a sheet holds " + rows +
                                  " rows below its header, and the classes fill them; split "
                                  "the input",
                              Quoted(path_));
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

    void Fit(lxw_col_t column, double characters) {
        widths_[column] = std::max(widths_[column], characters);
    }

    void Check(lxw_error error) const {
        if (error != LXW_NO_ERROR) Fail(error);
    }

    [[noreturn]] void Fail(lxw_error error) const {
        throw OutputError(lxw_strerror(error), Quoted(path_));
    }

    std::string path_;
    TemporaryFile file_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* fixed_ = nullptr;
    std::array<lxw_format*, 3> scientific_{};
    std::size_t rows_ = kSheetRows; // below the header
    bool total_ = false;            // the last row is the total's
    std::size_t row_ = 1;           // the next row; the header is row 0
    std::array<double, kColumns> widths_{};
    NumberBuffer buffer_;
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
                       NumberText numbers, const BatchOptions& options) {
    const CNumericLocale numbersWithAPoint;
    std::optional<WorkbookOutput> output;
    try {
        output.emplace(path, options);
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
    return RunBatchInto(in, *output, err, numbers, options);
}

} // namespace balohraf::cli
