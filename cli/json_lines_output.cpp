#include "json_lines_output.h"

#include "grade_stats.h"
#include "json.h"
#include "output.h"

namespace balohraf::cli {

JsonLinesOutput::JsonLinesOutput(std::ostream& out, NumberText numbers)
    : out_(out), numbers_(numbers) {}

void JsonLinesOutput::Write(const ClassOutcome& outcome) {
    line_ = "{\"label\": ";
    AppendJsonString(line_, outcome.label);
    line_ += ", \"results\": {";
    if (outcome.Good()) {
        for (std::size_t i = 0; i < outcome.results.size(); ++i) {
            if (i > 0) line_ += ", ";
            AppendJsonResult(line_, static_cast<GradeResult>(i), outcome.results[i], numbers_);
        }
    }
    line_ += "}, \"error\": ";
    AppendJsonError(line_, outcome.Good() ? std::nullopt : std::optional(outcome.message));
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
