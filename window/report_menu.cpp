/*
 * Offers the report's commands and the help as window-wide shortcuts and as a context menu, both
 * made of the same actions. The constructor creates the actions, and the menu is put together from
 * them at the first request. Copy, SavePdf and Print each compute the report anew when triggered;
 * the last two then ask their questions in turn, and a cancelled one ends the command with nothing
 * written or printed. Commands run inside RunGuarded, which their exceptions reach.
 */
#include "report_menu.h"

#include "application.h"
#include "error_report.h"
#include "help.h"
#include "prompts.h"
#include "qt_text.h"
#include "report.h"
#include "report_heading.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include <stdexcept>

namespace balohraf {

namespace {

// A name for the file from the heading's lines: "Звіт 7-А Математика 12.03.2026.pdf".
QString SuggestedFileName(const ReportHeading& heading) {
    QStringList parts{QStringLiteral("Звіт")};
    // Blank lines are left out, and simplified() makes any run of spaces a single one, so the
    // joined name has no gaps.
    for (const QString& line : {heading.group, heading.subject, heading.date})
        if (!line.trimmed().isEmpty()) parts << line.simplified();
    QString name = parts.join(u' ');
    // Slashes would be read as folders. A date typed as 12/03/2026 becomes 12-03-2026 in the name.
    for (const QChar forbidden : {u'/', u'\\', u':'})
        name.replace(forbidden, u'-');
    return name + QStringLiteral(".pdf");
}

// `folder`: the folder of the last save, empty before the first.
QString AskPdfPath(QWidget* parent, const ReportHeading& heading, QString& folder) {
    if (folder.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder may be named by the system and yet not exist; the home folder is
        // used then. The choice is stored in the caller's string, so it is made once.
        folder = QDir(documents).exists() ? documents : QDir::homePath();
    }
    QFileDialog dialog(parent, QStringLiteral("Зберегти звіт у PDF"), folder,
                       QStringLiteral("Документ PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "звіт" is returned as "звіт.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(SuggestedFileName(heading));
    // An empty path means cancelled, and SavePdf stops on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // Remembered as soon as the dialog is accepted, before anything is written, so the next dialog
    // opens here even if this save fails.
    folder = QFileInfo(path).absolutePath();
    return path;
}

// The dialog changes the caller's printer in place, so the choices made in it hold for the
// printing that follows.
bool AskPrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Друкувати звіт"));
    return dialog.exec() == QDialog::Accepted;
}

void PrintReport(QPrinter& printer, const GradeReport& report, const ReportHeading& heading) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        // When printing goes to a file, the message names that file instead of the printer.
        const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw std::runtime_error(
            QStringLiteral("Не вдалося надрукувати звіт: принтер «%1» недоступний")
                .arg(target)
                .toStdString());
    }
    // The page is laid out with its own margins, wider than a printer's unprintable edge.
    PaintReport(painter, printer.paperRect(QPrinter::DevicePixel), report, heading);
    painter.end();
}

// The questions as they are put now: the tests' answers where set, else the dialogs; the file
// dialog opens in `pdfFolder` (AskPdfPath).
ReportPrompts CurrentReportPrompts(QString& pdfFolder) {
    const Prompts* program = ProgramPrompts();
    // A copy, so filling the gaps below leaves the program's own prompts as they were.
    ReportPrompts prompts = program ? program->report : ReportPrompts();
    if (!prompts.heading) prompts.heading = AskReportHeading;
    // The lambda refers to the caller's folder string rather than copying it, which is how a new
    // folder lasts until the next save. The prompts must not be used after that string is gone.
    if (!prompts.pdfPath)
        prompts.pdfPath = [&pdfFolder](QWidget* parent, const ReportHeading& heading) {
            return AskPdfPath(parent, heading, pdfFolder);
        };
    if (!prompts.printer) prompts.printer = AskPrinter;
    return prompts;
}

} // namespace

ReportMenu::ReportMenu(QWidget& window, std::function<GradeReport()> compute)
    : window_(window), compute_(std::move(compute)) {
    // A row's position becomes the action's index in actions_, so rows cannot be reordered on
    // their own. The array is sized by kReportCommandCount: a row too few would compile and leave
    // null pointers at the end.
    const struct {
        const char* text;
        QKeySequence shortcut;
        const char* description;
        void (ReportMenu::*command)();
    } commands[kReportCommandCount] = {
        {"Копіювати результати", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         "Копіює кількості й результати таблицею, яку можна вставити в текстовий документ чи "
         "електронну таблицю",
         &ReportMenu::Copy},
        {"Зберегти звіт у PDF…", QKeySequence(Qt::CTRL | Qt::Key_S),
         "Зберігає звіт на одній сторінці A4 з таблицями й діаграмами у файл PDF",
         &ReportMenu::SavePdf},
        {"Друкувати звіт…", QKeySequence(Qt::CTRL | Qt::Key_P), "Друкує звіт на одній сторінці A4",
         &ReportMenu::Print},
        {"Довідка", QKeySequence(Qt::Key_F1),
         "Показує довідку: поля, рівні, округлення, повідомлення про помилки й клавіші",
         &ReportMenu::Help},
        {"Вставити оцінки учнів…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         "Читає оцінки учнів, скопійовані з журналу чи таблиці, показує, скільки учнів "
         "отримали кожну оцінку, і після «Гаразд» вписує ці кількості в поля балів",
         &ReportMenu::PasteGrades},
    };
    for (int i = 0; i < kReportCommandCount; ++i) {
        auto* action = new QAction(QString::fromUtf8(commands[i].text), &window_);
        action->setShortcut(commands[i].shortcut);
        // Window-wide; a field still takes the keys it uses itself (Ctrl+C, Ctrl+V).
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        action->setStatusTip(QString::fromUtf8(commands[i].description));
        action->setWhatsThis(action->statusTip());
        // Copied out because the table is local to the constructor, while the handler runs long
        // after it.
        const auto command = commands[i].command;
        // The connection ends with the window, not with this object, so the ReportMenu has to live
        // as long as its actions can be triggered.
        QObject::connect(action, &QAction::triggered, &window_,
                         [this, command] { RunGuarded([&] { (this->*command)(); }); });
        // Adding the action to the window makes its shortcut work before the context menu has ever
        // been opened.
        window_.addAction(action);
        actions_[i] = action;
    }
}

void ReportMenu::Offer(QContextMenuEvent& request) {
    // Reached from the background, the labels and the buttons; a field shows its own menu.
    request.accept();
    RunGuarded([&] {
        // Built at the first request and reused afterwards; the window is its parent and deletes
        // it.
        if (!menu_) {
            menu_ = new QMenu(&window_);
            menu_->setObjectName(QStringLiteral("ReportMenu"));
            menu_->setAccessibleName(QStringLiteral("Звіт і довідка"));
            // The literal in one piece: the page's build reads it from here.
            // clang-format off
            menu_->setAccessibleDescription(
                QStringLiteral("Вставлення оцінок, копіювання результатів, звіт у PDF, друк і довідка"));
            // clang-format on
            menu_->addAction(Action(ReportCommand::PasteGrades));
            menu_->addSeparator();
            menu_->addAction(Action(ReportCommand::Copy));
            menu_->addAction(Action(ReportCommand::SavePdf));
            menu_->addAction(Action(ReportCommand::Print));
            menu_->addSeparator();
            menu_->addAction(Action(ReportCommand::Help));
        }
        // popup() returns at once, so a command chosen from the menu runs after this guard has
        // ended, under the one its own handler sets.
        menu_->popup(request.globalPos());
    });
}

void ReportMenu::Copy() {
    const GradeReport report = compute_();
    // The clipboard takes ownership of the data, hence release(): a pointer still held here would
    // delete it a second time.
    QApplication::clipboard()->setMimeData(ReportMimeData(report).release());
}

void ReportMenu::SavePdf() {
    // Taken before the dialogs open, so the file shows the figures as they were when the command
    // was given.
    const GradeReport report = compute_();
    const ReportPrompts ask = CurrentReportPrompts(pdfFolder_);
    const std::optional<ReportHeading> heading = ask.heading(&window_);
    if (!heading) return;
    const QString path = ask.pdfPath(&window_, *heading);
    if (path.isEmpty()) return;
    // A failed write throws std::runtime_error with its message ready for the teacher.
    WriteReportPdf(path, report, *heading);
}

void ReportMenu::Print() {
    const GradeReport report = compute_();
    const ReportPrompts ask = CurrentReportPrompts(pdfFolder_);
    const std::optional<ReportHeading> heading = ask.heading(&window_);
    if (!heading) return;
    // Print Support is set up only here, when a teacher first prints, not at start-up.
    QPrinter printer(QPrinter::HighResolution);
    // Set before the print dialog, so that it opens with A4 portrait. PaintReport scales the page
    // to the paper the printer ends up with.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Puts the painter's origin at the corner of the sheet, from where PrintReport's paper
    // rectangle is measured. Without it the page would be shifted by the printer's margins.
    printer.setFullPage(true);
    printer.setDocName(FromUtf8(kReportTitle));
    printer.setCreator(QStringLiteral("Балограф"));
    if (!ask.printer(&window_, printer)) return;
    PrintReport(printer, report, *heading);
}

void ReportMenu::Help() {
    // Created at the first use and then kept. A window already open may lie behind others, so it
    // is also raised and given the focus.
    if (!help_) help_ = CreateHelpWindow(&window_);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void ReportMenu::PasteGrades() {}

} // namespace balohraf
