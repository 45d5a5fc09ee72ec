#include "grade_list.h"

// The standard algorithms over iterators: Emscripten's library has no std::ranges ones.
#include <algorithm>
#include <iterator>

namespace balohraf {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

std::string_view TrimSpaces(std::string_view cell) {
    while (true) {
        if (cell.starts_with(' ')) {
            cell.remove_prefix(1);
        } else if (cell.starts_with(kNoBreakSpace)) {
            cell.remove_prefix(kNoBreakSpace.size());
        } else if (cell.ends_with(' ')) {
            cell.remove_suffix(1);
        } else if (cell.ends_with(kNoBreakSpace)) {
            cell.remove_suffix(kNoBreakSpace.size());
        } else {
            return cell;
        }
    }
}

// The longest absence, «відс.», is five characters; the cells compared are no longer.
constexpr std::size_t kMaxAbsenceCharacters = 5;

// The cell's characters with the Cyrillic capitals of U+0400 ... U+042F made small, which is
// all the absences need; false for a longer cell or one that is not UTF-8 of at most two bytes
// a character, neither of which can be an absence.
bool FoldCyrillic(std::string_view cell, std::u32string& folded) {
    folded.clear();
    for (std::size_t i = 0; i < cell.size();) {
        if (folded.size() == kMaxAbsenceCharacters) return false;
        const auto lead = static_cast<unsigned char>(cell[i]);
        char32_t c = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) != 0xC0 || i + 1 == cell.size()) return false;
            const auto next = static_cast<unsigned char>(cell[i + 1]);
            if ((next & 0xC0) != 0x80) return false;
            c = (char32_t{lead} & 0x1F) << 6 | (char32_t{next} & 0x3F);
            ++i;
        }
        ++i;
        if (c >= 0x410 && c <= 0x42F) {
            c += 0x20; // А ... Я
        } else if (c >= 0x400 && c <= 0x40F) {
            c += 0x50; // Ѐ ... Џ, among them Є, І, Ї
        }
        folded.push_back(c);
    }
    return true;
}

bool IsAbsence(std::string_view cell) {
    static constexpr std::u32string_view kAbsences[] = {U"н", U"н/а", U"нз", U"відс."};
    std::u32string folded;
    return FoldCyrillic(cell, folded) &&
           std::find(std::begin(kAbsences), std::end(kAbsences), std::u32string_view(folded)) !=
               std::end(kAbsences);
}

// The lines of `text`, split at LF, CR LF and CR; no line after a final line end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == text.npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

template <typename OnCell> void ForEachCell(std::string_view line, OnCell onCell) {
    while (true) {
        const std::size_t end = line.find_first_of("\t;");
        onCell(line.substr(0, end));
        if (end == line.npos) return;
        line.remove_prefix(end + 1);
    }
}

bool IsBlankLine(std::string_view line) {
    bool blank = true;
    ForEachCell(line, [&](std::string_view cell) { blank = blank && IsBlankCell(cell); });
    return blank;
}

// The line as a preview shows it: at most kShownLineBytes, never half a character.
std::string Shown(std::string_view line) {
    if (line.size() <= kShownLineBytes) return std::string(line);
    std::size_t cut = kShownLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(line.substr(0, cut)) + "…";
}

} // namespace

bool IsBlankCell(std::string_view cell) {
    return TrimSpaces(cell).empty();
}

Mark ReadMark(std::string_view cell) {
    cell = TrimSpaces(cell);
    if (cell.empty()) return {};
    if (std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t first = std::min(cell.find_first_not_of('0'), cell.size());
        const std::string_view digits = cell.substr(first);
        if (digits.empty() || digits.size() > 2) return {};
        const int grade =
            digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
        if (grade > 12) return {};
        return {Mark::Kind::Grade, grade};
    }
    if (IsAbsence(cell)) return {Mark::Kind::Absent, 0};
    return {};
}

GradeList ReadGradeList(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines = SplitLines(text);
    std::erase_if(lines, IsBlankLine);

    GradeList list;
    const auto count = [&](Mark mark) {
        if (mark.kind == Mark::Kind::Grade) ++list.counts[static_cast<std::size_t>(mark.grade - 1)];
        if (mark.kind == Mark::Kind::Absent) ++list.absent;
    };
    const auto skip = [&](std::string_view line) {
        if (list.skipped++ < kShownSkippedLines) list.shownSkipped.push_back(Shown(line));
    };
    if (lines.size() == 1) {
        bool any = false;
        ForEachCell(lines.front(), [&](std::string_view cell) {
            const Mark mark = ReadMark(cell);
            any = any || mark.IsMark();
            count(mark);
        });
        if (!any) skip(lines.front());
        return list;
    }
    for (std::string_view line : lines) {
        Mark last;
        ForEachCell(line, [&](std::string_view cell) {
            const Mark mark = ReadMark(cell);
            // Text after a mark takes it back: it was the row's number before a name.
            if (mark.IsMark() || !IsBlankCell(cell)) last = mark;
        });
        if (last.IsMark()) {
            count(last);
        } else {
            skip(line);
        }
    }
    return list;
}

} // namespace balohraf
