#pragma once
// Benchmarks read by their ratios run each case three times and report the
// median, unless the command line says otherwise (a later flag wins, so
// --benchmark_repetitions=1 runs each case once).

#include <string>
#include <vector>

namespace tvx::bench {

class MedianRuns {
  public:
    MedianRuns(int argc, char** argv) {
        args_.push_back(argv[0]);
        args_.push_back(repetitions_.data());
        args_.push_back(aggregatesOnly_.data());
        for (int i = 1; i < argc; ++i) {
            args_.push_back(argv[i]);
        }
        count_ = static_cast<int>(args_.size());
    }

    // The arguments to hand to benchmark::Initialize.
    int* argc() { return &count_; }
    char** argv() { return args_.data(); }

  private:
    std::string repetitions_ = "--benchmark_repetitions=3";
    std::string aggregatesOnly_ = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args_;
    int count_ = 0;
};

} // namespace tvx::bench
