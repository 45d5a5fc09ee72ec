// Temporary files that a signal must not leave behind.
#pragma once

#include <string>

namespace balohraf {

// The temporary files in progress in this process. On SIGINT, SIGTERM, SIGHUP or SIGXFSZ
// they are removed before the signal ends the process as it would have without us. A signal
// the process ignores, or one it handles itself, is left to it.
class TemporaryCleanup {
public:
    // Up to kSlots files at once are covered; more are written all the same.
    static constexpr int kSlots = 16;
    static void Add(const std::string& path);
    static void Remove(const std::string& path) noexcept;
};

} // namespace balohraf
