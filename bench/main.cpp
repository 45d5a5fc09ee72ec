/*
 * Registers the three groups of cases, then parses the command line and runs them; an unknown
 * argument returns 1 before anything runs.
 */
#include "registry.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    balohraf::bench::RegisterNumberTextBenchmarks();
    balohraf::bench::RegisterGradeStatsBenchmarks();
    balohraf::bench::RegisterBatchBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
