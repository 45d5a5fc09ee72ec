// What the report a teacher hands in after a class test says, as data any renderer draws:
// the heading's lines, the tables' captions and cells, the charts' bars and axes, each
// measure with how it is computed, and the footnote. Texts are UTF-8.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf {

// One class test's counts and results, with the texts the window shows for them.
class ReportFigures {
public:
    // Computes with the same core as Compute and writes each result as Compute writes it into
    // its field; throws the core's error (and then there is no report) where Compute would
    // show it.
    ReportFigures(const GradeCount& counts, NumberText numbers);

    NumberText Numbers() const { return numbers_; }
    double Count(int grade) const { return counts_[grade - 1]; }
    double Value(GradeResult result) const { return ResultOf(values_, result); }
    // A count as the window writes one (the form a step leaves in the field).
    const std::string& CountText(int grade) const { return countTexts_[grade - 1]; }
    // A result as Compute writes it into its field.
    const std::string& Text(GradeResult result) const {
        return resultTexts_[static_cast<std::size_t>(result)];
    }
    // Any other number of the report, in the form a count is written.
    std::string Number(double value) const;

private:
    NumberText numbers_;
    GradeCount counts_;
    GradeResults values_;
    std::array<std::string, 12> countTexts_;
    std::array<std::string, kGradeResultCount> resultTexts_;
};

// The optional lines of the page's heading, as the teacher typed them.
struct ReportHeadingLines {
    std::string school, group, subject, date, teacher; // group: the class, "7-А"
    // «Учнів у класі»: pupils on the class's roll, a number as a count is typed; when given,
    // the heading says how many of them wrote («Писали роботу: 28 з 30 (93.33 %)»).
    std::string pupilsInClass = {};
};

// The caption of the heading dialog's line for ReportHeadingLines::pupilsInClass.
inline constexpr std::string_view kPupilsInClassCaption = "Учнів у класі";

// Why a «Учнів у класі» line cannot go into the report, in the words the heading dialog shows
// under the line (it then stays open); empty when the line is blank or a number of pupils not
// below those who wrote. DescribeReport throws std::invalid_argument with this text for such
// a line.
std::string PupilsInClassProblem(std::string_view line, const ReportFigures& figures);

// A heading line the program keeps for the next report is at most this many UTF-16 units:
// longer than any heading can show, and short enough that what is kept is always read back.
inline constexpr std::size_t kLongestKeptHeadingLine = 300;

// The length a kept heading line is cut to, when it is read and when it is kept: at most
// kLongestKeptHeadingLine units, a character never split in two.
std::size_t KeptHeadingLineLength(std::u16string_view line);

struct Rgb {
    std::uint8_t red, green, blue;

    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The colours of the four levels, Initial to High, on the page's chart and in its table:
// distinct to the common kinds of colour blindness and dark enough against white, each bar
// outlined as well.
inline constexpr std::array<Rgb, 4> kReportLevelColours = {{
    {0xCC, 0x33, 0x11}, // initial: red
    {0xEE, 0x77, 0x33}, // middle: orange
    {0x00, 0x77, 0xBB}, // sufficient: blue
    {0x00, 0x99, 0x88}, // high: teal
}};
// The bars of the twelve grade shares: a neutral slate, apart from every level colour.
inline constexpr Rgb kReportGradeBarColour = {0x4D, 0x5B, 0x6B};

// The page's title, also the PDF document's.
inline constexpr std::string_view kReportTitle = "Аналіз результатів контрольної роботи";

// A heading line the teacher filled in: "Школа:" and its words, white space run together.
struct HeadingEntry {
    std::string caption, value;
    bool ownLine; // the school; the others go two to a line
};

// The share axis: a round number of per cent at or above the largest share in at most six
// steps, a tick at each step from 0 up to the top.
struct AxisTick {
    double value;
    std::string label; // "20 %"
};
struct ShareAxis {
    double step, top;
    std::vector<AxisTick> ticks;
};

struct ChartBar {
    double value;      // per cent
    std::string label; // above the bar: the value as Compute writes it
    Rgb colour;
    std::string category; // below it: the grade or the level's grades
};

struct BarChart {
    ShareAxis axis;
    std::vector<ChartBar> bars;
};

struct TableRow {
    std::string caption;
    std::vector<std::string> cells;
};

struct LevelRow {
    Rgb colour;
    std::array<std::string, 4> cells; // level, grades, count, share
};

struct SummaryRow {
    std::string caption, value, formula;
};

struct ReportContent {
    std::string title;
    std::vector<HeadingEntry> heading;

    std::string gradesTitle;
    std::array<TableRow, 3> gradeTable; // grade, count, share; a cell per grade
    std::string gradeChartCaption;
    BarChart gradeChart;
    std::string gradeAxisCaption;

    std::string levelsTitle;
    std::array<std::string, 4> levelHeader;
    std::array<LevelRow, 4> levelTable;
    BarChart levelChart;

    std::string summaryTitle;
    std::array<std::string, 3> summaryHeader;
    std::array<SummaryRow, 5> summary;
    std::string footnote;

    std::string signature;
    std::string credit; // the program's line at the page's foot
};

ReportContent DescribeReport(const ReportFigures& figures, const ReportHeadingLines& heading,
                             std::string_view programVersion);

// A heading line as the page shows it: white space at either end dropped, each run of it
// inside one space; empty when it was blank.
std::string SimplifiedLine(std::string_view line);

} // namespace balohraf
