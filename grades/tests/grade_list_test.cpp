/*
 * Checks how pasted text becomes grades, absences and skipped lines. One table of cases feeds
 * single cells to ReadMark, a second feeds whole texts to ReadGradeList, and a last test covers
 * the cutting of long skipped lines. Cyrillic texts are compared byte for byte as UTF-8, and rows
 * with escapes spell out byte sequences that are hard to see or not valid characters.
 */
#include "grade_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace balohraf {
namespace {

// The grade stays 0 in rows for absences and non-marks, which is what ReadMark returns for them,
// so one test body can compare both fields in each row.
struct MarkCase {
    std::string cell;
    Mark::Kind kind;
    int grade = 0;
};

class OneCell : public testing::TestWithParam<MarkCase> {};

TEST_P(OneCell, IsAGradeAnAbsenceOrNoMark) {
    const Mark mark = ReadMark(GetParam().cell);
    EXPECT_EQ(mark.kind, GetParam().kind) << GetParam().cell;
    EXPECT_EQ(mark.grade, GetParam().grade) << GetParam().cell;
}

using K = Mark::Kind;
// Leading zeros go before the length check: "0012" becomes "12" and passes, while "100" keeps
// three digits and is refused. The no-break space before 10 is a literal of its own because a hex
// escape would otherwise swallow the digits after it. The last two rows are broken UTF-8: a lead
// byte with nothing after it, and «н» followed by a stray continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Cells, OneCell,
    testing::Values(
        MarkCase{"7", K::Grade, 7}, MarkCase{"07", K::Grade, 7}, MarkCase{"1", K::Grade, 1},
        MarkCase{"12", K::Grade, 12}, MarkCase{"0012", K::Grade, 12}, MarkCase{"  9 ", K::Grade, 9},
        MarkCase{"\xC2\xA0"
                 "10\xC2\xA0",
                 K::Grade, 10},
        // Outside the scale, or not a whole number in ASCII digits.
        MarkCase{"0", K::None}, MarkCase{"00", K::None}, MarkCase{"13", K::None},
        MarkCase{"100", K::None}, MarkCase{"7.5", K::None}, MarkCase{"7,5", K::None},
        MarkCase{"+7", K::None}, MarkCase{"-7", K::None}, MarkCase{"7 8", K::None},
        MarkCase{"1e1", K::None}, MarkCase{"\xEF\xBC\x97", K::None}, // fullwidth 7
        MarkCase{"\xD9\xA7", K::None},                               // Arabic-Indic 7
        MarkCase{"", K::None}, MarkCase{"   ", K::None}, MarkCase{"\"7\"", K::None},
        // Absences in every letter case, also the Ukrainian і of «відс.».
        MarkCase{"н", K::Absent}, MarkCase{"Н", K::Absent}, MarkCase{"н/а", K::Absent},
        MarkCase{"Н/А", K::Absent}, MarkCase{"н/А", K::Absent}, MarkCase{"нз", K::Absent},
        MarkCase{"НЗ", K::Absent}, MarkCase{"Нз", K::Absent}, MarkCase{"відс.", K::Absent},
        MarkCase{"ВІДС.", K::Absent}, MarkCase{"Відс.", K::Absent}, MarkCase{" н ", K::Absent},
        // Near misses: a Latin H or a, the Russian и, no point, more after it.
        MarkCase{"H", K::None}, MarkCase{"н/a", K::None}, MarkCase{"видс.", K::None},
        MarkCase{"відс", K::None}, MarkCase{"відсутній", K::None}, MarkCase{"нн", K::None},
        MarkCase{"н/", K::None}, MarkCase{"\xD0", K::None}, MarkCase{"\xD0\xBD\xBD", K::None}));

struct ListCase {
    std::string name;
    std::string text;
    std::map<int, std::size_t> counts; // grade -> pupils, the rest none
    std::size_t absent = 0;
    std::size_t skipped = 0;
    // Expected skipped lines in the order of the text, already cut and at most kShownSkippedLines
    // of them, so the list can be shorter than `skipped`.
    std::vector<std::string> shown;
};

// Lets a row of the table stop at the last field that matters; what it leaves out is expected to
// be zero or empty.
ListCase Case(std::string name, std::string text, std::map<int, std::size_t> counts,
              std::size_t absent = 0, std::size_t skipped = 0,
              std::vector<std::string> shown = {}) {
    return {std::move(name), std::move(text), std::move(counts), absent, skipped, std::move(shown)};
}

class List : public testing::TestWithParam<ListCase> {};

TEST_P(List, ReadsTheCountsAbsentAndSkipped) {
    const ListCase& c = GetParam();
    const GradeList list = ReadGradeList(c.text);
    // Spreads the sparse map over all twelve places, grade 7 at index 6, so that a pupil counted
    // under an unexpected grade fails too. Grades in a case must lie from 1 to 12, since they
    // index the array directly.
    std::array<std::size_t, 12> expected{};
    for (const auto& [grade, pupils] : c.counts)
        expected[static_cast<std::size_t>(grade - 1)] = pupils;
    EXPECT_EQ(list.counts, expected);
    EXPECT_EQ(list.absent, c.absent);
    EXPECT_EQ(list.skipped, c.skipped);
    EXPECT_EQ(list.shownSkipped, c.shown);
}

// Line by line: the header has no mark, as "02.09" is not digits alone, and is skipped. Then come
// 9 (the empty day is passed over), 7 (it follows «н»), and an absence («Н» follows 12). The line
// of tabs is dropped uncounted, the row with only its number 12 is skipped, and the last gives 6.
const std::string kJournal = "№\tПрізвище, ім'я\t02.09\t09.09\tТемат.\n"
                             "1\tБондар Олена\t8\t\t9\n"
                             "2\tВасильчук Петро\tн\t7\t\n"
                             "3\tГнатюк Ірина\t11\t12\tН\n"
                             "\t\t\t\t\n"
                             "12\tДорош Максим\t\t\t\n"
                             "13\tЄвтушенко Зоя\t5\t4\t6\n";

// The lambda at the end names each test after its case, so the names must be unique and made of
// ASCII letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Texts, List,
    testing::Values(
        Case("Column", "7\n8\n7\n12\n", {{7, 2}, {8, 1}, {12, 1}}),
        Case("ColumnCrLf", "7\r\n8\r\n\r\n3\r\n", {{3, 1}, {7, 1}, {8, 1}}),
        Case("ColumnCrAlone", "7\r8\r3", {{3, 1}, {7, 1}, {8, 1}}),
        Case("LineEndsMixed", "1\r\n2\r3\n4", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}),
        // A row copied across: every mark a pupil, the label and empty days passed over.
        Case("OneLineAcross", "7\t8\t\t12\tн\t7\n", {{7, 2}, {8, 1}, {12, 1}}, 1),
        Case("OneLineWithANameFirst", "Бондар Олена;8;9;НЗ;8", {{8, 2}, {9, 1}}, 1),
        Case("OneLineAmongEmptyLines", "\n\n5;6;7\n\n", {{5, 1}, {6, 1}, {7, 1}}),
        Case("OneLineWithoutMarks", "Бондар Олена\t\t", {}, 0, 1, {"Бондар Олена\t\t"}),
        // Each line a pupil, its last mark after its last text.
        Case("Journal", kJournal, {{6, 1}, {7, 1}, {9, 1}}, 1, 2,
             {"№\tПрізвище, ім'я\t02.09\t09.09\tТемат.", "12\tДорош Максим\t\t\t"}),
        Case("NumberedColumn", "1;7\n2;8\n3;н/а\n", {{7, 1}, {8, 1}}, 1),
        Case("MixedSeparators", "Бондар;9\nГнатюк\t10\nДорош ; 4 ;\t\n", {{4, 1}, {9, 1}, {10, 1}}),
        Case("AbsencesInAllCases", "н\nН\nн/а\nН/А\nнз\nНЗ\nвідс.\nВІДС.\n5\n", {{5, 1}}, 8),
        Case("InvalidGradesAreSkipped", "7.5\n+7\n13\n0\n6\n", {{6, 1}}, 0, 4, {"7.5", "+7", "13"}),
        Case("ACommentAfterTheGradeTakesItBack", "Бондар\t9\tхворіла\nГнатюк\t10\n", {{10, 1}}, 0,
             1, {"Бондар\t9\tхворіла"}),
        Case("ByteOrderMarkFirst",
             "\xEF\xBB\xBF"
             "7\n8\n",
             {{7, 1}, {8, 1}}),
        Case("NothingAtAll", "", {}), Case("OnlyBlankLines", "\n \r\n;\t;\n", {}),
        Case("AtMostThreeLinesShown", "a\nb\nc\nd\n1\n", {{1, 1}}, 0, 4, {"a", "b", "c"})),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(List, ALongSkippedLineIsCutAtACharactersBoundary) {
    // 79 ASCII bytes, then two-byte letters: byte 80 is the first half of one.
    const std::string line = std::string(79, 'x') + "ЮЮЮ";
    const GradeList list = ReadGradeList(line + "\n7\n");
    // Stops the test here on a wrong size, because the next check reads element 0.
    ASSERT_EQ(list.shownSkipped.size(), 1u);
    EXPECT_EQ(list.shownSkipped[0], std::string(79, 'x') + "…");

    // A line of exactly kShownLineBytes is kept whole and gets no "…"; the limit itself still
    // fits.
    const std::string exact(kShownLineBytes, 'y');
    EXPECT_EQ(ReadGradeList(exact + "\n7\n").shownSkipped[0], exact);
}

} // namespace
} // namespace balohraf
