/*
 * Writes through FdOutputBuffer to real descriptors and checks the bytes that arrive and the
 * errors raised. A temporary file serves the successful path and /dev/full the failing one. The
 * last test needs no descriptor, only a stream already marked bad.
 */
#include "output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace balohraf::cli {
namespace {

// Reads from the current offset, so the caller must rewind first.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(FdOutput, WritesEverythingInOrder) {
    // The process id keeps test runs going on at once apart.
    const std::string path = testing::TempDir() + "balohraf_fd_" + std::to_string(getpid());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        FdOutputBuffer buffer(fd);
        std::ostream out(&buffer);
        WriteOut(out, "first\n");
        WriteOut(out, std::string(100'000, 'x')); // beyond the buffer: written through
        out << 'c' << "har";
        FlushOut(out);
        WriteOut(out, "last");
    } // the rest on destruction
    // The descriptor is still open after the buffer is destroyed, and its offset stands after the
    // last byte written.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fd), "first\n" + std::string(100'000, 'x') + "char" + "last");
    close(fd);
    std::remove(path.c_str());
}

TEST(FdOutput, AFailedWriteGivesTheSystemsReasonEveryTime) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    FdOutputBuffer buffer(full);
    std::ostream out(&buffer);
    // Small enough to be held back, so the device's refusal surfaces only at the flush.
    WriteOut(out, "fits in the buffer");
    const std::string expected = std::string("cannot write the output: ") + std::strerror(ENOSPC);
    // The second flush follows a failed one and must still report ENOSPC's text, not a bare stream
    // failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            FlushOut(out);
            ADD_FAILURE() << "no error";
        } catch (const OutputError& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
    try {
        WriteOut(out, std::string(100'000, 'x'));
        ADD_FAILURE() << "no error";
    } catch (const OutputError& error) {
        EXPECT_EQ(error.what(), expected);
    }
    close(full);
}

TEST(FdOutput, AStreamInAFailedStateIsNotWritten) {
    std::ostringstream text;
    text.setstate(std::ios::badbit);
    EXPECT_THROW(WriteOut(text, "x"), OutputError);
    // The string buffer itself could take the x, so empty text shows that the stream's state was
    // respected.
    EXPECT_EQ(text.str(), "");
}

} // namespace
} // namespace balohraf::cli
