/*
 * Computes one class's results and prints them as lines or as one JSON object. ComputeGradeStats
 * passes each result to ResultWriter::Add through a callback, so a StatsError thrown midway leaves
 * the earlier results in the writer. Finish then completes the text, and the error message follows
 * once that text has been written and flushed.
 */
#include "single.h"

#include "counts.h"
#include "errors.h"
#include "grade_stats.h"
#include "json.h"
#include "output.h"
#include "reports.h"
#include "texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace balohraf::cli {

namespace {

// Collects the output in text_. In JSON, Finish appends the closing part to the same string, so it
// is to be called once, after the last Add.
class ResultWriter {
public:
    ResultWriter(SingleFormat format, NumberText numbers) : format_(format), numbers_(numbers) {
        if (format_ == SingleFormat::Json) text_ = "{\n  \"results\": {";
    }

    void Add(GradeResult result, double value) {
        if (format_ == SingleFormat::Json) {
            // The comma goes before each result but the first, since Add cannot know which one is
            // the last.
            text_ += empty_ ? "\n    " : ",\n    ";
            AppendJsonResult(text_, result, value, numbers_);
        } else {
            text_ += GradeResultKey(result);
            text_ += '\t';
            AppendResultText(text_, value, numbers_);
            text_ += '\n';
        }
        empty_ = false;
    }

    // The whole output, made of the results added so far and the message of the failure
    // that stopped them (UTF-8, with its final "."), if any.
    const std::string& Finish(std::optional<std::string_view> failure) {
        if (format_ != SingleFormat::Json) return text_;
        // Without results the object closes on its own line, as "results": {}.
        text_ += empty_ ? "},\n" : "\n  },\n";
        text_ += "  \"error\": ";
        AppendJsonError(text_, failure);
        text_ += "\n}\n";
        return text_;
    }

private:
    SingleFormat format_;
    NumberText numbers_;
    std::string text_;
    bool empty_ = true;
};

} // namespace

int RunSingle(std::span<const std::string_view, kCountCells> counts, std::ostream& out,
              std::ostream& err, NumberText numbers, SingleFormat format) {
    ResultWriter writer(format, numbers);
    std::optional<std::string> failure;
    try {
        GradeCount values{};
        std::u16string scratch;
        ReadCounts(counts, numbers, values, scratch);
        ComputeGradeStats(values,
                          [&](GradeResult result, double value) { writer.Add(result, value); });
    } catch (const StatsError& error) {
        // The optional must hold a string before AppendMessage can append to it.
        failure.emplace();
        AppendMessage(*failure, error.message());
    }
    // Flushed before the message, so that a terminal shows the results above it.
    if (WriteWhole(out, err, writer.Finish(failure)) != 0) return 2;
    if (!failure) return 0;
    // The prefix is empty: there is a single class, so the message needs no line number.
    Report(err, {}, *failure);
    return 1;
}

} // namespace balohraf::cli
