// The two kinds of failure the core raises; each carries the message text the user sees
// (without the final "." the error box adds).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace balohraf {

class StatsError : public std::exception {
public:
    explicit StatsError(std::u16string message);
    const std::u16string& message() const noexcept { return message_; }
    // UTF-8 copy of message(), for logs and the command line.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

// A text that is not a number: "'<text>' is not a valid floating point value".
class ConversionError : public StatsError {
public:
    explicit ConversionError(std::u16string_view text);
};

// An arithmetic fault of the extended-precision unit.
class ArithmeticError : public StatsError {
public:
    using StatsError::StatsError;
};

// A message as the user reads it: with a final "." added, unless its last character is a
// "." or sorts before it (a space, "!", ")" ...).
std::u16string WithFinalStop(std::u16string_view message);

inline constexpr std::u16string_view kInvalidOperation = u"Invalid floating point operation";
inline constexpr std::u16string_view kOverflow = u"Floating point overflow";
inline constexpr std::u16string_view kDivisionByZero = u"Floating point division by zero";

} // namespace balohraf
