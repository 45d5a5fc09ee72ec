/*
 * Runs the command on the counts of twelve grades and checks its exit status, standard output and
 * standard error, whole or by fragments. Most tests build an argument list with Counts or Args and
 * hand it to RunWith, whose second argument stands for the locale's decimal separator; the last
 * two call RunSingle with streams of their own. Status 0 goes with full results, help or the
 * version, 1 with a class that could not be evaluated, and 2 with a usage error or a failed write.
 */
#include "cli_test_support.h"
#include "single.h"
#include "stream_support.h"

#include <gtest/gtest.h>

#include <string>

namespace balohraf::cli::test {
namespace {

// Swaps each `from` byte for the whole of `to`, which may be empty or several bytes long. The scan
// reads the original text and writes to a second string, so a replacement is never replaced again:
// "3.33" with '.' and "," gives "3,33".
std::string Replaced(std::string text, char from, std::string_view to) {
    std::string result;
    for (char c : text) {
        if (c == from) {
            result += to;
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// Builds the twelve count arguments, with "0" for each grade not named. Grades start at 1, so {3,
// "-2"} lands at index 2, and a grade outside 1 to 12 would index beyond the vector. A grade given
// twice keeps its last text. The result holds views, so the texts must outlive it, as string
// literals do.
std::vector<std::string_view> Counts(std::initializer_list<std::pair<int, std::string_view>> set) {
    std::vector<std::string_view> counts(12, "0");
    for (auto [grade, text] : set)
        counts[grade - 1] = text;
    return counts;
}

TEST(SingleClass, WorkedExamplePrintsEveryResultInOrder) {
    const Outcome run = RunWith(kExampleCounts);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kExampleLines);
    EXPECT_EQ(run.err, "");
}

TEST(SingleClass, CommaSeparatorFromTheLocaleOrTheOption) {
    // Swapping every point is right only while the points in the expected lines are all decimal
    // separators; a key or text holding one would be changed too.
    const std::string expected = Replaced(kExampleLines, '.', ",");
    EXPECT_EQ(RunWith(kExampleCounts, U',').out, expected);
    EXPECT_EQ(RunWith(Args({"--decimal-separator=,"}, kExampleCounts)).out, expected);
    // The option wins over the locale.
    EXPECT_EQ(RunWith(Args({"--decimal-separator=."}, kExampleCounts), U',').out, kExampleLines);

    // 0.5 and 1.5 pupils make 2, so the shares are 0.5 / 2 = 25 % and 1.5 / 2 = 75 %. The spaces
    // around the second count do not stop it from being read.
    const Outcome fractional = RunWith(Counts({{1, "0,5"}, {2, " 1,5 "}}), U',');
    EXPECT_EQ(fractional.status, 0);
    EXPECT_NE(fractional.out.find("grade_share_1\t25,00\ngrade_share_2\t75,00\n"),
              std::string::npos);
    EXPECT_NE(fractional.out.find("pupil_total\t2,00\n"), std::string::npos);

    // The separator governs reading as well as printing: once it is a comma, a count written with
    // a point is refused, not read as 2.5.
    const Outcome dotted = RunWith(Counts({{1, "2.5"}}), U',');
    EXPECT_EQ(dotted.status, 1);
    EXPECT_EQ(dotted.err, "'2.5' is not a valid floating point value.\n");
}

TEST(SingleClass, NonAsciiSeparator) {
    // U+066B takes two bytes in UTF-8, so the option has to measure its value in characters, not
    // bytes. With pupils in grade 3 alone, the share is 1.5 / 1.5 = 100 % and the mean is the
    // grade itself.
    const Outcome run = RunWith(Args({"--decimal-separator=\u066B"}, Counts({{3, "1\u066B5"}})));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("grade_share_3\t100\u066B00\n"), std::string::npos);
    EXPECT_NE(run.out.find("mean_grade\t3\u066B00\n"), std::string::npos);
}

TEST(SingleClass, JsonHoldsEachResultAsTheNumberItShowsAndItsText) {
    const Outcome run = RunWith(Args({"--json"}, kExampleCounts));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Matching from the first byte pins the indentation and the order of the keys, which follow
    // the grades.
    EXPECT_TRUE(
        run.out.starts_with("{\n  \"results\": {\n"
                            "    \"grade_share_1\": {\"value\": 0, \"text\": \"0.00\"},\n"
                            "    \"grade_share_2\": {\"value\": 0, \"text\": \"0.00\"},\n"
                            "    \"grade_share_3\": {\"value\": 3.33, \"text\": \"3.33\"},\n"))
        << run.out;
    // The number drops the final zero that the text keeps: 33.30 becomes 33.3.
    EXPECT_NE(
        run.out.find("\n    \"level_share_middle\": {\"value\": 33.3, \"text\": \"33.30\"},\n"),
        std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with(
        "    \"quality_coefficient\": {\"value\": 0.46, \"text\": \"0.46\"}\n  },\n"
        "  \"error\": null\n}\n"))
        << run.out;

    // The value is what the text shows, whatever the separator; scientific texts too.
    const Outcome comma = RunWith(Args({"--json"}, Counts({{1, "999"}, {12, "1,0"}})), U',');
    // 999 + 1 = 1000 pupils are shown as 1E03, and the value is that same number written plainly.
    EXPECT_NE(comma.out.find("\"pupil_total\": {\"value\": 1000, \"text\": \"1E03\"}"),
              std::string::npos)
        << comma.out;
    // 999 / 1000 is 99.9 %: the text takes the comma, but the value keeps the point that JSON
    // requires.
    EXPECT_NE(comma.out.find("\"grade_share_1\": {\"value\": 99.9, \"text\": \"99,90\"}"),
              std::string::npos)
        << comma.out;
    const Outcome scientific = RunWith(Args({"--json"}, Counts({{1, "12345"}})));
    // The value follows the rounded text, not the exact total: 12345 is shown as 1.23E04, so the
    // value is 12300.
    EXPECT_NE(scientific.out.find("\"pupil_total\": {\"value\": 12300, \"text\": \"1.23E04\"}"),
              std::string::npos)
        << scientific.out;
}

TEST(SingleClass, JsonEscapesASeparatorThatNeedsIt) {
    // A quote is a usable separator, so the mean of 12 is shown as 12"00, and the quote needs a
    // backslash to stay inside the JSON string.
    const Outcome quote = RunWith(Args({"--json", "--decimal-separator=\""}, Counts({{12, "1"}})));
    EXPECT_NE(quote.out.find("\"mean_grade\": {\"value\": 12, \"text\": \"12\\\"00\"}"),
              std::string::npos)
        << quote.out;
    const Outcome backslash =
        RunWith(Args({"--json", "--decimal-separator=\\"}, Counts({{12, "1"}})));
    // The text 12\00 has its backslash doubled in JSON, and the C++ literal doubles both again,
    // hence four.
    EXPECT_NE(backslash.out.find("\"text\": \"12\\\\00\""), std::string::npos) << backslash.out;
}

// A text beyond the double range shows no number: its value is null.
TEST(SingleClass, JsonValueOfATextBeyondTheDoubleRangeIsNull) {
    // The count is the largest finite double, so it can be read and the run succeeds. Rounded for
    // display it becomes 1.8E308, which lies above that limit and no longer reads back as a finite
    // double.
    const Outcome run = RunWith(Args({"--json"}, Counts({{1, "1.7976931348623157e308"}})));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"pupil_total\": {\"value\": null, \"text\": \"1.8E308\"}"),
              std::string::npos)
        << run.out;
}

TEST(SingleClass, JsonOnFailureHoldsTheResultsSoFarAndTheMessage) {
    const Outcome zero = RunWith(Args({"--json"}, Counts({})));
    EXPECT_EQ(zero.status, 1);
    // With no pupils there is no total to divide by, so the failure comes before the first share.
    // The output is still a complete JSON object, with empty results.
    EXPECT_EQ(zero.out,
              "{\n  \"results\": {},\n  \"error\": \"Invalid floating point operation.\"\n}\n");
    EXPECT_EQ(zero.err, "Invalid floating point operation.\n");

    // The two counts add up to 2e308, beyond the double range, yet the shares still come out as 50
    // each; the overflow is met only after all twelve of them.
    const Outcome huge = RunWith(Args({"--json"}, Counts({{1, "1e308"}, {2, "1e308"}})));
    EXPECT_EQ(huge.status, 1);
    EXPECT_TRUE(huge.out.starts_with(
        "{\n  \"results\": {\n    \"grade_share_1\": {\"value\": 50, \"text\": \"50.00\"},\n"))
        << huge.out;
    // No comma follows grade_share_12, so the object stays valid JSON although the results end
    // early.
    EXPECT_TRUE(huge.out.ends_with(",\n    \"grade_share_12\": {\"value\": 0, \"text\": \"0.00\"}\n"
                                   "  },\n  \"error\": \"Floating point overflow.\"\n}\n"))
        << huge.out;
    EXPECT_EQ(huge.err, "Floating point overflow.\n");

    // The count's text is kept in the message, as valid UTF-8.
    const Outcome text = RunWith(Args({"--json"}, Counts({{3, "\"5\xFF\""}})));
    EXPECT_EQ(text.status, 1);
    // JSON must be valid UTF-8, so the byte FF becomes U+FFFD here, while standard error spells
    // the same byte as \xFF (see InvalidUtf8Escaped below). The quotes around the 5 belong to the
    // count and are escaped.
    EXPECT_NE(
        text.out.find("\"error\": \"'\\\"5\uFFFD\\\"' is not a valid floating point value.\""),
        std::string::npos)
        << text.out;
}

// One run that must end with status 1. GoogleTest makes `name` part of the test's name, so it has
// to be unique and made of letters and digits.
struct FailureCase {
    const char* name;
    std::vector<std::string_view> counts;
    // The whole of standard error, with its final newline.
    const char* err;
    const char* out = ""; // the results produced before the failure
};

class SingleClassFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SingleClassFailure, PrintsResultsSoFarThenTheMessage) {
    const FailureCase& c = GetParam();
    const Outcome run = RunWith(c.counts);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // Compared whole, so a case that leaves `out` at its default also requires that nothing was
    // printed before the failure.
    EXPECT_EQ(run.out, c.out);
}

// The order of the checks shows in TextBeforeSign: grade 1 holds "-1", yet the message is about
// the "x" of grade 7, so an unreadable text is reported ahead of a negative count. Negative zero
// is not below zero, so twelve of them get past the sign check and fail like twelve zeros.
// Messages quote a count as it was given, spaces included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleClassFailure,
    testing::Values(
        FailureCase{"NotANumber", Counts({{5, "abc"}}),
                    "'abc' is not a valid floating point value.\n"},
        FailureCase{"EmptyText", Counts({{1, ""}}), "'' is not a valid floating point value.\n"},
        FailureCase{"TextKeptWhole", Counts({{2, " 1 000 "}}),
                    "' 1 000 ' is not a valid floating point value.\n"},
        FailureCase{"NonAsciiText", Counts({{2, "п'ять"}}),
                    "'п'ять' is not a valid floating point value.\n"},
        FailureCase{"InvalidUtf8Escaped", Counts({{2, "\xFF\xFE"}}),
                    "'\\xFF\\xFE' is not a valid floating point value.\n"},
        FailureCase{"AllZero", Counts({}), "Invalid floating point operation.\n"},
        FailureCase{"AllNegativeZero", std::vector<std::string_view>(12, "-0"),
                    "Invalid floating point operation.\n"},
        FailureCase{"Negative", Counts({{3, "-2"}, {4, "5"}}),
                    "The count of grade 3, '-2', is below zero.\n"},
        FailureCase{"NegativeTwoDigitGrade", Counts({{11, " -1e-3"}}),
                    "The count of grade 11, ' -1e-3', is below zero.\n"},
        FailureCase{"TextBeforeSign", Counts({{1, "-1"}, {7, "x"}}),
                    "'x' is not a valid floating point value.\n"},
        FailureCase{"BeyondDoubleRange", Counts({{4, "1e400"}}), "Floating point overflow.\n"},
        FailureCase{"LevelCountOverflow", Counts({{1, "1e308"}, {2, "1e308"}}),
                    "Floating point overflow.\n",
                    "grade_share_1\t50.00\ngrade_share_2\t50.00\ngrade_share_3\t0.00\n"
                    "grade_share_4\t0.00\ngrade_share_5\t0.00\ngrade_share_6\t0.00\n"
                    "grade_share_7\t0.00\ngrade_share_8\t0.00\ngrade_share_9\t0.00\n"
                    "grade_share_10\t0.00\ngrade_share_11\t0.00\ngrade_share_12\t0.00\n"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SingleClass, NegativeZeroIsAcceptedAsZero) {
    // Works on a copy, as the other tests share kExampleCounts. The example has no pupils in
    // grades 1 and 2, so negative zeros there must leave every line unchanged, without a minus
    // sign.
    std::vector<std::string_view> counts = kExampleCounts;
    counts[0] = "-0";
    counts[1] = " -0,0 ";
    const Outcome run = RunWith(counts, U',');
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Replaced(kExampleLines, '.', ","));
}

TEST(SingleClass, CountsLookingLikeOptions) {
    // "-3" is a count, refused as negative; after "--" even "--1" is a count.
    EXPECT_EQ(RunWith(Counts({{1, "-3"}})).err, "The count of grade 1, '-3', is below zero.\n");
    std::vector<std::string_view> counts = Counts({{1, "--1"}});
    // The "--" goes in front of the twelve counts and is not counted itself; otherwise this would
    // be a usage error for 13 counts, with status 2.
    counts.insert(counts.begin(), "--");
    const Outcome run = RunWith(counts);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "'--1' is not a valid floating point value.\n");
    EXPECT_EQ(RunWith(Args({"--"}, kExampleCounts)).out, kExampleLines);
}

// A command line that must be refused before any work. `problem` is the first line of standard
// error without the program's name, which the test puts in front.
struct UsageCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* problem;
};

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsTwoWithTheProblemAndTheUsage) {
    const UsageCase& c = GetParam();
    const Outcome run = RunWith(c.args);
    EXPECT_EQ(run.status, 2);
    // Holds for the cases with --json too: a usage error writes no JSON object.
    EXPECT_EQ(run.out, "");
    // Cuts the text at its first newline, so that the usage below it is not compared. Without a
    // newline, find returns npos and substr keeps the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("balohraf-stats: ") + c.problem);
    // The newline at the start of the pattern requires the usage to begin on a line of its own,
    // below the problem.
    EXPECT_NE(run.err.find("\nusage: balohraf-stats [--json]"), std::string::npos);
    EXPECT_NE(run.err.find("--help"), std::string::npos);
}

// ThirteenCounts adds a "0" before the twelve example counts. SeparatorWithoutValue passes the
// option and its comma as two arguments, a form that is refused instead of taking the next
// argument as the value. The messages on --bom and --header name the mode given, --batch or
// --grades; without a mode, --bom names --batch.
INSTANTIATE_TEST_SUITE_P(
    Cases, Usage,
    testing::Values(
        UsageCase{"NoArguments", {}, "expected 12 counts (grades 1 to 12), got 0"},
        UsageCase{"ElevenCounts",
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                  "expected 12 counts (grades 1 to 12), got 11"},
        UsageCase{"ThirteenCounts", Args({"0"}, kExampleCounts),
                  "expected 12 counts (grades 1 to 12), got 13"},
        UsageCase{"UnknownOption", Args({"--jason"}, kExampleCounts), "unknown option '--jason'"},
        UsageCase{"SeparatorTwoCharacters", Args({"--decimal-separator=,,"}, kExampleCounts),
                  "--decimal-separator needs one character, other than a digit, a sign, 'E', "
                  "'e', a space or a control character"},
        UsageCase{"SeparatorEmpty", Args({"--decimal-separator="}, kExampleCounts),
                  "--decimal-separator needs one character, other than a digit, a sign, 'E', "
                  "'e', a space or a control character"},
        UsageCase{"SeparatorDigit", Args({"--decimal-separator=5"}, kExampleCounts),
                  "--decimal-separator needs one character, other than a digit, a sign, 'E', "
                  "'e', a space or a control character"},
        UsageCase{"SeparatorNotUtf8", Args({"--decimal-separator=\xFF"}, kExampleCounts),
                  "--decimal-separator needs one character, other than a digit, a sign, 'E', "
                  "'e', a space or a control character"},
        UsageCase{"SeparatorWithoutValue", Args({"--decimal-separator", ","}, kExampleCounts),
                  "--decimal-separator needs its character after '=', as in "
                  "--decimal-separator=,"},
        UsageCase{"XlsxWithoutBatch", Args({"--xlsx=out.xlsx"}, kExampleCounts),
                  "--xlsx needs --batch"},
        UsageCase{"XlsxAndJson",
                  {"--batch", "--json", "--xlsx=out.xlsx"},
                  "--xlsx and --json cannot be combined"},
        UsageCase{"XlsxWithoutFile",
                  {"--batch", "--xlsx"},
                  "--xlsx needs its file after '=', as in --xlsx=results.xlsx"},
        UsageCase{"XlsxEmptyFile",
                  {"--batch", "--xlsx="},
                  "--xlsx needs its file after '=', as in --xlsx=results.xlsx"},
        UsageCase{"XlsxToStandardOutput",
                  {"--batch", "--xlsx=-"},
                  "--xlsx writes a file, not standard output: name the file, as in "
                  "--xlsx=results.xlsx"},
        UsageCase{"TotalWithoutBatch", Args({"--total"}, kExampleCounts), "--total needs --batch"},
        UsageCase{"BomWithoutBatch", Args({"--bom"}, kExampleCounts),
                  "--bom applies only to the CSV output of --batch"},
        UsageCase{"BomWithJson",
                  {"--batch", "--json", "--bom"},
                  "--bom applies only to the CSV output of --batch"},
        UsageCase{"BomWithXlsx",
                  {"--batch", "--bom", "--xlsx=out.xlsx"},
                  "--bom applies only to the CSV output of --batch"},
        UsageCase{"HeaderWithJson",
                  {"--batch", "--json", "--header=uk"},
                  "--header applies only to the CSV output of --batch"},
        UsageCase{"HeaderWithXlsx",
                  {"--batch", "--header=keys", "--xlsx=out.xlsx"},
                  "--header applies only to the CSV output of --batch"},
        UsageCase{"HeaderOtherNames",
                  {"--batch", "--header=en"},
                  "--header takes 'keys' or 'uk', as in --header=uk"},
        UsageCase{"HeaderWithoutNames",
                  {"--batch", "--header"},
                  "--header takes 'keys' or 'uk', as in --header=uk"},
        UsageCase{"BatchTwoFiles", {"--batch", "a", "b"}, "--batch takes at most one FILE"},
        UsageCase{"GradesTwoFiles", {"--grades", "a", "b"}, "--grades takes at most one FILE"},
        UsageCase{"GradesAndBatch",
                  {"--grades", "--batch"},
                  "--grades reads marks and --batch counts: give one of them"},
        UsageCase{"GradesBomWithJson",
                  {"--grades", "--json", "--bom"},
                  "--bom applies only to the CSV output of --grades"},
        UsageCase{"GradesHeaderWithXlsx",
                  {"--grades", "--header=uk", "--xlsx=out.xlsx"},
                  "--header applies only to the CSV output of --grades"},
        UsageCase{"GradesXlsxAndJson",
                  {"--grades", "--json", "--xlsx=out.xlsx"},
                  "--xlsx and --json cannot be combined"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(Command, HelpDescribesEveryOptionAndTheKeys) {
    for (std::string_view flag : {"--help", "-h"}) {
        // The flag stands before twelve valid counts, so help has to win over evaluating them.
        const Outcome run = RunWith(Args({flag}, kExampleCounts));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (std::string_view word :
             {"usage: balohraf-stats", "--json", "--decimal-separator=X", "--batch [FILE]",
              "--grades [FILE]", "--xlsx=OUT.xlsx", "--bom", "--header=uk", "--header=keys",
              "--total", "JSON Lines", "--version", "grade_share_1", "quality_coefficient",
              "Exit status"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

TEST(Command, HelpDescribesTheBatchFileRules) {
    const Outcome run = RunWith({"--help"});
    // Each phrase must stand within one line of the help: a line break inside it would keep find
    // from matching, so rewrapping the help can fail this test.
    for (std::string_view words :
         {"first non-empty line is a header", "the grade numbers 1 to 12", "hold no number at all",
          "12 or 13 cells", "gets a hint", "quoted as in other CSV", "\"\" for a quote",
          "may span lines", "longer than 1 MiB", "\"=\", \"+\", \"-\", \"@\"",
          "carriage return is written with a leading \"'\"", "formula",
          "output that cannot be written"})
        EXPECT_NE(run.out.find(words), std::string::npos) << words;
}

TEST(Command, HelpDescribesTheWorkbooksTexts) {
    const Outcome run = RunWith({"--help"});
    // These phrases state the limits on workbook texts and on numbers, so a change to those rules
    // needs the help and this list changed together.
    for (std::string_view words :
         {"a NUL as _x0000_", "as _x005F_", "32767 characters", "cut to fit, ending with \"…\"",
          "the cut is reported", "with the line's number", "leaves the exit status 0",
          "leaves no row for the total", "so a count that needs 17", "its shortest exact form",
          "or null when that number is beyond", "its JSON value is null"})
        EXPECT_NE(run.out.find(words), std::string::npos) << words;
}

TEST(Command, VersionIsTheProjectVersion) {
    const Outcome run = RunWith({"--version"});
    EXPECT_EQ(run.status, 0);
    // Compares with the constant, so a new version needs no edit here.
    EXPECT_EQ(run.out, std::string("balohraf-stats ") + BALOHRAF_VERSION + "\n");
}

TEST(SingleClass, RunSingleDirectly) {
    std::ostringstream out;
    std::ostringstream err;
    // A span of fixed extent does not check what the pointer leads to: kExampleCounts must hold at
    // least twelve texts.
    const std::span<const std::string_view, 12> counts(kExampleCounts.data(), 12);
    // Without a format argument the results are printed as plain lines, not JSON.
    EXPECT_EQ(RunSingle(counts, out, err, NumberText()), 0);
    EXPECT_EQ(out.str(), kExampleLines);
}

TEST(SingleClass, AFailedWriteIsTheOnlyMessage) {
    const std::vector<std::string_view> zero(12, "0");
    // The example evaluates and the zeros do not, yet both must end alike: when the output cannot
    // be written, that message replaces the one on the class, and the status is 2, not 1.
    for (const auto* counts : {&kExampleCounts, &zero}) {
        // Made anew for each class, since it counts the bytes it has already taken.
        FailingOutput output(2); // less than the "{}\n" of a failed class
        std::ostream out(&output);
        std::ostringstream err;
        EXPECT_EQ(RunSingle(std::span<const std::string_view, 12>(counts->data(), 12), out, err,
                            NumberText(), SingleFormat::Json),
                  2);
        EXPECT_EQ(err.str(), "balohraf-stats: cannot write the output\n");
    }
}

} // namespace
} // namespace balohraf::cli::test
