/*
 * Turns the computed results of a class's grades into the content of a report page: heading,
 * tables, chart bars with their axes, summary and closing texts. ReportFigures computes the
 * results and writes their texts once, and DescribeReport takes both from it, so a table cell and
 * the label of its bar agree. The heading lines come from the user and are simplified first. The
 * class size among them can be refused with std::invalid_argument, which PupilsInClassProblem
 * turns into a message for callers that want to check before describing the report.
 */
#include "report_content.h"

#include "errors.h"
#include "extended.h"
#include "utf.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace balohraf {

namespace {

// Counts on the twelve grade shares standing in a row in GradeResult: grade 7 is six past
// GradeShare1. The grade must be from 1 to 12.
constexpr GradeResult GradeShare(int grade) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::GradeShare1) + grade - 1);
}
// Levels count from 0, unlike grades, so the level is added without the minus one; the four
// enumerators must follow each other from the lowest level up.
constexpr GradeResult LevelCount(int level) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::LevelCountInitial) + level);
}
constexpr GradeResult LevelShare(int level) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::LevelShareInitial) + level);
}

// Indexed by level like kLevelGrades, kReportLevelColours and the level results, so the order has
// to be the same in all of them.
const char* const kLevelNames[4] = {"Початковий", "Середній", "Достатній", "Високий"};

std::string LevelGrades(int level) {
    const GradeRange grades = kLevelGrades[level];
    return std::to_string(grades.first) + "–" + std::to_string(grades.last);
}

// White space as the window's text fields count it: the ASCII controls tab to carriage
// return, and Unicode's space, line and paragraph separators.
bool IsSpace(char16_t unit) {
    // One UTF-16 unit is enough to decide, as none of these characters needs a surrogate pair;
    // surrogate halves fall through to the default and count as text.
    switch (unit) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x2028:
    case 0x2029:
    case 0x3000:
        return true;
    default:
        return (unit >= 0x09 && unit <= 0x0D) || (unit >= 0x2000 && unit <= 0x200A);
    }
}

// Picks the smallest step that needs at most six intervals to reach the tallest bar. For 37.5 the
// step 5 would need eight, so 10 is taken, with the top at 40 and ticks at 0, 10, 20, 30 and 40.
ShareAxis AxisFor(double largest, const ReportFigures& figures) {
    // Holds only if no step below fits, which takes a value above 150; a largest share of 100
    // already fits with step 20.
    ShareAxis axis{25.0, std::max(100.0, std::ceil(largest / 25.0) * 25.0), {}};
    for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0}) {
        // The small subtraction keeps a value that rounding left just above a multiple from adding
        // an empty interval. At least one interval remains, so bars that are all zero still get an
        // axis from 0 to 1.
        const double top = std::max(1.0, std::ceil(largest / step - 1e-9)) * step;
        if (top / step <= 6) {
            axis.step = step;
            axis.top = top;
            break;
        }
    }
    for (double value = 0; value <= axis.top + 1e-9; value += axis.step)
        axis.ticks.push_back({value, figures.Number(value) + " %"});
    return axis;
}

// Scales the axis to the tallest bar, not to 100 %, so low shares stay readable.
BarChart Chart(std::vector<ChartBar> bars, const ReportFigures& figures) {
    double largest = 0;
    for (const ChartBar& bar : bars)
        largest = std::max(largest, bar.value);
    return {AxisFor(largest, figures), std::move(bars)};
}

// The pupils on the roll a «Учнів у класі» line gives; none when it is blank. Throws
// std::invalid_argument with the dialog's words when it is not a number of pupils that can
// have written, as many or more than did.
std::optional<double> PupilsInClass(std::string_view line, const ReportFigures& figures) {
    const std::string simplified = SimplifiedLine(line);
    if (simplified.empty()) return std::nullopt;
    const double wrote = figures.Value(GradeResult::PupilTotal);
    // Below every possible count, so a text that fails to parse is refused by the same comparison
    // as a number that is too small.
    double pupils = -1;
    try {
        pupils = figures.Numbers().ParseCount(Utf8ToUtf16(simplified));
    } catch (const StatsError&) {
        // Not a number: said below, as a number too small is.
    }
    // Written as a negated comparison so that a NaN would be refused as well.
    if (!(pupils >= wrote))
        throw std::invalid_argument("Учнів у класі має бути число, не менше, ніж писали роботу (" +
                                    figures.Number(wrote) + ").");
    return pupils;
}

// Lists the filled lines in a fixed order and leaves out blank ones. An unacceptable class size
// throws from PupilsInClass and passes through to the caller.
std::vector<HeadingEntry> Heading(const ReportHeadingLines& heading, const ReportFigures& figures) {
    const struct {
        const char* label;
        const std::string& value;
    } lines[] = {
        {"Школа", heading.school}, {"Клас", heading.group},      {"Предмет", heading.subject},
        {"Дата", heading.date},    {"Учитель", heading.teacher},
    };
    std::vector<HeadingEntry> entries;
    for (const auto& line : lines) {
        std::string value = SimplifiedLine(line.value);
        if (value.empty()) continue;
        // The last member compares pointers, not texts: it is true just for the first row of
        // `lines`.
        entries.push_back(
            {std::string(line.label) + ":", std::move(value), line.label == lines[0].label});
    }
    // How many of the class wrote, with its share written as every share is: the division
    // first, then the multiplication by 100, rounded once to double.
    if (const std::optional<double> pupils = PupilsInClass(heading.pupilsInClass, figures)) {
        const double wrote = figures.Value(GradeResult::PupilTotal);
        const double share = StoreDouble(Extended(wrote) / Extended(*pupils) * 100);
        entries.push_back({"Писали роботу:",
                           figures.Number(wrote) + " з " + figures.Number(*pupils) + " (" +
                               Utf16ToUtf8(figures.Numbers().WriteFixed(share)) + " %)",
                           true});
    }
    return entries;
}

} // namespace

// The results are computed from the parameter, so they do not depend on the order in which the
// members are initialised. Counts are written in the general form and results in the fixed one,
// each text once.
ReportFigures::ReportFigures(const GradeCount& counts, NumberText numbers)
    : numbers_(numbers), counts_(counts), values_(ComputeAllGradeResults(counts)) {
    for (int grade = 1; grade <= 12; ++grade)
        countTexts_[grade - 1] = Number(Count(grade));
    for (std::size_t i = 0; i < kGradeResultCount; ++i)
        resultTexts_[i] = Utf16ToUtf8(numbers_.WriteFixed(values_[i]));
}

std::string ReportFigures::Number(double value) const {
    return Utf16ToUtf8(numbers_.WriteGeneral(value));
}

// Length in UTF-16 units. If the last unit that fits is the first half of a surrogate pair, it is
// dropped too, giving one less than the limit, so that the cut never leaves half a character.
std::size_t KeptHeadingLineLength(std::u16string_view line) {
    if (line.size() <= kLongestKeptHeadingLine) return line.size();
    const char16_t last = line[kLongestKeptHeadingLine - 1];
    const bool highSurrogate = last >= 0xD800 && last <= 0xDBFF;
    return kLongestKeptHeadingLine - (highSurrogate ? 1 : 0);
}

// Runs the same check as the heading does, so the two cannot disagree; an empty result means that
// the line is blank or acceptable.
std::string PupilsInClassProblem(std::string_view line, const ReportFigures& figures) {
    try {
        PupilsInClass(line, figures);
    } catch (const std::invalid_argument& problem) {
        return problem.what();
    }
    return {};
}

// Trims the line and makes each run of white space one plain space. A space is only remembered
// when met and written before the next other character, so leading and trailing ones vanish: "  7
// \t A " becomes "7 A".
std::string SimplifiedLine(std::string_view line) {
    std::u16string simplified;
    bool space = false;
    for (const char16_t unit : Utf8ToUtf16(line)) {
        if (IsSpace(unit)) {
            space = true;
            continue;
        }
        if (space && !simplified.empty()) simplified += u' ';
        space = false;
        simplified += unit;
    }
    return Utf16ToUtf8(simplified);
}

// Throws std::invalid_argument when the class size in the heading is not acceptable.
ReportContent DescribeReport(const ReportFigures& figures, const ReportHeadingLines& heading,
                             std::string_view programVersion) {
    ReportContent page;
    page.title = kReportTitle;
    page.heading = Heading(heading, figures);

    page.gradesTitle = "Розподіл оцінок";
    // Three rows start with their captions alone; the loop adds one cell to each per grade, which
    // keeps the columns aligned.
    page.gradeTable = {{{"Бал", {}}, {"Кількість учнів", {}}, {"Відсотки", {}}}};
    std::vector<ChartBar> gradeBars;
    for (int g = 1; g <= 12; ++g) {
        page.gradeTable[0].cells.push_back(std::to_string(g));
        page.gradeTable[1].cells.push_back(figures.CountText(g));
        page.gradeTable[2].cells.push_back(figures.Text(GradeShare(g)));
        // The bar's height comes from the unrounded value, its label from the same text as the
        // table cell.
        gradeBars.push_back({figures.Value(GradeShare(g)), figures.Text(GradeShare(g)),
                             kReportGradeBarColour, std::to_string(g)});
    }
    page.gradeChartCaption = "Частка учнів з кожним балом";
    page.gradeChart = Chart(std::move(gradeBars), figures);
    page.gradeAxisCaption = "бал";

    page.levelsTitle = "Рівні навчальних досягнень";
    page.levelHeader = {"Рівень", "Бали", "Кількість", "Відсотки"};
    std::vector<ChartBar> levelBars;
    for (int level = 0; level < 4; ++level) {
        page.levelTable[level] = {kReportLevelColours[level],
                                  {kLevelNames[level], LevelGrades(level),
                                   figures.Text(LevelCount(level)),
                                   figures.Text(LevelShare(level))}};
        levelBars.push_back({figures.Value(LevelShare(level)), figures.Text(LevelShare(level)),
                             kReportLevelColours[level], LevelGrades(level)});
    }
    page.levelChart = Chart(std::move(levelBars), figures);

    // Dividing by 100.0 keeps the fraction, so 64 hundredths are shown as 0.64 in the number
    // format of the report. The formula below thus follows the weights in the table.
    const auto weight = [&](int level) {
        return figures.Number(kLevelWeightHundredths[level] / 100.0);
    };
    const auto row = [&](const char* caption, GradeResult result, std::string formula) {
        return SummaryRow{caption, figures.Text(result), std::move(formula)};
    };
    page.summaryTitle = "Підсумкові показники";
    page.summaryHeader = {"Показник", "Значення", "Як обчислено"};
    // Apart from those weights the formulas are fixed texts, so a change to how a result is
    // computed has to be repeated here.
    page.summary = {
        row("Писали роботу (учнів)", GradeResult::PupilTotal, "N = c₁ + c₂ + … + c₁₂"),
        row("Середній бал", GradeResult::MeanGrade, "(1·c₁ + 2·c₂ + … + 12·c₁₂) ÷ N"),
        row("Коефіцієнт результативності", GradeResult::ResultCoefficient, "середній бал ÷ 12"),
        row("Коефіцієнт навченості", GradeResult::LearningCoefficient,
            "(" + weight(0) + "·П + " + weight(1) + "·С + " + weight(2) + "·Д + " + weight(3) +
                "·В) ÷ N"),
        row("Коефіцієнт якості", GradeResult::QualityCoefficient,
            "(7·c₇ + 8·c₈ + … + 12·c₁₂) ÷ (12·N)"),
    };
    // Describes the fixed number format in words, and so has to change together with it.
    page.footnote = "c₁ … c₁₂ — кількість учнів з балом 1 … 12; П, С, Д, В — кількість учнів на "
                    "початковому, середньому, достатньому і високому рівні. Відсоток рівня — "
                    "сума відсотків трьох його балів. Кожне число показано з трьома значущими "
                    "цифрами і двома знаками після коми.";

    page.signature = "Підпис учителя:";
    // The version is copied into a string first because a string_view cannot be joined to a
    // literal with +.
    page.credit = "Складено програмою «Балограф» " + std::string(programVersion);
    return page;
}

} // namespace balohraf
