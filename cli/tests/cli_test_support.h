// In-process runs of the command and the worked example shared by the CLI tests.
#pragma once

#include "command.h"
#include "test_tables.h"

#include <clocale>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf::cli::test {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome RunWith(std::vector<std::string_view> args, char32_t localeSeparator = U'.',
                       std::string_view input = {}) {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCommand(args, in, out, err, NumberText(localeSeparator));
    return {status, out.str(), err.str()};
}

// The process's LC_NUMERIC for the length of a scope: `name` where that locale is installed,
// and what it was before once the scope ends, however it ends.
class NumericLocale {
public:
    explicit NumericLocale(const char* name)
        : saved_(std::setlocale(LC_NUMERIC, nullptr)),
          installed_(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool installed() const { return installed_; }

private:
    const std::string saved_;
    const bool installed_;
};

// The first row batch mode writes.
inline const std::string kBatchHeaderRow =
    "label;grade_share_1;grade_share_2;grade_share_3;grade_share_4;grade_share_5;"
    "grade_share_6;grade_share_7;grade_share_8;grade_share_9;grade_share_10;grade_share_11;"
    "grade_share_12;level_count_initial;level_count_middle;level_count_sufficient;"
    "level_count_high;pupil_total;level_share_initial;level_share_middle;"
    "level_share_sufficient;level_share_high;mean_grade;result_coefficient;"
    "learning_coefficient;quality_coefficient;error\n";

// The worked example of the shared table: its counts for grades 1 ... 12 as typed.
inline const std::vector<std::string_view> kExampleCounts = [] {
    const auto& counts = test_tables::Example().countTexts;
    return std::vector<std::string_view>(counts.begin(), counts.end());
}();

// Its 25 results as a single class prints them, key<TAB>text a line.
inline const std::string kExampleLines = [] {
    std::string lines;
    for (const test_tables::ExampleField& r : test_tables::Example().results)
        lines += r.key + "\t" + r.text + "\n";
    return lines;
}();

// Its 25 texts, ";"-separated as a batch row writes them.
inline const std::string kExampleRow = [] {
    std::string row;
    for (const std::string& text : test_tables::Example().Texts())
        row += (row.empty() ? "" : ";") + text;
    return row;
}();

// Its counts as the cells of a batch input line, ";"-separated.
inline const std::string kExampleCells = [] {
    std::string cells;
    for (const std::string_view count : kExampleCounts)
        cells += (cells.empty() ? "" : ";") + std::string(count);
    return cells;
}();

// A class line of a batch input: the label's cell, then the worked example's counts.
inline std::string ExampleClassLine(std::string_view label) {
    return std::string(label) + ";" + kExampleCells + "\n";
}

// A batch row of a class computed: its label cell, the 25 texts and an empty error cell.
inline std::string GoodRow(std::string_view labelCell, std::string_view texts = kExampleRow) {
    return std::string(labelCell) + ";" + std::string(texts) + ";\n";
}

// A batch row of a bad record: its label cell, 25 empty result cells and the message cell.
inline std::string BadRow(std::string_view labelCell, std::string_view messageCell) {
    return std::string(labelCell) + std::string(26, ';') + std::string(messageCell) + "\n";
}

inline std::vector<std::string_view> Args(std::initializer_list<std::string_view> before,
                                          const std::vector<std::string_view>& counts) {
    std::vector<std::string_view> args(before);
    args.insert(args.end(), counts.begin(), counts.end());
    return args;
}

} // namespace balohraf::cli::test
