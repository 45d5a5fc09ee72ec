// What the window puts before the user in modal dialogs of its own: the error box, the paste
// command's message and preview, and the questions the report commands ask each time one runs. Each
// is the program's own dialog unless set: tests set them, in the one Prompts the application object
// holds (ProgramPrompts), to record the boxes and give their own answers.
#pragma once

#include "grade_paste.h"
#include "report.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace balohraf {

// Shown instead of an error box: its caption and its full text.
using ErrorBoxPrompt = std::function<void(const QString& caption, const QString& text)>;

// Shown instead of an information box (the paste command's "nothing to paste"): its caption
// and its text.
using InformationBoxPrompt = std::function<void(const QString& caption, const QString& text)>;

// The paste command's preview of what it read: true when it is to be written (OK).
using PastePrompt = std::function<bool(QWidget* parent, const PastePreview& preview)>;

// The report commands' questions: the heading's lines (nothing when cancelled), the PDF file
// to write (empty when cancelled), and the printer (false when cancelled).
struct ReportPrompts {
    std::function<std::optional<ReportHeading>(QWidget* parent)> heading;
    std::function<QString(QWidget* parent, const ReportHeading& heading)> pdfPath;
    std::function<bool(QWidget* parent, QPrinter& printer)> printer;
};

struct Prompts {
    ErrorBoxPrompt errorBox;
    ReportPrompts report;
    InformationBoxPrompt informationBox;
    PastePrompt paste;
};

} // namespace balohraf
