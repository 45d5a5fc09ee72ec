#include "single.h"

#include "counts.h"
#include "errors.h"
#include "grade_stats.h"
#include "text_output.h"

#include <string>

namespace balohraf::cli {

namespace {

class ResultWriter {
public:
    ResultWriter(SingleFormat format, char32_t separator) : format_(format), separator_(separator) {
        if (format_ == SingleFormat::Json) text_ = "{";
    }

    void Add(GradeResult result, double value) {
        value_.clear();
        AppendResultText(value_, value, separator_);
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
    char32_t separator_;
    std::string text_;
    std::string value_;
    bool empty_ = true;
};

} // namespace

int RunSingle(std::span<const std::string_view, 12> counts, std::ostream& out, std::ostream& err,
              char32_t separator, SingleFormat format) {
    ResultWriter writer(format, separator);
    try {
        GradeCount values{};
        std::u16string scratch;
        ReadCounts(counts, separator, values, scratch);
        ComputeGradeStats(values,
                          [&](GradeResult result, double value) { writer.Add(result, value); });
    } catch (const StatsError& error) {
        out << writer.Finish() << std::flush;
        std::string message;
        AppendUtf8(message, WithFinalStop(error.message()));
        err << message << '\n';
        return 1;
    }
    out << writer.Finish();
    return 0;
}

} // namespace balohraf::cli
