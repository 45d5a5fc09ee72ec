// The one way a failure reaches the user: a modal error box, and the boundary every event
// handler runs inside so that no exception ever travels through Qt's own frames.
#pragma once

#include <QString>

#include <string_view>

namespace balohraf {

// The box text for an error message: "." is appended unless the message is empty or ends in
// a character whose code is "." or below (a space, "!", ",", "-", ...).
QString ErrorBoxText(std::u16string_view message);

// What the box itself shows of a text: in full up to a length a box can still present; a
// longer one (a pasted megabyte) keeps its beginning and its end around an ellipsis.
QString ErrorBoxDisplayText(const QString& text);

// Shows the modal error box for a message: caption ApplicationTitle(), the critical icon and a
// single OK button, the text as plain text. Returns when the box is closed; the focus goes
// back to where it was. While the program's prompts (prompts.h) have an error box of their
// own, caption and full text go to it instead.
void ReportError(std::u16string_view message) noexcept;

void ReportCurrentException() noexcept;

// Runs one event handler: whatever it throws is reported here and goes no further, so the
// caller (Qt's dispatch, or an outer handler whose text write delivered this one) carries on.
template <class Handler> void RunGuarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace balohraf
