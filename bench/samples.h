// Realistic inputs shared by the benchmarks, generated from a fixed seed so that every run
// measures the same data.
#pragma once

#include "grade_stats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace balohraf::bench {

// A small deterministic generator (64-bit LCG, high bits out), identical on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Uniform in [0, bound).
    std::uint32_t Below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(std::uint64_t{Next()} * bound >> 31);
    }

private:
    std::uint64_t state_;
};

// Classes of 18 to 35 pupils whose grades cluster around 7, as in a typical test.
std::vector<GradeCount> RealisticClasses(std::size_t count, std::uint64_t seed);

// Values the window formats, taken from the results of realistic classes.
struct FormatSamples {
    std::vector<double> shares;       // grade and level shares, 0 ... 100
    std::vector<double> coefficients; // mean grades and the three coefficients
    std::vector<double> counts;       // whole counts 0 ... 35
};
FormatSamples RealisticFormatSamples();

// One batch input line: "<label>;c1;...;c12\n", labels like "7-Б".
std::string BatchLine(const GradeCount& counts, std::size_t index);

// The header line of a batch input; none of its count cells is a number.
std::string BatchHeader();

} // namespace balohraf::bench
