#include "Unit1.h"

#include "ui_Unit1.h"

#include "error_report.h"
#include "fonts.h"
#include "grade_stats.h"
#include "look.h"
#include "number_text.h"
#include "qt_text.h"
#include "user_locale.h"
#include "window_version.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace balohraf {

namespace {

constexpr QPoint kOuterPosition(390, 126);
constexpr QSize kOuterSize(704, 487);

// Captions are fixed texts their faces cover (a test checks each one), so they skip the set-up
// of fallback faces, a good part of the start-up; what is typed into a field may need a
// fallback.
QFont LookFont(const Look& look, bool fixedText, InstalledFaces& faces) {
    QFont font(faces.Of(look.face));
    font.setPixelSize(look.pixelSize);
    font.setWeight(look.weight);
    if (fixedText) font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void SetTextColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    // A disabled control keeps the style's grey text.
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
}

void ApplyLook(QWidget* widget, const Look& look, InstalledFaces& faces) {
    widget->setFont(LookFont(look, !qobject_cast<QLineEdit*>(widget), faces));
    QPalette palette = widget->palette();
    SetTextColour(palette, widget->foregroundRole(), look.text);
    widget->setPalette(palette);
}

// The credit labels carry the property "credit" in the form file.
bool IsCredit(const QWidget* control) {
    return control->property("credit").toBool();
}

QColor Rendering(const FieldColours& colours, FieldColour colour) {
    switch (colour) {
    case FieldColour::Red:
        return colours.red;
    case FieldColour::Black:
        return colours.black;
    case FieldColour::None:
        // No colour of its own; these fields hold white text, so they get the black of the
        // other fields rather than the window's yellow.
        return colours.black;
    }
    return colours.black;
}

} // namespace

void ThrowMissingControl(const QString& name) {
    throw std::runtime_error("The window's layout has no control " + name.toStdString());
}

QRect FitOnScreen(const QRect& outer, const QRect& available) {
    if (available.isEmpty() || available.contains(outer)) return outer;
    const QSize size = outer.size().boundedTo(available.size());
    const auto fit = [](int start, int extent, int areaStart, int areaExtent) {
        return std::clamp(start, areaStart, areaStart + areaExtent - extent);
    };
    return QRect(fit(outer.x(), size.width(), available.x(), available.width()),
                 fit(outer.y(), size.height(), available.y(), available.height()), size.width(),
                 size.height());
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()),
      model_(*this, LocaleNumberText(locale())) {
    ui_->setupUi(this);
    for (int i = 0; i < kFieldCount; ++i)
        edits_[i] = RequireControl<QLineEdit>(ui_->client, QStringLiteral("Edit%1").arg(i + 1));
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[i] =
            RequireControl<QPushButton>(ui_->client, QStringLiteral("Button%1").arg(i + 1));
    for (int n = 1; n <= kFieldCount; ++n) // as designed
        model_.Load(n, Utf16View(Edit(n)->text()));
    ApplyLooks();
    // Only now: setting up the layout runs no change handler.
    BindHandlers();
    CreateReportActions();

    // Frame position; the outer size is fitted once the window manager has framed the window.
    const QRect outer = FitOnScreen(QRect(kOuterPosition, kOuterSize), AvailableArea());
    move(outer.topLeft());
    resize(outer.size());

    ui_->Edit1->setFocus(Qt::OtherFocusReason);
    ui_->Edit1->selectAll();
}

TForm1::~TForm1() = default;

QLineEdit* TForm1::Edit(int number) const {
    return edits_[number - 1];
}

QPushButton* TForm1::Button(int number) const {
    return buttons_[number - 1];
}

QColor TForm1::FieldColor(const QLineEdit* field) {
    return field->palette().color(QPalette::Base);
}

void TForm1::SetFieldColor(QLineEdit* field, const QColor& colour) {
    if (FieldColor(field) == colour) return;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

void TForm1::ApplyLooks() {
    const FormLook look = WindowLook();
    fieldColours_ = look.fields;

    // The window's own font and colours live on the scrolled client area, so that an error
    // box owned by the window keeps the ordinary look. Controls without a look of their own
    // (the step buttons) inherit them, the buttons' text colour included.
    QPalette clientPalette = ui_->client->palette();
    clientPalette.setColor(QPalette::Window, look.background);
    SetTextColour(clientPalette, QPalette::ButtonText, look.client.text);
    ui_->client->setPalette(clientPalette);
    InstalledFaces faces;
    ApplyLook(ui_->client, look.client, faces);
    // The roles a control may wear a look for: Compute and Reset as the model numbers them, and
    // the credits, as the form file marks them.
    const auto role = [this](const QWidget* control) {
        if (control == Button(kComputeButton)) return QStringLiteral("compute");
        if (control == Button(kResetButton)) return QStringLiteral("reset");
        if (IsCredit(control)) return QStringLiteral("credit");
        return QString();
    };
    for (QWidget* control : ui_->client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (const Look* worn = look.Worn(*control, role(control))) ApplyLook(control, *worn, faces);
    }

    ui_->Label28->setText(ui_->Label28->text().arg(QLatin1String(kProgramVersion)));
    for (int n = 1; n <= kFieldCount; ++n) {
        QLineEdit* e = Edit(n);
        SetFieldColor(e, Rendering(fieldColours_, model_.Colour(n)));
        // Two pixels more for the text: "100.00" fits a 33-pixel share field.
        e->setTextMargins(-1, 0, -1, 0);
    }
}

void TForm1::BindHandlers() {
    // Every change of a field reaches the model: a count's runs its check, any other text is
    // taken as it is.
    for (int n = 1; n <= kFieldCount; ++n)
        connect(Edit(n), &QLineEdit::textChanged, this, [this, n](const QString& text) {
            if (writing_) return;
            RunGuarded([&] {
                if (IsCountField(n))
                    model_.Changed(n, Utf16View(text));
                else
                    model_.Load(n, Utf16View(text));
            });
        });
    for (int n = 1; n <= kButtonCount; ++n)
        connect(Button(n), &QPushButton::clicked, this,
                [this, n] { RunGuarded([&] { model_.Pressed(n); }); });
}

void TForm1::LoadText(int field, const QString& text) {
    model_.Load(field, Utf16View(text));
    const QSignalBlocker quiet(Edit(field));
    Edit(field)->setText(text);
}

void TForm1::TextWritten(int field, std::u16string_view text) {
    const QScopedValueRollback quiet(writing_, true);
    Edit(field)->setText(FromUtf16(text));
}

void TForm1::ColourChanged(int field, FieldColour colour) {
    SetFieldColor(Edit(field), Rendering(fieldColours_, colour));
}

void TForm1::ComputeEnabledChanged(bool enabled) {
    SetComputeEnabled(enabled);
}

void TForm1::ShowError(std::u16string_view message) {
    ReportError(message);
}

void TForm1::CheckCounts(int field) {
    model_.CheckCounts(field);
}

void TForm1::SetComputeEnabled(bool enabled) {
    Button(1)->setEnabled(enabled);
    // The report computes as Compute does, so it is offered exactly when Compute is.
    for (const ReportCommand command :
         {ReportCommand::Copy, ReportCommand::SavePdf, ReportCommand::Print})
        Action(command)->setEnabled(enabled);
}

void TForm1::StepCount(int field, double step) {
    model_.StepCount(field, step);
}

GradeCount TForm1::ReadCounts() const {
    return model_.ReadCounts();
}

void TForm1::ComputeCommand() {
    model_.Compute();
}

void TForm1::ResetCommand() {
    model_.Reset();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) model_.SetNumbers(LocaleNumberText(locale()));
    if (event->type() == QEvent::WindowActivate && !outerSizeFitted_) {
        outerSizeFitted_ = true;
        FitOuterSize();
    }
    return QWidget::event(event);
}

QRect TForm1::AvailableArea() const {
    // The screen the window is on, or would be on at its present place.
    const QScreen* onScreen = screen();
    return onScreen ? onScreen->availableGeometry() : QRect();
}

void TForm1::FitOuterSize() {
    if (windowState() != Qt::WindowNoState || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;
    // The frame takes its share of the designed outer size and of the room on the screen.
    const QRect outer = FitOnScreen(QRect(kOuterPosition, kOuterSize), AvailableArea());
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
}

// The report menu is the window's own, computing each report from the counts.
void TForm1::CreateReportActions() {
    report_ = std::make_unique<ReportMenu>(
        *this, [this] { return GradeReport(ReadCounts(), Numbers()); },
        [this] { return Numbers(); },
        // The model's writes reach the fields through TextWritten, as a Reset's do.
        [this](const GradeList& list) { model_.PasteCounts(list); });
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    report_->Offer(*event);
}

} // namespace balohraf
