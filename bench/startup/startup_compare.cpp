// Start-up to first paint of balohraf against a bare Qt program with as many widgets, each run
// in turn on a private Xvfb server, and the peak memory of both.
//
//   startup_compare [runs]      (default 40 runs of each, after 3 warm-up runs of each)
//
// Each program prints the monotonic clock when its first paint is done and quits; the time
// counted is from just before its fork to that moment. Peak memory is the child's maximum
// resident set size.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    double milliseconds;
    long peakKiB;
};

bool RunOnce(const char* program, Run& run) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[64];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return false;
    run.milliseconds = (std::atoll(out.c_str()) - start) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    return true;
}

pid_t StartXvfb(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(BALOHRAF_XVFB, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch;
    while (poll(&p, 1, 15000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    close(fds[0]);
    display = ":" + number;
    return number.empty() ? -1 : pid;
}

template <class T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
    std::string display;
    const pid_t xvfb = StartXvfb(display);
    if (xvfb < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    const char* programs[2] = {BALOHRAF_STARTUP, REFERENCE_STARTUP};
    const char* names[2] = {"balohraf", "reference"};
    std::vector<Run> results[2];
    bool ok = true;
    for (int i = -3; i < runs && ok; ++i) {
        for (int p = 0; p < 2 && ok; ++p) {
            Run run{};
            ok = RunOnce(programs[p], run);
            if (ok && i >= 0) results[p].push_back(run);
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }

    double medianMs[2];
    long medianKiB[2];
    for (int p = 0; p < 2; ++p) {
        std::vector<double> ms;
        std::vector<long> kib;
        for (const Run& r : results[p]) {
            ms.push_back(r.milliseconds);
            kib.push_back(r.peakKiB);
        }
        medianMs[p] = Median(ms);
        medianKiB[p] = Median(kib);
        std::printf("%-10s first paint: median %7.1f ms  min %7.1f ms  max %7.1f ms   "
                    "peak RSS: median %6ld KiB\n",
                    names[p], medianMs[p], *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), medianKiB[p]);
    }
    std::printf("ratio balohraf/reference: time %.3f  peak memory %.3f  (%d runs each)\n",
                medianMs[0] / medianMs[1], double(medianKiB[0]) / double(medianKiB[1]), runs);
    return 0;
}
