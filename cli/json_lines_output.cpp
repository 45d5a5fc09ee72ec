/*
 * Builds one object per class in line_, which is reused between calls, and writes it together with
 * its line break. A failed class keeps the same keys: "results" is then an empty object and
 * "error" holds the message.
 */
#include "json_lines_output.h"

#include "grade_stats.h"
#include "json.h"
#include "output.h"

#include <string>

namespace balohraf::cli {

JsonLinesOutput::JsonLinesOutput(std::ostream& out, NumberText numbers, bool marks)
    : out_(out), numbers_(numbers), marks_(marks) {}

void JsonLinesOutput::Write(const ClassOutcome& outcome) {
    line_ = "{\"label\": ";
    AppendJsonString(line_, outcome.label);
    line_ += ", \"results\": {";
    if (outcome.Good()) {
        for (std::size_t i = 0; i < outcome.results.size(); ++i) {
            if (i > 0) line_ += ", ";
            // The index doubles as the GradeResult, so the results must stand in the order of that
            // enum.
            AppendJsonResult(line_, static_cast<GradeResult>(i), outcome.results[i], numbers_);
        }
    }
    line_ += "}, \"error\": ";
    AppendJsonError(line_, outcome.Good() ? std::nullopt : std::optional(outcome.message));
    if (marks_) {
        line_ += ", ";
        AppendJsonString(line_, kAbsentKey);
        line_ += ": ";
        line_ += outcome.absent ? std::to_string(*outcome.absent) : "null";
    }
    line_ += "}\n";
    WriteOut(out_, line_);
}

void JsonLinesOutput::End() {
    FlushOut(out_);
}

void JsonLinesOutput::Stop() noexcept {
    FlushKept(out_);
}

} // namespace balohraf::cli
