#pragma once
// A console reporter that also keeps each benchmark's time and, at the end,
// prints one ratio for every pair of benchmarks named "<case>/ours" and
// "<case>/<peer>". Side by side in one run, the ratio is what a benchmark
// here is read by.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // CPU time suits work that stays in the process; real time suits work
    // that waits on files.
    enum class Clock { Cpu, Real };
    // Which way the ratio reads: the peer's time over ours (above 1: ours is
    // faster), or ours over the peer's (below 1: ours is faster).
    enum class Ratio { PeerOverOurs, OursOverPeer };

    explicit RatioReporter(std::string peer, Clock clock = Clock::Cpu,
                           Ratio ratio = Ratio::PeerOverOurs)
        : peer_(std::move(peer)), clock_(clock), ratio_(ratio) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.benchmark_name()] =
                    clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<title>" and one line per pair.
    void printRatios(const char* title) const {
        std::printf("\n%s\n", title);
        for (const auto& [name, ours] : times_) {
            const auto pos = name.find("/ours");
            if (pos == std::string::npos) {
                continue;
            }
            const auto it = times_.find(name.substr(0, pos) + "/" + peer_);
            if (it == times_.end() || ours <= 0 || it->second <= 0) {
                continue;
            }
            const double value =
                ratio_ == Ratio::PeerOverOurs ? it->second / ours : ours / it->second;
            std::printf("  %-28s %6.2f\n", name.substr(0, pos).c_str(), value);
        }
    }

  private:
    std::string peer_;
    Clock clock_;
    Ratio ratio_;
    std::map<std::string, double> times_;
};

} // namespace tvx::bench
