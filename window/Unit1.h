// The main window Form1: the twelve count fields with their step buttons, the 25 result
// fields and the two commands.
// What the form does lives in its FormModel; the window shows the model's state, hands it the
// user's changes and clicks, and puts up the error boxes it asks for.
// Form, unit and controls keep the names of the design they were made from (TForm1, Unit1,
// Edit1 ... Edit37, Button1 ... Button26), so that its layout and behaviour map one to one.
#pragma once

#include "form_model.h"
#include "grade_stats.h"
#include "look.h"
#include "number_text.h"
#include "report_menu.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QContextMenuEvent;
class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace balohraf {

// The window's outer rectangle on a screen whose available area is `available`: as designed
// when it fits there, else moved as little as it takes to fit, and shrunk to the area's size
// where it is larger.
QRect FitOnScreen(const QRect& outer, const QRect& available);

[[noreturn]] void ThrowMissingControl(const QString& name);

// The control of that name and class among the direct children of `parent`; throws, naming
// it, when the layout has none, so that a broken layout stops the start-up.
template <class Control> Control* RequireControl(const QWidget* parent, const QString& name) {
    auto* control = parent->findChild<Control*>(name, Qt::FindDirectChildrenOnly);
    if (!control) ThrowMissingControl(name);
    return control;
}

class TForm1 : public QWidget, private FormView {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QLineEdit* Edit(int number) const;     // Edit1 ... Edit37
    QPushButton* Button(int number) const; // Button1 ... Button26

    // The background an edit box is painted with; the count fields' changes at run time.
    static QColor FieldColor(const QLineEdit* field);
    // Number text the fields are read and written with: the decimal separator of the form's
    // locale, read again on each change of the locale; SetNumbers overrides it until then.
    NumberText Numbers() const { return model_.Numbers(); }
    void SetNumbers(NumberText numbers) { model_.SetNumbers(numbers); }
    static void SetFieldColor(QLineEdit* field, const QColor& colour);

    // Puts text into field n as the designed texts are put there, by no event: the model takes
    // it with no check and no notice, and the field shows it without a change signal. For the
    // starting state of a test or a benchmark, which no handler should see.
    void LoadText(int field, const QString& text);

    // Count entry. CheckCounts(n) is Edit<n>Change: it runs on every change of the text of
    // count field n (typing, pasting, deleting, or a write from code that changes it).
    void CheckCounts(int field);
    // A step button: adds step (+1 or -1) to count field `field` and writes it back.
    void StepCount(int field, double step);

    // The twelve counts, grade 1 first, read from Edit1 ... Edit12 in that order as Compute
    // reads them; throws at the first text that fails, naming it. Whatever computes from the
    // counts reads them here.
    GradeCount ReadCounts() const;

    // The commands: Button1Click and Button26Click.
    void ComputeCommand();
    void ResetCommand();

    // The report commands, each computing from the counts as Compute does and showing
    // Compute's error box where Compute would; they never read the result fields. Reached by
    // the context menu of the window's background and by window-wide shortcuts: Ctrl+Shift+V
    // (paste the pupils' grades into the counts), Ctrl+Shift+C, Ctrl+S, Ctrl+P and F1. Copy,
    // save and print are enabled exactly while Compute is; paste always.
    ReportMenu& Report() const { return *report_; }
    QAction* Action(ReportCommand command) const { return report_->Action(command); }
    QMenu* ContextMenu() const { return report_->Menu(); }
    QDialog* HelpWindow() const { return report_->HelpWindow(); }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateReportActions();
    void SetComputeEnabled(bool enabled);
    // The looks of look.json, and the fields' colours of the model's start state.
    void ApplyLooks();
    void BindHandlers();
    QRect AvailableArea() const;
    void FitOuterSize();

    // What the model tells the window.
    void TextWritten(int field, std::u16string_view text) override;
    void ColourChanged(int field, FieldColour colour) override;
    void ComputeEnabledChanged(bool enabled) override;
    void ShowError(std::u16string_view message) override;

    std::unique_ptr<Ui::TForm1> ui_;
    // The texts live here alone: every change of a field reaches the model as it happens.
    FormModel model_;
    // Set while the model's own write is put into a field: Qt signals it as a change, but the
    // model has the text already and runs the field's check itself.
    bool writing_ = false;
    FieldColours fieldColours_;
    QLineEdit* edits_[kFieldCount];
    QPushButton* buttons_[kButtonCount];
    bool outerSizeFitted_ = false;
    std::unique_ptr<ReportMenu> report_;
};

} // namespace balohraf
