// ParseCount, FormatFixed and FormatGeneral against strtod and snprintf on the same inputs.
#include "number_text.h"
#include "registry.h"
#include "samples.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace balohraf::bench {

namespace {

// Counts are read under the Ukrainian "," while strtod reads the C locale's ".".
constexpr char32_t kSeparator = U',';

// One conversion per iteration, cycling through the inputs, so the reported time is the
// time of one conversion.
template <class Input, class Convert>
void Cycle(benchmark::State& state, const std::vector<Input>& inputs, Convert convert) {
    // The index wraps by comparison, which avoids a division in the timed loop. `inputs` must not
    // be empty, because inputs[0] is read before the first check.
    std::size_t i = 0;
    for (auto _ : state) {
        convert(inputs[i]);
        if (++i == inputs.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Turns each char into one char16_t without decoding, which is right for ASCII only. The digits,
// points and commas used here are all ASCII.
std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The same number as the standard reads it and as a field holds it under ",".
struct ParseTexts {
    // Add appends to both lists together, so the same index holds the same number in each.
    std::vector<std::string> standard;
    std::vector<std::u16string> ours;

    // Takes the text with a point: "12.25" is stored unchanged for strtod and as "12,25" for
    // ParseCount.
    void Add(const std::string& withPoint) {
        standard.push_back(withPoint);
        std::string withComma = withPoint;
        for (char& c : withComma)
            if (c == '.') c = ',';
        ours.push_back(Widen(withComma));
    }
};

ParseTexts TypicalCounts() {
    ParseTexts texts;
    for (int count = 0; count <= 35; ++count)
        texts.Add(std::to_string(count));
    return texts;
}

// Each of these values is a multiple of a quarter, so a double holds it exactly.
ParseTexts FractionalCounts() {
    ParseTexts texts;
    for (const char* text : {"2.5", "0.5", "1.5", "12.25", "3.75", "0.25", "7.5", "10.5"})
        texts.Add(text);
    return texts;
}

// Builds a single number of `count` digits with the point after the first `integerDigits` of them.
// If the two are equal, the loop ends before it would add the point, and the text is a whole
// number.
ParseTexts Digits(std::size_t count, std::size_t integerDigits) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == integerDigits) text += '.';
        // The remainder is 0 to 8, so the digits run from 1 to 9 and never include a zero. They
        // repeat every nine places as 186429753, so Digits(1000, 3) starts with "186.429753".
        text += static_cast<char>('1' + i * 7 % 9);
    }
    ParseTexts texts;
    texts.Add(text);
    return texts;
}

void RegisterParse(const std::string& name, ParseTexts texts) {
    // The cases run after this function has returned. Each lambda holds its own shared_ptr, so the
    // texts live as long as either case does and are not copied for each of them.
    auto shared = std::make_shared<ParseTexts>(std::move(texts));
    benchmark::RegisterBenchmark(("parse/" + name + "/ours").c_str(),
                                 [shared](benchmark::State& state) {
                                     Cycle(state, shared->ours, [](const std::u16string& text) {
                                         benchmark::DoNotOptimize(ParseCount(text, kSeparator));
                                     });
                                 });
    benchmark::RegisterBenchmark(
        ("parse/" + name + "/strtod").c_str(), [shared](benchmark::State& state) {
            Cycle(state, shared->standard, [](const std::string& text) {
                benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
            });
        });
}

void RegisterFormat(const std::string& name, const std::vector<double>& values) {
    // Copies the values, because the caller's samples are a local variable that is gone by the
    // time the cases run. The six cases below share this one copy.
    auto shared = std::make_shared<std::vector<double>>(values);
    benchmark::RegisterBenchmark(
        ("format_fixed/" + name + "/ours").c_str(), [shared](benchmark::State& state) {
            NumberBuffer buffer;
            Cycle(state, *shared, [&](double value) {
                // The text is used before the next conversion reuses the buffer. Passing both its
                // data and its size to DoNotOptimize keeps the conversion from being dropped.
                const std::u16string_view text = FormatFixed(value, kSeparator, buffer);
                benchmark::DoNotOptimize(text.data());
                benchmark::DoNotOptimize(text.size());
            });
        });
    // The same conversion returning a string, to show what the string object adds to the buffer
    // version.
    benchmark::RegisterBenchmark(("format_fixed/" + name + "/ours_string").c_str(),
                                 [shared](benchmark::State& state) {
                                     Cycle(state, *shared, [](double value) {
                                         const std::u16string text = FormatFixed(value, kSeparator);
                                         benchmark::DoNotOptimize(text.data());
                                     });
                                 });
    benchmark::RegisterBenchmark(
        ("format_fixed/" + name + "/snprintf").c_str(), [shared](benchmark::State& state) {
            // The samples are shares, coefficients and counts of at most 100, so the longest text,
            // "100.00", fits easily.
            char buffer[32];
            Cycle(state, *shared, [&](double value) {
                benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.2f", value));
                benchmark::DoNotOptimize(buffer);
            });
        });

    // The second group repeats the three variants for FormatGeneral, with "%.15g" as the
    // counterpart: up to 15 significant digits and no trailing zeros.
    benchmark::RegisterBenchmark(
        ("format_general/" + name + "/ours").c_str(), [shared](benchmark::State& state) {
            NumberBuffer buffer;
            Cycle(state, *shared, [&](double value) {
                const std::u16string_view text = FormatGeneral(value, kSeparator, buffer);
                benchmark::DoNotOptimize(text.data());
                benchmark::DoNotOptimize(text.size());
            });
        });
    benchmark::RegisterBenchmark(
        ("format_general/" + name + "/ours_string").c_str(), [shared](benchmark::State& state) {
            Cycle(state, *shared, [](double value) {
                const std::u16string text = FormatGeneral(value, kSeparator);
                benchmark::DoNotOptimize(text.data());
            });
        });
    benchmark::RegisterBenchmark(
        ("format_general/" + name + "/snprintf").c_str(), [shared](benchmark::State& state) {
            // Even a negative number with 15 digits and a three-digit exponent takes 22
            // characters, so 32 bytes are enough.
            char buffer[32];
            Cycle(state, *shared, [&](double value) {
                benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15g", value));
                benchmark::DoNotOptimize(buffer);
            });
        });
}

// The shares again, from a caller whose SSE unit flushes to zero and treats denormals as
// zero. The core touches no SSE state, so this costs what the plain call costs; a core that
// saved and restored MXCSR around each call would pay two stmxcsr (about 10 ns here).
void RegisterFixedUnderFlushToZero(const std::vector<double>& values) {
    auto shared = std::make_shared<std::vector<double>>(values);
    benchmark::RegisterBenchmark(
        "format_fixed/shares/ours_caller_ftz_daz", [shared](benchmark::State& state) {
            // The caller's MXCSR is kept so that it can be put back after the loop.
            std::uint32_t saved;
            asm volatile("stmxcsr %0" : "=m"(saved));
            // 0x8000 is the flush-to-zero bit and 0x0040 the denormals-are-zero bit. OR leaves the
            // rounding mode and the exception masks as they were.
            const std::uint32_t flushing = saved | 0x8040;
            asm volatile("ldmxcsr %0" : : "m"(flushing));
            NumberBuffer buffer;
            Cycle(state, *shared, [&](double value) {
                const std::u16string_view text = FormatFixed(value, kSeparator, buffer);
                benchmark::DoNotOptimize(text.data());
                benchmark::DoNotOptimize(text.size());
            });
            // The register belongs to the thread and not to this function, so without this line
            // the cases that run later on the same thread would inherit the flushing mode.
            asm volatile("ldmxcsr %0" : : "m"(saved));
        });
}

} // namespace

void RegisterNumberTextBenchmarks() {
    RegisterParse("counts_0_35", TypicalCounts());
    RegisterParse("fractional_counts", FractionalCounts());
    // 30 digits, all before the point, so the text has no separator.
    RegisterParse("30_digits", Digits(30, 30));
    // Three digits before the point and 997 after it, far more than a double can hold.
    RegisterParse("1000_digits", Digits(1000, 3));

    // A local is enough here, since each Register function below makes its own copy of the values
    // it needs.
    const FormatSamples samples = RealisticFormatSamples();
    RegisterFormat("shares", samples.shares);
    RegisterFormat("coefficients", samples.coefficients);
    RegisterFormat("counts", samples.counts);
    RegisterFixedUnderFlushToZero(samples.shares);
}

} // namespace balohraf::bench
