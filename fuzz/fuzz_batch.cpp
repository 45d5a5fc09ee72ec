// RunBatch, the batch mode of balohraf-stats, on hostile input.
//
// Input: one option byte, then either the input itself (bit 0 set) or bytes from which an
// input is built: a byte-order mark, a header, classes whose labels hold any bytes (";",
// tabs, quotes, line breaks, UTF-8, formula starts), counts as texts, ";" and tabs between
// cells, quoted cells, LF or CRLF, empty lines. Option bits 1-3 pick the decimal separator
// ("." for 0-2, "," for 3-5, U+066B for 6, "." with the real 1 MiB record limit for 7), bits
// 4-5 how the input arrives (all at once, or in pieces of 1, 2 or 61 bytes), bits 6-7 the
// record limit: 8 KiB, beyond any input here like the 1 MiB of the command but much cheaper
// to set up, or 100 or 12 bytes, so that lines run past it. Each input is also run with a
// separator that clashes with the cells, which must be refused before anything is read.
//
// The input is read again by a small reader written from the documented rules, the output by
// a strict reader of the CSV the writer promises; neither is the cli's. Then:
//  - every record but a header gives exactly one row, in order, as wide as the header's 27
//    cells; a class computed holds its label, the core's 25 texts for its counts and an
//    empty error cell, a bad record its label, 25 empty cells and the message;
//  - a label comes back unchanged, with one "'" in front when a spreadsheet would take it for
//    a formula; a count that is not a number is named in its message, with the hint when the
//    other decimal separator reads it;
//  - standard error holds one "line N: ..." per bad record, N its first line, with no raw
//    control characters; the exit status is 1 exactly when some record was bad;
//  - the cli's own reader reads the output back as the same rows;
//  - for a built input, the reader here gets back the cells that were written.
#include "batch.h"
#include "csv.h"
#include "errors.h"
#include "fuzz_support.h"
#include "grade_stats.h"
#include "number_text.h"
#include "utf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <limits>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf::fuzz {
namespace {

using Cells = std::vector<std::string>;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kColumns = 1 + kGradeResultCount + 1; // label, results, error
constexpr std::size_t kLargeLimit = 8192; // longer than any input the target reads or builds

std::string Show(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            out += buffer;
        }
    }
    return out + '"';
}

std::string Show(const Cells& cells) {
    std::string out = "[";
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? ", " : "") + Show(cells[i]);
    return out + "]";
}

// ---- The input as the documented rules read it ----

struct Record {
    enum Kind { Cells, UnbalancedQuotes, TooLong } kind = Cells;
    std::size_t line = 0; // its first line
    fuzz::Cells cells;
};

bool IsSeparator(char c) {
    return c == ';' || c == '\t';
}

// One record read from `at` by the rules: a quoted cell runs to its closing quote ("" is a
// quote inside it), line breaks included, and must be followed by a separator or the line
// end; any other cell runs to a separator or the line end, quotes and all. One CR before the
// line end belongs to the line end.
struct Parsed {
    bool balanced = true;
    std::size_t end = 0;        // of the content, before the line end
    std::size_t next = 0;       // where the next record starts
    std::size_t innerLines = 0; // line breaks inside quoted cells
    fuzz::Cells cells;
};

Parsed ParseRecord(std::string_view in, std::size_t at) {
    Parsed p;
    const std::size_t n = in.size();
    const auto lineEndAt = [&](std::size_t i) {
        return i == n || in[i] == '\n' || (in[i] == '\r' && (i + 1 == n || in[i + 1] == '\n'));
    };
    std::size_t i = at;
    while (true) {
        std::string cell;
        if (i < n && in[i] == '"') {
            ++i;
            while (true) {
                if (i == n) { // never closed
                    p.balanced = false;
                    return p;
                }
                if (in[i] == '"') {
                    if (i + 1 < n && in[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                p.innerLines += in[i] == '\n';
                cell += in[i++];
            }
            if (!lineEndAt(i) && !IsSeparator(in[i])) {
                p.balanced = false;
                return p;
            }
        } else {
            while (!lineEndAt(i) && !IsSeparator(in[i]))
                cell += in[i++];
        }
        p.cells.push_back(std::move(cell));
        if (lineEndAt(i)) break;
        ++i; // a separator
    }
    p.end = i;
    if (i < n && in[i] == '\r') ++i;
    p.next = i < n ? i + 1 : n;
    return p;
}

std::vector<Record> ReadInput(std::string_view in, std::size_t limit) {
    if (in.starts_with(kByteOrderMark)) in.remove_prefix(kByteOrderMark.size());
    std::vector<Record> records;
    std::size_t at = 0, line = 1;
    while (at < in.size()) {
        // The first line, should the record prove to be a stray quote's.
        const std::size_t lf = std::min(in.find('\n', at), in.size());
        const std::size_t firstLineSize = lf - at - (lf > at && in[lf - 1] == '\r');
        const Parsed p = ParseRecord(in, at);
        const bool spans = p.balanced && p.innerLines > 0;
        if (!p.balanced || (spans && p.end - at > limit)) {
            // A faulty record never takes more than its first line with it.
            records.push_back(
                {firstLineSize > limit ? Record::TooLong : Record::UnbalancedQuotes, line, {}});
            at = lf < in.size() ? lf + 1 : lf;
            ++line;
            continue;
        }
        if (p.end - at > limit) {
            records.push_back({Record::TooLong, line, {}});
        } else if (p.end > at) {
            records.push_back({Record::Cells, line, p.cells});
        } // else an empty line
        at = p.next;
        line += p.innerLines + 1;
    }
    return records;
}

// ---- What the output must hold for each record ----

bool IsNumber(std::string_view text, char32_t separator) {
    try {
        ParseNumber(Utf8ToUtf16(text), separator);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == text.npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

bool IsHeader(const Record& r, char32_t separator) {
    if (r.kind != Record::Cells || (r.cells.size() != 12 && r.cells.size() != 13)) return false;
    const std::span<const std::string> counts = std::span(r.cells).last(12);
    bool gradeNumbers = true;
    for (int g = 1; g <= 12; ++g)
        gradeNumbers = gradeNumbers && Trimmed(counts[g - 1]) == std::to_string(g);
    if (gradeNumbers) return true;
    for (const std::string& cell : counts)
        if (IsNumber(cell, U'.') || IsNumber(cell, U',') || IsNumber(cell, separator)) return false;
    return true;
}

std::string Guarded(std::string_view text) {
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    return (formula ? "'" : "") + std::string(text);
}

struct Expected {
    bool computed = false;
    std::string label;
    fuzz::Cells texts; // computed: the 25 results
    // A count that is not a number: the message starts with the core's and then gives the
    // hint for this separator, if any.
    std::string conversionMessage;
    char32_t hint = 0;
    std::string mustContain; // otherwise, a piece the message must hold
};

Expected Expect(const Record& r, char32_t separator) {
    Expected e;
    if (r.kind != Record::Cells) return e;
    const std::size_t cells = r.cells.size();
    if (cells == 13) {
        e.label = r.cells[0];
    } else if (cells != 12) {
        if (!IsNumber(r.cells[0], separator)) e.label = r.cells[0];
        e.mustContain = std::to_string(cells) + (cells == 1 ? " cell" : " cells");
        if (cells == 1 && std::ranges::count(r.cells[0], ',') >= 11) e.mustContain = "commas";
        return e;
    }
    const std::span<const std::string> texts = std::span(r.cells).last(12);
    GradeCount counts{};
    for (std::size_t g = 0; g < 12; ++g) {
        try {
            counts[g] = ParseCount(Utf8ToUtf16(texts[g]), separator);
        } catch (const ConversionError& error) {
            e.conversionMessage = Utf16ToUtf8(error.message());
            for (char32_t other : {U'.', U','}) {
                if (other != separator && IsNumber(texts[g], other)) {
                    e.hint = other;
                    break;
                }
            }
            return e;
        } catch (const ArithmeticError&) {
            e.mustContain = Utf16ToUtf8(kOverflow);
            return e;
        }
    }
    for (std::size_t g = 0; g < 12; ++g) {
        if (counts[g] < 0) {
            e.mustContain = "'" + texts[g] + "'";
            return e;
        }
    }
    try {
        ComputeGradeStats(counts, [&](GradeResult, double value) {
            e.texts.push_back(Utf16ToUtf8(FormatFixed(value, separator)));
        });
        e.computed = true;
    } catch (const ArithmeticError& error) {
        e.mustContain = Utf16ToUtf8(error.message());
    }
    return e;
}

// ---- The output, read strictly ----

// Rows end with LF, cells are separated by ";"; a cell is quoted exactly when it holds ";",
// a tab, a quote, CR or LF or begins with a byte-order mark. Returns false on anything else.
bool ReadOutput(std::string_view out, std::vector<Cells>& rows, std::string& fault) {
    const auto needsQuotes = [](std::string_view cell) {
        return cell.find_first_of(";\t\"\r\n") != cell.npos || cell.starts_with(kByteOrderMark);
    };
    std::size_t i = 0;
    const std::size_t n = out.size();
    Cells row;
    while (i < n) {
        std::string cell;
        if (out[i] == '"') {
            for (++i;;) {
                const std::size_t quote = out.find('"', i);
                if (quote == out.npos) return fault = "a quoted cell is not closed", false;
                cell.append(out.substr(i, quote - i));
                i = quote + 1;
                if (i == n || out[i] != '"') break;
                cell += '"'; // a doubled quote
                ++i;
            }
            if (!needsQuotes(cell)) return fault = "needless quotes around " + Show(cell), false;
        } else {
            const std::size_t end = std::min(out.find_first_of(";\n", i), n);
            cell.assign(out.substr(i, end - i));
            i = end;
            if (needsQuotes(cell)) return fault = "unquoted cell " + Show(cell), false;
        }
        row.push_back(std::move(cell));
        if (i == n) return fault = "the last row has no line end", false;
        if (out[i] == '\n') {
            rows.push_back(std::move(row));
            row.clear();
        } else if (out[i] != ';') {
            return fault = "a quoted cell is followed by " + Show(out.substr(i, 1)), false;
        }
        ++i;
    }
    return true;
}

// "line N: text" lines; the texts must hold no control character.
struct Report {
    std::size_t line;
    std::string text;
};

bool ReadReports(std::string_view err, std::vector<Report>& reports, std::string& fault) {
    while (!err.empty()) {
        const std::size_t lf = err.find('\n');
        if (lf == err.npos) return fault = "standard error ends without a line end", false;
        const std::string_view line = err.substr(0, lf);
        err.remove_prefix(lf + 1);
        const std::size_t colon = line.find(": ");
        std::size_t number = 0;
        if (!line.starts_with("line ") || colon == line.npos || colon == 5)
            return fault = "not a line report: " + Show(line), false;
        for (char c : line.substr(5, colon - 5)) {
            if (c < '0' || c > '9') return fault = "not a line number: " + Show(line), false;
            number = number * 10 + (c - '0');
        }
        const std::string_view text = line.substr(colon + 2);
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return fault = "a raw control character in " + Show(line), false;
        reports.push_back({number, std::string(text)});
    }
    return true;
}

// ---- Building an input ----

std::string SeparatorText(char32_t separator) {
    std::u16string text;
    AppendUtf16(text, separator);
    return Utf16ToUtf8(text);
}

std::string Label(FuzzedDataProvider& data) {
    static constexpr std::string_view kStarts[] = {"",
                                                   "",
                                                   "7-A",
                                                   "Клас 5-Б",
                                                   "=SUM(A1:A9)",
                                                   "+1",
                                                   "-2",
                                                   "@cmd",
                                                   "\tx",
                                                   "\rx",
                                                   "a;b",
                                                   "a\tb",
                                                   "\"q\"",
                                                   "two\nlines",
                                                   "cr\r\nlf",
                                                   "\xEF\xBB\xBF"
                                                   "bom",
                                                   "'",
                                                   " 1 ",
                                                   "\xFF\xFE",
                                                   "\u202Eevil",
                                                   "1,2,3,4,5,6,7,8,9,10,11,12",
                                                   "\"",
                                                   "3"};
    std::string label(kStarts[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kStarts) - 1)]);
    if (data.ConsumeBool()) label += data.ConsumeRandomLengthString(24);
    return label;
}

std::string CountText(FuzzedDataProvider& data, const std::string& separator) {
    const std::string other = separator == "," ? "." : ",";
    switch (data.ConsumeIntegralInRange(0, 15)) {
    case 0:
        return data.ConsumeRandomLengthString(12);
    case 1:
        return "2" + separator + "5";
    case 2:
        return "2" + other + "5";
    case 3:
        return " 7 ";
    case 4:
        return "-1";
    case 5:
        return "-0";
    case 6:
        return "1e400";
    case 7:
        return data.ConsumeBool() ? "abc" : "";
    case 8:
        return "1E3";
    case 9:
        return separator + "5";
    default: // whole counts, the common case; zero often enough for an empty class
        return std::to_string(
            data.ConsumeIntegralInRange(0, 3) == 0 ? 0 : data.ConsumeIntegralInRange(0, 40));
    }
}

void AppendCell(std::string& out, std::string_view cell, bool quoteAnyway) {
    const bool needed =
        cell.find_first_of(";\t\"\r\n") != cell.npos || cell.starts_with(kByteOrderMark);
    if (!needed && !quoteAnyway) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Writes records of cells the reader must get back unchanged; empty lines come between them.
std::string BuildInput(FuzzedDataProvider& data, char32_t separator, std::vector<Cells>& written) {
    const std::string decimal = SeparatorText(separator);
    std::string in;
    if (data.ConsumeIntegralInRange(0, 7) == 0) in += kByteOrderMark;
    const int records = data.ConsumeIntegralInRange(0, 6);
    for (int r = 0; r < records; ++r) {
        // (An exhausted provider gives the smallest values, so every loop here is bounded.)
        for (int blank = data.ConsumeIntegralInRange(0, 5) == 0; blank > 0; --blank)
            in += data.ConsumeBool() ? "\r\n" : "\n";
        Cells cells;
        const int shape = data.ConsumeIntegralInRange(0, 9);
        if (r == 0 && shape == 9) { // a header
            cells.push_back(data.ConsumeBool() ? "Клас" : "label");
            const bool numbered = data.ConsumeBool();
            for (int g = 1; g <= 12; ++g)
                cells.push_back(numbered ? std::to_string(g) : "grade " + std::to_string(g));
        } else {
            std::size_t counts = 12;
            if (shape < 5) cells.push_back(Label(data));
            if (shape >= 7) counts = data.ConsumeIntegralInRange<std::size_t>(0, 16);
            for (std::size_t g = 0; g < counts; ++g)
                cells.push_back(CountText(data, decimal));
            if (cells.empty()) cells.emplace_back();
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) in += data.ConsumeBool() ? ';' : '\t';
            // A record of one empty cell is an empty line unless its cell is quoted.
            const bool lone = cells.size() == 1 && cells[0].empty();
            AppendCell(in, cells[i], lone || data.ConsumeIntegralInRange(0, 7) == 0);
        }
        written.push_back(std::move(cells));
        const int end = data.ConsumeIntegralInRange(0, 3);
        if (r + 1 < records || end > 0) in += end == 1 ? "\r\n" : "\n";
    }
    return in;
}

// Hands the input on in pieces of a fixed size, as a pipe would.
class Trickle : public std::streambuf {
public:
    Trickle(std::string data, std::size_t piece) : data_(std::move(data)), piece_(piece) {}

protected:
    int_type underflow() override {
        if (at_ == data_.size()) return traits_type::eof();
        char* start = data_.data() + at_;
        const std::size_t size = std::min(piece_, data_.size() - at_);
        at_ += size;
        setg(start, start, start + size);
        return traits_type::to_int_type(*start);
    }

private:
    std::string data_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// ---- The run and its checks ----

struct Run {
    int status = 0;
    std::string out, err;
};

Run RunOn(const std::string& input, std::size_t piece, char32_t separator, std::size_t limit) {
    Run run;
    std::ostringstream out, err;
    cli::BatchOptions options;
    options.maxRecordBytes = limit;
    if (piece == 0) {
        std::istringstream in(input);
        run.status = cli::RunBatch(in, out, err, NumberText(separator), options);
    } else {
        Trickle buffer(input, piece);
        std::istream in(&buffer);
        run.status = cli::RunBatch(in, out, err, NumberText(separator), options);
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

void CheckRun(const std::string& input, const Run& run, char32_t separator, std::size_t limit) {
    const auto context = [&] {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(separator));
        return "input " + Show(input) + "\nlimit " + std::to_string(limit) + ", separator " + code +
               "\nexit " + std::to_string(run.status) + "\nout " + Show(run.out) + "\nerr " +
               Show(run.err);
    };
    std::vector<Cells> rows;
    std::vector<Report> reports;
    std::string fault;
    FUZZ_CHECK(ReadOutput(run.out, rows, fault), fault + "\n" + context());
    FUZZ_CHECK(ReadReports(run.err, reports, fault), fault + "\n" + context());

    Cells header{"label"};
    for (std::size_t i = 0; i < kGradeResultCount; ++i)
        header.emplace_back(GradeResultKey(static_cast<GradeResult>(i)));
    header.emplace_back("error");
    FUZZ_CHECK(!rows.empty() && rows[0] == header, context());

    std::vector<Record> records = ReadInput(input, limit);
    if (!records.empty() && IsHeader(records[0], separator)) records.erase(records.begin());
    FUZZ_CHECK(rows.size() == records.size() + 1,
               std::to_string(records.size()) + " records\n" + context());
    std::size_t failed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const Cells& row = rows[i + 1];
        const Expected e = Expect(record, separator);
        const auto detail = [&] {
            return "record " + std::to_string(i) + " from line " + std::to_string(record.line) +
                   " " + Show(record.cells) + "\nrow " + Show(row) + "\n" + context();
        };
        if (e.computed) {
            FUZZ_CHECK(row.size() == kColumns && row[0] == Guarded(e.label) &&
                           std::equal(e.texts.begin(), e.texts.end(), row.begin() + 1) &&
                           row.back().empty(),
                       "computed " + Show(e.texts) + "\n" + detail());
            continue;
        }
        FUZZ_CHECK(row.size() == kColumns && row[0] == Guarded(e.label) &&
                       std::all_of(row.begin() + 1, row.end() - 1,
                                   [](const std::string& cell) { return cell.empty(); }) &&
                       !row.back().empty(),
                   detail());
        const std::string& message = row.back();
        if (!e.conversionMessage.empty()) {
            std::string rest = message.substr(std::min(e.conversionMessage.size(), message.size()));
            const std::string hint =
                e.hint ? ", but --decimal-separator=" + SeparatorText(e.hint) : std::string();
            FUZZ_CHECK(message.starts_with(e.conversionMessage) && rest.starts_with(hint) &&
                           rest.ends_with(".") && (e.hint || rest == "."),
                       "the core says " + Show(e.conversionMessage) + "\n" + detail());
        } else if (!e.mustContain.empty()) {
            FUZZ_CHECK(message.find(e.mustContain) != message.npos,
                       "expected " + Show(e.mustContain) + " in the message\n" + detail());
        }
        FUZZ_CHECK(failed < reports.size() && reports[failed].line == record.line, detail());
        // Text that needs no escaping reaches the terminal as it is.
        const bool plain = std::all_of(message.begin(), message.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7F; });
        FUZZ_CHECK(!plain || reports[failed].text == message, detail());
        ++failed;
    }
    FUZZ_CHECK(reports.size() == failed, context());
    FUZZ_CHECK(run.status == (failed > 0 ? 1 : 0), context());

    // The cli's own reader takes the rows back as they were written.
    std::istringstream again(run.out);
    cli::CsvReader reader(again, std::max<std::size_t>(run.out.size(), 1));
    cli::CsvRecord record;
    std::size_t row = 0;
    while (reader.Read(record)) {
        FUZZ_CHECK(row < rows.size() && record.kind == cli::CsvRecord::Kind::Cells &&
                       std::equal(record.cells.begin(), record.cells.end(), rows[row].begin(),
                                  rows[row].end()),
                   "the cli reads row " + std::to_string(row) + " back differently\n" + context());
        ++row;
    }
    FUZZ_CHECK(row == rows.size(), context());
}

} // namespace
} // namespace balohraf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace balohraf;
    using namespace balohraf::fuzz;
    if (size == 0) return -1;
    const std::uint8_t options = bytes[0];
    const bool raw = options & 1;
    static constexpr char32_t kSeparators[8] = {U'.', U'.', U'.',      U',',
                                                U',', U',', U'\u066B', U'.'};
    const char32_t separator = kSeparators[(options >> 1) & 7];
    static constexpr std::size_t kPieces[4] = {0, 1, 2, 61};
    const std::size_t piece = kPieces[(options >> 4) & 3];
    static constexpr std::size_t kLimits[4] = {kLargeLimit, kLargeLimit, 100, 12};
    const std::size_t limit =
        ((options >> 1) & 7) == 7 ? cli::kMaxRecordBytes : kLimits[options >> 6];

    std::string input;
    std::vector<Cells> written;
    if (raw) {
        input.assign(reinterpret_cast<const char*>(bytes + 1), size - 1);
    } else {
        FuzzedDataProvider data(bytes + 1, size - 1);
        input = BuildInput(data, separator, written);
    }

    static constexpr char32_t kClashing[3] = {U';', U'"', U'\x01'};
    const Run refused = RunOn(input, piece, kClashing[size % 3], limit);
    FUZZ_CHECK(refused.status == 2 && refused.out.empty() &&
                   refused.err.starts_with("balohraf-stats: ") &&
                   refused.err.find('\n') == refused.err.size() - 1,
               "a clashing separator: exit " + std::to_string(refused.status) + ", err " +
                   Show(refused.err));

    const Run run = RunOn(input, piece, separator, limit);
    if (!raw && limit >= kLargeLimit) {
        // The reader here must get back what was written, or the checks below mean little.
        std::vector<Record> records = ReadInput(input, limit);
        FUZZ_CHECK(records.size() == written.size(),
                   "input " + Show(input) + ": " + std::to_string(written.size()) +
                       " records written, " + std::to_string(records.size()) + " read");
        for (std::size_t i = 0; i < records.size(); ++i)
            FUZZ_CHECK(records[i].kind == Record::Cells && records[i].cells == written[i],
                       "input " + Show(input) + ": record " + std::to_string(i) + " written as " +
                           Show(written[i]) + ", read as " + Show(records[i].cells));
    }
    CheckRun(input, run, separator, limit);
    return 0;
}
