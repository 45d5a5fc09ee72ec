/*
 * Writes the figures as a two-column table in two forms, tab-separated text and an HTML page. Both
 * writers walk the same list from Rows, so captions, values and order cannot differ between them.
 * Only the HTML form escapes its cells.
 */
#include "report_table.h"

#include <string_view>
#include <vector>

namespace balohraf {

namespace {

// Views, not copies: the values point into the ReportFigures passed to Rows, which must outlive
// the list.
struct Row {
    std::string_view caption, value;
};

std::vector<Row> Rows(const ReportFigures& figures) {
    std::vector<Row> rows;
    for (int grade = 1; grade <= 12; ++grade)
        rows.push_back({kGradeCountCaptions[grade - 1], figures.CountText(grade)});
    // Results follow the twelve counts in the order of kGradeResults, so reordering that table
    // reorders both clipboard forms.
    for (const GradeResultInfo& info : kGradeResults)
        rows.push_back({info.caption, figures.Text(info.result)});
    return rows;
}

constexpr std::string_view kCaptionHeader = "показник";
constexpr std::string_view kValueHeader = "значення";

// Going byte by byte is sound for UTF-8, because the four escaped characters are ASCII and never
// occur inside a longer sequence.
std::string HtmlEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string ReportPlainText(const ReportFigures& figures) {
    std::string text = std::string(kCaptionHeader) + '\t' + std::string(kValueHeader) + '\n';
    for (const Row& row : Rows(figures))
        text.append(row.caption).append("\t").append(row.value).append("\n");
    return text;
}

std::string ReportHtml(const ReportFigures& figures) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    html.append("<tr><th>").append(kCaptionHeader).append("</th><th>");
    html.append(kValueHeader).append("</th></tr>\n");
    for (const Row& row : Rows(figures)) {
        html.append("<tr><td>").append(HtmlEscaped(row.caption));
        html.append("</td><td align=\"right\">").append(HtmlEscaped(row.value));
        html.append("</td></tr>\n");
    }
    html += "</table>\n</body></html>\n";
    return html;
}

} // namespace balohraf
