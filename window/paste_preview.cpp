/*
 * Presents what was read for pasting and reports whether the user accepted it; the counts are
 * written nowhere here. The dialog's constructor turns the preview into labels, and Text() reads
 * those same labels back, so copied text agrees with what is displayed. AskPaste and
 * ShowPasteMessage first look for a prompt set on the application object and open a dialog of
 * their own only when there is none.
 */
#include "paste_preview.h"

#include "application.h"
#include "qt_text.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace balohraf {

namespace {

// A label otherwise guesses its format from the content, and text that resembles HTML would be
// rendered as markup instead of shown literally.
QLabel* TextLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

PastePreviewDialog::PastePreviewDialog(const PastePreview& preview, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(FromUtf8(kPasteTitle));
    setObjectName(QStringLiteral("PastePreviewDialog"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    intro_ = TextLabel(FromUtf8(preview.intro), this);
    intro_->setWordWrap(true);
    layout->addWidget(intro_);

    // Made without a parent; addLayout below hands it to the dialog's layout.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    const QString gradeCaption = FromUtf8(preview.gradeCaption);
    const QString countCaption = FromUtf8(preview.countCaption);
    cells_[0][0] = TextLabel(gradeCaption, this);
    cells_[1][0] = TextLabel(countCaption, this);
    for (int grade = 1; grade <= 12; ++grade) {
        // Counts start at index 0 and grades at 1, so grade 7 takes counts[6].
        const QString count = FromUtf8(preview.counts[grade - 1]);
        cells_[0][grade] = TextLabel(QString::number(grade), this);
        cells_[1][grade] = TextLabel(count, this);
        // Read one by one, a cell says which grade it belongs to: "Бал 7, Учнів: 6".
        cells_[0][grade]->setAccessibleName(gradeCaption + u' ' + QString::number(grade));
        // The last two texts go in through one call, so a "%" sequence inside the caption is not
        // mistaken for the count's placeholder.
        cells_[1][grade]->setAccessibleName(
            QStringLiteral("%1 %2, %3: %4").arg(gradeCaption).arg(grade).arg(countCaption, count));
    }
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 13; ++column) {
            QLabel* cell = cells_[row][column];
            cell->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            if (row == 0 || column == 0) {
                QFont font = cell->font();
                font.setBold(true);
                cell->setFont(font);
            }
            grid->addWidget(cell, row, column);
        }
    layout->addLayout(grid);

    absent_ = TextLabel(FromUtf8(preview.absent), this);
    layout->addWidget(absent_);
    // With nothing skipped the pointer stays null, and Text() relies on that to leave the line
    // out.
    if (!preview.skipped.empty()) {
        skipped_ = TextLabel(FromUtf8(preview.skipped), this);
        skipped_->setWordWrap(true);
        layout->addWidget(skipped_);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The program's own words, not the translation's.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("Гаразд"));
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    cancel_->setText(QStringLiteral("Скасувати"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter confirms the paste as soon as the dialog opens.
    ok_->setDefault(true);
    ok_->setFocus();
}

QString PastePreviewDialog::Text() const {
    QStringList lines{windowTitle(), intro_->text()};
    // A row has 13 cells, so 12 tabs: the first line runs from the grade caption through 1 to 12,
    // and the counts line up beneath it when pasted into a spreadsheet.
    for (const auto& row : cells_) {
        QStringList cells;
        for (const QLabel* cell : row)
            cells << cell->text();
        lines << cells.join(u'\t');
    }
    lines << absent_->text();
    if (skipped_) lines << skipped_->text();
    return lines.join(u'\n') + u'\n';
}

void PastePreviewDialog::keyPressEvent(QKeyEvent* event) {
    // Matches whatever the platform binds to copying. Other keys must reach QDialog, which closes
    // on Esc and presses the default button on Enter.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(Text());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AskPaste(QWidget* parent, const PastePreview& preview) {
    if (const Prompts* prompts = ProgramPrompts(); prompts && prompts->paste) {
        // A copy: the prompt may replace the program's prompts while it runs.
        const PastePrompt paste = prompts->paste;
        return paste(parent, preview);
    }
    PastePreviewDialog dialog(preview, parent);
    // Cancel, Esc and closing the window all end as Rejected, so only OK gives true.
    return dialog.exec() == QDialog::Accepted;
}

void ShowPasteMessage(QWidget* parent, const QString& text) {
    if (const Prompts* prompts = ProgramPrompts(); prompts && prompts->informationBox) {
        // Copied for the same reason as the prompt in AskPaste: the running call must not depend
        // on the stored one.
        const InformationBoxPrompt box = prompts->informationBox;
        box(ApplicationTitle(), text);
        return;
    }
    QMessageBox box(QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace balohraf
