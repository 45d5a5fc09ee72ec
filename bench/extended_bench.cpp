// The core with the hardware extended type against the core with the software one, side by
// side in one run: this file and the core are compiled twice into balohraf_extended_bench,
// the second time with the software type and the namespace renamed (see CMakeLists.txt).
// Names are "extended/<what>/hardware" and "extended/<what>/software".
#include "batch.h"
#include "grade_stats.h"
#include "number_text.h"
#include "samples.h"
#include "utf.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace balohraf::bench {

namespace {

// Both builds read and write "," as the decimal separator, the character the fractional texts
// below contain.
constexpr char32_t kSeparator = U',';
// Chosen at compile time, so the two builds of this file register the same cases under names that
// differ only in their last part.
constexpr const char* kKind = BALOHRAF_HARDWARE_EXTENDED ? "hardware" : "software";

// For example, Name("batch_4096_classes") gives "extended/batch_4096_classes/hardware" in the
// build where the macro is nonzero.
std::string Name(const char* what) {
    return std::string("extended/") + what + "/" + kKind;
}

// Runs one item per iteration and starts again after the last one, so the reported time is the
// average over the items. The list must not be empty, because items[0] is read before the first
// wrap check.
template <class Item, class Run>
void Cycle(benchmark::State& state, const std::vector<Item>& items, Run run) {
    std::size_t i = 0;
    for (auto _ : state) {
        run(items[i]);
        if (++i == items.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Throws the output away, as the batch benchmark's own does.
class Discard : public std::streambuf {
protected:
    // No buffer is ever set, so single characters arrive here and are dropped. not_eof keeps the
    // result from being eof, which the stream would take for a failed write.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    // Claims that all n characters were written; a smaller number would put the stream into a
    // failed state.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<std::u16string> Texts(std::vector<std::string> texts) {
    std::vector<std::u16string> out;
    for (const std::string& text : texts)
        out.push_back(Utf8ToUtf16(text));
    return out;
}

} // namespace

void RegisterExtendedBenchmarks() {
    // The inputs are static because the lambdas registered below run only after this function has
    // returned. They keep pointers to these objects or name them directly.
    static const std::vector<std::u16string> counts = [] {
        std::vector<std::string> texts;
        // 35 is also the largest class that RealisticClasses generates (18 + 17 pupils), so no
        // count of a grade can exceed it.
        for (int count = 0; count <= 35; ++count)
            texts.push_back(std::to_string(count));
        return Texts(texts);
    }();
    static const std::vector<std::u16string> fractional =
        Texts({"2,5", "0,5", "1,5", "12,25", "3,75", "0,25", "7,5", "10,5"});
    static const FormatSamples samples = RealisticFormatSamples();
    static const std::vector<GradeCount> classes = RealisticClasses(256, 2024);
    // The header and all 4096 lines are joined once, here, so that generating the text is not part
    // of the measured time.
    static const std::string batch = [] {
        std::string text = BatchHeader();
        std::size_t index = 0;
        for (const GradeCount& c : RealisticClasses(4096, 99))
            text += BatchLine(c, index++);
        return text;
    }();

    // The pairs hold pointers, so each lambda copies a pointer to a static vector and not the
    // texts themselves.
    for (const auto& [what, texts] :
         {std::pair{"parse_count_0_35", &counts}, std::pair{"parse_count_fractional", &fractional}})
        benchmark::RegisterBenchmark(Name(what).c_str(), [texts](benchmark::State& state) {
            Cycle(state, *texts, [](const std::u16string& text) {
                benchmark::DoNotOptimize(ParseCount(text, kSeparator));
            });
        });
    for (const auto& [what, values] :
         {std::pair{"format_fixed_shares", &samples.shares},
          std::pair{"format_fixed_coefficients", &samples.coefficients}})
        benchmark::RegisterBenchmark(Name(what).c_str(), [values](benchmark::State& state) {
            // One buffer serves the whole run and is overwritten by each conversion, so no string
            // object is built per value.
            NumberBuffer buffer;
            Cycle(state, *values, [&](double value) {
                benchmark::DoNotOptimize(FormatFixed(value, kSeparator, buffer).data());
            });
        });
    for (const auto& [what, values] :
         {std::pair{"format_general_shares", &samples.shares},
          std::pair{"format_general_coefficients", &samples.coefficients}})
        benchmark::RegisterBenchmark(Name(what).c_str(), [values](benchmark::State& state) {
            NumberBuffer buffer;
            Cycle(state, *values, [&](double value) {
                benchmark::DoNotOptimize(FormatGeneral(value, kSeparator, buffer).data());
            });
        });
    benchmark::RegisterBenchmark(Name("compute_format_25").c_str(), [](benchmark::State& state) {
        NumberBuffer buffer;
        // One item is a whole class here: an iteration computes all its results and formats each
        // inside the callback, before the next is produced.
        Cycle(state, classes, [&](const GradeCount& c) {
            ComputeGradeStats(c, [&](GradeResult, double value) {
                benchmark::DoNotOptimize(FormatFixed(value, kSeparator, buffer).data());
            });
        });
    });
    benchmark::RegisterBenchmark(Name("batch_4096_classes").c_str(), [](benchmark::State& state) {
        for (auto _ : state) {
            // RunBatch consumes its input, so each iteration needs a new stream. Copying the text
            // into it is therefore part of the measured time.
            std::istringstream in(batch);
            Discard discard;
            std::ostream out(&discard);
            std::ostringstream err;
            if (cli::RunBatch(in, out, err, NumberText(kSeparator)) != 0)
                state.SkipWithError("RunBatch reported a failed line");
        }
        // The factor must match the number of lines in `batch`. With kIsRate the total is divided
        // by the elapsed time: 10 iterations in 0.05 s give 40960 / 0.05 = 819200 classes per
        // second.
        state.counters["classes_per_s"] = benchmark::Counter(
            4096.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    });
}

} // namespace balohraf::bench
