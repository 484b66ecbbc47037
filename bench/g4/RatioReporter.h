#pragma once
// A console reporter that also keeps each benchmark's CPU time and, at the
// end, prints the peer's time over ours for every pair of benchmarks named
// "<case>/ours" and "<case>/<peer>". Side by side in one run, the ratio is
// what a benchmark here is read by.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tvx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string peer) : peer_(std::move(peer)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<title>" and one line per pair: peer time / our time.
    void printRatios(const char* title) const
    {
        std::printf("\n%s\n", title);
        for (const auto& [name, ours] : times_) {
            const auto pos = name.find("/ours");
            if (pos == std::string::npos) {
                continue;
            }
            const auto it = times_.find(name.substr(0, pos) + "/" + peer_);
            if (it != times_.end() && ours > 0) {
                std::printf("  %-28s %6.2f\n", name.substr(0, pos).c_str(), it->second / ours);
            }
        }
    }

private:
    std::string peer_;
    std::map<std::string, double> times_;
};

} // namespace tvx::bench
