// The page's side of the form model: one model whose view is the page's script. The script
// hands in what the user does through the exported functions; the model's writes, colours,
// Compute state and errors go out through the imported ones. An error box waits for its OK
// (Asyncify suspends the model there), so a Reset goes on after each box as on the desktop.
// The report model makes the clipboard's table from the same counts, as the window's does.
#include "application_title.h"
#include "form_model.h"
#include "report_content.h"
#include "report_table.h"

#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
// Why the last report could not be made.
std::u16string reportError;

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

// The report from the counts as Compute reads them, as the window's report menu makes it: 1
// with its table ready (balohraf_report_text); else 0, with no table and Compute's error kept
// for balohraf_show_report_error. Never suspends, so that the script can copy the table inside
// the user's gesture.
EMSCRIPTEN_KEEPALIVE int balohraf_make_report() {
    reportText.clear();
    reportHtml.clear();
    reportError.clear();
    try {
        const ReportFigures figures(model.ReadCounts(), model.Numbers());
        reportText = ReportPlainText(figures);
        reportHtml = ReportHtml(figures);
        return 1;
    } catch (...) {
        ReportCurrentError([](std::u16string_view message) { reportError.assign(message); });
        return 0;
    }
}

// Compute's error box for the report that could not be made; returns once it is closed.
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

} // extern "C"
