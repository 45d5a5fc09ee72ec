#include "Unit1.h"

#include "ui_Unit1.h"

#include "application.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWindow>

namespace balohraf {

namespace {

const QColor clYellow(255, 255, 0);
const QColor clRed(255, 0, 0);
const QColor clBlue(0, 0, 255);
const QColor clBlack(0, 0, 0);
// clNone has no colour of its own; these fields hold white text, so they get the black of
// the other fields rather than the window's yellow.
const QColor& clNoneRendering = clBlack;

constexpr QPoint kOuterPosition(390, 126);
constexpr QSize kOuterSize(704, 487);

// How one kind of control is drawn: its face, character height in pixels, weight and the
// colour of its text.
struct Look {
    const char* family;
    int pixelSize;
    QFont::Weight weight;
    QPalette::ColorRole textRole;
    QColor textColour;
    // Captions are fixed texts their faces cover (a test checks each one), so they skip the
    // set-up of fallback faces, a good part of the start-up; what is typed into a field may
    // need a fallback.
    bool fixedText;
};

QFont LookFont(const Look& look) {
    QFont font(InstalledFace(QString::fromLatin1(look.family)));
    font.setPixelSize(look.pixelSize);
    font.setWeight(look.weight);
    if (look.fixedText) font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void SetTextColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    // A disabled control keeps the style's grey text.
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
}

void ApplyLook(QWidget* widget, const Look& look) {
    widget->setFont(LookFont(look));
    QPalette palette = widget->palette();
    SetTextColour(palette, look.textRole, look.textColour);
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    for (int i = 0; i < 37; ++i)
        edits_[i] = ui_->client->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1),
                                                       Qt::FindDirectChildrenOnly);
    for (int i = 0; i < 26; ++i)
        buttons_[i] = ui_->client->findChild<QPushButton*>(QStringLiteral("Button%1").arg(i + 1),
                                                           Qt::FindDirectChildrenOnly);
    ApplyLooks();

    // Frame position; the outer size is fitted once the window manager has framed the window.
    move(kOuterPosition);
    resize(kOuterSize);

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
    const QPalette system = QApplication::palette();
    const QColor clWindow = system.color(QPalette::Base);
    const QColor clBtnHighlight = system.color(QPalette::Light);

    const Look window{"Autumn", 11, QFont::Normal, QPalette::ButtonText, clRed, true};
    const Look label{"Arial Black", 11, QFont::Black, QPalette::WindowText, clBlue, true};
    const Look credit{"Monotype Corsiva", 16, QFont::Normal, QPalette::WindowText, clBlue, true};
    const Look field{"MS Sans Serif", 11, QFont::Normal, QPalette::Text, clWindow, false};
    const Look pupilTotal{"MS Sans Serif", 11,   QFont::Normal, QPalette::Text,
                          clBtnHighlight,  false};
    const Look compute{"Arial Black", 27, QFont::Black, QPalette::ButtonText, clRed, true};
    const Look reset{"Arial Black", 15, QFont::Black, QPalette::ButtonText, clRed, true};

    // The window's own font and colours live on the scrolled client area, so that an error
    // box owned by the window keeps the ordinary look.
    QPalette clientPalette = ui_->client->palette();
    clientPalette.setColor(QPalette::Window, clYellow);
    SetTextColour(clientPalette, QPalette::WindowText, clRed);
    ui_->client->setPalette(clientPalette);
    ui_->client->setAutoFillBackground(true);
    ApplyLook(ui_->client, window); // the step buttons inherit it

    for (QLabel* l : ui_->client->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const bool isCredit = l == ui_->Label27 || l == ui_->Label28;
        ApplyLook(l, isCredit ? credit : label);
    }
    for (int n = 1; n <= 37; ++n) {
        QLineEdit* e = Edit(n);
        ApplyLook(e, n == 37 ? pupilTotal : field);
        SetFieldColor(e, n <= 32 ? clBlack : clNoneRendering);
        // Two pixels more for the text: "100.00" fits a 33-pixel share field.
        e->setTextMargins(-1, 0, -1, 0);
    }
    ApplyLook(ui_->Button1, compute);
    ApplyLook(ui_->Button26, reset);
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !outerSizeFitted_) {
        outerSizeFitted_ = true;
        FitOuterSize();
    }
    return QWidget::event(event);
}

void TForm1::FitOuterSize() {
    if (windowState() != Qt::WindowNoState || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;
    resize(kOuterSize.shrunkBy(frame));
}

} // namespace balohraf
