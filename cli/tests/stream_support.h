// Stream buffers for the tests: input served in small pieces, generated without end, or
// failing after a while, and output that fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <streambuf>
#include <string>
#include <system_error>

namespace balohraf::cli::test {

// Serves `text` one byte per underflow, so every refill of a reader gets one byte.
class TrickleInput : public std::streambuf {
public:
    explicit TrickleInput(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (next_ == text_.size()) return traits_type::eof();
        char* byte = text_.data() + next_++;
        setg(byte, byte, byte + 1);
        return traits_type::to_int_type(*byte);
    }

private:
    std::string text_;
    std::size_t next_ = 0;
};

// Serves `head`, then `body` `repeats` times, then `tail`, holding each only once.
class GeneratedInput : public std::streambuf {
public:
    static constexpr std::size_t kEndless = std::numeric_limits<std::size_t>::max();

    GeneratedInput(std::string head, std::string body, std::size_t repeats, std::string tail)
        : head_(std::move(head)), body_(std::move(body)), tail_(std::move(tail)),
          repeats_(repeats) {}

    // Bytes handed to the reader so far.
    std::size_t served() const { return served_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        std::string* piece = nullptr;
        if (stage_ == 0) {
            piece = &head_;
            stage_ = 1;
        } else if (stage_ == 1 && repeats_ > 0) {
            piece = &body_;
            if (repeats_ != kEndless) --repeats_;
        } else if (stage_ <= 1) {
            piece = &tail_;
            stage_ = 2;
        } else {
            return traits_type::eof();
        }
        if (piece->empty()) return underflow();
        served_ += piece->size();
        setg(piece->data(), piece->data(), piece->data() + piece->size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string head_, body_, tail_;
    std::size_t repeats_;
    int stage_ = 0;
    std::size_t served_ = 0;
};

// Serves `text`, then fails as a read(2) would, with `error`.
class FailingInput : public std::streambuf {
public:
    FailingInput(std::string text, int error) : text_(std::move(text)), error_(error) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (served_) throw std::system_error(error_, std::generic_category());
        served_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return text_.empty() ? underflow() : traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    int error_;
    bool served_ = false;
};

// Takes `limit` bytes, then refuses every write, as a stream buffer without a reason does.
class FailingOutput : public std::streambuf {
public:
    explicit FailingOutput(std::size_t limit) : limit_(limit) {}
    std::string written;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        const std::size_t room = limit_ - written.size();
        const std::size_t taken = std::min(room, static_cast<std::size_t>(size));
        written.append(data, taken);
        return static_cast<std::streamsize>(taken);
    }

private:
    std::size_t limit_;
};

} // namespace balohraf::cli::test
