// The batch mode on generated classes: RunBatch in this process for its speed, and the real
// balohraf-stats --batch as a child on a pipe for its peak memory.
#include "batch.h"
#include "registry.h"
#include "samples.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace balohraf::bench {

namespace {

// A few thousand distinct classes, repeated: enough variety for the branch predictor to see
// real data, small enough that the input never has to exist as a whole.
const std::vector<std::string>& LinePool() {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> lines;
        std::size_t index = 0;
        for (const GradeCount& counts : RealisticClasses(4096, 99))
            lines.push_back(BatchLine(counts, index++));
        return lines;
    }();
    return pool;
}

// Serves a header and then `lines` class lines, one buffer of whole lines at a time.
class GeneratedInput : public std::streambuf {
public:
    explicit GeneratedInput(std::size_t lines) : remaining_(lines) {}

    // Fills `out` with the next whole lines; returns the bytes written, 0 at the end.
    std::size_t Fill(char* out, std::size_t capacity) {
        const std::vector<std::string>& pool = LinePool();
        std::size_t size = 0;
        if (!headerDone_) {
            const std::string header = BatchHeader();
            std::memcpy(out, header.data(), header.size());
            size = header.size();
            headerDone_ = true;
        }
        while (remaining_ > 0) {
            const std::string& line = pool[next_];
            if (size + line.size() > capacity) break;
            std::memcpy(out + size, line.data(), line.size());
            size += line.size();
            --remaining_;
            if (++next_ == pool.size()) next_ = 0;
        }
        return size;
    }

protected:
    int_type underflow() override {
        if (gptr() == egptr()) {
            const std::size_t size = Fill(buffer_.data(), buffer_.size());
            setg(buffer_.data(), buffer_.data(), buffer_.data() + size);
            if (size == 0) return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::array<char, 1 << 16> buffer_;
    std::size_t remaining_;
    std::size_t next_ = 0;
    bool headerDone_ = false;
};

// Throws the output away, keeping only its size.
class CountingOutput : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) ++bytes;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

void InProcess(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        GeneratedInput input(lines);
        CountingOutput output;
        CountingOutput errors;
        std::istream in(&input);
        std::ostream out(&output);
        std::ostream err(&errors);
        const int status = cli::RunBatch(in, out, err, NumberText(U','));
        if (status != 0 || errors.bytes != 0) {
            state.SkipWithError("RunBatch reported a failed line");
            return;
        }
        outputBytes = output.bytes;
    }
    state.counters["classes_per_s"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["output_bytes"] = static_cast<double>(outputBytes);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Runs `balohraf-stats --batch` and `extra` on a pipe fed with the generated lines, output to
// /dev/null.
void ChildProcessWith(benchmark::State& state, const char* extra) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    std::signal(SIGPIPE, SIG_IGN); // a child that dies early must fail the run, not kill it
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe2 failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = BALOHRAF_STATS_BINARY;
        char batch[] = "--batch";
        char separator[] = "--decimal-separator=,";
        std::string extraArg = extra ? extra : "";
        char* argv[] = {program, batch, separator, extra ? extraArg.data() : nullptr, nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[0]);
        if (spawned != 0) {
            ::close(pipeFds[1]);
            state.SkipWithError("cannot start " BALOHRAF_STATS_BINARY);
            return;
        }

        GeneratedInput input(lines);
        std::vector<char> chunk(1 << 16);
        bool fed = true;
        while (const std::size_t size = input.Fill(chunk.data(), chunk.size()))
            if (!(fed = WriteAll(pipeFds[1], chunk.data(), size))) break;
        ::close(pipeFds[1]);

        int status = 0;
        rusage usage{};
        while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        if (!fed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("balohraf-stats --batch failed");
            return;
        }
        const double cpuSeconds =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        state.counters["peak_rss_KiB"] = static_cast<double>(usage.ru_maxrss);
        state.counters["child_cpu_s"] = cpuSeconds;
        state.counters["classes_per_child_cpu_s"] = static_cast<double>(lines) / cpuSeconds;
    }
    state.counters["classes_per_s"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void ChildProcess(benchmark::State& state) {
    ChildProcessWith(state, nullptr);
}

} // namespace

void RegisterBatchBenchmarks() {
    benchmark::RegisterBenchmark("batch/in_process/ours", InProcess)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond);
    // One run each: the point is the memory, which must not grow with the line count.
    benchmark::RegisterBenchmark("batch/child_process/ours", ChildProcess)
        ->Arg(1'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // The workbook: its rows go to a temporary file as they are written, so its memory must not
    // grow with the line count either.
    benchmark::RegisterBenchmark("batch/xlsx_child_process/ours",
                                 [](benchmark::State& state) {
                                     const std::string path = "/tmp/balohraf_bench_" +
                                                              std::to_string(::getpid()) + ".xlsx";
                                     const std::string option = "--xlsx=" + path;
                                     ChildProcessWith(state, option.c_str());
                                     ::unlink(path.c_str());
                                 })
        ->Arg(1'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace balohraf::bench
