/*
 * Produces the benchmarks' inputs from seeded random classes. RealisticClasses draws the grade
 * counts; RealisticFormatSamples runs the core on such classes and sorts the results by kind.
 * BatchHeader and BatchLine write classes as batch text with ";" between the cells. The same seed
 * and count give the same data.
 */
#include "samples.h"

namespace balohraf::bench {

std::vector<GradeCount> RealisticClasses(std::size_t count, std::uint64_t seed) {
    // Relative frequency of each grade 1 ... 12 in a typical class test.
    static constexpr std::uint32_t kWeight[12] = {1, 2, 4, 6, 9, 12, 14, 13, 11, 9, 6, 3};
    std::uint32_t total = 0;
    for (std::uint32_t w : kWeight)
        total += w;

    Random random(seed);
    std::vector<GradeCount> classes(count);
    for (GradeCount& counts : classes) {
        counts.fill(0);
        // Below(18) gives 0 to 17, hence 18 to 35 pupils.
        const std::uint32_t pupils = 18 + random.Below(18);
        for (std::uint32_t p = 0; p < pupils; ++p) {
            // Picks a grade in proportion to its weight. A pick of 5 loses 1 and then 2, and the
            // remaining 2 is below 4, so it lands on index 2, grade 3. The pick is below the total
            // of 90, so the walk ends inside the table.
            std::uint32_t pick = random.Below(total);
            std::size_t grade = 0;
            while (pick >= kWeight[grade])
                pick -= kWeight[grade++];
            counts[grade] += 1;
        }
    }
    return classes;
}

FormatSamples RealisticFormatSamples() {
    FormatSamples samples;
    for (const GradeCount& counts : RealisticClasses(64, 7)) {
        const GradeResults results = ComputeAllGradeResults(counts);
        samples.counts.insert(samples.counts.end(), counts.begin(), counts.end());
        for (const GradeResultInfo& info : kGradeResults) {
            const double value = ResultOf(results, info.result);
            switch (info.kind) {
            case GradeResultKind::Share:
                samples.shares.push_back(value);
                break;
            case GradeResultKind::Count:
                samples.counts.push_back(value);
                break;
            case GradeResultKind::Mean:
            case GradeResultKind::Coefficient:
                samples.coefficients.push_back(value);
                break;
            }
        }
    }
    return samples;
}

std::string BatchLine(const GradeCount& counts, std::size_t index) {
    static constexpr const char* kLetters[] = {"А", "Б", "В", "Г"};
    // Index 9 gives 5 + 2 = 7 and letter 9 / 7 % 4 = 1, "7-Б"; labels repeat after 28 lines.
    std::string line = std::to_string(5 + index % 7);
    line += '-';
    line += kLetters[index / 7 % 4];
    for (double count : counts) {
        line += ';';
        line += std::to_string(static_cast<long>(count));
    }
    line += '\n';
    return line;
}

std::string BatchHeader() {
    std::string header = "клас";
    for (int grade = 1; grade <= 12; ++grade)
        header += ";оцінка " + std::to_string(grade);
    header += '\n';
    return header;
}

} // namespace balohraf::bench
