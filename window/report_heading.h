// The small dialog that asks for the optional lines of a report's heading before it is saved
// or printed, and the last answers it keeps for the next report: the one thing the program
// keeps between runs, in ~/.config/balohraf/balohraf.conf. The date and the pupils in the class
// are never kept: the one is today's, the other the class's of this test.
#pragma once

#include "report.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace balohraf {

// The lines the last filled-in dialog gave, each cut to 300 characters, and `today` as the
// date, which is never kept; no pupils in the class. A file larger than 64 KiB, or not a file, is
// not read: nothing is kept then.
ReportHeading RememberedHeading(const QDate& today);

// Keeps the lines of `heading` but its date and its pupils in the class for the next report, each
// cut as it is read. Writes nothing when every line is empty and nothing is kept yet, so a dialog
// left empty leaves no file behind. A file too large to read is replaced, without being read, once
// a line is given; what is not a file is left alone, and nothing kept.
void RememberHeading(const ReportHeading& heading);

// The date as the heading shows it by default: 12.03.2026.
QString HeadingDate(const QDate& date);

class ReportHeadingDialog : public QDialog {
    Q_OBJECT
public:
    // The fields, in their order on the dialog.
    enum Line { School, Group, Subject, Date, Teacher, PupilsInClass };
    static constexpr int kLineCount = 6;

    // With `figures`, OK takes a «Учнів у класі» line only when the report can say it
    // (PupilsInClassProblem): otherwise the dialog shows why under the line and stays open.
    explicit ReportHeadingDialog(const ReportHeading& initial, QWidget* parent = nullptr,
                                 const ReportFigures* figures = nullptr);

    ReportHeading Heading() const;
    QLineEdit* Field(Line line) const { return fields_[line]; }
    QPushButton* OkButton() const { return ok_; }
    // Under the «Учнів у класі» line: why OK did not take it; hidden while there is nothing.
    QLabel* PupilsInClassProblem() const { return problem_; }

    void accept() override;

private:
    std::array<QLineEdit*, kLineCount> fields_;
    QLabel* problem_;
    QPushButton* ok_;
    const ReportFigures* figures_;
};

// Asks for the heading, starting from the remembered lines, today's date and `pupilsInClass`
// (which is never remembered); remembers the answer and returns it, or nothing when the dialog
// is cancelled. With `figures`, a «Учнів у класі» line the report cannot say is not taken.
std::optional<ReportHeading> AskReportHeading(QWidget* parent,
                                              const ReportFigures* figures = nullptr,
                                              const QString& pupilsInClass = {});

} // namespace balohraf
