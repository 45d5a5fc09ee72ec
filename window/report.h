// The report a teacher hands in after a class test, on the window's side: the report model's
// page drawn on one A4 page for a PDF file or a printer, and its table for the clipboard.
#pragma once

#include "report_content.h"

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
    // «Учнів у класі», never kept between runs (ReportHeadingLines::pupilsInClass).
    QString pupilsInClass = {};

    friend bool operator==(const ReportHeading&, const ReportHeading&) = default;
};

// One class test's counts and results (see ReportFigures), with the window's strings.
class GradeReport {
public:
    GradeReport(const GradeCount& counts, NumberText numbers) : figures_(counts, numbers) {}

    const ReportFigures& Figures() const { return figures_; }
    NumberText Numbers() const { return figures_.Numbers(); }
    double Count(int grade) const { return figures_.Count(grade); }
    double Value(GradeResult result) const { return figures_.Value(result); }
    QString CountText(int grade) const;
    QString Text(GradeResult result) const;

private:
    ReportFigures figures_;
};

constexpr QRgb ToQRgb(Rgb colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}
inline constexpr std::array<QRgb, 4> kLevelColours = {
    ToQRgb(kReportLevelColours[0]), ToQRgb(kReportLevelColours[1]), ToQRgb(kReportLevelColours[2]),
    ToQRgb(kReportLevelColours[3])};
inline constexpr QRgb kGradeBarColour = ToQRgb(kReportGradeBarColour);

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

// The clipboard's table (see report_table.h) as text and as HTML.
std::unique_ptr<QMimeData> ReportMimeData(const GradeReport& report);

} // namespace balohraf
