// A few runs of the real executable: argument passing, standard streams, exit status and
// the locale's decimal separator, which the in-process tests cannot reach.
#include "cli_test_support.h"

#include "program_launcher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace balohraf::cli::test {
namespace {

// A file that does not exist reads as empty text, so a program that never started shows up through
// its status and not through an error here.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The environment of the tests with no locale variables but `localeEnv` ("LC_ALL=C" when
// empty).
std::vector<std::string> Environment(std::vector<std::string> localeEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        // The prefix LANG also covers LANGUAGE. Any of these left in place could change the
        // decimal separator or the language of the system's messages, which the tests compare word
        // for word.
        if (!entry.starts_with("LC_") && !entry.starts_with("LANG") &&
            !entry.starts_with("LOCPATH="))
            env.emplace_back(entry);
    }
    if (localeEnv.empty()) localeEnv.push_back("LC_ALL=C");
    env.insert(env.end(), localeEnv.begin(), localeEnv.end());
    return env;
}

// Starts the program with `args`; `actions` set up its standard streams.
pid_t Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions,
            const std::vector<std::string>& localeEnv = {}) {
    // Holds the text that envp points into, so it has to live until the spawn call has returned.
    std::vector<std::string> env = Environment(localeEnv);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // All words are collected before any pointer is taken, since growing the vector moves the
    // strings and would leave earlier pointers dangling. The launcher's words, if there are any,
    // come first, then the program, then its arguments.
    std::vector<std::string> argStorage;
    for (const char* const* word = kProgramLauncher; *word != nullptr; ++word)
        argStorage.emplace_back(*word);
    argStorage.emplace_back(BALOHRAF_STATS_PROGRAM);
    argStorage.insert(argStorage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStorage)
        argv.push_back(arg.data());
    // Both pointer arrays must end with a null pointer, which is how the spawn call finds their
    // length.
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The emulator of a cross build is found on the PATH, as CTest finds it.
    const int spawned =
        kProgramLauncher[0] != nullptr
            ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
            : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // This check lets the function go on, because a fatal one cannot be used in a function that
    // returns a value. The -1 returned after a failed start makes Wait report -1 as well.
    EXPECT_EQ(spawned, 0);
    return spawned == 0 ? pid : -1;
}

// The exit status, or -1 when the program did not exit normally.
int Wait(pid_t pid) {
    int wstatus = 0;
    // The pid is checked first because waitpid takes -1 and 0 as requests to wait for other
    // children. A program killed by a signal also gives -1, which no expected exit status equals.
    if (pid <= 0 || waitpid(pid, &wstatus, 0) != pid) return -1;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// The same name gives the same path throughout one process, so runs that share a name must follow
// one another.
std::string TempPath(std::string_view name) {
    return testing::TempDir() + "balohraf_" + std::to_string(getpid()) + "_" + std::string(name);
}

// Runs the program with `args`, standard input from `input` (or the file `inputPath`), no
// locale variables but `localeEnv` ("LC_ALL=C" when empty).
Outcome RunProgram(const std::vector<std::string>& args, const std::string& input = {},
                   std::vector<std::string> localeEnv = {}, std::string inputPath = {}) {
    // Plain files instead of pipes let the program write any amount without this process having to
    // read at the same time, so neither can block the other.
    const std::string inPath = TempPath("stats_in");
    const std::string outPath = TempPath("stats_out");
    const std::string errPath = TempPath("stats_err");
    if (inputPath.empty()) {
        // The unnamed stream closes here, so the input is complete before the program starts.
        std::ofstream(inPath, std::ios::binary) << input;
        inputPath = inPath;
    }

    posix_spawn_file_actions_t actions;
    // The actions are carried out in the child and put the three files on descriptors 0, 1 and 2.
    // O_TRUNC clears whatever an earlier run may have left.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const pid_t pid = Spawn(args, actions, localeEnv);
    posix_spawn_file_actions_destroy(&actions);
    // Values in braces are evaluated from left to right, so the program has ended before its
    // output files are read.
    Outcome run{Wait(pid), ReadFile(outPath), ReadFile(errPath)};
    // When the caller gave an input path, inPath was never created, and removing it fails without
    // consequence. The caller's own file is left alone.
    for (const std::string& path : {inPath, outPath, errPath})
        std::remove(path.c_str());
    return run;
}

// Makes owned copies, because a view need not end in the null byte that program arguments need.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

TEST(Program, WorkedExampleExitsZero) {
    const Outcome run = RunProgram(Strings(kExampleCounts));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kExampleLines);
    EXPECT_EQ(run.err, "");
}

// Twelve zeros are well-formed arguments whose calculation fails, which gives status 1. No
// arguments at all is a usage error with status 2.
TEST(Program, FailureAndUsageExitStatus) {
    const Outcome zero = RunProgram(std::vector<std::string>(12, "0"));
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out, "");
    EXPECT_EQ(zero.err, "Invalid floating point operation.\n");

    const Outcome usage = RunProgram({});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage: balohraf-stats"), std::string::npos);
}

TEST(Program, BatchFromStandardInputWithABadLine) {
    const Outcome run = RunProgram({"--batch"}, "class;g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12\n"
                                                "5-A;0;0;1;2;3;5;6;4;3;3;2;1\n"
                                                "5-B;0;0;1;2;3;5;6;4;3;3\n"
                                                "5-C;0;0;1;2;3;5;6;4;3;3;2;1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBatchHeaderRow + GoodRow("5-A") +
                           BadRow("5-B", "Expected 12 counts, optionally preceded by a label, but "
                                         "the line has 11 cells.") +
                           GoodRow("5-C"));
    EXPECT_EQ(run.err,
              "line 3: Expected 12 counts, optionally preceded by a label, but the line has 11 "
              "cells.\n");
}

// Environment for a locale with a decimal comma: an installed one, or else one compiled
// into `root`; empty when neither is possible.
std::vector<std::string> CommaLocaleEnv(const std::string& root) {
    for (const char* name : {"uk_UA.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (NumericLocale(name).installed()) return {std::string("LC_ALL=") + name};
    }
    // Compiles the locale into a directory of the test's own. LOCPATH then tells the C library to
    // look there, so nothing has to be installed. If the command fails for any reason, the empty
    // result makes the test skip.
    const std::string command = "mkdir -p '" + root + "' && localedef -i uk_UA -f UTF-8 '" + root +
                                "/uk_UA.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return {"LOCPATH=" + root, "LC_ALL=uk_UA.UTF-8"};
}

TEST(Program, ReadsTheDecimalSeparatorOfTheLocale) {
    // 2.5 of 3 pupils is 83.33 percent; the expected 83.30 shows that the share is rounded to one
    // decimal and printed with two.
    const std::vector<std::string> dotted = {"2.5", "0", "0", "0", "0", "0",
                                             "0",   "0", "0", "0", "0", "0.5"};
    const std::vector<std::string> comma = {"2,5", "0", "0", "0", "0", "0",
                                            "0",   "0", "0", "0", "0", "0,5"};
    EXPECT_TRUE(RunProgram(dotted).out.starts_with("grade_share_1\t83.30\n"));

    const std::string root = testing::TempDir() + "balohraf_locales_" + std::to_string(getpid());
    const std::vector<std::string> env = CommaLocaleEnv(root);
    if (env.empty()) GTEST_SKIP() << "no locale with a decimal comma is available";
    const Outcome run = RunProgram(comma, {}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("grade_share_1\t83,30\n")) << run.out;
    const Outcome overridden = RunProgram(
        [&] {
            // The dotted list is constant, so a copy takes the option in front. The option has to
            // win over the comma of the locale.
            std::vector<std::string> args = dotted;
            args.insert(args.begin(), "--decimal-separator=.");
            return args;
        }(),
        {}, env);
    EXPECT_TRUE(overridden.out.starts_with("grade_share_1\t83.30\n")) << overridden.err;
    // Does nothing if an installed locale was used and the directory was never made.
    std::filesystem::remove_all(root);
}

const std::string kClassLine = ExampleClassLine("5-A");

// The 20 million zero bytes are about 19 times the limit for a line. They must count as one line,
// with one row and one message, and the class after them is still computed.
TEST(Program, ALineOfZeroBytesIsReportedAndTheNextLineComputed) {
    const Outcome run = RunProgram({"--batch"}, std::string(20'000'000, '\0') + "\n" + kClassLine);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "line 1: The line is longer than 1048576 bytes.\n");
    EXPECT_EQ(run.out, kBatchHeaderRow + BadRow("", "The line is longer than 1048576 bytes.") +
                           GoodRow("5-A"));
}

TEST(Program, ADirectoryAsInputIsNamed) {
    const std::string dir = TempPath("dir");
    std::filesystem::create_directory(dir);
    const Outcome named = RunProgram({"--batch", dir});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, "balohraf-stats: cannot read '" + dir + "': Is a directory\n");
    // The directory itself becomes descriptor 0. Opening it works, so the failure appears at the
    // first read, and the message names standard input because the program was given no path.
    const Outcome redirected = RunProgram({"--batch"}, {}, {}, dir);
    EXPECT_EQ(redirected.status, 2);
    EXPECT_EQ(redirected.err, "balohraf-stats: cannot read standard input: Is a directory\n");
    std::filesystem::remove(dir);
}

// SIGPIPE ignored in this process and in the programs it starts, for the scope's life.
class IgnoredSigpipe {
public:
    // An ignored signal stays ignored across the start of a program, whereas a handler would be
    // reset. The previous setting is kept for the destructor to restore.
    IgnoredSigpipe() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
    ~IgnoredSigpipe() { std::signal(SIGPIPE, previous_); }

private:
    void (*previous_)(int);
};

struct FedRun {
    int status;
    std::string err;
    bool cutOff; // the program closed its input before the writer's limit
};

// Runs `balohraf-stats --batch` with standard output `outFd`, feeding it class lines on a
// pipe for as long as it reads them, up to 64 MiB: far beyond what a run that stops at
// its first failed write reads.
FedRun RunFed(int outFd) {
    // Must come before the start, so that the child inherits it. It also protects this process:
    // writing to the pipe after the program has gone then returns EPIPE instead of ending the
    // tests.
    const IgnoredSigpipe ignored;
    int input[2];
    // With O_CLOEXEC the child keeps only the copies that dup2 makes. If it also held the writing
    // end, it would never see the end of its own input.
    EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
    const std::string errPath = TempPath("fed_err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const pid_t pid = Spawn({"--batch"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The child must be the only reader. With this end still open here, a write after the child's
    // exit would block on the full pipe instead of failing with EPIPE.
    close(input[0]);

    std::string chunk;
    while (chunk.size() < 60'000)
        chunk += kClassLine;
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    std::size_t fed = 0;
    bool cutOff = false;
    // Writing stops at 64 MiB if the program keeps reading, which leaves cutOff false. The loop is
    // skipped if the program did not start.
    while (fed < kLimit && pid > 0) {
        const ssize_t written = write(input[1], chunk.data(), chunk.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            // Only EPIPE shows that the program has closed its input; another error ends the loop
            // without counting as that.
            cutOff = errno == EPIPE;
            break;
        }
        fed += static_cast<std::size_t>(written);
    }
    // Closed before waiting, since a program that is still reading would otherwise wait for more
    // input while this process waits for it.
    close(input[1]);
    FedRun run{Wait(pid), ReadFile(errPath), cutOff};
    std::remove(errPath.c_str());
    return run;
}

// On Linux /dev/full can be opened like a file, but every write to it fails as if the disk were
// full.
TEST(Program, AFullDiskStopsAnEndlessBatchAtOnce) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const FedRun run = RunFed(full);
    close(full);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "balohraf-stats: cannot write the output: No space left on device\n");
    EXPECT_TRUE(run.cutOff) << "the program read on after the failed write";
}

// With SIGPIPE ignored the failed write comes back as an error, so the program can report it and
// exit with 2. A death by the signal would show up as -1.
TEST(Program, AClosedPipeWithSigpipeIgnoredStopsAnEndlessBatchAtOnce) {
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    close(output[0]); // nobody will read
    const FedRun run = RunFed(output[1]);
    close(output[1]);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "balohraf-stats: cannot write the output: Broken pipe\n");
    EXPECT_TRUE(run.cutOff) << "the program read on after the failed write";
}

// With an output this short the error may surface only when the buffered text is flushed, so the
// final flush has to be checked too.
TEST(Program, SingleClassToAFullDisk) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errPath = TempPath("full_err");
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const pid_t pid = Spawn(Strings(kExampleCounts), actions);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(Wait(pid), 2);
    EXPECT_EQ(ReadFile(errPath),
              "balohraf-stats: cannot write the output: No space left on device\n");
    std::remove(errPath.c_str());
}

// The raw escape byte goes in as a real program argument and must come out spelled as \x1B.
TEST(Program, SingleClassEscapesControlsOnStandardError) {
    std::vector<std::string> args = Strings(kExampleCounts);
    args[0] = "\x1B[2J";
    const Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "'\\x1B[2J' is not a valid floating point value.\n");
}

} // namespace
} // namespace balohraf::cli::test
