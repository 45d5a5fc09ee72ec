// The page's layout with a measure of fixed proportions: everything on the page, the bars as
// high as their shares on one base, the heading's lines in their places, and the signature
// below however high the footnote wraps.
#include "report_layout.h"

#include "test_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace balohraf::testing {
namespace {

const GradeCount& WorkedExample() {
    return test_tables::Example().counts;
}

// Half an em per byte; the footnote as high as it is told.
class FixedMeasure : public TextMeasure {
public:
    explicit FixedMeasure(double wrapped = 30) : wrapped_(wrapped) {}
    // Counts UTF-8 bytes, so a Cyrillic letter is a full em wide: "Клас:" is 9 bytes, 45 at 10
    // points.
    double Width(std::string_view text, const PageFont& font) const override {
        return 0.5 * font.points * double(text.size());
    }
    // Ignores text, font and box, so a test sets the footnote's height directly.
    double WrappedHeight(std::string_view, const PageFont&, const PageBox&) const override {
        return wrapped_;
    }

private:
    double wrapped_;
};

// Takes counts the whole way to page items: figures with a decimal comma, then the content, then
// the layout. Texts looked up in the result must be written with that comma.
std::vector<PageItem> Page(const GradeCount& counts, const ReportHeadingLines& heading = {},
                           double wrapped = 30) {
    const ReportContent content =
        DescribeReport(ReportFigures(counts, NumberText(U',')), heading, "1.0.0");
    return LayOutReport(content, FixedMeasure(wrapped));
}

// Copies the items of one kind in page order, which the tests rely on when they take the first or
// second.
template <class Item> std::vector<Item> All(const std::vector<PageItem>& items) {
    std::vector<Item> found;
    for (const PageItem& item : items)
        if (const auto* one = std::get_if<Item>(&item)) found.push_back(*one);
    return found;
}

// The first exact match, or null. The pointer goes into the caller's vector, which must outlive
// it.
const PageText* FindText(const std::vector<PageText>& texts, std::string_view text) {
    const auto it =
        std::find_if(texts.begin(), texts.end(), [&](const PageText& t) { return t.text == text; });
    return it == texts.end() ? nullptr : &*it;
}

// Edges count as on the page, and so does a box of no width or height.
bool OnPage(const PageBox& box) {
    return box.x >= 0 && box.y >= 0 && box.width >= 0 && box.height >= 0 &&
           box.x + box.width <= kReportPageWidth && box.y + box.height <= kReportPageHeight;
}

TEST(ReportLayout, EverythingLiesOnThePageForEveryCountSet) {
    // An ordinary set, one where grade 7 has every pupil and the other shares are zero, and one
    // whose huge counts strain the widths.
    const GradeCount sets[] = {WorkedExample(),
                               {0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0},
                               {1e15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1e300}};
    const ReportHeadingLines full{"Ліцей № 3", "7-А", "Математика", "12.03.2026", "Коваленко"};
    for (const GradeCount& counts : sets) {
        const std::vector<PageItem> items = Page(counts, full);
        for (const PageText& text : All<PageText>(items))
            EXPECT_TRUE(OnPage(text.box)) << text.text;
        for (const PageRect& rect : All<PageRect>(items))
            EXPECT_TRUE(OnPage(rect.box)) << rect.box.x << ", " << rect.box.y;
        // A line's ends may come in either order, so its box starts at the smaller coordinates; a
        // level line gives a box of height 0.
        for (const PageLine& line : All<PageLine>(items))
            EXPECT_TRUE(OnPage({std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                                std::abs(line.x2 - line.x1), std::abs(line.y2 - line.y1)}));
    }
}

// The heading's longest form, every line and the pupils on the roll, still leaves the page whole.
TEST(ReportLayout, TheHeadingWithPupilsInClassStaysOnThePage) {
    ReportHeadingLines full{"Ліцей № 3", "7-А", "Математика", "12.03.2026", "Коваленко"};
    full.pupilsInClass = "1E300";
    const std::vector<PageItem> items = Page({1e15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1e300}, full);
    // Shows that the pupils' line was really laid out; without it the bounds checks would pass on
    // a page that left it out.
    bool said = false;
    for (const PageText& text : All<PageText>(items)) {
        EXPECT_TRUE(OnPage(text.box)) << text.text;
        said = said || text.text == "Писали роботу:";
    }
    EXPECT_TRUE(said);
    for (const PageRect& rect : All<PageRect>(items))
        EXPECT_TRUE(OnPage(rect.box)) << rect.box.x << ", " << rect.box.y;
}

// The outlined rectangles of a colour, left to right.
std::vector<PageBox> Bars(const std::vector<PageItem>& items, Rgb colour) {
    std::vector<PageBox> bars;
    // The outline is required as well as the fill. Nothing is sorted: the boxes keep the order of
    // the page's items.
    for (const PageRect& rect : All<PageRect>(items))
        if (rect.fill == colour && rect.outline) bars.push_back(rect.box);
    return bars;
}

TEST(ReportLayout, BarsStandOnOneBaseAsHighAsTheirShares) {
    const GradeCount counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<PageItem> items = Page(counts);
    const std::vector<PageBox> grades = Bars(items, kReportGradeBarColour);
    ASSERT_EQ(grades.size(), 12u);
    for (int g = 1; g <= 12; ++g) {
        const PageBox& bar = grades[g - 1];
        // The total of 78 cancels out in the ratio: grade 6 must be 6/12, half as high as grade
        // 12.
        EXPECT_NEAR(bar.height / grades[11].height, g / 12.0, 1e-12) << g;
        EXPECT_DOUBLE_EQ(bar.y + bar.height, grades[0].y + grades[0].height);
        if (g > 1) {
            EXPECT_GT(bar.x, grades[g - 2].x + grades[g - 2].width);
        }
    }
    // A level's swatch in the table is a square of its colour; its bar is the taller one.
    const double levelShares[] = {6, 15, 24, 33};
    double base = 0;
    for (int level = 0; level < 4; ++level) {
        const std::vector<PageBox> areas = Bars(items, kReportLevelColours[level]);
        ASSERT_EQ(areas.size(), 2u) << level;
        // The swatch comes first among the items and the bar second, so index 1 depends on the
        // table being laid out before the chart.
        const PageBox& bar = areas[1];
        EXPECT_NEAR(bar.height / Bars(items, kReportLevelColours[3])[1].height,
                    levelShares[level] / 33, 1e-12);
        // The first level has no earlier base to compare with; each later one is held to the level
        // before it.
        if (level) {
            EXPECT_DOUBLE_EQ(bar.y + bar.height, base);
        }
        base = bar.y + bar.height;
        EXPECT_GT(bar.y, grades[0].y + grades[0].height); // below the grade chart
    }
}

TEST(ReportLayout, AZeroShareHasNoBarButItsLabelOnTheBase) {
    const std::vector<PageItem> items = Page({0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0});
    EXPECT_EQ(Bars(items, kReportGradeBarColour).size(), 1u);
    const std::vector<PageText> texts = All<PageText>(items);
    // Matched by text and alignment together, so a "0,00" aligned otherwise is not counted. Grade
    // 7 fills one level, leaving three at zero.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const PageText& t) {
                                return t.text == "0,00" && t.vertical == VerticalAlign::Bottom;
                            }),
              11 + 3); // eleven grades and three levels
}

TEST(ReportLayout, TheSchoolHasALineOfItsOwnTheOthersGoTwoToALine) {
    struct Place {
        const char* caption;
        int line, column; // line below the title, left or right half
    };
    const struct {
        // The places are listed in reading order, because the last one gives the number of lines.
        // An empty field leaves no gap: without a subject the date moves up beside the class.
        ReportHeadingLines lines;
        std::vector<Place> places;
    } cases[] = {
        {{"Ліцей", "7-А", "Фізика", "12.03.2026", "Коваленко"},
         {{"Школа:", 0, 0},
          {"Клас:", 1, 0},
          {"Предмет:", 1, 1},
          {"Дата:", 2, 0},
          {"Учитель:", 2, 1}}},
        {{"", "7-А", "", "12.03.2026", "Коваленко"},
         {{"Клас:", 0, 0}, {"Дата:", 0, 1}, {"Учитель:", 1, 0}}},
        {{"Ліцей", "", "", "", "Коваленко"}, {{"Школа:", 0, 0}, {"Учитель:", 1, 0}}},
        {{}, {}},
    };
    // With 50 off each side, column 1 starts at 50 + half, the middle of the page.
    const double half = (kReportPageWidth - 100) / 2;
    for (const auto& c : cases) {
        const std::vector<PageItem> items = Page(WorkedExample(), c.lines);
        const std::vector<PageText> texts = All<PageText>(items);
        const PageText* title = FindText(texts, kReportTitle);
        ASSERT_NE(title, nullptr);
        for (const Place& place : c.places) {
            const PageText* text = FindText(texts, place.caption);
            ASSERT_NE(text, nullptr) << place.caption;
            EXPECT_DOUBLE_EQ(text->box.y, title->box.y + 28 + 15 * place.line) << place.caption;
            EXPECT_DOUBLE_EQ(text->box.x, 50 + place.column * half) << place.caption;
        }
        // The rule under the heading: below its last line.
        const int lines = c.places.empty() ? 0 : c.places.back().line + 1;
        // The heading's rule must be the first line item on the page. Three heading lines put it
        // 28 + 45 + 4 = 77 below the title's top, an empty heading 32.
        const PageLine rule = All<PageLine>(items).front();
        EXPECT_DOUBLE_EQ(rule.y1, title->box.y + 28 + 15 * lines + 4);
    }
}

TEST(ReportLayout, AValueCutShortIsElidedAndANumberShrunk) {
    const std::vector<PageText> texts =
        All<PageText>(Page(WorkedExample(), {"Ліцей", "", "", "", ""}));
    EXPECT_EQ(FindText(texts, "Ліцей")->fit, TextFit::Elide);
    // A number with its end cut off could be read as another number, so it has to shrink instead.
    EXPECT_EQ(FindText(texts, test_tables::Example().Text("mean_grade", ","))->fit,
              TextFit::Shrink);
}

TEST(ReportLayout, TheSignatureFollowsTheFootnotesWrappedHeight) {
    const auto signatureY = [](double wrapped) {
        const std::vector<PageText> texts = All<PageText>(Page(WorkedExample(), {}, wrapped));
        // The footnote is looked up by the text of a second report, so it must not vary with the
        // separator or the last argument.
        const PageText* footnote = FindText(
            texts, DescribeReport(ReportFigures(WorkedExample(), NumberText()), {}, "").footnote);
        // ASSERT_NE would not compile here: it returns nothing, and this lambda returns a value.
        EXPECT_NE(footnote, nullptr);
        EXPECT_EQ(footnote->fit, TextFit::Wrap);
        return FindText(texts, "Підпис учителя:")->box.y;
    };
    // Whatever else stands above the signature cancels out, leaving 45 - 20 = 25.
    EXPECT_DOUBLE_EQ(signatureY(45) - signatureY(20), 25);
}

} // namespace
} // namespace balohraf::testing
