// The window's report menu: copy the results, save the report as a PDF, print it, and the
// teachers' help; as window-wide shortcuts and as the context menu of the window's
// background. What the commands ask is answered by the program's prompts (prompts.h).
#pragma once

#include "report.h"

#include <QString>

#include <array>
#include <functional>

class QAction;
class QContextMenuEvent;
class QDialog;
class QMenu;
class QWidget;

namespace balohraf {

// The commands of the menu, in its order.
enum class ReportCommand { Copy, SavePdf, Print, Help, PasteGrades };
inline constexpr int kReportCommandCount = 5;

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

    // A context menu request that reached the window: the menu pops up where it asks.
    void Offer(QContextMenuEvent& request);

    void Copy();
    void SavePdf();
    void Print();
    void Help();
    void PasteGrades();

private:
    QWidget& window_;
    std::function<GradeReport()> compute_;
    std::array<QAction*, kReportCommandCount> actions_{};
    QMenu* menu_ = nullptr;
    QDialog* help_ = nullptr;
    // The folder of the last save, for this window's life only: the program keeps no more
    // than the heading between runs.
    QString pdfFolder_;
};

} // namespace balohraf
