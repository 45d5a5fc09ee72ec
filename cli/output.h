// Standard output for balohraf-stats: a failed write stops the run at once.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string_view>

namespace balohraf::cli {

// The output could not be written; what() is "cannot write the output" (or another
// `target`, such as a file's name in quotes), followed by the reason when it is known.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(std::string_view reason = {}, std::string_view target = "the output");
};

// Hands `text` to out's buffer, or throws OutputError. A std::system_error thrown by the
// buffer (as FdOutputBuffer does) gives the reason.
void WriteOut(std::ostream& out, std::string_view text);

// Flushes out's buffer, or throws OutputError.
void FlushOut(std::ostream& out);

// Writes `text` and flushes it: 0, or 2 with the failure reported on `err`. For an output
// written whole at once, such as the help and the single class's results.
int WriteWhole(std::ostream& out, std::ostream& err, std::string_view text);

// Flushes what was written so far when the input failed: the rows of the lines read before
// the fault are kept, and the input's fault is the one reported, not a failed write.
void FlushKept(std::ostream& out) noexcept;

// A buffered output to a file descriptor whose failed write throws std::system_error with
// the errno of write(2): the standard streams only set a state bit and lose the reason.
// After a failure the buffered text is dropped, so nothing is written twice.
class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    void WriteAll(const char* data, std::size_t size);
    void Drain();

    int fd_;
    int error_ = 0; // of the failed write
    std::unique_ptr<char[]> buffer_;
};

} // namespace balohraf::cli
