#pragma once

// The end of every benchmark program: the library reads its own options and runs what they select.

#include <benchmark/benchmark.h>

namespace velmora::bench {

/// 1 for an option that nobody understood, else 0 once the selected benchmarks have run.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velmora::bench
