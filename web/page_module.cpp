// The page's side of the form model: one model whose view is the page's script. The script
// hands in what the user does through the exported functions; the model's writes, colours,
// Compute state and errors go out through the imported ones. An error box waits for its OK
// (Asyncify suspends the model there), so a Reset goes on after each box as on the desktop.
// The report is the report model's page, laid out with the page's faces as the script
// measures them and handed to the script as a list of items to draw; the clipboard's table
// comes from the same model, as the window's does. A pasted list of grades is described by
// the form's paste rule for the script's preview, and its counts written by the model on OK.
#include "application_title.h"
#include "form_model.h"
#include "grade_paste.h"
#include "report_content.h"
#include "report_layout.h"
#include "report_table.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The page's script: the view.
// clang-format off
EM_JS(void, balohraf_text_written, (int field, const char16_t* text, std::size_t length), {
    Module.view.textWritten(field, UTF16ToString(text, length * 2));
});
EM_JS(void, balohraf_colour_changed, (int field, const char* colour, std::size_t length), {
    Module.view.colourChanged(field, UTF8ToString(colour, length));
});
EM_JS(void, balohraf_compute_enabled_changed, (int enabled), {
    Module.view.computeEnabledChanged(enabled != 0);
});
// Resolves when the user has closed the box.
EM_ASYNC_JS(void, balohraf_show_error, (const char16_t* text, std::size_t length), {
    await Module.view.showError(UTF16ToString(text, length * 2));
});
// The lower case of text, by the browser's Unicode case mapping, written over it (the lower
// case of a UTF-16 text may be longer; the caller's buffer has room for three times as much).
EM_JS(std::size_t, balohraf_lower_case, (char16_t* text, std::size_t length, std::size_t room), {
    const lower = UTF16ToString(text, length * 2).toLowerCase();
    stringToUTF16(lower, text, room * 2 + 2);
    return Math.min(lower.length, room);
});
// The report's measure of the page's faces, in points; weight as CSS numbers it.
EM_JS(double, balohraf_text_width, (const char* text, std::size_t length, double points,
                                    int weight), {
    return Module.measure.width(UTF8ToString(text, length), points, weight);
});
EM_JS(double, balohraf_wrapped_height, (const char* text, std::size_t length, double points,
                                        int weight, double width), {
    return Module.measure.wrappedHeight(UTF8ToString(text, length), points, weight, width);
});
// clang-format on

namespace balohraf {
namespace {

class PageView final : public FormView {
public:
    void TextWritten(int field, std::u16string_view text) override {
        balohraf_text_written(field, text.data(), text.size());
    }
    void ColourChanged(int field, FieldColour colour) override {
        const std::string_view name = FieldColourName(colour);
        balohraf_colour_changed(field, name.data(), name.size());
    }
    void ComputeEnabledChanged(bool enabled) override {
        balohraf_compute_enabled_changed(enabled ? 1 : 0);
    }
    void ShowError(std::u16string_view message) override {
        const std::u16string box = WithFinalStop(message);
        balohraf_show_error(box.data(), box.size());
    }
};

PageView view;
FormModel model(view);
// Where the script writes the text it hands in.
std::u16string incoming;
// The clipboard's two forms of the last report made, UTF-8; empty when it could not be made.
std::string reportText, reportHtml;
// Why the last report, or the last paste's preview, could not be made.
std::u16string reportError;
// The last paste described: its texts for the script's preview, its grades for its OK.
std::optional<PastePreview> preview;

// --- The report -------------------------------------------------------------------------

// Keeps the message of the exception being handled for balohraf_show_report_error; only inside
// a catch block. One copy of the handling for every export that reports so.
[[gnu::noinline]] void KeepReportError() noexcept {
    ReportCurrentError([](std::u16string_view message) { reportError.assign(message); });
}

int CssWeight(FontWeight weight) {
    return weight == FontWeight::Bold ? 700 : weight == FontWeight::DemiBold ? 600 : 400;
}

class PageMeasure final : public TextMeasure {
public:
    double Width(std::string_view text, const PageFont& font) const override {
        return balohraf_text_width(text.data(), text.size(), font.points, CssWeight(font.weight));
    }
    double WrappedHeight(std::string_view text, const PageFont& font,
                         const PageBox& box) const override {
        return balohraf_wrapped_height(text.data(), text.size(), font.points,
                                       CssWeight(font.weight), box.width);
    }
};

// The figures of the report being made, from the counts as Compute reads them, and the
// heading's lines the script hands in.
std::optional<ReportFigures> figures;
// The heading's lines as the dialog orders them: school, class, subject, date, teacher and
// the pupils in the class.
std::array<std::string, 6> headingLines;
std::string laidOut, pupilsProblem;

// The items as JSON: texts, rectangles and lines, with colours as "#rrggbb". Numbers are
// written to a thousandth of a point, by hand: the C library's printf would weigh more than
// the rest of the report together.
class Json {
public:
    void Number(double value) {
        long long thousandths = std::llround(value * 1000);
        if (thousandths < 0) {
            out_ += '-';
            thousandths = -thousandths;
        }
        out_ += std::to_string(thousandths / 1000);
        const int fraction = int(thousandths % 1000);
        if (fraction) {
            out_ += '.';
            for (int unit = 100; unit && fraction % (unit * 10); unit /= 10)
                out_ += char('0' + fraction / unit % 10);
        }
    }
    void String(std::string_view text) {
        out_ += '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (byte < 0x20) {
                out_ += "\\u00";
                Hex(byte);
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    void Colour(Rgb colour) {
        out_ += "\"#";
        for (const std::uint8_t part : {colour.red, colour.green, colour.blue})
            Hex(part);
        out_ += '"';
    }
    void Key(std::string_view key) {
        if (out_.back() != '{' && out_.back() != '[') out_ += ',';
        String(key);
        out_ += ':';
    }
    void Point(double x, double y) {
        out_ += '[';
        Number(x);
        out_ += ',';
        Number(y);
        out_ += ']';
    }
    void Box(const PageBox& box) {
        out_ += '[';
        Number(box.x);
        out_ += ',';
        Number(box.y);
        out_ += ',';
        Number(box.width);
        out_ += ',';
        Number(box.height);
        out_ += ']';
    }
    std::string& Out() { return out_; }

private:
    void Hex(std::uint8_t byte) {
        out_ += "0123456789abcdef"[byte >> 4];
        out_ += "0123456789abcdef"[byte & 15];
    }

    std::string out_;
};

std::string ItemsJson(std::string_view title, const std::vector<PageItem>& items) {
    static constexpr const char* kHorizontal[] = {"left", "centre", "right"};
    static constexpr const char* kVertical[] = {"top", "centre", "bottom"};
    static constexpr const char* kFit[] = {"shrink", "elide", "wrap"};
    Json json;
    std::string& out = json.Out();
    out += '{';
    json.Key("width");
    json.Number(kReportPageWidth);
    json.Key("height");
    json.Number(kReportPageHeight);
    json.Key("title");
    json.String(title);
    json.Key("items");
    out += '[';
    for (const PageItem& item : items) {
        if (out.back() != '[') out += ',';
        out += '{';
        if (const auto* text = std::get_if<PageText>(&item)) {
            json.Key("kind");
            json.String("text");
            json.Key("box");
            json.Box(text->box);
            json.Key("horizontal");
            json.String(kHorizontal[static_cast<int>(text->horizontal)]);
            json.Key("vertical");
            json.String(kVertical[static_cast<int>(text->vertical)]);
            json.Key("text");
            json.String(text->text);
            json.Key("points");
            json.Number(text->font.points);
            json.Key("weight");
            json.Number(CssWeight(text->font.weight));
            json.Key("colour");
            json.Colour(text->colour);
            json.Key("fit");
            json.String(kFit[static_cast<int>(text->fit)]);
        } else if (const auto* rect = std::get_if<PageRect>(&item)) {
            json.Key("kind");
            json.String("rect");
            json.Key("box");
            json.Box(rect->box);
            json.Key("fill");
            json.Colour(rect->fill);
            if (rect->outline) {
                json.Key("outline");
                json.Colour(*rect->outline);
                json.Key("outlineWidth");
                json.Number(rect->outlineWidth);
            }
        } else {
            const auto& line = std::get<PageLine>(item);
            json.Key("kind");
            json.String("line");
            json.Key("from");
            json.Point(line.x1, line.y1);
            json.Key("to");
            json.Point(line.x2, line.y2);
            json.Key("colour");
            json.Colour(line.colour);
            json.Key("width");
            json.Number(line.width);
        }
        out += '}';
    }
    out += "]}";
    return std::move(out);
}

// The preview's texts by the script's numbers: the message when it holds no mark, its
// intro, the table's two captions, the absent and the skipped lines and the class's size;
// then from kPreviewCounts each grade's count, grade 1 first.
constexpr std::string PastePreview::*kPreviewTexts[] = {
    &PastePreview::nothing,      &PastePreview::intro,  &PastePreview::gradeCaption,
    &PastePreview::countCaption, &PastePreview::absent, &PastePreview::skipped,
    &PastePreview::classSize};
constexpr int kPreviewCounts = int(std::size(kPreviewTexts));

const std::string& PreviewText(int n) {
    return n < kPreviewCounts ? (*preview).*kPreviewTexts[n]
                              : preview->counts.at(std::size_t(n - kPreviewCounts));
}

} // namespace
} // namespace balohraf

using namespace balohraf;

extern "C" {

// Room for a text of `length` UTF-16 units (and its terminating zero) for the next call.
EMSCRIPTEN_KEEPALIVE char16_t* balohraf_text_buffer(std::size_t length) {
    incoming.assign(length + 1, u'\0');
    return incoming.data();
}

// The buffer's text as the last call left it.
EMSCRIPTEN_KEEPALIVE char16_t* balohraf_text() {
    return incoming.data();
}

// The decimal separator of the browser's language, as Intl.NumberFormat writes it: the text
// in the buffer.
EMSCRIPTEN_KEEPALIVE void balohraf_use_separator(std::size_t length) {
    model.SetNumbers(NumberText::FromLocaleSetting(std::u16string_view(incoming.data(), length)));
}

// The designed text of field n, from the buffer: loaded without any check.
EMSCRIPTEN_KEEPALIVE void balohraf_load(int field, std::size_t length) {
    model.Load(field, std::u16string_view(incoming.data(), length));
}

// The user changed field n; its new text is in the buffer.
EMSCRIPTEN_KEEPALIVE void balohraf_changed(int field, std::size_t length) {
    // Its own copy: the buffer is the next call's once an error box suspends this one.
    const std::u16string text(incoming.data(), length);
    model.Changed(field, text);
}

EMSCRIPTEN_KEEPALIVE void balohraf_pressed(int button) {
    model.Pressed(button);
}

// The title of the error boxes, from the page's file name in the buffer; written back into
// the buffer, its length returned.
EMSCRIPTEN_KEEPALIVE std::size_t balohraf_application_title(std::size_t length) {
    const std::u16string title = ApplicationTitle(
        std::u16string_view(incoming.data(), length), [](std::u16string_view rest) {
            std::u16string lower(rest.size() * 3 + 1, u'\0');
            std::copy(rest.begin(), rest.end(), lower.begin());
            lower.resize(balohraf_lower_case(lower.data(), rest.size(), lower.size() - 1));
            return lower;
        });
    incoming.assign(title);
    incoming.push_back(u'\0');
    return title.size();
}

// The report's figures from the counts, read as Compute reads them: 1 once they are ready for
// a report, 0 when there is none. Offered exactly when Compute is, as on the desktop; a count
// Compute cannot take shows Compute's error (the call may suspend there) and makes none.
EMSCRIPTEN_KEEPALIVE int balohraf_report_figures() {
    figures.reset();
    if (!model.ComputeEnabled()) return 0;
    try {
        figures.emplace(model.ReadCounts(), model.Numbers());
    } catch (...) {
        ReportCurrentError([](std::u16string_view message) { view.ShowError(message); });
    }
    return figures ? 1 : 0;
}

// Heading line n (school, class, subject, date, teacher, pupils in the class) of the report,
// from the buffer.
EMSCRIPTEN_KEEPALIVE void balohraf_heading_line(int line, std::size_t length) {
    headingLines.at(std::size_t(line)) = Utf16ToUtf8(std::u16string_view(incoming.data(), length));
}

// The length the buffer's heading line is kept at between reports.
EMSCRIPTEN_KEEPALIVE std::size_t balohraf_kept_line_length(std::size_t length) {
    return KeptHeadingLineLength(std::u16string_view(incoming.data(), length));
}

// Why the buffer's «Учнів у класі» line cannot go into the report being made, in the words
// the heading dialog shows under it (UTF-8, terminated); empty when it can. Null when it could
// not be told, its error kept for balohraf_show_report_error.
EMSCRIPTEN_KEEPALIVE const char* balohraf_pupils_problem(std::size_t length) {
    try {
        pupilsProblem =
            figures ? PupilsInClassProblem(
                          Utf16ToUtf8(std::u16string_view(incoming.data(), length)), *figures)
                    : std::string();
        return pupilsProblem.c_str();
    } catch (...) {
        KeepReportError();
        return nullptr;
    }
}

// The report's page for the figures and the heading handed in, as JSON (UTF-8, terminated),
// valid until the next call: {width, height, title, items}. Null when it cannot be made, its
// error kept for balohraf_show_report_error.
EMSCRIPTEN_KEEPALIVE const char* balohraf_lay_out_report() {
    if (!figures) return nullptr;
    try {
        const ReportHeadingLines heading{headingLines[0], headingLines[1], headingLines[2],
                                         headingLines[3], headingLines[4], headingLines[5]};
        const ReportContent content = DescribeReport(*figures, heading, BALOHRAF_PAGE_VERSION);
        laidOut = ItemsJson(content.title, LayOutReport(content, PageMeasure()));
        return laidOut.c_str();
    } catch (...) {
        KeepReportError();
        return nullptr;
    }
}

// The report from the counts as Compute reads them, as the window's report menu makes it: 1
// with its table ready (balohraf_report_text); else 0, with no table and Compute's error kept
// for balohraf_show_report_error. Never suspends, so that the script can copy the table inside
// the user's gesture.
EMSCRIPTEN_KEEPALIVE int balohraf_make_report() {
    reportText.clear();
    reportHtml.clear();
    reportError.clear();
    try {
        const ReportFigures made(model.ReadCounts(), model.Numbers());
        reportText = ReportPlainText(made);
        reportHtml = ReportHtml(made);
        return 1;
    } catch (...) {
        KeepReportError();
        return 0;
    }
}

// The error box for the report, or the paste's preview, that could not be made; returns once
// it is closed.
EMSCRIPTEN_KEEPALIVE void balohraf_show_report_error() {
    view.ShowError(reportError);
}

// The last report's table: 0 the tab-separated text, 1 the HTML; UTF-8, its length in bytes
// from balohraf_report_length.
EMSCRIPTEN_KEEPALIVE const char* balohraf_report_text(int form) {
    return (form == 0 ? reportText : reportHtml).c_str();
}
EMSCRIPTEN_KEEPALIVE std::size_t balohraf_report_length(int form) {
    return (form == 0 ? reportText : reportHtml).size();
}

// The paste's preview of the buffer's text, the grades as the teacher copied them, for the
// script's dialog (balohraf_preview_text) and its OK: 1 when it holds marks, 0 when it holds
// none (then its text 0 says so), -1 when it could not be made, its error kept for
// balohraf_show_report_error. Never suspends.
EMSCRIPTEN_KEEPALIVE int balohraf_describe_paste(std::size_t length) {
    preview.reset();
    try {
        preview.emplace(DescribePaste(Utf16ToUtf8(std::u16string_view(incoming.data(), length)),
                                      model.Numbers()));
        return preview->hasMarks ? 1 : 0;
    } catch (...) {
        KeepReportError();
        return -1;
    }
}

// Text n of the last preview (PreviewText), UTF-8, its length in bytes from
// balohraf_preview_length.
EMSCRIPTEN_KEEPALIVE const char* balohraf_preview_text(int n) {
    return PreviewText(n).c_str();
}
EMSCRIPTEN_KEEPALIVE std::size_t balohraf_preview_length(int n) {
    return PreviewText(n).size();
}

// The paste's OK: the last preview's counts written into the count fields as typing them
// would, each change checked (the call may suspend in a check's error box).
EMSCRIPTEN_KEEPALIVE void balohraf_paste() {
    if (preview && preview->hasMarks) model.PasteCounts(preview->list);
}

} // extern "C"
