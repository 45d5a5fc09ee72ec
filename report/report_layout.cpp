/*
 * Turns the report's data into one page's list of texts, rectangles and lines, working down from
 * the top margin. LayOutReport makes a short-lived Layout and takes the list from it. Each section
 * method is given the y it starts at, appends its items to the shared list and returns the y where
 * the next part may follow. Only the credit line and its rule are placed from the page's bottom.
 * List order is drawing order, so a fill is added before the text that lies on it.
 */
#include "report_layout.h"

#include <algorithm>

namespace balohraf {

namespace {

// Margins.
constexpr double kLeft = 50, kRight = 50, kTop = 46, kBottom = 40;

// kRule draws the tables' top and bottom edges and the charts' zero lines, kGrid the fainter lines
// between them. kInk is the default text colour.
constexpr Rgb kInk{0x1A, 0x1A, 0x1A};
constexpr Rgb kMuted{0x5F, 0x5F, 0x5F};
constexpr Rgb kRule{0x9A, 0x9A, 0x9A};
constexpr Rgb kGrid{0xDD, 0xDD, 0xDD};
constexpr Rgb kHeaderFill{0xEC, 0xEF, 0xF3};
constexpr Rgb kBarOutline{0x26, 0x26, 0x26};

using H = HorizontalAlign;
using V = VerticalAlign;

// Keeps references to the content and the measure, so both must outlive it. The items copy their
// texts, so the finished list depends on neither.
class Layout {
public:
    Layout(const ReportContent& content, const TextMeasure& measure)
        : content_(content), measure_(measure), width_(kReportPageWidth - kLeft - kRight) {}

    // Callable only on an rvalue, because it moves the list out and leaves the object spent. Each
    // y comes from the call before, so the calls must stay in page order; the added 12, 16 and 30
    // are the gaps between parts.
    std::vector<PageItem> Items() && {
        double y = kTop;
        y = Heading(y);
        y = Section(y, content_.gradesTitle);
        y = GradeTable(y);
        y = GradeChart(y + 12);
        y = Section(y + 16, content_.levelsTitle);
        y = Levels(y);
        y = Section(y + 16, content_.summaryTitle);
        y = Summary(y);
        Footer(y + 30);
        return std::move(items_);
    }

private:
    // Calls that name no fit get Shrink; only the typed heading values ask for Elide and the
    // footnote for Wrap.
    void Text(const PageBox& box, H h, V v, const std::string& text, PageFont font,
              Rgb colour = kInk, TextFit fit = TextFit::Shrink) {
        items_.push_back(PageText{box, h, v, text, font, colour, fit});
    }
    void Rect(const PageBox& box, Rgb fill, std::optional<Rgb> outline = {},
              double outlineWidth = 0.5) {
        items_.push_back(PageRect{box, fill, outline, outlineWidth});
    }
    void Line(double x1, double y1, double x2, double y2, Rgb colour, double width = 0.5) {
        items_.push_back(PageLine{x1, y1, x2, y2, colour, width});
    }

    double Heading(double y) {
        Text({kLeft, y, width_, 22}, H::Left, V::Centre, content_.title, {16, FontWeight::Bold});
        y += 28;
        const PageFont label{9.5, FontWeight::DemiBold};
        const PageFont value{9.5};
        // The school on a line of its own, the others two to a line.
        int column = 0;
        // column counts the halves used on the current line, and 2 means it is full. With a school
        // and four other entries, the school sets 2, the next entry moves down 15 and takes the
        // left half, the one after takes the right, and so on: three lines, 45 points.
        for (const HeadingEntry& line : content_.heading) {
            const bool whole = line.ownLine;
            if (whole || column == 2) {
                // Moves down only when something already stands on the line, so the first entry
                // stays at the starting y and an own-line entry closes a half-filled line.
                if (column) y += 15;
                column = 0;
            }
            const double columnWidth = whole ? width_ : width_ / 2;
            const double x = kLeft + column * width_ / 2;
            // The caption's measured width places the value right behind it in whatever font the
            // renderer uses.
            const double captionWidth = measure_.Width(line.caption, label) + 4;
            Text({x, y, captionWidth, 14}, H::Left, V::Centre, line.caption, label, kMuted);
            // The 8 points taken off keep a value in the left half clear of the caption in the
            // right half.
            Text({x + captionWidth, y, columnWidth - captionWidth - 8, 14}, H::Left, V::Centre,
                 line.value, value, kInk, TextFit::Elide);
            column = whole ? 2 : column + 1;
        }
        // The last line has not been counted yet, whether full or half full. An empty heading adds
        // nothing, and the rule follows the title directly.
        if (column) y += 15;
        y += 4;
        Line(kLeft, y, kLeft + width_, y, kInk, 1.0);
        return y + 12;
    }

    double Section(double y, const std::string& title) {
        Text({kLeft, y, width_, 16}, H::Left, V::Centre, title, {11.5, FontWeight::Bold});
        return y + 20;
    }

    // Grade table and chart share one grid: a caption column, then one column per grade.
    static constexpr double kCaptionColumn = 104;
    // The usable width is 595 - 50 - 50 = 495, so a grade gets (495 - 104) / 12 = 32.58 points.
    // Grade 1 starts at x = 154 and grade 12 ends at the right margin, 545.
    double GradeColumn() const { return (width_ - kCaptionColumn) / 12; }
    double GradeX(int grade) const { return kLeft + kCaptionColumn + GradeColumn() * (grade - 1); }

    // Each of the three rows must hold at least twelve cells, as they are read by grade - 1.
    double GradeTable(double y) {
        constexpr double row = 17;
        const PageFont caption{8.5, FontWeight::DemiBold};
        const PageFont number{8.5};
        Rect({kLeft, y, width_, row}, kHeaderFill);
        for (int r = 0; r < 3; ++r) {
            const double top = y + r * row;
            const TableRow& cells = content_.gradeTable[r];
            Text({kLeft + 4, top, kCaptionColumn - 8, row}, H::Left, V::Centre, cells.caption,
                 caption);
            for (int g = 1; g <= 12; ++g)
                Text({GradeX(g) + 2, top, GradeColumn() - 4, row}, H::Centre, V::Centre,
                     cells.cells[g - 1], r == 0 ? caption : number);
        }
        for (int r = 0; r <= 3; ++r)
            Line(kLeft, y + r * row, kLeft + width_, y + r * row, r == 0 || r == 3 ? kRule : kGrid);
        for (int g = 1; g <= 12; ++g)
            Line(GradeX(g), y, GradeX(g), y + 3 * row, kGrid);
        return y + 3 * row;
    }

    // Bars from a base line up to value / top of the height, with the axis's steps as grid
    // lines and labels left of `axisRight`.
    void Axis(const ShareAxis& axis, double axisRight, double left, double right, double base,
              double height) {
        // axis.top must be above zero, since heights are divided by it. With a top of 20 and a
        // height of 130, the tick at 5 lies 130 * 5 / 20 = 32.5 points above the base.
        for (const AxisTick& tick : axis.ticks) {
            const double y = base - height * tick.value / axis.top;
            Line(left, y, right, y, tick.value == 0 ? kRule : kGrid, tick.value == 0 ? 0.8 : 0.5);
            Text({axisRight - 40, y - 6, 36, 12}, H::Right, V::Centre, tick.label, {7}, kMuted);
        }
    }

    void Bar(const ChartBar& bar, double centre, double barWidth, double base, double height,
             double top) {
        // top must be the same one the axis was drawn with, or the bars would not match the grid
        // lines.
        const double h = height * (bar.value / top);
        // A share of zero gets no rectangle, so no outline lies on the base line, but its label is
        // still written.
        if (h > 0)
            Rect({centre - barWidth / 2, base - h, barWidth, h}, bar.colour, kBarOutline, 0.4);
        Text({centre - 30, base - h - 11, 60, 10}, H::Centre, V::Bottom, bar.label, {7}, kInk);
    }

    double GradeChart(double y) {
        Text({kLeft, y, width_, 12}, H::Left, V::Centre, content_.gradeChartCaption,
             {8.5, FontWeight::DemiBold}, kMuted);
        constexpr double height = 130;
        // The 26 points above the plot hold the 12-point caption and the label of a bar at full
        // height, whose box starts 11 above the bar, at y + 15.
        const double base = y + 26 + height;
        const BarChart& chart = content_.gradeChart;
        // The axis goes first so that the bars cover its grid lines.
        Axis(chart.axis, kLeft + kCaptionColumn, kLeft + kCaptionColumn, kLeft + width_, base,
             height);
        const PageFont label{8};
        for (int g = 1; g <= 12; ++g) {
            const double centre = GradeX(g) + GradeColumn() / 2;
            Bar(chart.bars[g - 1], centre, GradeColumn() * 0.62, base, height, chart.axis.top);
            Text({GradeX(g), base + 2, GradeColumn(), 11}, H::Centre, V::Centre,
                 chart.bars[g - 1].category, label, kMuted);
        }
        Text({kLeft, base + 2, kCaptionColumn - 4, 11}, H::Right, V::Centre,
             content_.gradeAxisCaption, label, kMuted);
        return base + 14;
    }

    double Levels(double y) {
        // The table on the left, the chart on the right.
        constexpr double row = 17;
        const double columns[] = {112, 44, 62, 62}; // level, grades, count, share
        const double tableWidth = columns[0] + columns[1] + columns[2] + columns[3];
        const PageFont caption{8.5, FontWeight::DemiBold};
        const PageFont number{8.5};
        const auto align = [](int c) { return c == 0 ? H::Left : H::Right; };
        Rect({kLeft, y, tableWidth, row}, kHeaderFill);
        double x = kLeft;
        for (int c = 0; c < 4; ++c) {
            Text({x + 4, y, columns[c] - 8, row}, align(c), V::Centre, content_.levelHeader[c],
                 caption);
            x += columns[c];
        }
        for (int level = 0; level < 4; ++level) {
            const double top = y + (level + 1) * row;
            const LevelRow& cells = content_.levelTable[level];
            // The swatch fills x + 4 to x + 12 of the first column, which is why that column's
            // text is indented by 16 below.
            Rect({kLeft + 4, top + 4.5, 8, 8}, cells.colour, kBarOutline, 0.4);
            x = kLeft;
            for (int c = 0; c < 4; ++c) {
                const double indent = c == 0 ? 16 : 4;
                Text({x + indent, top, columns[c] - indent - 4, row}, align(c), V::Centre,
                     cells.cells[c], c == 0 ? caption : number);
                x += columns[c];
            }
        }
        for (int r = 0; r <= 5; ++r)
            Line(kLeft, y + r * row, kLeft + tableWidth, y + r * row,
                 r == 0 || r == 5 ? kRule : kGrid);
        const double tableBottom = y + 5 * row;

        // The table ends at x = 330 and the plot starts at 382. The tick labels' boxes, from 338
        // to 374, fit in the 52 points between.
        const double chartLeft = kLeft + tableWidth + 52;
        const double chartRight = kLeft + width_;
        constexpr double height = 92;
        const double base = y + 14 + height;
        const BarChart& chart = content_.levelChart;
        Axis(chart.axis, chartLeft - 4, chartLeft, chartRight, base, height);
        const double slot = (chartRight - chartLeft) / 4;
        const PageFont label{8};
        for (int level = 0; level < 4; ++level) {
            const double centre = chartLeft + slot * (level + 0.5);
            Bar(chart.bars[level], centre, slot * 0.55, base, height, chart.axis.top);
            Text({centre - slot / 2, base + 2, slot, 11}, H::Centre, V::Centre,
                 chart.bars[level].category, label, kMuted);
        }
        // The table takes 5 * 17 = 85 points and the chart 14 + 92 + 14 = 120, so the chart
        // decides at these sizes. The maximum keeps the next section below both if either height
        // changes.
        return std::max(tableBottom, base + 14);
    }

    // Each measure with its value and how it is computed.
    double Summary(double y) {
        constexpr double row = 17;
        constexpr double captionWidth = 178, valueWidth = 56;
        const double formulaWidth = width_ - captionWidth - valueWidth;
        const PageFont caption{9, FontWeight::DemiBold};
        const PageFont number{9};
        const PageFont formula{8.5};
        // Lays out the header and the measures alike, so their columns stay aligned; only the
        // fonts and the last column's colour differ.
        const auto columns = [&](double top, const std::string& first, const std::string& value,
                                 const std::string& how, const PageFont& valueFont,
                                 const PageFont& howFont, Rgb howColour) {
            Text({kLeft + 4, top, captionWidth - 8, row}, H::Left, V::Centre, first, caption);
            Text({kLeft + captionWidth, top, valueWidth - 4, row}, H::Right, V::Centre, value,
                 valueFont);
            Text({kLeft + captionWidth + valueWidth + 16, top, formulaWidth - 20, row}, H::Left,
                 V::Centre, how, howFont, howColour);
        };
        Rect({kLeft, y, width_, row}, kHeaderFill);
        const auto& header = content_.summaryHeader;
        columns(y, header[0], header[1], header[2], caption, caption, kInk);
        for (int r = 0; r < 5; ++r) {
            const SummaryRow& line = content_.summary[r];
            columns(y + (r + 1) * row, line.caption, line.value, line.formula, number, formula,
                    kMuted);
        }
        for (int r = 0; r <= 6; ++r)
            Line(kLeft, y + r * row, kLeft + width_, y + r * row, r == 0 || r == 6 ? kRule : kGrid);
        y += 6 * row + 6;
        const PageBox note{kLeft, y, width_, 60};
        const PageFont noteFont{8};
        Text(note, H::Left, V::Top, content_.footnote, noteFont, kMuted, TextFit::Wrap);
        // The text, font and box must be those just drawn, as the signature is placed from this
        // height and not from the box's 60.
        return y + measure_.WrappedHeight(content_.footnote, noteFont, note);
    }

    // The teacher's signature below the last table, the program's line at the page's foot.
    void Footer(double y) {
        // The foot is fixed: bottom is 842 - 40 = 802, the rule lies at 790 and the credit between
        // 792 and 802, whatever the y passed in.
        const double bottom = kReportPageHeight - kBottom;
        const PageFont normal{9};
        const double label = measure_.Width(content_.signature, normal) + 6;
        Text({kLeft, y, label, 14}, H::Left, V::Bottom, content_.signature, normal, kMuted);
        Line(kLeft + label, y + 12, kLeft + label + 170, y + 12, kInk, 0.6);
        Line(kLeft, bottom - 12, kLeft + width_, bottom - 12, kRule);
        Text({kLeft, bottom - 10, width_, 10}, H::Right, V::Centre, content_.credit, {7}, kMuted);
    }

    const ReportContent& content_;
    const TextMeasure& measure_;
    double width_;
    std::vector<PageItem> items_;
};

} // namespace

std::vector<PageItem> LayOutReport(const ReportContent& content, const TextMeasure& measure) {
    return Layout(content, measure).Items();
}

} // namespace balohraf
