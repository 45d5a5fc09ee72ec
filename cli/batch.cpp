#include "batch.h"

#include "counts.h"
#include "errors.h"
#include "floating_point_scope.h"
#include "grade_stats.h"
#include "number_text.h"
#include "text_output.h"
#include "utf.h"

#include <string>
#include <string_view>
#include <vector>

namespace balohraf::cli {

namespace {

constexpr std::size_t kCountCells = 12;

bool IsCellSeparator(char c) {
    return c == ';' || c == '\t';
}

// Splits `line` into cells in place. A cell that starts with a quote is read as CSV quotes
// it (doubled inner quotes), so labels written by spreadsheets come back unchanged.
// Returns false when a quoted cell is not closed right before a separator or the line end.
bool SplitCells(std::string& line, std::vector<std::string_view>& cells) {
    cells.clear();
    const std::size_t size = line.size();
    std::size_t read = 0;
    std::size_t write = 0; // never passes `read`, so earlier cells stay intact
    while (true) {
        const std::size_t start = write;
        if (read < size && line[read] == '"') {
            ++read;
            bool closed = false;
            while (read < size) {
                if (line[read] != '"') {
                    line[write++] = line[read++];
                } else if (read + 1 < size && line[read + 1] == '"') {
                    line[write++] = '"';
                    read += 2;
                } else {
                    ++read;
                    closed = true;
                    break;
                }
            }
            if (!closed || (read < size && !IsCellSeparator(line[read]))) return false;
        } else {
            while (read < size && !IsCellSeparator(line[read]))
                line[write++] = line[read++];
        }
        cells.emplace_back(line.data() + start, write - start);
        if (read >= size) return true;
        ++read;
    }
}

bool IsNumber(std::string_view text, char32_t separator, std::u16string& scratch) {
    AssignUtf16(scratch, text);
    try {
        ParseNumber(scratch, separator);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

std::span<const std::string_view> CountCells(const std::vector<std::string_view>& cells) {
    std::span<const std::string_view> all(cells);
    return cells.size() == kCountCells + 1 ? all.subspan(1) : all;
}

class BatchWriter {
public:
    BatchWriter(std::ostream& out, std::ostream& err, char32_t separator)
        : out_(out), err_(err), separator_(separator) {}

    void WriteHeader() {
        row_ = "label";
        for (std::size_t i = 0; i < kGradeResultCount; ++i) {
            row_ += ';';
            row_ += GradeResultKey(static_cast<GradeResult>(i));
        }
        row_ += '\n';
        Flush();
    }

    // Returns false when the line failed.
    bool WriteClass(const std::vector<std::string_view>& cells, bool wellFormed,
                    std::size_t lineNumber) {
        std::string_view label;
        try {
            if (!wellFormed) throw StatsError(u"Unbalanced quotes in the line");
            if (cells.size() == kCountCells + 1) {
                label = cells.front();
            } else if (cells.size() != kCountCells) {
                if (!IsNumber(cells.front(), separator_, scratch_)) label = cells.front();
                throw StatsError(WrongCellCount(cells.size()));
            }
            ReadCounts(CountCells(cells).first<kCountCells>(), separator_, counts_, scratch_);
            row_.clear();
            AppendCsvCell(row_, label);
            // The texts need no quoting: RunBatch refuses separators that would need it.
            ComputeGradeStats(counts_, [this](GradeResult, double value) {
                row_ += ';';
                AppendResultText(row_, value, separator_);
            });
            row_ += '\n';
            Flush();
            return true;
        } catch (const StatsError& error) {
            text_.clear();
            AppendUtf8(text_, WithFinalStop(error.message()));
            row_.clear();
            AppendCsvCell(row_, label);
            row_ += ';';
            AppendCsvCell(row_, text_);
            row_ += '\n';
            Flush();
            err_ << "line " << lineNumber << ": " << EscapeControls(text_) << '\n';
            return false;
        }
    }

private:
    static std::u16string WrongCellCount(std::size_t cells) {
        std::u16string message = u"Expected 12 counts, optionally preceded by a label, but the "
                                 u"line has ";
        AppendUtf16Number(message, cells);
        message += cells == 1 ? u" cell" : u" cells";
        return message;
    }

    static void AppendUtf16Number(std::u16string& out, std::size_t number) {
        for (char c : std::to_string(number))
            out.push_back(static_cast<char16_t>(c));
    }

    void Flush() { out_.write(row_.data(), static_cast<std::streamsize>(row_.size())); }

    std::ostream& out_;
    std::ostream& err_;
    char32_t separator_;
    GradeCount counts_{};
    std::u16string scratch_;
    std::string row_;
    std::string text_;
};

} // namespace

int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, char32_t separator) {
    if (separator == U';' || separator == U'"' || separator < U' ') {
        err << "balohraf-stats: the decimal separator cannot be ';', '\"' or a control "
               "character in batch mode, as those separate and quote the cells\n";
        return 2;
    }
    BatchWriter writer(out, err, separator);
    writer.WriteHeader();

    std::string line;
    std::vector<std::string_view> cells;
    std::u16string scratch;
    std::size_t lineNumber = 0;
    bool failed = false;
    // One floating-point scope for the whole run instead of one per number.
    FloatingPointScope floatingPoint;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (line.empty()) continue;
        const bool wellFormed = SplitCells(line, cells);
        if (lineNumber == 1 && wellFormed) {
            bool anyNumber = false;
            for (std::string_view cell : CountCells(cells))
                anyNumber = anyNumber || IsNumber(cell, separator, scratch);
            if (!anyNumber) continue; // a header
        }
        if (!writer.WriteClass(cells, wellFormed, lineNumber)) failed = true;
    }
    if (in.bad()) {
        err << "balohraf-stats: cannot read the input after line " << lineNumber << '\n';
        return 2;
    }
    return failed ? 1 : 0;
}

} // namespace balohraf::cli
