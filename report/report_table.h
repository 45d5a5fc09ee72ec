// The report's table for the clipboard: a header row, then the twelve counts and the 25
// results, one row each with its caption. Tab-separated text, and the same as an HTML table
// (which pastes as a table into word processors and spreadsheets); both UTF-8.
#pragma once

#include "report_content.h"

#include <string>

namespace balohraf {

std::string ReportPlainText(const ReportFigures& figures);
std::string ReportHtml(const ReportFigures& figures);

} // namespace balohraf
