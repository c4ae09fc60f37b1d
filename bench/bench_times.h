#pragma once
// Runs the registered benchmarks with the usual console output and hands back each benchmark's
// time per iteration (in its own unit), so a program can print its figure of merit last.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

inline std::map<std::string, double> RunAndTime(int argc, char** argv) {
    class Recorder : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
        std::map<std::string, double> times;
    };
    benchmark::Initialize(&argc, argv);
    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.times;
}

}  // namespace bench
