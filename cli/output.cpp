/*
 * Turns failed stream writes into OutputError. WriteOut and FlushOut call the stream's buffer
 * directly, because the stream's own output functions would catch the buffer's std::system_error
 * and set a state bit instead. FdOutputBuffer collects text in a block, which Drain passes to
 * write(2) through WriteAll. A failure stays in error_, so each later Drain throws it again
 * without writing.
 */
#include "output.h"

#include "reports.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace balohraf::cli {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string OutputMessage(std::string_view reason, std::string_view target) {
    std::string message = "cannot write ";
    message += target;
    if (!reason.empty()) {
        message += ": ";
        message += reason;
    }
    return message;
}

} // namespace

OutputError::OutputError(std::string_view reason, std::string_view target)
    : std::runtime_error(OutputMessage(reason, target)) {}

void WriteOut(std::ostream& out, std::string_view text) {
    std::streambuf* buffer = out.rdbuf();
    const auto size = static_cast<std::streamsize>(text.size());
    try {
        // A missing buffer, a stream already in a failed state or a short count falls through to
        // the OutputError without a reason.
        if (buffer != nullptr && out.good() && buffer->sputn(text.data(), size) == size) return;
    } catch (const std::system_error& error) {
        throw OutputError(error.code().message());
    }
    throw OutputError();
}

void FlushOut(std::ostream& out) {
    std::streambuf* buffer = out.rdbuf();
    try {
        if (buffer != nullptr && out.good() && buffer->pubsync() == 0) return;
    } catch (const std::system_error& error) {
        throw OutputError(error.code().message());
    }
    throw OutputError();
}

int WriteWhole(std::ostream& out, std::ostream& err, std::string_view text) {
    try {
        WriteOut(out, text);
        FlushOut(out);
        return 0;
    } catch (const OutputError& error) {
        ReportProblem(err, error.what());
        return 2;
    }
}

void FlushKept(std::ostream& out) noexcept {
    try {
        FlushOut(out);
    } catch (const OutputError&) {
    }
}

FdOutputBuffer::FdOutputBuffer(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
}

FdOutputBuffer::~FdOutputBuffer() {
    try {
        Drain();
    } catch (const std::system_error&) {
        // Too late to report: every caller flushes and reports before it ends.
    }
}

void FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            error_ = errno;
            setp(buffer_.get(), buffer_.get() + kBufferBytes);
            throw std::system_error(error_, std::generic_category());
        }
        // write(2) may take fewer bytes than asked: after 60 of 100, the loop goes on with the
        // other 40.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FdOutputBuffer::Drain() {
    if (error_ != 0) throw std::system_error(error_, std::generic_category());
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // Emptied before the write, so that text whose write throws is no longer pending. setp moves
    // the pointers and leaves the bytes in place for WriteAll.
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    WriteAll(buffer_.get(), pending);
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    Drain();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize size) {
    const auto count = static_cast<std::size_t>(size);
    // With 65000 bytes pending, 536 are free, so a text of 1000 drains the block first and is then
    // copied into it. A text of a whole block or more goes straight to the descriptor, after the
    // drain, which keeps the order.
    if (count > static_cast<std::size_t>(epptr() - pptr())) {
        Drain();
        if (count >= kBufferBytes) {
            WriteAll(data, count);
            return size;
        }
    }
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
}

int FdOutputBuffer::sync() {
    Drain();
    return 0;
}

} // namespace balohraf::cli
