// The workbook where the build has no libxlsxwriter (BALOHRAF_XLSX off, as in a cross build):
// the option is still read, and a run with it stops with a message.
#include "workbook.h"

#include "reports.h"

namespace balohraf::cli {

int RunBatchToWorkbook(std::istream&, const std::string&, std::ostream& err, NumberText,
                       const BatchOptions&, const std::string&) {
    ReportProblem(err, "this build writes no workbook: --xlsx needs libxlsxwriter");
    return 2;
}

} // namespace balohraf::cli
