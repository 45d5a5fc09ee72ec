// Each benchmark file registers its cases; main() runs them all in one process.
#pragma once

namespace balohraf::bench {

// Names are "<what>/<case>/<implementation>"; an implementation not starting with "ours" is
// the standard library's counterpart, so bench/run can print the ratio of each pair.
void RegisterNumberTextBenchmarks();
void RegisterGradeStatsBenchmarks();
void RegisterBatchBenchmarks();

} // namespace balohraf::bench
