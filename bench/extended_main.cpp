// balohraf_extended_bench: the hardware and the software extended type in one run.
#include <benchmark/benchmark.h>

namespace balohraf::bench {
void RegisterExtendedBenchmarks();
}
namespace balohraf_soft::bench {
void RegisterExtendedBenchmarks();
}

int main(int argc, char** argv) {
    balohraf::bench::RegisterExtendedBenchmarks();
    balohraf_soft::bench::RegisterExtendedBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
