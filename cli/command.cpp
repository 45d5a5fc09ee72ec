/*
 * Turns the arguments into one of three runs: twelve counts for a single class, a batch written to
 * the output stream, or a batch written to a workbook. RunCommand walks the arguments once,
 * filling flags, a BatchOptions and a list of operands, and judges how the options combine after
 * that walk. A problem with usage leaves through UsageError with status 2. Otherwise the run that
 * was chosen does the reading, computing and writing, and its return value becomes the exit
 * status. The streams belong to the caller; a named input file is opened here and lives until its
 * run returns.
 */
#include "command.h"

#include "batch.h"
#include "cli_version.h"
#include "counts.h"
#include "output.h"
#include "reports.h"
#include "separator.h"
#include "single.h"
#include "utf.h"
#include "workbook.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace balohraf::cli {

namespace {

// Printed after the message of a usage error, so it stays short and points to --help. It repeats
// the synopsis at the top of kHelp, so a new option has to be added to both.
constexpr std::string_view kUsage =
    "usage: balohraf-stats [--json] [--decimal-separator=X] C1 ... C12\n"
    "       balohraf-stats --batch [--xlsx=OUT.xlsx | --json | --bom --header=uk] [--total]\n"
    "                      [--decimal-separator=X] [FILE]\n"
    "       balohraf-stats --grades [--xlsx=OUT.xlsx | --json | --bom --header=uk] [--total]\n"
    "                      [--decimal-separator=X] [FILE]\n"
    "Try 'balohraf-stats --help' for more information.\n";

// A raw literal, so quotes and backslashes stand as they are. A closing parenthesis directly
// followed by a double quote would end it early, so new text must avoid that pair. The text starts
// right after the opening parenthesis; a line break there would print an empty first line.
constexpr std::string_view kHelp =
    R"(usage: balohraf-stats [--json] [--decimal-separator=X] C1 ... C12
       balohraf-stats --batch [--xlsx=OUT.xlsx | --json | --bom --header=uk] [--total]
                      [--decimal-separator=X] [FILE]
       balohraf-stats --grades [--xlsx=OUT.xlsx | --json | --bom --header=uk] [--total]
                      [--decimal-separator=X] [FILE]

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
  --json                   print JSON instead: one object {"results": {"key": {"value":
                           33.3, "text": "33.30"}, ...}, "error": null}, where "value" is
                           the number the text shows, or null when that number is beyond
                           the range of a double (the text "1.8E308", from counts near
                           the largest one); on a failure "error" holds the message and
                           "results" those computed before it. With --batch, JSON Lines:
                           one object per class, {"label": "5-A", "results": {...},
                           "error": null}; one that failed has "results": {} and its
                           message as "error"
  --decimal-separator=X    read and write numbers with the character X instead of the
                           decimal separator of the locale (LC_NUMERIC)
  --batch [FILE]           evaluate many classes: FILE, or standard input when FILE is
                           absent or "-", holds one class per line, 12 counts separated
                           by ";" or tabs, optionally preceded by a class label. The
                           output is CSV separated by ";": a header row
                           "label;grade_share_1;...;quality_coefficient;error", then per
                           class its label, the 25 texts and an empty error cell. A line
                           that fails is reported on standard error with its number and
                           written as a row of its label, 25 empty cells and the message;
                           the rest go on.
  --grades [FILE]          as --batch, but each line holds a class label and then its
                           pupils' marks, one a cell, separated by ";" or tabs, as copied
                           from a class journal: a grade is a whole number from 1 to 12
                           ("7", "07"), an absence is н, н/а, нз or відс. in any letter
                           case, and an empty cell is passed over; the counts are those
                           of the grades. Every output has one more column after the
                           error, or key after "error": absent (відсутні with
                           --header=uk and in the workbook), the pupils marked absent.
                           A mark that is none of these ("7.5", "13", "+7") makes its
                           line fail with the cell's place and text, as does a line with
                           no grade at all. The options below apply to --grades as to
                           --batch
  --xlsx=OUT.xlsx          with --batch: write a spreadsheet workbook OUT.xlsx instead of
                           CSV, nothing on standard output. Its sheet has a header row in
                           Ukrainian, then per class the label, the 12 counts, the 25
                           results as numbers shown with the digits of their texts, and
                           the message of a class that failed, with the cells it did not
                           reach left empty. The numbers read right in any language and
                           with either decimal separator; the first choice for a
                           spreadsheet. OUT.xlsx is replaced only once it is complete
  --bom                    with --batch CSV: begin with a UTF-8 byte order mark, so that
                           a spreadsheet opening the file by a double-click reads
                           Cyrillic right
  --header=uk              with --batch CSV: name the columns in Ukrainian, as the window
                           does (клас; відсотки, бал 1; ...; помилка); --header=keys, the
                           default, names them by the keys
  --total                  with --batch: add a last row (or object) labelled усього, the
                           statistics of the sums of the counts of every class computed:
                           the whole school's or a grade level's. When no class could be
                           computed it carries a message instead, like a failed class
  -h, --help               show this text
  --version                show the version
  --                       end of options (the arguments after it are counts)

Grade files (--grades):
  The first non-empty line is a header, and is skipped, when a cell after its label
  holds text and none of them is a mark or begins like a number ("клас;учні"). The
  label is the first cell, read as in batch files; a cell is counted from 1, the
  label's included, as a spreadsheet counts columns. A line of absences only has no
  grade and fails; with --total its absences are not added up.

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
  it as text instead of running it as a formula. In the workbook a label is always a
  text cell (see Workbooks below).
  The texts of CSV and JSON use the decimal separator; a spreadsheet reads the CSV's
  numbers only when it expects the same separator (a Ukrainian one expects ",").

The workbook file:
  OUT.xlsx is written under a temporary name beside it, .OUT.xlsx.balohraf-XXXXXX.part,
  and renamed over OUT.xlsx once complete: a run that fails (a full disk, say) or is
  interrupted (SIGINT, SIGTERM, SIGHUP) leaves an existing OUT.xlsx as it was and removes
  the temporary file. An existing file keeps its permissions, and its owner where the
  user may set it; its other hard links keep the earlier workbook. A symbolic link is
  followed and the file it leads to is written. A directory, device, FIFO or socket, a
  file the user may not write and the input file itself are refused.

Workbooks:
  A label or a message is a text cell that reads back as it is written: a character
  XML cannot carry is written as the format's escape _xHHHH_ (a NUL as _x0000_, as
  the other control characters), and the underscore that would begin such an escape
  in the text itself, as in "_x0041_", as _x005F_; a byte that is not UTF-8, U+FFFE
  and U+FFFF become U+FFFD. A label longer than a cell holds (32767 characters, the
  escapes counted as written) is cut to fit, ending with "…", and the cut is reported
  on standard error with the line's number; its class is still computed, so the cut
  alone leaves the exit status 0.
  A count is a number cell holding it exactly. Number cells are written with 16
  significant digits, so a count that needs 17 (such as 0.30000000000000004) is a
  text cell holding its shortest exact form instead. A result whose text names a
  number beyond the range of a double ("1.8E308") has no number: its cell holds that
  text, as the CSV does, and its JSON value is null.
  A sheet holds 1048575 rows below its header: the classes and, with --total, the
  total row. A class beyond them, or with --total the class that fills the sheet and
  leaves no row for the total, stops the run at once (exit status 2, OUT.xlsx as it
  was): split the input.

Exit status: 0 success, 1 a class (or the total) could not be evaluated, 2 wrong
usage, unreadable input or output that cannot be written (the run then stops at once).
)";

// Returns the exit status as well as reporting, so a caller can refuse and leave in one statement.
// The problem comes first and the general usage after it.
int UsageError(std::ostream& err, std::string_view problem) {
    ReportProblem(err, problem);
    err << kUsage;
    return 2;
}

// The code point of a one-character UTF-8 text; nothing for anything else, including a
// byte that is not UTF-8 (it decodes to a lone surrogate).
std::optional<char32_t> SingleCharacter(std::string_view text) {
    // Counting is done on the decoded text, not on bytes: "," is one byte and "٫" (U+066B) is two,
    // yet both are one character. An empty text has no character and gives nothing, which is how
    // "--decimal-separator=" with no value gets refused.
    return SingleCodePoint(Utf8ToUtf16(text));
}

} // namespace

// Arguments are handled from left to right, and the first one that is refused or asks for help or
// the version ends the call. So "--help --bogus" prints the help, while "--bogus --help" is a
// usage error. Nothing is read from `in` or opened before the whole command line has been
// accepted.
int RunCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err, NumberText localeNumbers) {
    // The names end in "=" so that a prefix match leaves just the value after it. The same options
    // without "=" are matched separately below, to give a more helpful message than "unknown
    // option".
    constexpr std::string_view kSeparatorOption = "--decimal-separator=";
    constexpr std::string_view kHeaderOption = "--header=";
    constexpr std::string_view kXlsxOption = "--xlsx=";
    constexpr std::string_view kHeaderUsage = "--header takes 'keys' or 'uk', as in --header=uk";
    // These flags just record what was given. Combinations are checked after the loop, so "--total
    // --batch" and "--batch --total" mean the same.
    bool json = false;
    bool batch = false;
    bool grades = false;
    // Remembers that --header= was given at all. The value in `options` cannot tell an explicit
    // "keys" from the default, and "--json --header=keys" has to be refused too.
    bool header = false;
    std::optional<std::string> workbook;
    BatchOptions options;
    // Stays empty unless the option is given; the locale's separator then applies.
    std::optional<char32_t> separator;
    // Views of the caller's argument text, in the order given: the counts of grades 1 to 12, or
    // the FILE of a batch.
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::string_view arg : args) {
        // An option is an argument that starts with "--", or exactly "-h". Everything else is an
        // operand, including an empty argument, "-" for standard input and a text such as "-x",
        // which is later read as a count or a file name. This test has to come first: after "--",
        // even "--json" must land here.
        if (optionsEnded || arg == "-" || !arg.starts_with("-") ||
            (!arg.starts_with("--") && arg != "-h")) {
            // "-3" and "-0" are counts, not options.
            operands.push_back(arg);
        } else if (arg == "--") {
            // The marker itself is dropped. A second "--" is an operand, because the first branch
            // then takes it.
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return WriteWhole(out, err, kHelp);
        } else if (arg == "--version") {
            return WriteWhole(out, err, "balohraf-stats " + std::string(kVersion) + '\n');
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--batch") {
            batch = true;
        } else if (arg == "--grades") {
            grades = true;
        } else if (arg == "--total") {
            options.total = true;
        } else if (arg == "--bom") {
            options.byteOrderMark = true;
        } else if (arg.starts_with(kHeaderOption)) {
            // "--header=" leaves an empty name here, which matches neither word and is refused.
            // When the option is repeated, the last one holds.
            const std::string_view names = arg.substr(kHeaderOption.size());
            if (names != "keys" && names != "uk") return UsageError(err, kHeaderUsage);
            options.header = names == "uk" ? HeaderNames::Ukrainian : HeaderNames::Keys;
            header = true;
        } else if (arg == "--header") {
            // Values are taken after "=" and not from the next argument, so "--header uk" stops
            // here instead of treating "uk" as an operand.
            return UsageError(err, kHeaderUsage);
        } else if (arg.starts_with(kXlsxOption) && arg.size() > kXlsxOption.size()) {
            // The size test above guarantees at least one character, so the path is not empty.
            // Just the exact text "-" is refused; a file of that name can still be written as
            // "./-".
            workbook = std::string(arg.substr(kXlsxOption.size()));
            if (*workbook == "-")
                return UsageError(err, "--xlsx writes a file, not standard output: name the "
                                       "file, as in --xlsx=results.xlsx");
        } else if (arg == "--xlsx" || arg == kXlsxOption) {
            return UsageError(err, "--xlsx needs its file after '=', as in --xlsx=results.xlsx");
        } else if (arg.starts_with(kSeparatorOption)) {
            // The test for an empty result has to precede the dereference: "::" gives no single
            // character, and the || then skips UsableSeparator. An unusable character returns at
            // once, so after the loop `separator` is either empty or usable.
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
    // One NumberText serves whichever run follows, so numbers are read and written with the same
    // separator.
    const NumberText numbers = separator ? NumberText(*separator) : localeNumbers;
    // Has to stand before `batch` is set for --grades below; after that point every --grades run
    // would look as if both options had been given.
    if (grades && batch)
        return UsageError(err, "--grades reads marks and --batch counts: give one of them");
    // The marks are a batch of their own: every option of --batch applies to them.
    const std::string_view mode = grades ? "--grades" : "--batch";
    if (grades) {
        // From here on `batch` means either of the two modes, and the checks below need not tell
        // them apart.
        batch = true;
        options.input = BatchInput::Marks;
    }

    // Also false when no batch mode was chosen, so the --bom and --header checks below cover a
    // missing --batch without a test of their own.
    const bool csv = batch && !json && !workbook;
    // Once this check and the next have passed, a workbook implies a batch mode and no JSON, which
    // the choice of writer below relies on.
    if (workbook && !batch) return UsageError(err, "--xlsx needs --batch");
    if (workbook && json) return UsageError(err, "--xlsx and --json cannot be combined");
    if (options.total && !batch) return UsageError(err, "--total needs --batch");
    if (options.byteOrderMark && !csv)
        return UsageError(err, "--bom applies only to the CSV output of " + std::string(mode));
    if (header && !csv)
        return UsageError(err, "--header applies only to the CSV output of " + std::string(mode));

    if (batch) {
        if (operands.size() > 1)
            return UsageError(err, std::string(mode) + " takes at most one FILE");
        // A workbook run gets Csv here as well; what sends it to the workbook writer is
        // `workbook`, tested in `run`.
        options.format = json ? BatchFormat::JsonLines : BatchFormat::Csv;
        // Captures by reference, so the inputName set after this point is the one the run sees.
        // The path goes to the workbook writer alone and is empty for standard input.
        const auto run = [&](std::istream& input, const std::string& inputPath = {}) {
            return workbook ? RunBatchToWorkbook(input, *workbook, err, numbers, options, inputPath)
                            : RunBatch(input, out, err, numbers, options);
        };
        // Testing for no operands first keeps operands[0] from being read in an empty list.
        if (operands.empty() || operands[0] == "-") {
            options.inputName = "standard input";
            return run(in);
        }
        // An owned string, because a file stream cannot be opened from a string_view, which need
        // not end in a null character.
        const std::string path(operands[0]);
        // Binary mode passes the bytes on unchanged; CsvReader drops a CR before the line end
        // itself.
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            ReportProblem(err, "cannot open " + Quoted(path) + ": " + std::strerror(errno));
            // The usage text is left out here: the command line was well formed and the file is
            // what failed.
            return 2;
        }
        // A directory opens; its first read fails, and RunBatch names it with the reason.
        const std::string name = Quoted(path);
        // `name` is a local that outlives the run, so the text behind inputName exists for as long
        // as it is needed.
        options.inputName = name;
        return run(file, path);
    }

    // Reached when neither batch mode was given, so a file name without --batch ends here with
    // "got 1", and an empty command line with "got 0". The check is also the precondition of the
    // fixed-size span below, whose length must be exactly kCountCells.
    if (operands.size() != kCountCells) {
        return UsageError(err, "expected 12 counts (grades 1 to 12), got " +
                                   std::to_string(operands.size()));
    }
    // Of the options, just --json and --decimal-separator can still matter here, since the checks
    // above refused the batch ones. The span views the operands without copying them.
    return RunSingle(std::span<const std::string_view, kCountCells>(operands.data(), kCountCells),
                     out, err, numbers, json ? SingleFormat::Json : SingleFormat::Lines);
}

} // namespace balohraf::cli
