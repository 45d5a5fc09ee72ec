// The desktop's report PDF for counts and a heading given on the command line, written as the
// window's "Save as PDF" writes it, by the same application set-up: the page's print test
// compares its printed page with it.
//
//     report_pdf_writer OUT.pdf SEPARATOR COUNT... (12) SCHOOL CLASS SUBJECT DATE TEACHER
//                       [PUPILS_IN_CLASS]
#include "application.h"
#include "report.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 1 + 2 + 12 + 5 && argc != 1 + 2 + 12 + 6) {
        std::fputs("usage: report_pdf_writer OUT.pdf SEPARATOR COUNT...(12) SCHOOL CLASS "
                   "SUBJECT DATE TEACHER [PUPILS_IN_CLASS]\n",
                   stderr);
        return 2;
    }
    // The program's own set-up keeps none of its arguments for the application.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromUtf8(argv[i]);
    balohraf::TApplication app(argc, argv);
    balohraf::InitialiseApplication();
    try {
        const balohraf::NumberText numbers = balohraf::NumberText::FromLocaleSetting(
            reinterpret_cast<const char16_t*>(given[2].utf16()));
        balohraf::GradeCount counts{};
        for (int g = 1; g <= 12; ++g)
            counts[g - 1] =
                numbers.ParseCount(reinterpret_cast<const char16_t*>(given[2 + g].utf16()));
        balohraf::ReportHeading heading{given[15], given[16], given[17], given[18], given[19]};
        if (given.size() > 20) heading.pupilsInClass = given[20];
        balohraf::WriteReportPdf(given[1], balohraf::GradeReport(counts, numbers), heading);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "report_pdf_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
