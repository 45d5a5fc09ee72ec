// The tests' way to try what ends or limits a process (a signal, a file size limit) without
// ending or limiting the test: in a child of its own.
#pragma once

#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace balohraf {

// Runs `body` in a child process and returns its wait status; a body that returns exits 0.
inline int InChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace balohraf
