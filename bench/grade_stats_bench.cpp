// One Compute click: the 25 results of a class, each formatted the moment it is produced.
#include "grade_stats.h"
#include "number_text.h"
#include "registry.h"
#include "samples.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace balohraf::bench {

namespace {

constexpr char32_t kSeparator = U',';

const std::vector<GradeCount>& Classes() {
    // Built on the first call, which EachClass makes before its timing loop, and then shared by
    // every case in this file, so all of them measure the same classes.
    static const std::vector<GradeCount> classes = RealisticClasses(256, 2024);
    return classes;
}

// One iteration handles one class with all its results, so items per second means classes per
// second. The list must not be empty, since classes[0] is read before the index is checked.
template <class Compute> void EachClass(benchmark::State& state, Compute compute) {
    const std::vector<GradeCount>& classes = Classes();
    std::size_t i = 0;
    for (auto _ : state) {
        compute(classes[i]);
        if (++i == classes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void ComputeOnly(benchmark::State& state) {
    EachClass(state, [](const GradeCount& counts) {
        // Nothing else uses the values, so DoNotOptimize is what keeps the compiler from removing
        // the computation.
        ComputeGradeStats(counts,
                          [](GradeResult, double value) { benchmark::DoNotOptimize(value); });
    });
}

// What the window does: each result into a field buffer before the next is computed.
void ComputeAndFormat(benchmark::State& state) {
    NumberBuffer buffer;
    EachClass(state, [&](const GradeCount& counts) {
        ComputeGradeStats(counts, [&](GradeResult, double value) {
            const std::u16string_view text = FormatFixed(value, kSeparator, buffer);
            benchmark::DoNotOptimize(text.data());
            benchmark::DoNotOptimize(text.size());
        });
    });
}

// The same work through the overload that returns a string, so the difference from
// ComputeAndFormat is the price of creating and destroying a string for each result.
void ComputeAndFormatStrings(benchmark::State& state) {
    EachClass(state, [](const GradeCount& counts) {
        ComputeGradeStats(counts, [](GradeResult, double value) {
            const std::u16string text = FormatFixed(value, kSeparator);
            benchmark::DoNotOptimize(text.data());
        });
    });
}

// A yardstick only, not a conforming result: the same formulas in plain double arithmetic
// with snprintf's round-half-even "%.2f", which gets some texts wrong ("3.12" for 3.125).
void NaiveDoubleAndSnprintf(benchmark::State& state) {
    char buffer[32];
    const auto put = [&](double value) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.2f", value));
        benchmark::DoNotOptimize(buffer);
    };
    EachClass(state, [&](const GradeCount& c) {
        // The total is the divisor below. It is never zero here, because each generated class has
        // at least 18 pupils.
        double total = 0;
        for (double count : c)
            total += count;
        // The calls to put add up to the same 25 results: 12 shares, 4 level counts, the total, 4
        // level shares, the mean and 3 coefficients.
        double share[12];
        for (int g = 0; g < 12; ++g)
            put(share[g] = c[g] / total * 100);
        // Each level covers three neighbouring grades: level[1] adds c[3], c[4] and c[5], the
        // counts of grades 4, 5 and 6.
        double level[4];
        for (int l = 0; l < 4; ++l)
            put(level[l] = c[3 * l] + c[3 * l + 1] + c[3 * l + 2]);
        put(total);
        for (int l = 0; l < 4; ++l)
            put(share[3 * l] + share[3 * l + 1] + share[3 * l + 2]);
        // The sum of grade times count, where index g holds grade g + 1. One pupil with 12 and one
        // with 6 give 18, so the mean is 18 / 2 = 9 and the next result is 18 / 24 = 0.75.
        double weighted = 2 * c[1] + c[0];
        for (int g = 2; g < 12; ++g)
            weighted += (g + 1) * c[g];
        put(weighted / total);
        put(weighted / (12 * total));
        // The level counts add up to the total, so this lies between 0.16, with everyone in the
        // lowest level, and 1, with everyone in the highest.
        put((0.16 * level[0] + 0.36 * level[1] + 0.64 * level[2] + level[3]) / total);
        // Only grades 12 down to 7 count here, but the divisor still covers the whole class: the
        // pupils with 12 and 6 give 12 / 24 = 0.5.
        double quality = 0;
        for (int g = 11; g >= 6; --g)
            quality += (g + 1) * c[g];
        put(quality / (12 * total));
    });
}

} // namespace

void RegisterGradeStatsBenchmarks() {
    benchmark::RegisterBenchmark("grade_stats/compute/ours", ComputeOnly);
    benchmark::RegisterBenchmark("grade_stats/compute_format_25/ours", ComputeAndFormat);
    benchmark::RegisterBenchmark("grade_stats/compute_format_25/ours_string",
                                 ComputeAndFormatStrings);
    benchmark::RegisterBenchmark("grade_stats/compute_format_25/naive_double_snprintf",
                                 NaiveDoubleAndSnprintf);
}

} // namespace balohraf::bench
