#pragma once
// A console reporter that also keeps each benchmark's time and, at the end,
// prints one ratio for every pair of benchmarks named "<case>/ours" and
// "<case>/<peer>" (for each of the peers when there are several). Side by
// side in one run, the ratio is what a benchmark here is read by.

#include <benchmark/benchmark.h>

#include <algorithm>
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
        : RatioReporter(std::vector<std::string>{std::move(peer)}, clock, ratio) {}
    // Several peers: each case's ratio to each peer, one line a pair named
    // "<case> vs <peer>", in the order the peers are given.
    explicit RatioReporter(std::vector<std::string> peers, Clock clock = Clock::Cpu,
                           Ratio ratio = Ratio::PeerOverOurs)
        : peerNames_(std::move(peers)), clock_(clock), ratio_(ratio) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed_ = true;
                continue;
            }
            // With repetitions the median stands for the case; a single
            // run's iterations stand for it otherwise.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) {
                continue;
            }
            if (auto side = sideOf(run.run_name.str())) {
                Times& t = side->ours ? ours_[side->key] : peers_[{side->key, side->peer}];
                if (median || !t.median) {
                    t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Whether a case stopped with an error (a smoke run fails on it).
    bool anyFailed() const { return failed_; }

    // Prints "<title>" and one line per pair, by the reporter's clock; with
    // `bothClocks` the ratios by real and by CPU time follow on the line.
    void printRatios(const char* title, bool bothClocks = false) const {
        std::printf("\n%s\n", title);
        for (const auto& [key, ours] : ours_) {
            for (const std::string& peer : peerNames_) {
                const auto it = peers_.find({key, peer});
                if (it == peers_.end()) {
                    continue;
                }
                const double value = ratioOf(ours.of(clock_), it->second.of(clock_));
                if (value <= 0) {
                    continue;
                }
                const std::string label = peerNames_.size() == 1 ? key : key + " vs " + peer;
                std::printf("  %-28s %6.2f", label.c_str(), value);
                if (bothClocks) {
                    std::printf("   (real time %.2f, CPU time %.2f%s)",
                                ratioOf(ours.real, it->second.real),
                                ratioOf(ours.cpu, it->second.cpu),
                                ours.median && it->second.median ? ", medians" : "");
                }
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }

  private:
    struct Times {
        double real = 0;
        double cpu = 0;
        bool median = false;
        double of(Clock c) const { return c == Clock::Cpu ? cpu : real; }
    };

    double ratioOf(double ours, double peer) const {
        if (ours <= 0 || peer <= 0) {
            return 0;
        }
        return ratio_ == Ratio::PeerOverOurs ? peer / ours : ours / peer;
    }

    struct Side {
        std::string key;
        std::string peer; // empty for ours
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
            const bool peer =
                std::find(peerNames_.begin(), peerNames_.end(), part) != peerNames_.end();
            if (!found && (part == "ours" || peer)) {
                side.ours = part == "ours";
                side.peer = side.ours ? std::string() : part;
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
    std::vector<std::string> peerNames_;
    Clock clock_;
    Ratio ratio_;
    std::map<std::string, Times> ours_;
    std::map<std::pair<std::string, std::string>, Times> peers_; // by case and peer
    bool failed_ = false;
};

} // namespace tvx::bench
