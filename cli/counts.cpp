#include "counts.h"

#include "errors.h"
#include "number_text.h"
#include "texts.h"

namespace balohraf::cli {

namespace {

[[noreturn]] void RefuseNegative(std::size_t grade, std::u16string_view text) {
    std::u16string message = u"The count of grade ";
    AppendUtf16Number(message, grade);
    message += u", '";
    message += text;
    message += u"', is below zero";
    throw StatsError(std::move(message));
}

} // namespace

void ReadCounts(std::span<const std::string_view, kCountCells> texts, NumberText numbers,
                GradeCount& counts, std::u16string& scratch, CountsRead* progress) {
    CountsRead ignored;
    CountsRead& at = progress ? *progress : ignored;
    // Every text is read before any sign is looked at, so a text that is not a number is
    // reported ahead of a negative count, as in the window.
    for (at.read = 0; at.read < counts.size(); ++at.read) {
        at.failed = at.read;
        AssignUtf16(scratch, texts[at.read]);
        counts[at.read] = numbers.ParseCount(scratch);
    }
    for (std::size_t g = 0; g < counts.size(); ++g) {
        if (IsBelowZero(counts[g])) {
            at.failed = g;
            AssignUtf16(scratch, texts[g]);
            RefuseNegative(g + 1, scratch);
        }
    }
}

} // namespace balohraf::cli
