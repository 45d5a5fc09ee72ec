// Where everything the report says goes on its page: one A4 page in points, as a list of
// texts, rectangles and lines that a renderer draws in order. The few places that depend on
// how wide a text is ask the renderer's own measure, so every renderer lays out its fonts.
#pragma once

#include "report_content.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace balohraf {

// A4 portrait, in points.
inline constexpr double kReportPageWidth = 595, kReportPageHeight = 842;

enum class FontWeight { Normal, DemiBold, Bold };

// A sans-serif face (Noto Sans, else Liberation Sans) at a size in points.
struct PageFont {
    double points;
    FontWeight weight = FontWeight::Normal;
};

struct PageBox {
    double x, y, width, height;
};

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Centre, Bottom };

enum class TextFit {
    Shrink, // one line; the font made smaller until it fits the box's width: a number keeps
            // every digit
    Elide,  // one line, cut short with an ellipsis where it is wider than the box
    Wrap,   // words wrapped at the box's width from its top, left-aligned
};

struct PageText {
    PageBox box;
    HorizontalAlign horizontal;
    VerticalAlign vertical;
    std::string text;
    PageFont font;
    Rgb colour;
    TextFit fit = TextFit::Shrink;
};

struct PageRect {
    PageBox box;
    Rgb fill;
    std::optional<Rgb> outline; // none: no outline
    double outlineWidth = 0.5;
};

struct PageLine {
    double x1, y1, x2, y2;
    Rgb colour;
    double width = 0.5; // flat ends
};

using PageItem = std::variant<PageText, PageRect, PageLine>;

// A renderer's measure of its fonts, in points.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The advance of a text on one line.
    virtual double Width(std::string_view text, const PageFont& font) const = 0;
    // The height a text takes wrapped as TextFit::Wrap draws it in the box.
    virtual double WrappedHeight(std::string_view text, const PageFont& font,
                                 const PageBox& box) const = 0;
};

std::vector<PageItem> LayOutReport(const ReportContent& content, const TextMeasure& measure);

} // namespace balohraf
