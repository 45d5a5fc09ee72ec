// How the fuzz targets read their input bytes (each target's opening comment describes its
// layout). The targets and the core's tests that replay the seed corpora both decode through
// here, so a seed means the same to both.
#pragma once

#include "grade_stats.h"
#include "utf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace balohraf::fuzz {

// Option bits 0-1 of the parse and format targets; U+10101 takes two UTF-16 units.
inline constexpr char32_t kSeparators[4] = {U'.', U',', U'\u066B', U'\U00010101'};

// fuzz_parse_number: one option byte (size > 0), then the text.
struct ParseInput {
    char32_t separator;
    bool utf16;             // the text as UTF-16LE byte pairs, not UTF-8
    int variant;            // the caller state of the second run, 0 for none
    std::string_view bytes; // the text's bytes as given
    std::u16string text;
};

inline ParseInput DecodeParseInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t options = data[0];
    ParseInput in{kSeparators[options & 3],
                  (options & 4) != 0,
                  (options >> 3) & 7,
                  std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                  {}};
    if (in.utf16) {
        for (std::size_t i = 0; i + 1 < in.bytes.size(); i += 2)
            in.text += static_cast<char16_t>(static_cast<std::uint8_t>(in.bytes[i]) |
                                             static_cast<std::uint8_t>(in.bytes[i + 1]) << 8);
    } else {
        in.text = Utf8ToUtf16(in.bytes);
    }
    return in;
}

// fuzz_format: one option byte (size > 0), then the value.
struct FormatInput {
    char32_t separator;
    int variant; // the caller state of the second run, 0 for none
    double value;
};

// The eight bytes as the double itself, or (decimal) a signed 64-bit mantissa and a 16-bit
// exponent taken modulo 400, read as the nearest double; missing bytes are zero.
inline double ValueFrom(const std::uint8_t* data, std::size_t size, bool decimal) {
    std::uint8_t bytes[10] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    if (!decimal) {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::int64_t mantissa;
    std::int16_t exponent;
    std::memcpy(&mantissa, bytes, sizeof mantissa);
    std::memcpy(&exponent, bytes + 8, sizeof exponent);
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent % 400);
    return std::strtod(text.c_str(), nullptr);
}

inline FormatInput DecodeFormatInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t options = data[0];
    return {kSeparators[options & 3], (options >> 2) & 7,
            ValueFrom(data + 1, size - 1, (options & 0x20) != 0)};
}

// fuzz_grade_stats: one option byte (size > 0), then the twelve counts.
struct GradeStatsInput {
    int variant; // the caller state of the second run, 0 for none
    GradeCount counts;
};

inline GradeCount CountsFrom(const std::uint8_t* data, std::size_t size, int mode) {
    std::uint8_t bytes[12 * 8] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    GradeCount counts{};
    for (std::size_t g = 0; g < 12; ++g) {
        double c;
        std::memcpy(&c, bytes + 8 * g, sizeof c);
        switch (mode) {
        case 0:
            break;
        case 1:
            if (std::isnan(c)) c = std::signbit(c) ? -0.0 : 0.0;
            c = c < 0 ? -c : c; // keeps -0
            break;
        case 2:
            c = bytes[g];
            break;
        default:
            c = (bytes[2 * g] | bytes[2 * g + 1] << 8) / 10.0;
            break;
        }
        counts[g] = c;
    }
    return counts;
}

inline GradeStatsInput DecodeGradeStatsInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t options = data[0];
    return {(options >> 2) & 7, CountsFrom(data + 1, size - 1, options & 3)};
}

// fuzz_batch, option bit 0: the rest of the input is the batch input itself, not bytes to
// build one from.
inline bool BatchInputIsRaw(std::uint8_t options) {
    return (options & 1) != 0;
}

// fuzz_batch, option bits 1-3: the decimal separator.
inline char32_t BatchSeparator(std::uint8_t options) {
    static constexpr char32_t kBatchSeparators[8] = {U'.', U'.', U'.',      U',',
                                                     U',', U',', U'\u066B', U'.'};
    return kBatchSeparators[(options >> 1) & 7];
}

} // namespace balohraf::fuzz
