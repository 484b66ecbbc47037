#pragma once
// A console reporter that also keeps each benchmark's time and, at the end,
// prints one ratio for every pair of benchmarks named "<case>/ours" and
// "<case>/<peer>". Side by side in one run, the ratio is what a benchmark
// here is read by.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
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
                const double time =
                    clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
                if (auto side = sideOf(run.benchmark_name())) {
                    (side->ours ? ours_ : peers_)[side->key] = time;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<title>" and one line per pair.
    void printRatios(const char* title) const {
        std::printf("\n%s\n", title);
        for (const auto& [key, ours] : ours_) {
            const auto it = peers_.find(key);
            if (it == peers_.end() || ours <= 0 || it->second <= 0) {
                continue;
            }
            const double value =
                ratio_ == Ratio::PeerOverOurs ? it->second / ours : ours / it->second;
            std::printf("  %-28s %6.2f\n", key.c_str(), value);
        }
        std::fflush(stdout);
    }

  private:
    struct Side {
        std::string key;
        bool ours = false;
    };

    // Which side of a pair a run is, and the key both sides share: the name
    // without its "ours" or peer part and without what the library appends
    // for the run's settings ("/iterations:5", "/real_time" ...), so a case
    // with arguments pairs argument by argument.
    std::optional<Side> sideOf(const std::string& name) const {
        static const char* const settings[] = {"iterations:", "repeats:",  "min_time:",
                                               "threads:",    "real_time", "manual_time",
                                               "process_time"};
        Side side;
        bool found = false;
        std::size_t start = 0;
        while (start <= name.size()) {
            std::size_t end = name.find('/', start);
            if (end == std::string::npos) {
                end = name.size();
            }
            const std::string part = name.substr(start, end - start);
            start = end + 1;
            if (!found && (part == "ours" || part == peer_)) {
                side.ours = part == "ours";
                found = true;
                continue;
            }
            bool setting = false;
            for (const char* s : settings) {
                setting = setting || part.rfind(s, 0) == 0;
            }
            if (!setting) {
                side.key += (side.key.empty() ? "" : "/") + part;
            }
        }
        if (!found) {
            return std::nullopt;
        }
        return side;
    }

  private:
    std::string peer_;
    Clock clock_;
    Ratio ratio_;
    std::map<std::string, double> ours_;
    std::map<std::string, double> peers_;
};

} // namespace tvx::bench
