// A list of grades as a teacher has it: a column or a row copied from a spreadsheet, or a
// table copied from a class journal, read into the counts of grades 1 to 12.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf {

// What one cell says of a pupil.
struct Mark {
    enum class Kind {
        None,   // not a mark: empty, a name, a date, a number outside the scale
        Grade,  // `grade` from 1 to 12
        Absent, // «н», «н/а», «нз» or «відс.»
    };
    Kind kind = Kind::None;
    int grade = 0;
    bool IsMark() const { return kind != Kind::None; }
};

// The rule for one cell (UTF-8), with spaces (ASCII and no-break) around it removed:
//  - a grade is a whole number from 1 to 12 in ASCII digits alone, leading zeros allowed
//    ("7", "07", "12"; not "7.5", "+7", "13", "0", "٧");
//  - an absence is «н», «н/а», «нз» or «відс.» in any letter case («Н/А», «ВІДС.»), the
//    marks a journal puts for a pupil who was not there.
Mark ReadMark(std::string_view cell);

// True for a cell that is empty once its spaces are removed.
bool IsBlankCell(std::string_view cell);

// How many skipped lines a list keeps for showing, and how many bytes of each (cut at a
// character's boundary, then "…" added).
inline constexpr std::size_t kShownSkippedLines = 3;
inline constexpr std::size_t kShownLineBytes = 80;

struct GradeList {
    std::array<std::size_t, 12> counts{};  // pupils per grade, grade 1 first
    std::size_t absent = 0;                // pupils marked absent
    std::size_t skipped = 0;               // lines that held no mark
    std::vector<std::string> shownSkipped; // the first kShownSkippedLines of them, cut
};

// Reads a pasted text (UTF-8). Lines end with LF, CR LF or CR; cells are separated by tabs or
// ";", and are not unquoted (a clipboard's table has no quotes around plain cells).
//
// A blank line (nothing but spaces and separators) is no pupil and is not counted as
// skipped: the empty rows of a journal and the line end after the last line say nothing.
//  - One non-blank line: each of its cells that is a mark is one pupil, a row copied across;
//    its other cells (a name before the row, empty days) are passed over. When it holds no
//    mark at all it is one skipped line.
//  - Several: each non-blank line is one pupil, whose mark is the line's last mark, so that
//    a column of grades, names before grades and a "№" column before them read right. Only
//    the cells after the line's last other text count: in "12;Петренко;" the pupil has no
//    mark, and the 12 is the row's number, not a grade. A line without a mark there is
//    skipped and counted, and the first of them are kept for showing.
GradeList ReadGradeList(std::string_view text);

} // namespace balohraf
