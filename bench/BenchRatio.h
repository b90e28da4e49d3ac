// The frame of the ratio benchmarks: each program times an operation and its baseline in the same
// run, and main prints their ratio after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

// Keeps the best repetition of each benchmark (by its full name, arguments included), so that the
// ratio is not the noise of a shared machine or of a collector's phase.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            double& best = best_[run.benchmark_name()];
            if (best == 0 || run.GetAdjustedRealTime() < best)
                best = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `ours` over that of `baseline`, or 0 when either did not run.
    double ratio(const std::string& ours, const std::string& baseline) const
    {
        const auto a = best_.find(ours);
        const auto b = best_.find(baseline);
        return a != best_.end() && b != best_.end() && a->second > 0 && b->second > 0 ? a->second / b->second : 0.0;
    }

    // The best time of a benchmark in its own time unit, or 0 when it did not run.
    double time(const std::string& name) const
    {
        const auto it = best_.find(name);
        return it != best_.end() ? it->second : 0.0;
    }

private:
    std::map<std::string, double> best_;
};

// Prints `format` with the ratio of `ours` to `baseline` (a double) when both ran.
inline void printRatio(const Reporter& reporter, const std::string& ours, const std::string& baseline,
                       const char* format)
{
    const double value = reporter.ratio(ours, baseline);
    if (value > 0)
        std::printf(format, value);
}

// Runs the program's benchmarks into `reporter`. With `repetitions` above 0 every benchmark runs that
// many times in random interleaving; flags given on the command line come later and win.
inline void runAll(int argc, char** argv, int repetitions, Reporter& reporter)
{
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    if (repetitions > 0)
        args.insert(args.begin() + 1, {&repeat[0], &interleave[0]});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace benchratio
