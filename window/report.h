// The report a teacher hands in after a class test: the counts and the 25 results as the
// window shows them, drawn on one A4 page for a PDF file or a printer, and as a table for the
// clipboard.
#pragma once

#include "grade_stats.h"
#include "number_text.h"

#include <QRectF>
#include <QRgb>
#include <QString>

#include <array>
#include <memory>

class QMimeData;
class QPainter;

namespace balohraf {

// The optional lines of the page's heading, as the teacher typed them; an empty one is left
// out.
struct ReportHeading {
    QString school, group, subject, date, teacher; // group: the class, "7-А"

    friend bool operator==(const ReportHeading&, const ReportHeading&) = default;
};

// One class test's counts and results, with the texts the window shows for them.
class GradeReport {
public:
    // Computes with the same core as Compute and writes each result as Compute writes it into
    // its field; throws the core's error (and then there is no report) where Compute would
    // show it.
    GradeReport(const GradeCount& counts, NumberText numbers);

    NumberText Numbers() const { return numbers_; }
    double Count(int grade) const { return counts_[grade - 1]; }
    double Value(GradeResult result) const { return ResultOf(values_, result); }
    // A count as the window writes one (the form a step leaves in the field).
    const QString& CountText(int grade) const { return countTexts_[grade - 1]; }
    // A result as Compute writes it into its field.
    const QString& Text(GradeResult result) const {
        return resultTexts_[static_cast<std::size_t>(result)];
    }

private:
    NumberText numbers_;
    GradeCount counts_;
    GradeResults values_;
    std::array<QString, 12> countTexts_;
    std::array<QString, kGradeResultCount> resultTexts_;
};

// The colours of the four levels, Initial to High, on the page's chart and in its table:
// distinct to the common kinds of colour blindness and dark enough against white, each bar
// outlined as well.
inline constexpr std::array<QRgb, 4> kLevelColours = {
    qRgb(0xCC, 0x33, 0x11), // initial: red
    qRgb(0xEE, 0x77, 0x33), // middle: orange
    qRgb(0x00, 0x77, 0xBB), // sufficient: blue
    qRgb(0x00, 0x99, 0x88), // high: teal
};
// The bars of the twelve grade shares: a neutral slate, apart from every level colour.
inline constexpr QRgb kGradeBarColour = qRgb(0x4D, 0x5B, 0x6B);

// The page, in points: A4 portrait.
QRectF ReportPageRect();

// Draws the page into `target` (in the painter's device coordinates, no transform set),
// scaled to fit it whole and centred.
void PaintReport(QPainter& painter, const QRectF& target, const GradeReport& report,
                 const ReportHeading& heading);

// Writes the page as a one-page vector PDF with its fonts embedded, as OutputFile writes a
// file: replaced only once the whole PDF is on the disk, a link followed, a directory, device,
// FIFO or socket refused, an existing file's mode and owner kept. A failure throws
// std::runtime_error with the file's name and the reason, and leaves an existing file as it
// was and no temporary file beside it.
void WriteReportPdf(const QString& path, const GradeReport& report, const ReportHeading& heading);

// The table for the clipboard: a header row, then the twelve counts and the 25 results, one
// row each with its caption. Tab-separated text, and the same as an HTML table (which pastes
// as a table into word processors and spreadsheets).
QString ReportPlainText(const GradeReport& report);
QString ReportHtml(const GradeReport& report);
std::unique_ptr<QMimeData> ReportMimeData(const GradeReport& report);

} // namespace balohraf
