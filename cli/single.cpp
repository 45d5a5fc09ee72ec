#include "single.h"

#include "counts.h"
#include "errors.h"
#include "grade_stats.h"
#include "output.h"
#include "text_output.h"

#include <optional>
#include <string>

namespace balohraf::cli {

namespace {

class ResultWriter {
public:
    ResultWriter(SingleFormat format, NumberText numbers) : format_(format), numbers_(numbers) {
        if (format_ == SingleFormat::Json) text_ = "{";
    }

    void Add(GradeResult result, double value) {
        value_.clear();
        AppendResultText(value_, value, numbers_);
        const std::string_view key = GradeResultKey(result);
        if (format_ == SingleFormat::Json) {
            text_ += empty_ ? "\n  " : ",\n  ";
            AppendJsonString(text_, key);
            text_ += ": ";
            AppendJsonString(text_, value_);
        } else {
            text_ += key;
            text_ += '\t';
            text_ += value_;
            text_ += '\n';
        }
        empty_ = false;
    }

    // The whole output, made of the results added so far.
    const std::string& Finish() {
        if (format_ == SingleFormat::Json) text_ += empty_ ? "}\n" : "\n}\n";
        return text_;
    }

private:
    SingleFormat format_;
    NumberText numbers_;
    std::string text_;
    std::string value_;
    bool empty_ = true;
};

} // namespace

int RunSingle(std::span<const std::string_view, 12> counts, std::ostream& out, std::ostream& err,
              NumberText numbers, SingleFormat format) {
    ResultWriter writer(format, numbers);
    std::optional<std::u16string> failure;
    try {
        GradeCount values{};
        std::u16string scratch;
        ReadCounts(counts, numbers, values, scratch);
        ComputeGradeStats(values,
                          [&](GradeResult result, double value) { writer.Add(result, value); });
    } catch (const StatsError& error) {
        failure = error.message();
    }
    try {
        // Flushed before the message, so that a terminal shows the results above it.
        WriteOut(out, writer.Finish());
        FlushOut(out);
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
    if (!failure) return 0;
    std::string message;
    AppendUtf8(message, WithFinalStop(*failure));
    message = EscapeForTerminal(message) + '\n';
    err.write(message.data(), static_cast<std::streamsize>(message.size()));
    return 1;
}

} // namespace balohraf::cli
