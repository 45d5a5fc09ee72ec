#include "temporary_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace balohraf {

namespace {

// Owned copies of the paths; a handler reads them without locks, so each slot is one atomic
// pointer that is cleared before its string is freed.
std::atomic<char*> g_paths[TemporaryCleanup::kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

extern "C" void RemoveAndResignal(int signal) {
    const int saved = errno;
    for (std::atomic<char*>& slot : g_paths)
        if (const char* path = slot.load()) ::unlink(path);
    // Die of the signal as the process would have: its parent sees the same status.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = saved;
}

void InstallHandlers() {
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
            continue; // ours already, ignored (nohup) or the program's own
        struct sigaction ours {};
        ours.sa_handler = RemoveAndResignal;
        ::sigfillset(&ours.sa_mask); // one cleanup at a time
        ::sigaction(signal, &ours, nullptr);
    }
}

} // namespace

void TemporaryCleanup::Add(const std::string& path) {
    // Each time: a child process, or the program itself, may have reset a signal since.
    InstallHandlers();
    char* copy = ::strdup(path.c_str());
    if (!copy) return;
    for (std::atomic<char*>& slot : g_paths) {
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy)) return;
    }
    std::free(copy);
}

void TemporaryCleanup::Remove(const std::string& path) noexcept {
    for (std::atomic<char*>& slot : g_paths) {
        char* held = slot.load();
        if (held && path == held && slot.compare_exchange_strong(held, nullptr)) {
            std::free(held);
            return;
        }
    }
}

} // namespace balohraf
