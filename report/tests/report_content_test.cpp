// What the report says for a few count sets: its tables, its charts' bars and axes, the
// formulas with the locale's separator, the heading's lines, and the clipboard's table.
#include "report_content.h"
#include "report_table.h"

#include "errors.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>

namespace balohraf::testing {
namespace {

// A reference into the shared table, so the tests here and the expected texts rest on the same
// counts.
const GradeCount& WorkedExample() {
    return test_tables::Example().counts;
}

// Empty parts in the middle are kept, but a separator at the very end adds none: a text ending in
// a newline gives exactly its lines. An empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// Splits an expected row at single spaces, so no cell in a TableCase may be empty or contain a
// space.
std::vector<std::string> Cells(const std::string& words) {
    return Split(words, ' ');
}

// One count set with the page's expected cells, each string listing them in page order and written
// with this case's separator.
struct TableCase {
    std::string name;
    GradeCount counts;
    char32_t separator;
    std::string countCells;
    std::string shareCells;
    std::string levelCounts;
    std::string levelShares;
    std::string summary; // pupils, mean, result, learning, quality
};

// A case by its name alone: its texts' addresses differ from run to run.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

// The reverse of Cells, for texts that are neither empty nor contain a space.
std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

// The worked example's cells under a decimal comma, from the shared table.
TableCase WorkedExampleCase() {
    const test_tables::WorkedExample& e = test_tables::Example();
    // Looks the texts up by key in the order given, which must be the page's order, as the cells
    // are later compared by position.
    const auto texts = [&](std::initializer_list<const char*> keys) {
        std::vector<std::string> found;
        for (const char* key : keys)
            found.push_back(e.Text(key, ","));
        return Joined(found);
    };
    // The first twelve results are the grade shares; they become the expected third row of the
    // grade table.
    const std::vector<std::string> results = e.Texts(",");
    return {"worked example",
            e.counts,
            U',',
            Joined({e.countTexts.begin(), e.countTexts.end()}),
            Joined({results.begin(), results.begin() + 12}),
            texts({"level_count_initial", "level_count_middle", "level_count_sufficient",
                   "level_count_high"}),
            texts({"level_share_initial", "level_share_middle", "level_share_sufficient",
                   "level_share_high"}),
            texts({"pupil_total", "mean_grade", "result_coefficient", "learning_coefficient",
                   "quality_coefficient"})};
}

// Besides the shared example, two sets whose results can be worked out by hand. Five pupils with
// grade 7 give a mean of 7, a result of 7 / 12 = 0.58, a learning coefficient of 0.64 from the
// third level's weight alone, and a quality of 7 * 5 / (12 * 5) = 0.58.
std::vector<TableCase> TableCases() {
    // In the large set 2.5 pupils vanish beside 1e15: the mean stays 1.00, the result is 1 / 12 =
    // 0.08 and the quality 0.00. The same amount reads 2.5 as a count but 2.50 as a level's
    // result, so the two forms must not be mixed up.
    return {
        WorkedExampleCase(),
        {"one grade",
         {0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0},
         U'.',
         "0 0 0 0 0 0 5 0 0 0 0 0",
         "0.00 0.00 0.00 0.00 0.00 0.00 100.00 0.00 0.00 0.00 0.00 0.00",
         "0.00 0.00 5.00 0.00",
         "0.00 0.00 100.00 0.00",
         "5.00 7.00 0.58 0.64 0.58"},
        {"large and fractional",
         {1e15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.5},
         U'.',
         "1E15 0 0 0 0 0 0 0 0 0 0 2.5",
         "100.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00",
         "1E15 0.00 0.00 2.50",
         "100.00 0.00 0.00 0.00",
         "1E15 1.00 0.08 0.16 0.00"},
    };
}

class TableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableTest, CaptionsAndCellsAreTheFiguresAsComputeWritesThem) {
    const TableCase& c = GetParam();
    const ReportFigures figures(c.counts, NumberText(c.separator));
    // The empty braces leave every heading line blank; the heading has tests of its own.
    const ReportContent page = DescribeReport(figures, {}, "9.9.9");

    EXPECT_EQ(page.gradeTable[0].caption, "Бал");
    EXPECT_EQ(page.gradeTable[0].cells, Cells("1 2 3 4 5 6 7 8 9 10 11 12"));
    EXPECT_EQ(page.gradeTable[1].caption, "Кількість учнів");
    EXPECT_EQ(page.gradeTable[1].cells, Cells(c.countCells));
    EXPECT_EQ(page.gradeTable[2].caption, "Відсотки");
    EXPECT_EQ(page.gradeTable[2].cells, Cells(c.shareCells));

    const char* const names[] = {"Початковий", "Середній", "Достатній", "Високий"};
    const char* const grades[] = {"1–3", "4–6", "7–9", "10–12"};
    for (int level = 0; level < 4; ++level) {
        const LevelRow& row = page.levelTable[level];
        EXPECT_EQ(row.cells[0], names[level]);
        EXPECT_EQ(row.cells[1], grades[level]);
        EXPECT_EQ(row.cells[2], Cells(c.levelCounts)[level]);
        EXPECT_EQ(row.cells[3], Cells(c.levelShares)[level]);
        // The swatch must follow the level order of kReportLevelColours, as the chart's bars do,
        // or the table would no longer serve as the chart's key.
        EXPECT_EQ(row.colour, kReportLevelColours[level]);
    }

    // The five values are gathered first and compared as one list, so a missing or swapped measure
    // shows in a single failure.
    std::vector<std::string> values;
    for (const SummaryRow& row : page.summary)
        values.push_back(row.value);
    EXPECT_EQ(values, Cells(c.summary));
}

INSTANTIATE_TEST_SUITE_P(CountSets, TableTest, ::testing::ValuesIn(TableCases()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "one grade" becomes "one_grade". The cast
                             // matters because isalnum is undefined for a negative char.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(ReportContent, EachMeasureSaysHowItIsComputedWithTheLocalesSeparator) {
    for (const char32_t separator : {U'.', U','}) {
        const ReportContent page =
            DescribeReport(ReportFigures(WorkedExample(), NumberText(separator)), {}, "1.0.0");
        // Only the fractional weights carry the separator; the whole weight 1 is written alike in
        // both.
        const std::string weights = separator == U',' ? "(0,16·П + 0,36·С + 0,64·Д + 1·В) ÷ N"
                                                      : "(0.16·П + 0.36·С + 0.64·Д + 1·В) ÷ N";
        const std::pair<const char*, std::string> rows[] = {
            {"Писали роботу (учнів)", "N = c₁ + c₂ + … + c₁₂"},
            {"Середній бал", "(1·c₁ + 2·c₂ + … + 12·c₁₂) ÷ N"},
            {"Коефіцієнт результативності", "середній бал ÷ 12"},
            {"Коефіцієнт навченості", weights},
            {"Коефіцієнт якості", "(7·c₇ + 8·c₈ + … + 12·c₁₂) ÷ (12·N)"},
        };
        for (std::size_t r = 0; r < std::size(rows); ++r) {
            EXPECT_EQ(page.summary[r].caption, rows[r].first);
            EXPECT_EQ(page.summary[r].formula, rows[r].second);
        }
        EXPECT_EQ(page.credit, "Складено програмою «Балограф» 1.0.0");
        // Checks only that the footnote mentions the four letters the weights formula uses,
        // leaving its wording free.
        EXPECT_NE(page.footnote.find("П, С, Д, В"), std::string::npos);
    }
}

// Each case fixes the step and the top from its largest share. For 43.3 a step of 5 would need
// nine steps, over the limit of six, so the step is 10 and the top 50. Twelve equal counts give a
// level share of exactly 25, which must be the top itself with no further step above it.
TEST(ReportContent, BarsAreTheSharesWithTheirTextsOnAnAxisOfRoundSteps) {
    const struct {
        GradeCount counts;
        double gradeStep, gradeTop, levelStep, levelTop;
    } cases[] = {
        {WorkedExample(), 5, 20, 10, 50},                         // largest 20 and 43.3
        {{0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 20, 100, 20, 100}, // one grade: 100
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 5, 20, 10, 50}, // 15.4 and 42.3
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2, 10, 5, 25},     // 8.33 and 25 exactly
    };
    for (const auto& c : cases) {
        const ReportFigures figures(c.counts, NumberText(U'.'));
        const ReportContent page = DescribeReport(figures, {}, "1.0.0");
        const BarChart& grades = page.gradeChart;
        // An assertion, not an expectation: it leaves the test before the loop could index past a
        // shorter list.
        ASSERT_EQ(grades.bars.size(), 12u);
        for (int g = 1; g <= 12; ++g) {
            const ChartBar& bar = grades.bars[g - 1];
            // Steps through the enum by number, so the twelve grade shares must stay consecutive
            // in GradeResult, in grade order. The level shares below rely on the same.
            const auto share = static_cast<GradeResult>(int(GradeResult::GradeShare1) + g - 1);
            EXPECT_EQ(bar.value, figures.Value(share));
            EXPECT_EQ(bar.label, figures.Text(share));
            EXPECT_EQ(bar.category, std::to_string(g));
            EXPECT_EQ(bar.colour, kReportGradeBarColour);
        }
        const BarChart& levels = page.levelChart;
        ASSERT_EQ(levels.bars.size(), 4u);
        for (int level = 0; level < 4; ++level) {
            const auto share =
                static_cast<GradeResult>(int(GradeResult::LevelShareInitial) + level);
            EXPECT_EQ(levels.bars[level].value, figures.Value(share));
            EXPECT_EQ(levels.bars[level].colour, kReportLevelColours[level]);
            EXPECT_EQ(levels.bars[level].category, page.levelTable[level].cells[1]);
        }
        const std::pair<const ShareAxis&, std::pair<double, double>> axes[] = {
            {grades.axis, {c.gradeStep, c.gradeTop}}, {levels.axis, {c.levelStep, c.levelTop}}};
        for (const auto& [axis, expected] : axes) {
            EXPECT_EQ(axis.step, expected.first);
            EXPECT_EQ(axis.top, expected.second);
            // Both ends have a tick: a top of 20 in steps of 5 gives 20 / 5 + 1 = 5 of them, at 0,
            // 5, 10, 15 and 20.
            ASSERT_EQ(axis.ticks.size(), std::size_t(expected.second / expected.first) + 1);
            for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
                EXPECT_DOUBLE_EQ(axis.ticks[i].value, i * expected.first);
                // Tick labels take the form of a count, so a step reads "5 %" where a bar's label
                // has two decimals.
                EXPECT_EQ(axis.ticks[i].label, figures.Number(i * expected.first) + " %");
            }
        }
    }
}

// A blank line must vanish with its caption, and white space includes Unicode's: no-break, em and
// ideographic spaces and the line separator. The lines are given in the order school, group,
// subject, date, teacher.
TEST(ReportContent, TheHeadingKeepsTheFilledInLinesWithTheirWhiteSpaceRunTogether) {
    const struct {
        ReportHeadingLines lines;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {{}, {}},
        {{"Ліцей № 3", "7-А", "Математика", "12.03.2026", "О. П. Коваленко"},
         {{"Школа:", "Ліцей № 3"},
          {"Клас:", "7-А"},
          {"Предмет:", "Математика"},
          {"Дата:", "12.03.2026"},
          {"Учитель:", "О. П. Коваленко"}}},
        {{" ", "\t", "", "\n\r\v\f", "\u00A0\u3000"}, {}},
        {{"  Ліцей \t № 3 ", "", "Фізика\u2003\u2028і\u00A0астрономія", "", ""},
         {{"Школа:", "Ліцей № 3"}, {"Предмет:", "Фізика і астрономія"}}},
        // Not white space: a zero-width space, and a character beyond the first plane.
        {{"", "\u200B", "", "", "𝔸  𝔹"}, {{"Клас:", "\u200B"}, {"Учитель:", "𝔸 𝔹"}}},
    };
    for (const auto& c : cases) {
        const ReportContent page =
            DescribeReport(ReportFigures(WorkedExample(), NumberText()), c.lines, "1.0.0");
        ASSERT_EQ(page.heading.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(page.heading[i].caption, c.entries[i].first);
            EXPECT_EQ(page.heading[i].value, c.entries[i].second);
            // No case here fills in pupilsInClass, so the school is the only entry that may claim
            // a whole line.
            EXPECT_EQ(page.heading[i].ownLine, c.entries[i].first == "Школа:");
        }
    }
}

// The worked example's 30 pupils wrote; the heading says of how many on the roll.
TEST(ReportContent, PupilsInClassGiveTheShareThatWroteOnALineOfItsOwn) {
    // The typed number is read and written anew in the form of a count, so 3E3 appears as 3000 and
    // the spaces around 31 are gone. A blank line is no error and adds no entry.
    const struct {
        const char* line;
        char32_t separator;
        const char* value; // empty: no line in the heading
    } cases[] = {
        {"30", U'.', "30 з 30 (100.00 %)"},
        {" 31 ", U'.', "30 з 31 (96.80 %)"},
        {"35", U',', "30 з 35 (85,70 %)"},
        {"30,5", U',', "30 з 30,5 (98,40 %)"},
        {"3E3", U'.', "30 з 3000 (1.00 %)"},
        {"", U'.', ""},
        {" \t ", U'.', ""},
    };
    for (const auto& c : cases) {
        const ReportFigures figures(WorkedExample(), NumberText(c.separator));
        ReportHeadingLines lines{"Ліцей № 3", "7-А", "", "", "Коваленко"};
        lines.pupilsInClass = c.line;
        // The dialog's check must accept whatever the report accepts, blank lines included.
        EXPECT_EQ(PupilsInClassProblem(c.line, figures), "") << c.line;
        const std::vector<HeadingEntry> heading = DescribeReport(figures, lines, "1.0.0").heading;
        // An empty expected value means three entries: school, class and teacher. Otherwise the
        // pupils' entry comes fourth and last.
        if (*c.value == 0) {
            EXPECT_EQ(heading.size(), 3u) << c.line;
            continue;
        }
        ASSERT_EQ(heading.size(), 4u) << c.line;
        EXPECT_EQ(heading.back().caption, "Писали роботу:");
        EXPECT_EQ(heading.back().value, c.value);
        EXPECT_TRUE(heading.back().ownLine);
    }
}

TEST(ReportContent, PupilsInClassFewerThanWroteOrNoNumberAreRefused) {
    const ReportFigures figures(WorkedExample(), NumberText());
    // The number in brackets is the count of those who wrote, so this text holds only for the
    // worked example's 30 pupils.
    const std::string problem = "Учнів у класі має бути число, не менше, ніж писали роботу (30).";
    // Covers numbers below 30, words, a number with text behind it, a value too large for a
    // double, and nan. "30,5" is refused under the default NumberText, though the test above takes
    // it where the separator is a comma.
    for (const char* line : {"29", "0", "-30", "тридцять", "30 учнів", "30,5", "1e400", "nan"}) {
        EXPECT_EQ(PupilsInClassProblem(line, figures), problem) << line;
        // The same line must also stop DescribeReport, so a caller that skips the check still gets
        // no report.
        ReportHeadingLines lines;
        lines.pupilsInClass = line;
        EXPECT_THROW(DescribeReport(figures, lines, "1.0.0"), std::invalid_argument) << line;
    }
}

TEST(ReportContent, AKeptHeadingLineIsCutWithoutSplittingACharacter) {
    // Exactly 300 units, as this letter takes one UTF-16 unit. The double-struck letters below
    // take two each, a surrogate pair.
    const std::u16string limit(kLongestKeptHeadingLine, u'ї');
    // With 299 letters and a pair, the limit falls inside the pair, so the cut moves back to 299.
    // With 298 letters the pair ends exactly at 300 and is kept whole, and what follows it is
    // dropped.
    const struct {
        std::u16string line;
        std::size_t kept;
    } cases[] = {
        {u"", 0},
        {u"7-А", 3},
        {limit, kLongestKeptHeadingLine},
        {limit + u"ї", kLongestKeptHeadingLine},
        // A character beyond the first plane across the limit goes whole.
        {limit.substr(1) + u"𝔸", kLongestKeptHeadingLine - 1},
        {limit.substr(2) + u"𝔸ї", kLongestKeptHeadingLine},
        {limit.substr(2) + u"𝔸𝔹", kLongestKeptHeadingLine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeptHeadingLineLength(c.line), c.kept) << c.line.size();
}

TEST(ReportContent, CountsComputeCannotTakeMakeNoReport) {
    // Twelve zero counts make N zero, and the mean and the shares divide by N. The error comes
    // from the constructor, so no half-filled figures can exist.
    EXPECT_THROW(ReportFigures(GradeCount{}, NumberText()), ArithmeticError);
}

// --- The clipboard ----------------------------------------------------------------------

TEST(ReportTable, IsAHeaderThenEachCountAndResultWithItsCaption) {
    const ReportFigures figures(WorkedExample(), NumberText(U','));
    const std::vector<std::string> lines = Split(ReportPlainText(figures), '\n');
    ASSERT_EQ(lines.size(), 1 + 12 + kGradeResultCount);
    EXPECT_EQ(lines[0], "показник\tзначення");
    const test_tables::WorkedExample& e = test_tables::Example();
    EXPECT_EQ(lines[1], "кількість учнів, бал 1\t" + e.countTexts[0]);
    EXPECT_EQ(lines[12], "кількість учнів, бал 12\t" + e.countTexts[11]);
    EXPECT_EQ(lines[13], "відсотки, бал 1\t" + e.Text("grade_share_1", ","));
    EXPECT_EQ(lines[29], "писали роботу\t" + e.Text("pupil_total", ","));
    EXPECT_EQ(lines[34], "середній бал\t" + e.Text("mean_grade", ","));
    EXPECT_EQ(lines.back(), "коефіцієнт якості\t" + e.Text("quality_coefficient", ","));
    // Split hides the final newline, so it is checked on the text itself.
    EXPECT_EQ(ReportPlainText(figures).back(), '\n');
}

// Reads the cells back out of the HTML and compares them with the text form split at newlines and
// tabs, header included. The second count set adds a very large and a fractional value.
TEST(ReportTable, TheHtmlTableHoldsTheSameRowsAsTheText) {
    for (const GradeCount& counts :
         {WorkedExample(), GradeCount{1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3.25}}) {
        const ReportFigures figures(counts, NumberText(U','));
        const std::string html = ReportHtml(figures);
        EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        // Takes th and td cells alike, with or without attributes; group 1 is the content. It is
        // compared without undoing the escapes, which works as long as no caption or value needs
        // one.
        const std::regex cell("<t[hd][^>]*>([^<]*)</t[hd]>");
        std::vector<std::string> cells;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), cell);
             it != std::sregex_iterator(); ++it)
            cells.push_back((*it)[1]);
        std::vector<std::string> expected;
        for (const std::string& line : Split(ReportPlainText(figures), '\n'))
            for (const std::string& text : Split(line, '\t'))
                expected.push_back(text);
        EXPECT_EQ(cells, expected);
    }
}

// The worked example's two forms, byte for byte, as the shared files beside the tables hold
// them: the page's clipboard test reads them back from the browser against these files.
TEST(ReportTable, TheWorkedExampleIsTheSharedClipboardFiles) {
    // These files use a decimal point, unlike the comma in the tests above. Any change to the
    // markup, a caption or a line end needs the files changed with it.
    const ReportFigures figures(WorkedExample(), NumberText(U'.'));
    EXPECT_EQ(ReportPlainText(figures), test_tables::ReadFile("worked_example_clipboard.txt"));
    EXPECT_EQ(ReportHtml(figures), test_tables::ReadFile("worked_example_clipboard.html"));
}

} // namespace
} // namespace balohraf::testing
