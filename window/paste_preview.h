// The paste command's dialogs: the preview of what the grade list's rule read from the
// clipboard, shown before anything is written, in DescribePaste's words; and the message when
// the clipboard held no mark at all.
#pragma once

#include "grade_paste.h"

#include <QDialog>
#include <QString>

#include <array>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace balohraf {

class PastePreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PastePreviewDialog(const PastePreview& preview, QWidget* parent = nullptr);

    QLabel* Intro() const { return intro_; }
    // The table: row 0 the grades, row 1 their counts; column 0 the rows' captions, then one
    // column per grade, 1 to 12.
    QLabel* Cell(int row, int column) const { return cells_[row][column]; }
    QLabel* Absent() const { return absent_; }
    // Null when no line was skipped.
    QLabel* Skipped() const { return skipped_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // All it says as plain text, a line each, the table's cells separated by tabs; what Ctrl+C
    // copies, as a message box copies its text.
    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* intro_;
    std::array<std::array<QLabel*, 13>, 2> cells_{};
    QLabel* absent_;
    QLabel* skipped_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Shows the preview, or the program's prompt for it (prompts.h); true when the teacher chose
// OK.
bool AskPaste(QWidget* parent, const PastePreview& preview);

// Tells the teacher why nothing was pasted: an information box captioned with the
// application's title, or the program's prompt for it.
void ShowPasteMessage(QWidget* parent, const QString& text);

} // namespace balohraf
