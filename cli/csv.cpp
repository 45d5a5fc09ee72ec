#include "csv.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace balohraf::cli {

namespace {

// Room for one read beyond a record at the limit, so every refill gets something.
constexpr std::size_t kChunkBytes = 64 * 1024;

bool IsSeparator(char c) {
    return c == ';' || c == '\t';
}

bool NeedsQuotes(std::string_view text) {
    // A plain loop: find_first_of runs a memchr per character, and this is on the hot path.
    return std::any_of(text.begin(), text.end(),
                       [](char c) {
                           return c == ';' || c == '\t' || c == '"' || c == '\n' || c == '\r';
                       }) ||
           text.starts_with(kByteOrderMark);
}

void AppendCell(std::string& out, std::string_view prefix, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += prefix;
        out += text;
        return;
    }
    out.push_back('"');
    out += prefix;
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Where the boundary scan stands within a record.
enum class Scan {
    CellStart,  // a quote here opens a quoted cell
    Unquoted,   // a quote here is an ordinary character
    Quoted,     // inside a quoted cell: separators and line ends are text
    AfterQuote, // a quote in a quoted cell: it closes the cell unless another quote follows
};

} // namespace

void AppendCsvCell(std::string& out, std::string_view text) {
    AppendCell(out, {}, text);
}

bool NeedsSpreadsheetGuard(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

void AppendCsvTextCell(std::string& out, std::string_view text) {
    AppendCell(out, NeedsSpreadsheetGuard(text) ? "'" : "", text);
}

CsvSplit SplitCsvRecord(char* record, std::size_t size, std::vector<std::string_view>& cells,
                        std::size_t maxCells) {
    cells.clear();
    std::size_t count = 0;
    std::size_t read = 0;
    std::size_t write = 0; // never passes `read`, so earlier cells stay intact
    while (true) {
        const std::size_t start = write;
        if (read < size && record[read] == '"') {
            ++read;
            bool closed = false;
            while (read < size) {
                if (record[read] != '"') {
                    record[write++] = record[read++];
                } else if (read + 1 < size && record[read + 1] == '"') {
                    record[write++] = '"';
                    read += 2;
                } else {
                    ++read;
                    closed = true;
                    break;
                }
            }
            if (!closed || (read < size && !IsSeparator(record[read]))) return {false, count};
        } else if (read == write) {
            // Nothing unquoted yet, so the cell stays where it is.
            while (read < size && !IsSeparator(record[read]))
                ++read;
            write = read;
        } else {
            while (read < size && !IsSeparator(record[read]))
                record[write++] = record[read++];
        }
        if (count++ < maxCells) cells.emplace_back(record + start, write - start);
        if (read >= size) return {true, count};
        ++read;
        if (write + 1 == read) ++write; // the separator keeps its place too
    }
}

CsvReader::CsvReader(std::istream& in, std::size_t maxRecordBytes, std::size_t maxCells)
    : in_(in.rdbuf()), maxRecord_(maxRecordBytes), maxCells_(maxCells),
      capacity_(maxRecordBytes + 2 + kChunkBytes),
      data_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

bool CsvReader::Refill() {
    char* const data = data_.get();
    if (begin_ > 0) {
        std::memmove(data, data + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (atEnd_ || in_ == nullptr) {
        atEnd_ = true;
        return false;
    }
    using Traits = std::streambuf::traits_type;
    try {
        // What the stream holds already, or one read's worth: a pipe is never waited on for
        // more than it has.
        std::streamsize available = in_->in_avail();
        if (available <= 0) {
            if (Traits::eq_int_type(in_->sgetc(), Traits::eof())) {
                atEnd_ = true;
                return false;
            }
            available = std::max<std::streamsize>(in_->in_avail(), 1);
        }
        const std::size_t wanted = std::min(static_cast<std::size_t>(available), capacity_ - end_);
        const std::streamsize got = in_->sgetn(data + end_, static_cast<std::streamsize>(wanted));
        if (got <= 0) {
            atEnd_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        return true;
    } catch (const std::system_error& error) {
        throw InputError(error.code().message());
    }
}

void CsvReader::SkipRestOfLine() {
    while (true) {
        begin_ = end_;
        if (!Refill()) return;
        const char* data = data_.get();
        if (const void* lf = std::memchr(data + begin_, '\n', end_ - begin_)) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
            return;
        }
    }
}

void CsvReader::ReportTooLong(CsvRecord& record) {
    record.kind = CsvRecord::Kind::TooLong;
    record.line = nextLine_++;
    record.cellCount = 0;
    record.cells.clear();
}

void CsvReader::ReportStrayQuote(CsvRecord& record, std::size_t firstLineEnd) {
    const char* data = data_.get();
    std::size_t size = firstLineEnd - begin_;
    if (size > 0 && data[firstLineEnd - 1] == '\r') --size;
    record.kind = size > maxRecord_ ? CsvRecord::Kind::TooLong : CsvRecord::Kind::UnbalancedQuotes;
    record.line = nextLine_++;
    record.cellCount = 0;
    record.cells.clear();
    begin_ = firstLineEnd + 1;
}

bool CsvReader::Read(CsvRecord& record) {
    char* const data = data_.get();
    if (!started_) {
        started_ = true;
        while (end_ - begin_ < 3 && Refill()) {
        }
        if (std::string_view(data + begin_, end_ - begin_).starts_with(kByteOrderMark))
            begin_ += kByteOrderMark.size();
    }
    while (true) {
        // Find the end of the record that starts at begin_: its LF outside quotes, or the end
        // of the input. Lines without a quote, the usual case, take two memchr calls.
        std::size_t pos = begin_;
        Scan state = Scan::CellStart;
        bool quoted = false; // a quote was met: the scan goes byte by byte from there
        std::size_t innerLines = 0;
        std::size_t firstLineEnd = 0; // the first LF inside a quoted cell
        std::size_t recordEnd = 0;
        bool found = false;
        while (!found) {
            if (!quoted) {
                const void* lf = std::memchr(data + pos, '\n', end_ - pos);
                const std::size_t stop =
                    lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : end_;
                const void* quote = std::memchr(data + pos, '"', stop - pos);
                if (quote == nullptr) {
                    pos = stop;
                    if (lf) {
                        found = true;
                        recordEnd = stop;
                        break;
                    }
                } else {
                    pos = static_cast<std::size_t>(static_cast<const char*>(quote) - data);
                    state = pos == begin_ || IsSeparator(data[pos - 1]) ? Scan::CellStart
                                                                        : Scan::Unquoted;
                    quoted = true;
                }
            }
            if (quoted) {
                for (; pos < end_; ++pos) {
                    const char c = data[pos];
                    if (state == Scan::Quoted) {
                        if (c == '"') {
                            state = Scan::AfterQuote;
                        } else if (c == '\n' && innerLines++ == 0) {
                            firstLineEnd = pos;
                        }
                    } else if (c == '\n') {
                        found = true;
                        recordEnd = pos;
                        break;
                    } else if (IsSeparator(c)) {
                        state = Scan::CellStart;
                    } else if (c == '"' && state != Scan::Unquoted) {
                        state = Scan::Quoted;
                    } else {
                        state = Scan::Unquoted;
                    }
                }
                if (found) break;
            }
            // The record goes on beyond what has been read. Past the limit (a CR may still
            // come before the LF) it can only be too long, or a stray quote's.
            if (end_ - begin_ > maxRecord_ + 1) {
                if (innerLines > 0) {
                    ReportStrayQuote(record, firstLineEnd);
                    return true;
                }
                ReportTooLong(record);
                SkipRestOfLine();
                return true;
            }
            const std::size_t shift = begin_;
            const bool more = Refill();
            pos -= shift;
            firstLineEnd -= innerLines > 0 ? shift : 0;
            if (!more) {
                if (state == Scan::Quoted && innerLines > 0) {
                    ReportStrayQuote(record, firstLineEnd);
                    return true;
                }
                if (begin_ == end_) return false;
                found = true;
                recordEnd = end_;
            }
        }

        const std::size_t start = begin_;
        std::size_t size = recordEnd - start;
        if (size > 0 && data[recordEnd - 1] == '\r') --size;
        if (size > maxRecord_) {
            if (innerLines > 0) {
                ReportStrayQuote(record, firstLineEnd);
                return true;
            }
            ReportTooLong(record);
            begin_ = recordEnd < end_ ? recordEnd + 1 : end_;
            return true;
        }
        record.line = nextLine_;
        nextLine_ += innerLines + 1;
        begin_ = recordEnd < end_ ? recordEnd + 1 : end_;
        if (size == 0) continue; // an empty line

        CsvSplit split{};
        if (innerLines > 0) {
            // Split a copy, so that the lines stay readable if the quote proves a stray one.
            spanning_.assign(data + start, size);
            split = SplitCsvRecord(spanning_.data(), size, record.cells, maxCells_);
            if (!split.wellFormed) {
                begin_ = start;
                nextLine_ = record.line;
                ReportStrayQuote(record, firstLineEnd);
                return true;
            }
        } else {
            split = SplitCsvRecord(data + start, size, record.cells, maxCells_);
        }
        record.kind = split.wellFormed ? CsvRecord::Kind::Cells : CsvRecord::Kind::UnbalancedQuotes;
        record.cellCount = split.wellFormed ? split.cellCount : 0;
        if (!split.wellFormed) record.cells.clear();
        return true;
    }
}

} // namespace balohraf::cli
