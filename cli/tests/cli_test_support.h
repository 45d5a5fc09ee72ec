// In-process runs of the command and the worked example shared by the CLI tests.
#pragma once

#include "command.h"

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

// The first row batch mode writes.
inline const std::string kBatchHeaderRow =
    "label;grade_share_1;grade_share_2;grade_share_3;grade_share_4;grade_share_5;"
    "grade_share_6;grade_share_7;grade_share_8;grade_share_9;grade_share_10;grade_share_11;"
    "grade_share_12;level_count_initial;level_count_middle;level_count_sufficient;"
    "level_count_high;pupil_total;level_share_initial;level_share_middle;"
    "level_share_sufficient;level_share_high;mean_grade;result_coefficient;"
    "learning_coefficient;quality_coefficient;error\n";

// 30 pupils: 0 0 1 2 3 5 6 4 3 3 2 1 for grades 1 ... 12.
inline const std::vector<std::string_view> kExampleCounts = {"0", "0", "1", "2", "3", "5",
                                                             "6", "4", "3", "3", "2", "1"};

inline const char* const kExampleLines = "grade_share_1\t0.00\n"
                                         "grade_share_2\t0.00\n"
                                         "grade_share_3\t3.33\n"
                                         "grade_share_4\t6.67\n"
                                         "grade_share_5\t10.00\n"
                                         "grade_share_6\t16.70\n"
                                         "grade_share_7\t20.00\n"
                                         "grade_share_8\t13.30\n"
                                         "grade_share_9\t10.00\n"
                                         "grade_share_10\t10.00\n"
                                         "grade_share_11\t6.67\n"
                                         "grade_share_12\t3.33\n"
                                         "level_count_initial\t1.00\n"
                                         "level_count_middle\t10.00\n"
                                         "level_count_sufficient\t13.00\n"
                                         "level_count_high\t6.00\n"
                                         "pupil_total\t30.00\n"
                                         "level_share_initial\t3.33\n"
                                         "level_share_middle\t33.30\n"
                                         "level_share_sufficient\t43.30\n"
                                         "level_share_high\t20.00\n"
                                         "mean_grade\t7.37\n"
                                         "result_coefficient\t0.61\n"
                                         "learning_coefficient\t0.60\n"
                                         "quality_coefficient\t0.46\n";

// The 25 texts of the worked example, ";"-separated as a batch row writes them.
inline const char* const kExampleRow = "0.00;0.00;3.33;6.67;10.00;16.70;20.00;13.30;10.00;"
                                       "10.00;6.67;3.33;1.00;10.00;13.00;6.00;30.00;3.33;"
                                       "33.30;43.30;20.00;7.37;0.61;0.60;0.46";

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
