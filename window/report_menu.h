// The window's report menu: copy the results, save the report as a PDF, print it, and the
// teachers' help; as window-wide shortcuts and as the context menu of the window's
// background.
#pragma once

#include "report.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QContextMenuEvent;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace balohraf {

// What the report commands ask the user each time one runs: the heading's lines (nothing when
// cancelled), the PDF file to write (empty when cancelled), and the printer (false when
// cancelled). The dialogs by default; tests put their own answers in their place.
struct ReportPrompts {
    std::function<std::optional<ReportHeading>(QWidget* parent)> heading;
    std::function<QString(QWidget* parent, const ReportHeading& heading)> pdfPath;
    std::function<bool(QWidget* parent, QPrinter& printer)> printer;
};

// The commands of the menu, in its order.
enum class ReportCommand { Copy, SavePdf, Print, Help };
inline constexpr int kReportCommandCount = 4;

class ReportMenu {
public:
    // Adds the commands to `window`. Each report comes from `compute`, which computes from the
    // counts as Compute does and throws where Compute would show its error box; the commands
    // show that box, as they show any error of theirs, and never let an exception out.
    ReportMenu(QWidget& window, std::function<GradeReport()> compute);
    ReportMenu(const ReportMenu&) = delete;
    ReportMenu& operator=(const ReportMenu&) = delete;

    QAction* Action(ReportCommand command) const { return actions_[int(command)]; }
    // The context menu, made when it is first asked for; null until then.
    QMenu* Menu() const { return menu_; }
    // The teachers' help, once Help has shown it; null until then.
    QDialog* HelpWindow() const { return help_; }
    void SetPrompts(ReportPrompts prompts) { prompts_ = std::move(prompts); }

    // A context menu request that reached the window: the menu pops up where it asks.
    void Offer(QContextMenuEvent& request);

    void Copy();
    void SavePdf();
    void Print();
    void Help();

private:
    QWidget& window_;
    std::function<GradeReport()> compute_;
    std::array<QAction*, kReportCommandCount> actions_{};
    QMenu* menu_ = nullptr;
    QDialog* help_ = nullptr;
    ReportPrompts prompts_;
    // The folder of the last save, for this window's life only: the program keeps no more
    // than the heading between runs.
    QString pdfFolder_;
};

} // namespace balohraf
