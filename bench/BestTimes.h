// For benchmark programs that set an operation against a baseline in the same run: every benchmark
// runs in repetitions, randomly interleaved (flags given on the command line come later and win),
// and the best real time per iteration of each is kept, so that the ratio printed after the table
// is not the noise of a shared machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchbest {

// Best time per iteration, keyed by the benchmark's name with its arguments ("BM_x" or "BM_x/8").
class BestTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                continue;  // the repetitions' mean, median and deviation
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            double& best = times[name];
            if (best == 0 || run.GetAdjustedRealTime() < best) {
                best = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

inline std::map<std::string, double> runAll(int argc, char** argv)
{
    std::string repetitions = "--benchmark_repetitions=6";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {&repetitions[0], &interleave[0]});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.times;
}

// Prints "<label>: <ours / baseline> (target <= <target>)" when both ran.
inline void printRatio(const std::map<std::string, double>& times, const std::string& ours,
    const std::string& baseline, const std::string& label, double target)
{
    const auto a = times.find(ours);
    const auto b = times.find(baseline);
    if (a != times.end() && b != times.end() && a->second > 0 && b->second > 0) {
        std::printf("%s: %.2f (target <= %.1f)\n", label.c_str(), a->second / b->second, target);
    }
}

}  // namespace benchbest
