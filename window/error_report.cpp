#include "error_report.h"

#include "application.h"
#include "errors.h"
#include "form_model.h"
#include "prompts.h"
#include "qt_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <new>

namespace balohraf {

namespace {

// Beyond this many characters a box grows too large to read or to reach its OK button.
constexpr qsizetype kDisplayLimit = 400;
constexpr qsizetype kDisplayHead = 300;
constexpr qsizetype kDisplayTail = 60;

} // namespace

QString ErrorBoxText(std::u16string_view message) {
    return FromUtf16(WithFinalStop(message));
}

QString ErrorBoxDisplayText(const QString& text) {
    if (text.size() <= kDisplayLimit) return text;
    qsizetype head = kDisplayHead;
    if (text[head - 1].isHighSurrogate()) --head;
    qsizetype tail = text.size() - kDisplayTail;
    if (text[tail].isLowSurrogate()) ++tail;
    return text.left(head) + QStringLiteral(" \u2026 ") + text.mid(tail);
}

void ReportError(std::u16string_view message) noexcept {
    try {
        const QString text = ErrorBoxText(message);
        if (const Prompts* prompts = ProgramPrompts(); prompts && prompts->errorBox) {
            // A copy: the prompt may replace the program's prompts while it runs.
            const ErrorBoxPrompt errorBox = prompts->errorBox;
            errorBox(ApplicationTitle(), text);
            return;
        }
        // A pressed button or a drag would otherwise keep the mouse while the box is up.
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

        const QPointer<QWidget> active = QApplication::activeWindow();
        const QPointer<QWidget> focus = QApplication::focusWidget();
        QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxDisplayText(text),
                        QMessageBox::Ok, active);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        // The window that was active gets the focus back, on the control that had it, without
        // the selection a Tab would make.
        if (active && active->isVisible()) active->activateWindow();
        if (focus && focus->isVisible()) focus->setFocus(Qt::ActiveWindowFocusReason);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop must go on regardless.
    }
}

void ReportCurrentException() noexcept {
    ReportCurrentError([](std::u16string_view message) { ReportError(message); });
}

} // namespace balohraf
