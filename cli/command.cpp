#include "command.h"

#include "batch.h"
#include "cli_version.h"
#include "output.h"
#include "single.h"
#include "text_output.h"
#include "utf.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace balohraf::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: balohraf-stats [--json] [--decimal-separator=X] C1 ... C12\n"
    "       balohraf-stats --batch [--decimal-separator=X] [FILE]\n"
    "Try 'balohraf-stats --help' for more information.\n";

constexpr std::string_view kHelp =
    R"(usage: balohraf-stats [--json] [--decimal-separator=X] C1 ... C12
       balohraf-stats --batch [--decimal-separator=X] [FILE]

Statistics of a class test on the twelve-point scale. C1 ... C12 are the numbers of
pupils with grades 1 to 12; they are read as the program's count fields read them:
optional spaces and sign, digits with the decimal separator, an optional exponent
("2,5", " 7 ", "1e3"). Fractions are allowed; a count below zero is refused ("-0" is
not below zero).

The 25 results are printed one per line as "key<TAB>text", in this order:
grade_share_1 ... grade_share_12 (percent of pupils per grade), level_count_initial,
level_count_middle, level_count_sufficient, level_count_high (pupils per level:
grades 1-3, 4-6, 7-9, 10-12), pupil_total, level_share_initial ... level_share_high
(percent per level), mean_grade, result_coefficient, learning_coefficient,
quality_coefficient. Each text has at most three significant digits and two decimals,
exactly as the window shows it ("33.30", "7.37", "1E03").

If a count cannot be read or the results cannot be computed (for example every count
is zero: "Invalid floating point operation."), the results computed before the failure
are printed, then the message on standard error.

Options:
  --json                   print one JSON object {"key": "text", ...} instead
  --decimal-separator=X    read and write numbers with the character X instead of the
                           decimal separator of the locale (LC_NUMERIC)
  --batch [FILE]           evaluate many classes: FILE, or standard input when FILE is
                           absent or "-", holds one class per line, 12 counts separated
                           by ";" or tabs, optionally preceded by a class label. The
                           output is CSV separated by ";": a header row, then per class
                           its label and the 25 texts. A line that fails is reported on
                           standard error with its number and written as a row holding
                           its label and the message; the rest go on.
  -h, --help               show this text
  --version                show the version
  --                       end of options (the arguments after it are counts)

Batch files:
  The first non-empty line is a header, and is skipped, when its 12 count cells are
  the grade numbers 1 to 12 or hold no number at all, read with "." or "," as the
  decimal separator; a header has 12 or 13 cells like a class, or it is a bad line.
  A count that reads as a number only with the other decimal separator gets a hint
  to the option that reads it. Cells may be quoted as in other CSV files
  ("5-A; group 2"), with "" for a quote inside; a quoted cell may span lines. A line
  longer than 1 MiB is reported and skipped.
  Labels are written quoted when they hold ";", a tab, a quote or a line break, so
  they read back unchanged, except that a label beginning with "=", "+", "-", "@", a
  tab or a carriage return is written with a leading "'": a spreadsheet then shows
  it as text instead of running it as a formula.

Exit status: 0 success, 1 a class could not be evaluated, 2 wrong usage, unreadable
input or output that cannot be written (the run then stops at once).
)";

int UsageError(std::ostream& err, std::string_view problem) {
    ReportProblem(err, problem);
    err << kUsage;
    return 2;
}

// Help and version: written and flushed here, so that a failed write is reported.
int Print(std::ostream& out, std::ostream& err, std::string_view text) {
    try {
        WriteOut(out, text);
        FlushOut(out);
        return 0;
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
}

// The code point of a one-character UTF-8 text; nothing for anything else, including a
// byte that is not UTF-8 (it decodes to a lone surrogate).
std::optional<char32_t> SingleCharacter(std::string_view text) {
    return SingleCodePoint(Utf8ToUtf16(text));
}

// Characters that the number grammar or the output already gives a meaning to.
bool UsableSeparator(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool grammar =
        (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'E' || c == U'e' || c == U' ';
    return !control && !grammar;
}

} // namespace

int RunCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err, NumberText localeNumbers) {
    constexpr std::string_view kSeparatorOption = "--decimal-separator=";
    bool json = false;
    bool batch = false;
    std::optional<char32_t> separator;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::string_view arg : args) {
        if (optionsEnded || arg == "-" || !arg.starts_with("-") ||
            (!arg.starts_with("--") && arg != "-h")) {
            // "-3" and "-0" are counts, not options.
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return Print(out, err, kHelp);
        } else if (arg == "--version") {
            return Print(out, err, "balohraf-stats " + std::string(kVersion) + '\n');
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--batch") {
            batch = true;
        } else if (arg.starts_with(kSeparatorOption)) {
            separator = SingleCharacter(arg.substr(kSeparatorOption.size()));
            if (!separator || !UsableSeparator(*separator))
                return UsageError(err, "--decimal-separator needs one character, other than a "
                                       "digit, a sign, 'E', 'e', a space or a control character");
        } else if (arg == "--decimal-separator") {
            return UsageError(err, "--decimal-separator needs its character after '=', as in "
                                   "--decimal-separator=,");
        } else {
            return UsageError(err, "unknown option '" + std::string(arg) + "'");
        }
    }
    const NumberText numbers = separator ? NumberText(*separator) : localeNumbers;

    if (batch) {
        if (json) return UsageError(err, "--json and --batch cannot be combined");
        if (operands.size() > 1) return UsageError(err, "--batch takes at most one FILE");
        if (operands.empty() || operands[0] == "-")
            return RunBatch(in, out, err, numbers, "standard input");
        const std::string path(operands[0]);
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            ReportProblem(err, "cannot open '" + path + "': " + std::strerror(errno));
            return 2;
        }
        // A directory opens; its first read fails, and RunBatch names it with the reason.
        return RunBatch(file, out, err, numbers, "'" + path + "'");
    }

    if (operands.size() != 12) {
        return UsageError(err, "expected 12 counts (grades 1 to 12), got " +
                                   std::to_string(operands.size()));
    }
    return RunSingle(std::span<const std::string_view, 12>(operands.data(), 12), out, err, numbers,
                     json ? SingleFormat::Json : SingleFormat::Lines);
}

} // namespace balohraf::cli
